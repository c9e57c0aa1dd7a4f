// The running game as behaviours see it: clocks and time scale, services, objects of the
// current scene, templates, and scene loading. The engine implements it; game code reaches it
// through Behaviour::world().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/event.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace brak {

class Random;
class Clock;
class Store;

class World {
 public:
  virtual ~World() = default;

  virtual const Time& time() const = 0;
  virtual float timeScale() const = 0;
  // 0 stops physics steps and scaled waits; real waits go on.
  virtual void setTimeScale(float scale) = 0;
  // A factor on the time scale for the current scene only (a slower game for learners): scaled
  // time runs at timeScale() * speedFactor(). 1 until set, and back to 1 whenever a scene loads.
  virtual float speedFactor() const = 0;
  virtual void setSpeedFactor(float factor) = 0;

  virtual Random& random() = 0;
  virtual Clock& clock() = 0;
  virtual Store& store() = 0;
  virtual Input& input() = 0;

  // A new object of the current scene, at the root or under `parent`.
  virtual GameObject& create(std::string name, GameObject* parent = nullptr) = 0;
  // A copy of a template, placed at a world position and rotation.
  virtual GameObject& instantiate(const Template& t, Vec3 position, Quat rotation,
                                  GameObject* parent = nullptr) = 0;
  virtual const Template* findTemplate(std::string_view name) const = 0;
  // Makes room, once, for `copies` copies of `t` alive at a time, so that making them later (in a
  // running level's frames) asks the system for no memory: the memory of a copy destroyed is
  // reused by the next. Call it at scene start for what a level makes mid-run.
  virtual void reserve(const Template& t, int copies) = 0;
  // The templates reserved since the current scene was loaded, so that a renderer can make
  // their meshes ready too.
  virtual const std::vector<const Template*>& reservedTemplates() const = 0;

  // The first shown object with this name or tag, in hierarchy order, or null.
  virtual GameObject* find(std::string_view name) = 0;
  virtual GameObject* findWithTag(std::string_view tag) = 0;
  // Appends every shown object with this tag to `out`.
  virtual void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) = 0;
  // Calls f for every object of the world, shown or not, depth first.
  virtual void forEachObject(const std::function<void(GameObject&)>& f) = 0;

  // The root of `o` survives scene loads from now on.
  virtual void keepAcrossLoads(GameObject& o) = 0;

  virtual const std::string& sceneName() const = 0;
  // Scenes loaded so far (a scene loaded again counts again).
  virtual std::uint64_t sceneLoads() const = 0;
  // Replaces the scene at the end of this frame.
  virtual void loadScene(std::string_view name) = 0;
  // Replaces the scene a few frames from now; the current scene keeps running meanwhile.
  virtual const SceneLoad& loadSceneInBackground(std::string_view name) = 0;
  virtual void quit() = 0;

  // Adds an entry to this frame's trace (a no-op unless a trace is being written).
  virtual void trace(std::string_view event) = 0;
  // Whether trace entries are kept: callers that must build an entry's text ask first, so that a
  // run without a trace allocates nothing for it.
  virtual bool isTracing() const = 0;

  // Device services (audio, physics queries, native layer, web, leaderboard...) by interface
  // type. The app provides them before the first scene loads; game code asks for them and must
  // cope with null where a back end offers none.
  template <class T>
  T* service() {
    return static_cast<T*>(findService(typeid(T)));
  }
  template <class T>
  void provide(T* implementation) {
    setService(typeid(T), implementation);
  }

  // Raised at the start of every frame, before input is routed: messages that arrived from
  // outside since the last frame are delivered here, on the main thread.
  virtual Event<>& frameStarted() = 0;
  // Raised at the start of a frame, after frameStarted and before input is routed, when the
  // virtual screen (Canvas::screenSize) is not the size it had at the last raise (or when the
  // world was made): a window was resized, went full screen or turned between landscape and
  // portrait. The screens' layout code places its widgets again for the new size.
  virtual Event<>& screenResized() = 0;

 protected:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  friend struct ObjectInternals;
  // Engine hooks for objects and behaviours.
  virtual void adopt(GameObject& o) = 0;
  virtual void takeRoot(std::unique_ptr<GameObject> o) = 0;
  virtual std::unique_ptr<GameObject> releaseRoot(GameObject& o) = 0;
  virtual void behaviourAdded(Behaviour& b) = 0;
  virtual void activeChanged(GameObject& o, bool nowActive) = 0;
  // The object moved to another parent: what hangs from which body may have changed.
  virtual void parentChanged(GameObject& o) = 0;
  // A behaviour was enabled: its scene start may be due.
  virtual void behaviourEnabled(Behaviour& b) = 0;
  // The object took another name.
  virtual void renamed(GameObject& o) = 0;
  virtual void destroyed(GameObject& o) = 0;
  virtual SequenceId startSequence(GameObject& owner, Sequence s) = 0;
  virtual void stopSequence(SequenceId id) = 0;
  virtual void stopSequencesOf(GameObject& owner) = 0;
  virtual void* findService(std::type_index type) = 0;
  virtual void setService(std::type_index type, void* implementation) = 0;
};

}  // namespace brak
