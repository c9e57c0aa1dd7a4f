// The renderer's matrices: the game's transforms (its own quaternion product, its left-handed
// world) as glm matrices, a camera's view and its projection.
#pragma once

#include <glm/glm.hpp>

#include "platform/camera.h"
#include "platform/math.h"
#include "platform/object.h"

namespace brak::glr {

glm::vec3 g(Vec3 v);

// The columns of a rotation, through the game's own quaternion product, so that the renderer
// turns things exactly as the game does.
glm::mat4 rotationMatrix(Quat q);
glm::mat4 trs(Vec3 t, Quat r, Vec3 s);
// An object's local transform through all its parents'.
glm::mat4 worldMatrix(const GameObject& o);

// Camera space: x to the right of the screen, y up, z the depth ahead (a left-handed view, as
// the world is), seen from the camera's view position (its view offset counts). The projection
// puts depth `near` at -1 and `far` at +1.
glm::mat4 viewMatrix(const Camera& cam);
glm::mat4 projection(float fovDeg, float aspect, float n, float f);

}  // namespace brak::glr
