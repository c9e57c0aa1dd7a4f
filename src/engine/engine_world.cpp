// The frame loop and the object tree.
//
// Sections: construction, objects, templates, moments, frame, pointer routing, destruction,
// scene loading, trace.
#include "engine/engine_world.h"

#include <algorithm>
#include <array>
#include <exception>

#include "engine/object_internals.h"
#include "engine/widget_hits.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace brak {
namespace {
using OI = ObjectInternals;

// Runs one moment of game code; an error in it is logged and goes no further.
template <class F>
void guarded(const char* moment, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    logLine(std::string(moment) + ": " + e.what());
  } catch (...) {
    logLine(std::string(moment) + ": unknown error");
  }
}

template <class F>
void eachInTree(GameObject& o, F&& f) {
  f(o);
  for (auto& c : OI::children(o)) eachInTree(*c, f);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

EngineWorld::EngineWorld(Random& random, Clock& clock, Store& store, const TemplateLibrary& templates,
                         const SceneRegistry& scenes)
    : random_(random), clock_(clock), store_(store), templates_(templates), scenes_(scenes) {
  roots_.reserve(1024);
  slots_.reserve(4096);
  awaitingStart_.reserve(4096);
  for (auto& list : running_) list.reserve(4096);
  for (auto& list : mayRun_) list.reserve(4096);
  destroyQueue_.reserve(256);
  destroyBatch_.reserve(256);
  destroyTops_.reserve(256);
  setService(typeid(Physics), static_cast<Physics*>(&physics_));
  laidOutFor_ = Canvas::screenSize();
  setService(typeid(Focus), static_cast<Focus*>(&focus_));
}

// The sequence runner is declared last, so coroutine frames go before the objects they use.
EngineWorld::~EngineWorld() = default;

// ---- objects --------------------------------------------------------------------------------

void EngineWorld::adopt(GameObject& o) {
  eachInTree(o, [&](GameObject& x) { OI::setWorld(x, this, ++lastId_); });
  treeChanged();
}

GameObject& EngineWorld::create(std::string name, GameObject* parent) {
  if (parent) return parent->createChild(std::move(name));
  roots_.push_back(std::make_unique<GameObject>(std::move(name)));
  GameObject& o = *roots_.back();
  adopt(o);
  return o;
}

void EngineWorld::takeRoot(std::unique_ptr<GameObject> o) {
  roots_.push_back(std::move(o));
  treeChanged();
}

std::unique_ptr<GameObject> EngineWorld::releaseRoot(GameObject& o) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &o; });
  assert(it != roots_.end());
  auto owned = std::move(*it);
  roots_.erase(it);
  treeChanged();
  std::erase(persistent_, &o);
  return owned;
}

void EngineWorld::keepAcrossLoads(GameObject& o) {
  GameObject* root = &o;
  while (root->parent()) root = root->parent();
  if (!isPersistent(*root)) persistent_.push_back(root);
}

bool EngineWorld::isPersistent(const GameObject& root) const {
  return std::find(persistent_.begin(), persistent_.end(), &root) != persistent_.end();
}

namespace {
// Depth first over shown objects, in hierarchy order; stops at the first match. A plain recursive
// function rather than a std::function, so that a search allocates nothing.
template <class Match>
GameObject* firstShown(GameObject& o, const Match& match) {
  if (!o.activeInHierarchy()) return nullptr;
  if (match(o)) return &o;
  for (auto& c : OI::children(o))
    if (GameObject* hit = firstShown(*c, match)) return hit;
  return nullptr;
}

void allShownWithTag(GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (o.compareTag(tag)) out.push_back(&o);
  for (auto& c : OI::children(o)) allShownWithTag(*c, tag, out);
}
}  // namespace

GameObject* EngineWorld::find(std::string_view name) {
  const bool keep = name.size() <= FoundName::kRoom;
  if (keep)
    for (const FoundName& f : found_)
      if (f.epoch == treeEpoch_ && f.length == name.size() &&
          std::equal(name.begin(), name.end(), f.name.begin()))
        return f.object;
  const auto named = [name](const GameObject& o) { return o.name() == name; };
  GameObject* hit = nullptr;
  for (auto& r : roots_)
    if ((hit = firstShown(*r, named))) break;
  if (keep) {
    FoundName& f = found_[nextFound_];
    nextFound_ = (nextFound_ + 1) % found_.size();
    std::copy(name.begin(), name.end(), f.name.begin());
    f.length = static_cast<std::uint8_t>(name.size());
    f.object = hit;
    f.epoch = treeEpoch_;
  }
  return hit;
}

GameObject* EngineWorld::findWithTag(std::string_view tag) {
  const auto tagged = [tag](const GameObject& o) { return o.compareTag(tag); };
  for (auto& r : roots_)
    if (GameObject* hit = firstShown(*r, tagged)) return hit;
  return nullptr;
}

void EngineWorld::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) {
  for (auto& r : roots_) allShownWithTag(*r, tag, out);
}

void EngineWorld::forEachObject(const std::function<void(GameObject&)>& f) {
  for (std::size_t i = 0; i < roots_.size(); ++i) eachInTree(*roots_[i], f);
}

std::size_t EngineWorld::behaviourCount() const {
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](auto* b) { return b; }));
}

// ---- templates ------------------------------------------------------------------------------

GameObject& EngineWorld::cloneInto(const GameObject& src, GameObject* parent, RefMap& map,
                                   std::vector<Behaviour*>& made) {
  GameObject& o = create(std::string(), parent);
  OI::shareName(o, src);
  o.setTag(src.tag());
  OI::setActiveRaw(o, src.activeSelf());
  o.transform().setLocalPosition(src.transform().localPosition());
  o.transform().setLocalRotation(src.transform().localRotation());
  o.transform().setLocalScale(src.transform().localScale());
  map.add(&src, &o);
  for (std::size_t i = 0; i < src.behaviourCount(); ++i) {
    const Behaviour& b = src.behaviourAt(i);
    auto copy = b.clone();
    Behaviour* c = copy.get();
    map.add(&b, c);
    made.push_back(c);
    // Inside the batch, the copy's moments wait until every part exists and is re-pointed.
    OI::attach(o, std::move(copy));
  }
  for (std::size_t i = 0; i < src.childCount(); ++i) cloneInto(src.childAt(i), &o, map, made);
  return o;
}

GameObject& EngineWorld::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
  // The map and the list of copies are kept for the next copy, so that their storage is made
  // once; a copy made while another is being made (from an OnRemap) has its own.
  const bool outer = !copying_;
  copying_ = true;
  RefMap local;
  std::vector<Behaviour*> localMade;
  RefMap& map = outer ? copyMap_ : local;
  std::vector<Behaviour*>& made = outer ? copyMade_ : localMade;
  map.clear();
  made.clear();
  beginBatch();
  GameObject& copy = cloneInto(t.root(), parent, map, made);
  map.seal();
  treeChanged();  // the copies' names are the template's from here on
  copy.transform().setPosition(position);
  copy.transform().setRotation(rotation);
  for (Behaviour* b : made) guarded("OnRemap", [&] { b->OnRemap(map); });
  if (outer) copying_ = false;
  endBatch();
  return copy;
}

namespace {
// A copy of a template part outside any world: it calls no moment and joins nothing.
std::unique_ptr<GameObject> detachedCopy(const GameObject& src) {
  auto o = std::make_unique<GameObject>(src.name());
  o->setTag(src.tag());
  for (std::size_t i = 0; i < src.behaviourCount(); ++i) OI::attach(*o, src.behaviourAt(i).clone());
  for (std::size_t i = 0; i < src.childCount(); ++i) OI::children(*o).push_back(detachedCopy(src.childAt(i)));
  return o;
}
}  // namespace

void EngineWorld::reserve(const Template& t, int copies) {
  // Copies made and let go at once leave their memory in the recycled lists, sized for the
  // parts of this template.
  std::vector<std::unique_ptr<GameObject>> made;
  made.reserve(static_cast<std::size_t>(std::max(copies, 0)));
  for (int i = 0; i < copies; ++i) made.push_back(detachedCopy(t.root()));
  made.clear();
  if (std::find(reserved_.begin(), reserved_.end(), &t) == reserved_.end()) reserved_.push_back(&t);
  const std::size_t parts = copyMade_.capacity();
  copyMade_.reserve(std::max<std::size_t>(parts, 64));
  pendingCreate_.reserve(std::max<std::size_t>(pendingCreate_.capacity(), 64));
  createList_.reserve(std::max<std::size_t>(createList_.capacity(), 64));
  copyMap_.reserveFor(64);
  recycled::keepSpares();  // and a few blocks of every small size, for what copies' lists grow through
}

// ---- moments --------------------------------------------------------------------------------

void EngineWorld::behaviourAdded(Behaviour& b) {
  OI::slot(b) = slots_.size();
  slots_.push_back(&b);
  slotsChanged();
  awaitingStart_.push_back(&b);
  startsMayBeDue_ = true;
  physics_.markDirty();
  if (batch_ > 0)
    pendingCreate_.push_back(&b);
  else
    createNow(b);
}

void EngineWorld::createNow(Behaviour& b) {
  OI::created(b) = true;
  guarded("OnCreate", [&] { b.OnCreate(); });
  if (b.isActiveAndEnabled() && !OI::enableCalled(b)) {
    OI::enableCalled(b) = true;
    guarded("OnEnable", [&] { b.OnEnable(); });
  }
}

void EngineWorld::endBatch() {
  if (--batch_ > 0) return;
  // Every part exists now: creation first for all, then enabling, so that an OnEnable may rely
  // on what any OnCreate set up.
  // The list is swapped out, so that what the moments below make waits for its own batch; the
  // outermost batch keeps both lists' storage.
  const bool outer = !creating_;
  creating_ = true;
  std::vector<Behaviour*> local;
  std::vector<Behaviour*>& list = outer ? createList_ : local;
  list.clear();
  list.swap(pendingCreate_);
  for (Behaviour* b : list) {
    if (OI::owner(*b)->isDestroyed()) continue;
    OI::created(*b) = true;
    guarded("OnCreate", [&] { b->OnCreate(); });
  }
  for (Behaviour* b : list) {
    if (OI::owner(*b)->isDestroyed() || !b->isActiveAndEnabled() || OI::enableCalled(*b)) continue;
    OI::enableCalled(*b) = true;
    guarded("OnEnable", [&] { b->OnEnable(); });
  }
  if (outer) {
    list.clear();
    creating_ = false;
  }
}

void EngineWorld::activeChanged(GameObject& o, bool nowActive) {
  treeChanged();
  // Only showing can start a behaviour running; one hidden stays in the running lists, where each
  // is checked again when its turn comes.
  if (nowActive) runningChanged();
  eachInTree(o, [&](GameObject& x) {
    auto& list = OI::behaviours(x);
    for (std::size_t i = 0; i < list.size(); ++i) {
      Behaviour& b = *list[i];
      if (!OI::created(b)) continue;
      // Showing starts only what it shows that has not started: objects shown again (a coin, an
      // obstacle) leave the scene starts alone. Behaviours not yet created have marked them due.
      if (nowActive && !OI::started(b) && b.isActiveAndEnabled()) startsMayBeDue_ = true;
      if (nowActive && b.isActiveAndEnabled() && !OI::enableCalled(b)) {
        OI::enableCalled(b) = true;
        guarded("OnEnable", [&] { b.OnEnable(); });
      } else if (!nowActive && OI::enableCalled(b) && !x.activeInHierarchy()) {
        OI::enableCalled(b) = false;
        guarded("OnDisable", [&] { b.OnDisable(); });
      }
    }
  });
  if (!nowActive) sequences_.stopHidden();
}

SequenceId EngineWorld::startSequence(GameObject& owner, Sequence s) {
  return sequences_.start(owner, std::move(s));
}

template <class F>
void EngineWorld::eachRunning(std::uint8_t moment, F&& f) {
  // The running behaviours are kept in a list per moment, in slot order, made again after
  // something could have started one, and after one turned out to leave the moment empty (it is
  // left out from then on). Each is checked again when its turn comes; when a call starts one
  // (shows or enables it), the rest of the pass scans every slot after the caller, as one shown
  // later in the order runs in the same pass. Behaviours added meanwhile have not started, so
  // they wait for the next frame.
  const std::size_t which = moment == OI::kFrame         ? 1
                            : moment == OI::kPhysicsStep ? 2
                            : moment == OI::kAfterFrame  ? 3
                                                         : 0;
  std::vector<Behaviour*>& running = running_[which];
  if (runningStale_[which]) {
    std::vector<Behaviour*>& mayRun = mayRun_[which];
    if (mayRunStale_[which]) {
      mayRun.clear();
      for (Behaviour* b : slots_)
        if (b && !OI::leavesEmpty(*b, moment)) mayRun.push_back(b);
      mayRunStale_[which] = false;
    }
    running.clear();
    for (Behaviour* b : mayRun)
      if (!OI::leavesEmpty(*b, moment) && OI::runnable(*b)) running.push_back(b);
    runningStale_[which] = false;
  }
  const std::uint64_t epoch = runningEpoch_;
  for (std::size_t k = 0; k < running.size(); ++k) {
    Behaviour* b = running[k];
    if (OI::leavesEmpty(*b, moment) || !OI::runnable(*b)) continue;
    f(*b);
    if (OI::leavesEmpty(*b, moment)) runningStale_[which] = true;
    if (runningEpoch_ != epoch) {
      std::size_t last = OI::slot(*b);  // the slot of the last behaviour looked at
      if (!mayRunStale_[which]) {
        // While no behaviour came or went, every one that may run is in that list, in slot
        // order; one made meanwhile has not started, so it would not run.
        const std::vector<Behaviour*>& mayRun = mayRun_[which];
        std::size_t i = static_cast<std::size_t>(
            std::upper_bound(mayRun.begin(), mayRun.end(), last,
                             [](std::size_t s, Behaviour* c) { return s < OI::slot(*c); }) -
            mayRun.begin());
        for (; i < mayRun.size() && !mayRunStale_[which]; ++i) {
          Behaviour* c = mayRun[i];
          last = OI::slot(*c);
          if (!OI::leavesEmpty(*c, moment) && OI::runnable(*c)) f(*c);
        }
        if (!mayRunStale_[which]) return;
      }
      for (std::size_t i = last + 1; i < slots_.size(); ++i) {
        Behaviour* c = slots_[i];
        if (c && !OI::leavesEmpty(*c, moment) && OI::runnable(*c)) f(*c);
      }
      return;
    }
  }
}

void EngineWorld::runSceneStarts() {
  if (!startsMayBeDue_) return;
  startsMayBeDue_ = false;
  bool anyStarted = false;
  for (std::size_t i = 0; i < awaitingStart_.size(); ++i) {
    Behaviour* b = awaitingStart_[i];
    if (!b || !OI::created(*b) || OI::started(*b) || !b->isActiveAndEnabled()) continue;
    OI::started(*b) = true;
    anyStarted = true;
    runningChanged();
    guarded("OnSceneStart", [&] { b->OnSceneStart(); });
  }
  if (anyStarted) std::erase_if(awaitingStart_, [](Behaviour* b) { return !b || OI::started(*b); });
}

void EngineWorld::appPause(bool paused) {
  eachRunning(0, [&](Behaviour& b) { guarded("OnAppPause", [&] { b.OnAppPause(paused); }); });
}

// ---- frame ----------------------------------------------------------------------------------

void EngineWorld::frame(float dt) {
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = speedFactor_ == 1 ? dt * timeScale_ : dt * (timeScale_ * speedFactor_);
  time_.time += time_.deltaTime;
  time_.realtimeSinceStartup += dt;
  sequences_.time() = {time_.time, time_.realtimeSinceStartup, time_.frameCount};

  frameStarted_.raise();
  // Before pointers are routed, so that a press lands on the widgets where they now are.
  if (const Vec2 screen = Canvas::screenSize(); screen.x != laidOutFor_.x || screen.y != laidOutFor_.y) {
    laidOutFor_ = screen;
    screenResized_.raise();
  }
  input_.beginFrame(dt);
  // The application going away or coming back reaches the behaviours before this frame's input.
  if (input_.getKeyDown(Key::AppPause)) appPause(true);
  if (input_.getKeyUp(Key::AppPause)) appPause(false);
  // A mouse or a finger (not a key holding a steering button) hides the keyboard focus.
  const auto pointers = input_.pendingPointers();
  const bool pointerUsed =
      std::any_of(pointers.begin(), pointers.end(), [](const PointerAction& a) { return !a.fromKey; });
  routePointers();
  runSceneStarts();
  if (sparesDue_) {  // the new scene's objects have started: what they run from now on finds room
    keepSpareSequenceFrames();
    recycled::keepSpares();
    sparesDue_ = false;
  }
  physicsSteps();
  // The arrows and Enter act on the focus before the behaviours read the keys, so that a press
  // the focus took is not also the screen's; after the physics steps, where a screen's own
  // answer to Enter comes too, so that Enter on the default button does what it does unfocused.
  if (GameObject* pressed = focus_.beginFrame(input_, pointerUsed)) pressAsClick(*pressed);
  eachRunning(OI::kFrame, [](Behaviour& b) { guarded("OnFrame", [&] { b.OnFrame(); }); });
  sequences_.resumeAll();
  eachRunning(OI::kAfterFrame, [](Behaviour& b) { guarded("OnAfterFrame", [&] { b.OnAfterFrame(); }); });
  endOfFrame();
  focus_.endFrame();
}

void* EngineWorld::findService(std::type_index type) {
  for (const auto& [t, impl] : services_)
    if (t == type) return impl;
  return nullptr;
}

void EngineWorld::setService(std::type_index type, void* implementation) {
  for (auto& [t, impl] : services_) {
    if (t == type) {
      impl = implementation;
      return;
    }
  }
  services_.emplace_back(type, implementation);
}

void EngineWorld::physicsSteps() {
  if (timeScale_ <= 0) return;
  constexpr double kStep = Time::fixedDeltaTime;
  constexpr double kSlack = 1e-7;  // float frame times must not lose a step to rounding
  accumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  time_.deltaTime = Time::fixedDeltaTime;
  int steps = 0;
  while (accumulator_ + kSlack >= kStep && steps < kMaxPhysicsSteps) {
    eachRunning(OI::kPhysicsStep, [](Behaviour& b) { guarded("OnPhysicsStep", [&] { b.OnPhysicsStep(); }); });
    // Bodies move, then the contacts that started in this step are reported.
    physics_.step(Time::fixedDeltaTime);
    accumulator_ -= kStep;
    ++steps;
  }
  // A frame too long for five steps drops the rest rather than spiralling.
  if (accumulator_ + kSlack >= kStep) accumulator_ = 0;
  time_.deltaTime = frameDelta;
}

void EngineWorld::endOfFrame() {
  removeDestroyed();
  if (!pendingScene_.empty()) {
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    background_.active = false;
    performLoad(name);
  } else if (background_.active) {
    --backgroundFramesLeft_;
    background_.progress =
        0.9f * static_cast<float>(kBackgroundLoadFrames - backgroundFramesLeft_) / kBackgroundLoadFrames;
    if (backgroundFramesLeft_ <= 0) {
      background_.active = false;
      performLoad(background_.scene);
      background_.progress = 1;
      background_.isDone = true;
    }
  }
  if (slotsDirty_) {
    std::erase(slots_, nullptr);
    for (std::size_t i = 0; i < slots_.size(); ++i) OI::slot(*slots_[i]) = i;
    slotsDirty_ = false;
  }
}

// ---- pointer routing ------------------------------------------------------------------------

namespace {
// Sends a pointer event to `o` and then up its parents, to the first object with a behaviour
// that takes it; every behaviour of that object gets it.
template <class M>
GameObject* dispatch(GameObject* o, PointerEvent& ev, M method) {
  for (; o; o = o->parent()) {
    bool taken = false;
    ev.target = o;
    for (std::size_t i = 0; i < o->behaviourCount(); ++i) {
      Behaviour& b = o->behaviourAt(i);
      if (!b.isActiveAndEnabled()) continue;
      guarded("pointer", [&] { taken = (b.*method)(ev) || taken; });
    }
    if (taken) return o;
  }
  return nullptr;
}

struct Press {
  Ref<GameObject> target;  // where the press was taken
  Ref<GameObject> hit;     // the widget first hit
  Vec2 last;
  bool dragged = false;
};
}  // namespace

void EngineWorld::routePointers() {
  const auto actions = input_.pendingPointers();
  if (actions.empty()) return;
  static std::array<Press, 10> presses;

  auto hitTest = [&](Vec2 p) {
    GameObject* best = nullptr;
    int bestOrder = 0;
    forEachObject([&](GameObject& o) {
      const Widget* w = widget_hits::hitTarget(o);
      if (!w) return;
      if (!w->screenRect().contains(p) || !widget_hits::insideMasks(o, p)) return;
      const int order = widget_hits::canvasOrder(o);
      if (!best || order >= bestOrder) {  // later in hierarchy order is drawn on top
        best = &o;
        bestOrder = order;
      }
    });
    return best;
  };

  for (auto& a : actions) {
    const std::size_t id = static_cast<std::size_t>(std::clamp(a.pointerId, 0, 9));
    Press& press = presses[id];
    GameObject* hit = nullptr;
    if (!a.widget.empty()) {
      // A script names the widget: the action goes to it straight, so that several widgets can
      // be held at once (both steering halves during a hand-over).
      hit = find(a.widget);
      if (!hit || widget_hits::blockedAbove(*hit)) {
        if (!a.fromKey) logLine("input: no shown widget named " + a.widget);
        continue;
      }
      if (auto* w = hit->get<Widget>()) a.position = w->screenRect().center();
      PointerEvent ev{a.position, {}, a.pointerId, nullptr};
      if (a.kind == PointerAction::Kind::Down || a.kind == PointerAction::Kind::Click)
        dispatch(hit, ev, &Behaviour::OnPointerDown);
      if (a.kind == PointerAction::Kind::Up || a.kind == PointerAction::Kind::Click)
        dispatch(hit, ev, &Behaviour::OnPointerUp);
      if (a.kind == PointerAction::Kind::Click) dispatch(hit, ev, &Behaviour::OnPointerClick);
      continue;
    }
    PointerEvent ev{a.position, {}, a.pointerId, nullptr};
    switch (a.kind) {
      case PointerAction::Kind::Down:
      case PointerAction::Kind::Click: {
        hit = hitTest(a.position);
        press = Press{Ref<GameObject>(dispatch(hit, ev, &Behaviour::OnPointerDown)), Ref<GameObject>(hit),
                      a.position, false};
        if (a.kind == PointerAction::Kind::Down) break;
        [[fallthrough]];
      }
      case PointerAction::Kind::Up: {
        hit = hitTest(a.position);
        GameObject* pressed = press.target.get();
        GameObject* first = press.hit.get();
        if (pressed) dispatch(pressed, ev, &Behaviour::OnPointerUp);
        if (press.dragged && pressed) dispatch(pressed, ev, &Behaviour::OnEndDrag);
        // A click is a release over the same widget that was pressed.
        if (first && hit == first && !press.dragged) dispatch(first, ev, &Behaviour::OnPointerClick);
        press = Press{};
        break;
      }
      case PointerAction::Kind::Move: {
        GameObject* pressed = press.target.get();
        if (!pressed) break;
        ev.delta = a.position - press.last;
        press.last = a.position;
        press.dragged = true;
        dispatch(pressed, ev, &Behaviour::OnDrag);
        break;
      }
    }
  }
  input_.clearPointers();
}

void EngineWorld::pressAsClick(GameObject& o) {
  const Widget* w = o.get<Widget>();
  PointerEvent ev{w ? w->screenRect().center() : Vec2{}, {}, 0, nullptr};
  dispatch(&o, ev, &Behaviour::OnPointerDown);
  dispatch(&o, ev, &Behaviour::OnPointerUp);
  dispatch(&o, ev, &Behaviour::OnPointerClick);
}

// ---- destruction ----------------------------------------------------------------------------

void EngineWorld::destroyed(GameObject& o) {
  if (o.isDestroyed()) return;
  // Disable first, while the tree still reads as shown to the OnDisable handlers.
  eachInTree(o, [&](GameObject& x) {
    for (auto& b : OI::behaviours(x)) {
      if (OI::enableCalled(*b)) {
        OI::enableCalled(*b) = false;
        guarded("OnDisable", [&] { b->OnDisable(); });
      }
    }
  });
  eachInTree(o, [&](GameObject& x) { OI::markDestroyed(x); });
  treeChanged();
  sequences_.stopHidden();
  destroyQueue_.push_back(&o);
}

void EngineWorld::removeDestroyed() {
  // The two lists keep their capacity, so that removing objects in a running level allocates
  // nothing for them. A removal asked for by an OnDestroy is left to the loop already running.
  if (removing_) return;
  removing_ = true;
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*>& batch = destroyBatch_;
    batch.clear();
    batch.swap(destroyQueue_);
    // Keep only the topmost: children go with their parents.
    std::vector<GameObject*>& tops = destroyTops_;
    tops.clear();
    for (GameObject* o : batch) {
      bool underAnother = false;
      for (GameObject* p = o->parent(); p; p = p->parent())
        if (p->isDestroyed()) underAnother = true;
      if (!underAnother) tops.push_back(o);
    }
    for (GameObject* o : tops) {
      eachInTree(*o, [&](GameObject& x) {
        for (auto& b : OI::behaviours(x)) {
          guarded("OnDestroy", [&] { b->OnDestroy(); });
          if (OI::slot(*b) < slots_.size() && slots_[OI::slot(*b)] == b.get()) slots_[OI::slot(*b)] = nullptr;
          slotsChanged();
          if (!OI::started(*b))
            std::replace(awaitingStart_.begin(), awaitingStart_.end(), b.get(),
                         static_cast<Behaviour*>(nullptr));
          slotsDirty_ = true;
          physics_.markDirty();
          runningChanged();
        }
      });
    }
    treeChanged();
    for (GameObject* o : tops) {
      if (GameObject* p = o->parent()) {
        auto& sib = OI::children(*p);
        std::erase_if(sib, [&](auto& c) { return c.get() == o; });
      } else {
        std::erase(persistent_, o);
        std::erase_if(roots_, [&](auto& r) { return r.get() == o; });
      }
    }
  }
  removing_ = false;
}

// ---- scene loading --------------------------------------------------------------------------

void EngineWorld::loadScene(std::string_view name) {
  if (!scenes_.find(name)) {
    logLine("scene " + std::string(name) + " does not exist");
    return;
  }
  pendingScene_ = name;
}

const SceneLoad& EngineWorld::loadSceneInBackground(std::string_view name) {
  if (!scenes_.find(name)) {
    logLine("scene " + std::string(name) + " does not exist");
    return background_;
  }
  background_ = SceneLoad{std::string(name), 0, false, true};
  backgroundFramesLeft_ = kBackgroundLoadFrames;
  return background_;
}

bool EngineWorld::loadSceneNow(std::string_view name) {
  if (!scenes_.find(name)) {
    logLine("scene " + std::string(name) + " does not exist");
    return false;
  }
  performLoad(std::string(name));
  return true;
}

void EngineWorld::performLoad(const std::string& name) {
  const SceneBuilder* builder = scenes_.find(name);
  if (!builder) return;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    GameObject& r = *roots_[i];
    if (!isPersistent(r)) destroyed(r);
  }
  removeDestroyed();
  sceneBuilding_.raise(name);
  sceneName_ = name;
  ++sceneLoads_;
  speedFactor_ = 1;
  reserved_.clear();
  sparesDue_ = true;
  beginBatch();
  guarded("scene builder", [&] { (*builder)(*this); });
  endBatch();
  trace("scene:" + name);
}

// ---- trace ----------------------------------------------------------------------------------

void EngineWorld::trace(std::string_view event) {
  if (tracing_) events_.emplace_back(event);
}

std::vector<std::string> EngineWorld::takeEvents() {
  std::vector<std::string> out;
  out.swap(events_);
  return out;
}

}  // namespace brak
