// What a frame draws, gathered from the world.
#include "backends/sdl/gl_scene_lists.h"

#include <algorithm>

#include "platform/widgets.h"

namespace brak::glr {
namespace {

// A stable sort that takes no buffer, for the few cameras and canvases of a frame.
template <class T, class Less>
void stableSortSmall(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i)
    for (std::size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

}  // namespace

SceneLists::SceneLists(MeshCache& meshes, RenderTextures& textures) : meshes(meshes), textures(textures) {
  visuals.reserve(kFrameRoom);
  cameras.reserve(64);
  canvases.reserve(64);
}

void SceneLists::prepareMeshes(const GameObject& o) {
  for (std::size_t i = 0; i < o.behaviourCount(); ++i) {
    const Behaviour& b = o.behaviourAt(i);
    if (auto* c = dynamic_cast<const Camera*>(&b); c && !c->targetTexture.empty())
      textures[c->targetTexture];  // its entry; the texture itself is made when first drawn
  }
  if (underCanvas(o)) return;
  for (std::size_t i = 0; i < o.behaviourCount(); ++i)
    if (auto* v = dynamic_cast<const Visual*>(&o.behaviourAt(i)); v && v->kind != MeshId::None)
      meshes.mesh(*v);
}

void SceneLists::prepareTree(const GameObject& o) {
  prepareMeshes(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) prepareTree(o.childAt(i));
}

bool SceneLists::underCanvas(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->get<Canvas>()) return true;
  return false;
}

void SceneLists::gather(World& world) {
  visuals.clear();
  cameras.clear();
  canvases.clear();
  if (&world != preparedWorld || world.sceneLoads() != preparedLoads) {
    if (&world != preparedWorld) newestPrepared = 0;  // another world counts its ids afresh
    preparedWorld = &world;
    preparedLoads = world.sceneLoads();
    preparedTemplates = 0;
    // A new scene's render textures begin empty: the last scene's picture (the confetti of a
    // best score) must not show through a raw image before its camera draws again.
    for (auto& [name, t] : textures) t.clear();
  }
  const auto& reserved = world.reservedTemplates();
  for (; preparedTemplates < reserved.size(); ++preparedTemplates)
    prepareTree(reserved[preparedTemplates]->root());
  const std::uint64_t preparedBefore = newestPrepared;
  world.forEachObject([&](GameObject& o) {
    if (o.id() > preparedBefore) {
      prepareMeshes(o);
      newestPrepared = std::max(newestPrepared, o.id());
    }
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.behaviourCount(); ++i) {
      Behaviour& b = o.behaviourAt(i);
      if (!b.enabled()) continue;
      if (auto* v = dynamic_cast<Visual*>(&b)) {
        // Models inside an interface are drawn with it, in the widget pass.
        if (v->kind != MeshId::None && !underCanvas(o)) visuals.push_back(v);
      } else if (auto* c = dynamic_cast<Camera*>(&b)) {
        cameras.push_back(c);
      } else if (auto* cv = dynamic_cast<Canvas*>(&b)) {
        canvases.emplace_back(cv->sortingOrder, &o);
      }
    }
  });
  stableSortSmall(cameras, [](Camera* a, Camera* b) {
    const bool at = !a->targetTexture.empty(), bt = !b->targetTexture.empty();
    if (at != bt) return at;  // textures first: the screen may show them
    return a->depth < b->depth;
  });
  stableSortSmall(canvases, [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace brak::glr
