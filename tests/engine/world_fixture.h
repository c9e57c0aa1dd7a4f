// A world with in-memory services, and a behaviour that records the moments it is called at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace brak::test {

// Gives tests a world built on in-memory services and a shared journal of behaviour callbacks. The
// journal is a function-local static that outlives each test, so SetUp clears it, and a fixture
// that overrides SetUp must call this one. Recorders append to it while frames() drives the world,
// and of() picks out one label's entries in call order.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes "<label>.<moment>" to the journal.
class Recorder : public BehaviourOf<Recorder> {
 public:
  explicit Recorder(std::string l = "r") : label(std::move(l)) {}
  std::string label;
  void OnCreate() override { note("create"); }
  void OnEnable() override { note("enable"); }
  void OnDisable() override { note("disable"); }
  void OnSceneStart() override { note("start"); }
  void OnFrame() override { note("frame"); }
  void OnPhysicsStep() override { note("physics"); }
  void OnAfterFrame() override { note("after"); }
  void OnDestroy() override { note("destroy"); }

 private:
  void note(const char* m) { journal().push_back(label + "." + m); }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  // Built on first use, so a test can fill the store and register scenes before the world exists.
  EngineWorld& world() {
    if (!world_) world_ = std::make_unique<EngineWorld>(random, clock, store, templates, scenes);
    return *world_;
  }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) world().frame(dt);
  }
  // Journal entries that start with `label`.
  static std::vector<std::string> of(const std::string& label) {
    std::vector<std::string> out;
    // The dot is part of the match, so label "a" does not pick up "ab.create".
    for (const auto& e : journal())
      if (e.rfind(label + ".", 0) == 0) out.push_back(e);
    return out;
  }

  Random random{7};
  ManualClock clock{0};
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  // Declared last, so it is destroyed before the services it was built from.
  std::unique_ptr<EngineWorld> world_;
};

}  // namespace brak::test
