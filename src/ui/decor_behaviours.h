// Small behaviours that scenes and templates put on objects for their look: a texture that
// scrolls (water) or shimmers, the same for many objects through one shared manager, road
// arrows that flash by swapping their first two materials, and a keyboard-driven lane mover.
// None of them touches the rules of the game.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"

namespace brak {

// Moves the main texture offset of its renderer's first material: water scrolls steadily by a
// sixth of `_offset` per second; anything else jumps back and forth by one frame's worth of
// `_offset`, at most once per `_updateDelay` seconds of game time.
class MoveUVS : public BehaviourOf<MoveUVS> {
 public:
  float _updateDelay = 0.1f;
  float _nextUpdateTime = 0;
  Visual* Rend = nullptr;
  Vec2 _offset{0, 1};
  Vec2 _uvOffset{0, 0};
  bool _isWater = false;
  bool _set = false;

  void OnFrame() override;
  void OnRemap(const RefMap& map) override;
};

// Registers its renderer with the shared shimmer at scene start.
class WaterUV : public BehaviourOf<WaterUV> {
 public:
  Visual* rend = nullptr;
  bool isWater = false;
  int index = -1;  // not used

  void OnSceneStart() override;
  void OnRemap(const RefMap& map) override;
};

// Drives the texture offsets of every registered renderer, skipping those whose object is not
// active: water scrolls, the rest alternate a step forward and a step back every 0.1 second.
class WaterUVManager : public BehaviourOf<WaterUVManager> {
 public:
  static inline Ref<WaterUVManager> instance;  // the first one created
  std::vector<Visual*> renderers;
  std::vector<bool> isWaters;
  std::vector<float> nextUpdateTime;
  std::vector<Vec2> uvOffset;
  std::vector<bool> set;
  static constexpr float updateDelay = 0.1f;
  Vec2 offset{0, 1};

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;
  void Register(Visual* renderer, bool water);
};

// Swaps its renderer's first two materials every 0.3 second of game time while it is active,
// the first swap as soon as it is shown. Timed by the frame rather than by a sequence, so that a
// segment shown again on the ring starts nothing new (no allocation in a level's frame).
class ArrowMaterialChanger : public BehaviourOf<ArrowMaterialChanger> {
 public:
  std::vector<Material> arrowMats;
  Material temp;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  double nextSwap_ = 0;  // game time of the next swap
};

// Puts its Visual in the colour-blind-safe style `variant` when a copy is made, if the player
// chose that palette ("ColourBlindPalette"); the pickups carry it.
class SafePaletteStyle : public BehaviourOf<SafePaletteStyle> {
 public:
  int variant = 1;

  void OnCreate() override;
};

// Moves its object toward `pos` at `speed` units a second; D moves `pos` one `spacing` toward -x
// (the player's right), A toward +x.
class Move : public BehaviourOf<Move> {
 public:
  float speed = 1.5f;
  float spacing = 1;
  Vec3 pos{};

  void OnSceneStart() override;
  void OnFrame() override;
};

}  // namespace brak
