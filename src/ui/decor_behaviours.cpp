// The texture shimmer, its shared manager, the flashing arrows and the lane mover.
#include "ui/decor_behaviours.h"

#include <cmath>
#include <utility>

#include "core/accessibility.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/world.h"

namespace brak {
namespace {

void setOffset(Visual* v, Vec2 offset) {
  if (v && !v->materials.empty()) v->materials.front().mainTextureOffset = offset;
}

}  // namespace

// ---- MoveUVS ----------------------------------------------------------------------------------

void MoveUVS::OnRemap(const RefMap& map) { map(Rend); }

void MoveUVS::OnFrame() {
  const Time& t = world().time();
  if (_isWater) {
    _uvOffset = _uvOffset + _offset * (t.deltaTime / 6);
    setOffset(Rend, _uvOffset);
    return;
  }
  if (t.time <= _nextUpdateTime) return;
  _nextUpdateTime = static_cast<float>(t.time) + _updateDelay;
  const bool was = _set;
  _set = !_set;
  _uvOffset = was ? _uvOffset - _offset * t.deltaTime : _uvOffset + _offset * t.deltaTime;
  setOffset(Rend, _uvOffset);
}

// ---- WaterUV and its manager --------------------------------------------------------------------

void WaterUV::OnRemap(const RefMap& map) { map(rend); }

void WaterUV::OnSceneStart() {
  if (WaterUVManager* m = WaterUVManager::instance.get()) m->Register(rend, isWater);
}

void WaterUVManager::OnCreate() {
  if (!instance) instance = Ref<WaterUVManager>(this);
}

void WaterUVManager::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void WaterUVManager::Register(Visual* renderer, bool water) {
  isWaters.push_back(water);
  renderers.push_back(renderer);
  nextUpdateTime.push_back(0);
  uvOffset.push_back({0, 0});
  set.push_back(false);
}

void WaterUVManager::OnFrame() {
  const Time& t = world().time();
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    Visual* r = renderers[i];
    if (!r || !r->gameObject().activeInHierarchy()) continue;
    if (isWaters[i]) {
      uvOffset[i] = uvOffset[i] + offset * (t.deltaTime / 6);
    } else {
      if (t.time <= nextUpdateTime[i]) continue;
      nextUpdateTime[i] = static_cast<float>(t.time) + updateDelay;
      set[i] = !set[i];
      // A step forward first, then back.
      uvOffset[i] = set[i] ? uvOffset[i] + offset * t.deltaTime : uvOffset[i] - offset * t.deltaTime;
    }
    setOffset(r, uvOffset[i]);
  }
}

// ---- ArrowMaterialChanger -------------------------------------------------------------------------

void ArrowMaterialChanger::OnCreate() {
  Visual* v = gameObject().get<Visual>();
  if (!v) return;
  Store& store = world().store();
  // The colour-blind-safe arrows: their own orange, full against dimmed, a contrast of lightness
  // that every kind of colour vision sees (the usual coats differ mostly in hue).
  if (accessOn(store, AccessOption::ColourBlindPalette) && v->materials.size() >= 2) {
    v->materials[0].color = Color::white();
    v->materials[1].color = Color{0.4f, 0.4f, 0.4f, 1};
  }
  // Reduced motion: the arrows keep their bright coat and do not flash.
  if (accessOn(store, AccessOption::ReducedMotion)) return;
  // Taken when made (with the scene), not when first shown: a level's frame allocates nothing.
  arrowMats = v->materials;
}

void ArrowMaterialChanger::OnSceneStart() { nextSwap_ = world().time().time; }

void ArrowMaterialChanger::OnEnable() { nextSwap_ = world().time().time; }

void ArrowMaterialChanger::OnFrame() {
  if (arrowMats.size() < 2 || world().time().time < nextSwap_) return;
  temp = arrowMats[0];
  arrowMats[0] = arrowMats[1];
  arrowMats[1] = temp;
  if (Visual* v = gameObject().get<Visual>(); v && v->materials.size() >= 2) {
    v->materials[0] = arrowMats[0];
    v->materials[1] = arrowMats[1];
  }
  nextSwap_ = world().time().time + 0.3;
}

// ---- SafePaletteStyle -----------------------------------------------------------------------------

void SafePaletteStyle::OnCreate() {
  if (!accessOn(world().store(), AccessOption::ColourBlindPalette)) return;
  if (Visual* v = gameObject().get<Visual>()) v->variant = variant;
}

// ---- Move -----------------------------------------------------------------------------------------

void Move::OnSceneStart() { pos = transform().position(); }

void Move::OnFrame() {
  Input& input = world().input();
  if (input.getKeyDown(Key::D)) pos.x -= spacing;
  if (input.getKeyDown(Key::A)) pos.x += spacing;
  const Vec3 p = transform().position();
  const Vec3 d = pos - p;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float step = speed * world().time().deltaTime;
  transform().setPosition(len <= step || len == 0 ? pos : p + d * (step / len));
}

}  // namespace brak
