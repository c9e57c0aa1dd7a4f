// The keyboard and gamepad focus of the widget tree (platform/widgets.h, Focus): which button the
// arrows and the d-pad move to, which one Enter, Space and a gamepad's A press, where each screen
// left it, and which buttons lie under a panel in front. The frame loop calls it before the
// behaviours' frame (keys) and after it (panels that opened or closed). It allocates nothing in a
// frame: its lists keep their room, and names and scenes are held in fixed buffers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

class World;

class FocusNavigator final : public Focus {
 public:
  explicit FocusNavigator(World& world);

  // ---- Focus
  Button* shownOn() const override;
  void forget() override;
  void hold(bool on) override { held_ = on; }

  // ---- frame loop
  // The keys of this frame: an arrow shows or moves the focus, Enter or Space takes its button
  // (their press is taken from the input). Returns the button to press as a click, or null.
  // `pointerUsed`: a mouse or a finger acted this frame, which hides the focus.
  GameObject* beginFrame(Input& input, bool pointerUsed);
  // Follows what the frame changed: a panel in front takes the focus, its closing gives it back,
  // a button that went away passes it to its nearest neighbour.
  void endFrame();

  // How many screens' places are kept (the menus, the garage, the settings pages).
  static constexpr std::size_t kScreens = 16;
  static constexpr std::size_t kNameRoom = 48;  // bytes of a button's or a scene's name kept

 private:
  enum class Dir : std::uint8_t { Up, Down, Left, Right };
  struct Target {
    Button* button;
    Rect rect;  // its focus rectangle
  };
  struct Hit {
    GameObject* object;
    Rect rect;
    int order;
  };
  struct Name {
    std::array<char, kNameRoom> text{};
    std::uint8_t length = 0;
    void assign(std::string_view s);
    std::string_view view() const { return {text.data(), length}; }
  };
  struct Place {  // where the focus was on a screen
    Name scene, button;
    Vec2 centre;
  };

  void sceneCheck();
  // Gathers the buttons that can have the focus now, and whether the arrows steer.
  void gather();
  GameObject* topAt(Vec2 p) const;
  bool reachable(const Button& b) const;
  const Target* targetOf(const GameObject* o) const;
  const Target* defaultTarget() const;
  const Target* rememberedTarget() const;
  Place* placeOf(std::string_view scene);
  const Target* nearest(Vec2 from, const GameObject* parent) const;
  const Target* toward(const Target& from, Dir d) const;
  // Puts the focus on a shown button again after what the frame changed.
  void follow();
  void set(const Target* t);
  void remember();
  void dropSteering();

  World& world_;
  Ref<GameObject> current_;               // the focused button's object
  Rect currentRect_{};                    // its focus rectangle when last seen
  std::vector<Ref<GameObject>> covered_;  // buttons under the panels in front, the latest last
  bool shown_ = false;                    // the outline is drawn, the keys act
  bool held_ = false;                     // a screen takes the keys
  bool steering_ = false;                 // the arrows steer (as last gathered)
  std::uint64_t sceneLoads_ = 0;          // the world's count when last seen
  std::vector<Hit> hits_;                 // gather()'s, room kept
  std::vector<Target> targets_;           // in hierarchy order
  std::vector<Button*> buttons_;
  std::array<Place, kScreens> places_{};
  std::size_t nextPlace_ = 0;
};

}  // namespace brak
