// Cameras: a view of the world from a scene object, looking along its local +z. The main camera
// draws to the screen; another one may draw into a named render texture that a RawImage shows
// (the confetti camera). The projection is the renderer's too, so that game code and pictures
// agree on where a world point lands on the virtual screen. A view offset frames the picture
// differently without moving the camera.
#pragma once

#include <cmath>
#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

// An offscreen picture that a camera renders into, by name.
struct RenderTexture {
  std::string name;
  int width = 0;  // pixels
  int height = 0;
};

class Camera : public BehaviourOf<Camera> {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int depth = 0;  // cameras with a higher depth draw later, on top
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Where the camera draws: empty for the screen, else a render texture's name.
  std::string targetTexture;
  int targetWidth = 0;  // render texture size in pixels; 0 for the screen
  int targetHeight = 0;

  // The vertical field of view (degrees) drawn at `aspect` (width / height). A screen narrower
  // than 16:9 (a portrait window) widens it to see as far across as 16:9 does, so that the
  // whole road beside the car stays in the picture; a render texture keeps the camera's own.
  static constexpr float kWidestKeptAspect = 16.0f / 9.0f;
  float verticalFov(float aspect) const {
    if (!targetTexture.empty() || !(aspect > 0) || aspect >= kWidestKeptAspect) return fieldOfView;
    constexpr float kDeg = 3.14159265358979f / 180.0f;
    const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg) * kWidestKeptAspect / aspect;
    return 2 * std::atan(tanHalf) / kDeg;
  }

  // A shift of the picture alone, in world units: the camera is drawn and projected from its
  // world position plus this offset, while its transform stays where the rules put it, so that
  // nothing a rule works out from the camera depends on how the picture is framed. It holds until
  // it is set again.
  Vec3 viewOffset{};

  // Where the picture is seen from: the camera's world position moved by the view offset.
  Vec3 viewPosition() const { return transform().position() + viewOffset; }

  // A world point in the picture: x and y on the virtual screen in pixels with the origin at the
  // bottom left, z its depth in front of the camera (negative: behind it). The view offset counts.
  Vec3 WorldToScreenPoint(Vec3 world) const { return toScreen(world, viewPosition()); }
  // The same through the camera's transform alone, without the view offset: what the rules work
  // out from the camera (where a pop-up or a crack is placed) uses this one.
  Vec3 WorldToScreenPointUnshifted(Vec3 world) const { return toScreen(world, transform().position()); }

 private:
  // Through a camera standing at `eye`, turned and scaled as its transform is.
  Vec3 toScreen(Vec3 world, Vec3 eye) const {
    const Vec2 screen = Canvas::screenSize();
    const Vec3 s = transform().lossyScale();
    const Vec3 v = transform().rotation().inverse() * (world - eye);
    const Vec3 local{s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
    const float f = 1.0f / std::tan(verticalFov(screen.x / screen.y) * 0.5f * 3.14159265358979f / 180.0f);
    const float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    const float halfH = screen.y * 0.5f;
    return {screen.x * 0.5f + local.x / z * f * halfH, halfH + local.y / z * f * halfH, local.z};
  }
};

}  // namespace brak
