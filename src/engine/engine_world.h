// Our implementation of the world: the object tree, templates, scene loading, the frame loop
// with its fixed physics step and time scale, the sequence scheduler and pointer routing.
// It knows nothing of devices; back ends feed its input queue and read its objects.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/focus_navigator.h"
#include "engine/physics_world.h"
#include "engine/sequence_runner.h"
#include "platform/world.h"

namespace brak {

class EngineWorld final : public World {
 public:
  static constexpr int kMaxPhysicsSteps = 5;       // per frame
  static constexpr int kBackgroundLoadFrames = 3;  // frames a background load takes

  EngineWorld(Random& random, Clock& clock, Store& store, const TemplateLibrary& templates,
              const SceneRegistry& scenes);
  ~EngineWorld() override;

  // ---- World
  const Time& time() const override { return time_; }
  float timeScale() const override { return timeScale_; }
  void setTimeScale(float s) override { timeScale_ = s < 0 ? 0 : s; }
  float speedFactor() const override { return speedFactor_; }
  // Not a number or not above 0 keeps the factor at 1: a run never stops or turns back by it.
  void setSpeedFactor(float f) override { speedFactor_ = f > 0 && f <= 1e6f ? f : 1; }
  Random& random() override { return random_; }
  Clock& clock() override { return clock_; }
  Store& store() override { return store_; }
  Input& input() override { return input_; }
  GameObject& create(std::string name, GameObject* parent = nullptr) override;
  GameObject& instantiate(const Template& t, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr) override;
  const Template* findTemplate(std::string_view name) const override { return templates_.find(name); }
  void reserve(const Template& t, int copies) override;
  const std::vector<const Template*>& reservedTemplates() const override { return reserved_; }
  GameObject* find(std::string_view name) override;
  GameObject* findWithTag(std::string_view tag) override;
  void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) override;
  void forEachObject(const std::function<void(GameObject&)>& f) override;
  void keepAcrossLoads(GameObject& o) override;
  const std::string& sceneName() const override { return sceneName_; }
  std::uint64_t sceneLoads() const override { return sceneLoads_; }
  void loadScene(std::string_view name) override;
  const SceneLoad& loadSceneInBackground(std::string_view name) override;
  void quit() override { quit_ = true; }
  void trace(std::string_view event) override;
  bool isTracing() const override { return tracing_; }
  Event<>& frameStarted() override { return frameStarted_; }
  Event<>& screenResized() override { return screenResized_; }

  // ---- frame loop
  // One frame of `unscaledDt` real seconds.
  void frame(float unscaledDt);
  // Builds a scene at once, replacing the current one (boot and tests). False if unknown.
  bool loadSceneNow(std::string_view name);
  // The application went away (true: its window lost the focus or was minimised, or the gamepad
  // in use was unplugged) or came back (false): every running behaviour's OnAppPause. The frame
  // loop calls it on each change of the key AppPause, which the devices and scripts queue.
  void appPause(bool paused);
  bool quitRequested() const { return quit_; }

  // Trace entries gathered since the last take, when tracing is on.
  void setTracing(bool on) { tracing_ = on; }
  std::vector<std::string> takeEvents();

  std::size_t rootCount() const { return roots_.size(); }
  std::size_t behaviourCount() const;
  SequenceRunner& sequences() { return sequences_; }
  PhysicsWorld& physics() { return physics_; }
  FocusNavigator& focus() { return focus_; }
  bool isPersistent(const GameObject& root) const;

  // Raised when a scene is about to be built, once the old scene's objects are gone and before
  // the new one's builder runs: the name of the scene. A replay takes or puts back the state a
  // run starts from here.
  Event<std::string_view>& sceneBuilding() { return sceneBuilding_; }
  // The frame loop's clocks and what physics has not yet consumed: with the random state, the
  // clock and the saved state, what a run's frames depend on.
  struct LoopClocks {
    Time time;
    float timeScale = 1;
    double accumulator = 0;  // scaled seconds
  };
  LoopClocks loopClocks() const { return {time_, timeScale_, accumulator_}; }
  void setLoopClocks(const LoopClocks& c) {
    time_ = c.time;
    timeScale_ = c.timeScale;
    accumulator_ = c.accumulator;
  }

 protected:
  void adopt(GameObject& o) override;
  void takeRoot(std::unique_ptr<GameObject> o) override;
  std::unique_ptr<GameObject> releaseRoot(GameObject& o) override;
  void behaviourAdded(Behaviour& b) override;
  void activeChanged(GameObject& o, bool nowActive) override;
  void parentChanged(GameObject&) override {
    physics_.markDirty();
    treeChanged();
  }
  void renamed(GameObject&) override { treeChanged(); }
  void behaviourEnabled(Behaviour&) override {
    startsMayBeDue_ = true;
    runningChanged();
  }
  void destroyed(GameObject& o) override;
  SequenceId startSequence(GameObject& owner, Sequence s) override;
  void stopSequence(SequenceId id) override { sequences_.stop(id); }
  void stopSequencesOf(GameObject& owner) override { sequences_.stopOwnedBy(owner); }
  void* findService(std::type_index type) override;
  void setService(std::type_index type, void* implementation) override;

 private:
  void beginBatch() { ++batch_; }
  void endBatch();
  void createNow(Behaviour& b);
  void runSceneStarts();
  void physicsSteps();
  void routePointers();
  // Presses a button as a click on it would: the focus's answer to Enter.
  void pressAsClick(GameObject& o);
  void endOfFrame();
  void removeDestroyed();
  void performLoad(const std::string& name);
  GameObject& cloneInto(const GameObject& src, GameObject* parent, RefMap& map,
                        std::vector<Behaviour*>& made);
  // Calls f on every running behaviour, in slot order, except those that leave `moment` (an
  // ObjectInternals moment bit, 0 for none) empty.
  template <class F>
  void eachRunning(std::uint8_t moment, F&& f);

  Random& random_;
  Clock& clock_;
  Store& store_;
  const TemplateLibrary& templates_;
  const SceneRegistry& scenes_;
  Input input_;
  FocusNavigator focus_{*this};
  Time time_;
  float timeScale_ = 1;
  float speedFactor_ = 1;
  double accumulator_ = 0;  // scaled seconds not yet taken by physics steps

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<GameObject*> persistent_;
  std::vector<Behaviour*> slots_;          // every behaviour of the world, in the order added
  std::vector<Behaviour*> awaitingStart_;  // those whose scene start has not run, in that order
  bool startsMayBeDue_ = false;            // one of them was made, shown or enabled since the last look
  // Started, shown and enabled when last made, in slot order (some may have been hidden or
  // disabled since): all of them, then those that have not shown that they leave OnFrame,
  // OnPhysicsStep, OnAfterFrame empty.
  std::array<std::vector<Behaviour*>, 4> running_;
  std::array<bool, 4> runningStale_{true, true, true, true};
  // In slot order, the behaviours not known to leave each moment empty when last made: the running
  // lists are made from these, made again from every slot only once behaviours came or went.
  std::array<std::vector<Behaviour*>, 4> mayRun_;
  std::array<bool, 4> mayRunStale_{true, true, true, true};
  void slotsChanged() { mayRunStale_.fill(true); }
  std::uint64_t runningEpoch_ = 0;  // counts the changes that may start a behaviour running (and removals)
  void runningChanged() {
    runningStale_.fill(true);
    ++runningEpoch_;
  }
  PhysicsWorld physics_{slots_, runningEpoch_};  // its volumes, bodies and joints
  bool slotsDirty_ = false;
  std::vector<Behaviour*> pendingCreate_;
  std::vector<Behaviour*> createList_;  // endBatch's, storage kept
  bool creating_ = false;
  RefMap copyMap_;  // instantiate's, storage kept
  std::vector<Behaviour*> copyMade_;
  bool copying_ = false;
  int batch_ = 0;
  std::vector<GameObject*> destroyQueue_;
  std::vector<GameObject*> destroyBatch_, destroyTops_;  // removeDestroyed's own
  bool removing_ = false;
  std::uint64_t lastId_ = 0;

  // find()'s recent answers (a miss too), kept while nothing that could change one has happened
  // since: an object made, shown, hidden, moved to another parent, renamed or destroyed. Scripts
  // and the autopilot name the same few widgets frame after frame.
  struct FoundName {
    static constexpr std::size_t kRoom = 47;  // longer names are always searched for
    std::array<char, kRoom> name{};
    std::uint8_t length = 0;
    GameObject* object = nullptr;
    std::uint64_t epoch = 0;  // treeEpoch_ when found; 0 for none
  };
  std::array<FoundName, 8> found_{};
  std::size_t nextFound_ = 0;
  std::uint64_t treeEpoch_ = 1;
  void treeChanged() { ++treeEpoch_; }

  std::string sceneName_;
  std::uint64_t sceneLoads_ = 0;
  std::vector<const Template*> reserved_;  // since the scene was loaded
  bool sparesDue_ = false;                 // a scene was loaded: refill the spare sequence frames
  std::string pendingScene_;
  SceneLoad background_;
  int backgroundFramesLeft_ = 0;
  bool quit_ = false;

  bool tracing_ = false;
  std::vector<std::string> events_;

  std::vector<std::pair<std::type_index, void*>> services_;
  Event<> frameStarted_;
  Event<> screenResized_;
  Vec2 laidOutFor_{};  // the virtual screen at the last resize raised (or at construction)
  Event<std::string_view> sceneBuilding_;

  // Declared last so that sequences end before the objects they refer to.
  SequenceRunner sequences_;
};

}  // namespace brak
