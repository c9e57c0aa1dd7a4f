// Interface widgets. A widget is a behaviour on a scene object: an anchored rectangle
// (Widget) that an image, a label or a raw image extends, plus buttons and groups. Widgets
// that a behaviour holds in a field carry that field's name, which is how scripts find them.
// Rectangles are in virtual-screen pixels with the origin at the bottom left.
//
// Sections: Widget, Canvas, WidgetGroup, RectMask, Image, RawImage, Label, Button, Focus, Slider.
#pragma once

#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/math.h"

namespace brak {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w / 2, y + h / 2}; }
};

// An anchored rectangle. Anchors and pivot are fractions of the parent rectangle.
class Widget : public BehaviourOf<Widget> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  // Takes pointer hits (and hides what lies under it from them).
  bool raycastTarget = false;

  // Where the widget lies on the virtual screen, through its parent widgets up to the canvas.
  Rect screenRect() const;

  // Stretches the widget over its whole parent.
  void fill() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

// The root of an interface: it spans the virtual screen. Canvases with a higher order are on top.
class Canvas : public BehaviourOf<Canvas> {
 public:
  int sortingOrder = 0;
  static Vec2& screenSize();  // the virtual screen, 1280x720 unless told otherwise
};

// Alpha and input blocking for a whole subtree (a panel).
class WidgetGroup : public BehaviourOf<WidgetGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Shows what lies under its object's widget only inside that widget's rectangle, and lets pointer
// hits reach it only there: a strip that scrolls behind a window.
class RectMask : public BehaviourOf<RectMask> {};

class Image : public BehaviourOf<Image, Widget> {
 public:
  Color color = Color::white();
  std::string sprite;    // a sprite name; empty for a plain colour
  float fillAmount = 1;  // 0 to 1, for filled images such as timers
};

// Shows a texture rendered by a camera (the confetti camera).
class RawImage : public BehaviourOf<RawImage, Widget> {
 public:
  Color color = Color::white();
  std::string texture;
};

class Label : public BehaviourOf<Label, Widget> {
 public:
  enum class Align : std::uint8_t { Left, Center, Right };
  // Room for the texts a label takes in a running level (score, timers, banners), made when the
  // label is built; a copy has room for its own text only.
  static constexpr std::size_t kTextRoom = 256;
  Label() { text.reserve(kTextRoom); }
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 32;
  Color color = Color::white();
  Align align = Align::Center;
  // The localisation key that fills `text` in the current language; empty for fixed text.
  std::string localizeKey;
  // Font size floor in pixels: a text too wide for its box shrinks toward it, then wraps.
  int minFontSize = 0;  // 0: half of fontSize, and never below 12

  // Replaces `text` by the text of `localizeKey` in the current language; keeps `text` when the
  // key is empty or unknown, or the world has no localisation.
  void refresh();
  // Sets the key (empty clears it) and refreshes.
  void setKey(std::string_view key);
  // The smallest size the text may shrink to. The text scale leaves it where it is.
  int fontFloor() const;
  // The size the label is drawn at: fontSize times the text scale, at least 1.
  int shownFontSize() const;
  // One factor for every label's font size where it is drawn (1, or more for larger text); the
  // boxes keep their size, and a text that no longer fits shrinks back toward its floor.
  static float& textScale();

  // A label built with a key shows the current language from the start.
  void OnCreate() override { refresh(); }
};

class Button : public BehaviourOf<Button> {
 public:
  bool interactable = true;
  Event<> onClick;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Keyboard and gamepad focus (see Focus). The arrows pass over a button that is not focusable
  // (the pause button of a running level: Space and Pause press it).
  bool focusable = true;
  // The button the focus lands on first on its screen or panel: the one Enter presses there
  // while no focus is shown.
  bool focusDefault = false;
  // A steering half: while a pointer can reach it the arrows steer, and the focus keeps out of
  // the way (hidden, and Enter and Space do what they do without it).
  bool holdsArrows = false;
  // Buttons that Left and Right press while this one has the focus, instead of moving it: the
  // carousel's arrows beside the centred car's own button. While this button is hidden by its
  // screen (the carousel between two cars) the focus stays on its place.
  Button* leftStep = nullptr;
  Button* rightStep = nullptr;
  // The widget whose rectangle the focus outlines and moves from, when not the button's own (a
  // start tap that covers the whole screen outlines its caption).
  Widget* focusFrame = nullptr;
  // Where the focus outline goes around this button, virtual pixels.
  Rect focusRect() const;

  // Interactable, enabled, shown, and no group above it turns input off.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  // Presses the button as a click on it would.
  void click();

  bool OnPointerDown(const PointerEvent&) override;
  bool OnPointerUp(const PointerEvent&) override;
  bool OnPointerClick(const PointerEvent&) override;

 private:
  bool pressed_ = false;
};

// Keyboard and gamepad focus over the buttons of the screen in front, as a desktop player's hands
// expect: the arrows and the d-pad move it to the nearest button in their direction (the first
// press shows it, on the screen's default button or where it was), Enter, Space and a gamepad's A
// press the button it is on. Only buttons that a pointer at their centre would reach can have it,
// so a panel in front takes it and gives it back when it closes; each screen keeps its own. A
// mouse or a finger hides it until the next arrow. The engine provides it as a world service.
class Focus {
 public:
  virtual ~Focus() = default;
  // The button the focus is shown on (an outline drawn around its focusRect()); null while it is
  // hidden, or while the arrows steer.
  virtual Button* shownOn() const = 0;
  // Hides the focus and forgets where it was on the current screen: a level begins without it.
  virtual void forget() = 0;
  // While held (a screen waits for a key to bind), the arrows, Enter and Space go to the screen
  // and the focus stays where it is. Every scene load lets go.
  virtual void hold(bool on) = 0;
};

// A horizontal slider: a whole number from minValue to maxValue along its widget's width (the
// widget on the same object, which must take pointer hits). A press or a drag on it puts the
// value under the pointer; step(n) moves it by n steps of stepSize (the keyboard's Left and Right
// where the focus is on it). The fill (stretched from the left edge) and the handle (centred on
// the value), both optional children, follow the value.
class Slider : public BehaviourOf<Slider> {
 public:
  int minValue = 0;
  int maxValue = 100;
  int stepSize = 5;
  bool interactable = true;
  Widget* fillRect = nullptr;
  Widget* handleRect = nullptr;
  // Raised with the new value on every change by the pointer or a step.
  Event<int> onValueChanged;
  // Raised with the value when a change is done: the pointer let go, or a step. What keeps the
  // value (the save) listens here, so that a drag writes once.
  Event<int> onValueCommitted;

  int value() const { return value_; }
  // Shows `v` (clamped to the range) and raises nothing: for a value read from the save.
  void setValue(int v);
  // Moves the value by `steps` steps, clamped to the range; raises both events when it moved.
  void step(int steps);
  // Interactable, enabled, shown, and no group above it turns input off.
  bool isInteractable() const;

  bool OnPointerDown(const PointerEvent& e) override;
  bool OnDrag(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnRemap(const RefMap& m) override;

 private:
  void moveTo(float screenX);
  void show();
  int value_ = 0;
  bool pressed_ = false;
  bool moved_ = false;  // the value changed since the press
};

}  // namespace brak
