// The widget builders that every scene's interface is made with, so that a button, a panel or a
// label looks and behaves alike on every screen. Sizes are virtual-screen pixels.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak::content::ui {

// Sets a widget's anchor (min and max alike), its position from the anchor and its size.
template <class W>
W& place(W& w, Vec2 anchor, Vec2 position, Vec2 size) {
  w.anchorMin = w.anchorMax = anchor;
  w.anchoredPosition = position;
  w.sizeDelta = size;
  return w;
}

inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Color kButtonColour{0.12f, 0.45f, 0.85f, 0.95f};
inline constexpr Color kBoxColour{0.16f, 0.2f, 0.3f, 1};
inline constexpr Color kPlayColour{0.18f, 0.72f, 0.3f, 1};     // the buttons that start a run
inline constexpr Color kDangerColour{0.85f, 0.25f, 0.22f, 1};  // quit, close
inline constexpr Color kCoinColour{1, 0.8f, 0.15f, 1};
inline constexpr Color kDimColour{0, 0, 0, 0.65f};  // behind a dialog
// The rarity colours: common, rare, epic, power-ups (CarGroup order).
inline constexpr Color kCommonColour{0.55f, 0.6f, 0.66f, 1};
inline constexpr Color kRareColour{0.2f, 0.5f, 0.95f, 1};
inline constexpr Color kEpicColour{0.62f, 0.3f, 0.9f, 1};
inline constexpr Color kPowerUpColour{0.95f, 0.6f, 0.12f, 1};

Image& image(World& w, GameObject& parent, std::string name, Color color, bool shown = true);
// A full-screen panel that takes the pointer, so that nothing under it can be pressed.
Image& panel(World& w, GameObject& parent, std::string name, Color color, bool shown);

// A label of fixed text (numbers, names), `size` pixels high, in a box of `width` pixels (0: the
// parent widget's width less a margin, or 700 on the canvas).
Label& label(World& w, GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
             int size, float width = 0);
// A label whose text is the key's text in the current language.
Label& text(World& w, GameObject& parent, std::string name, std::string_view key, Vec2 anchor, Vec2 position,
            int size, float width = 0);

// A button with a caption from `captionKey` (none when empty).
Button& button(World& w, GameObject& parent, const std::string& name, std::string_view captionKey,
               Vec2 anchor, Vec2 position, Vec2 size, bool shown = true, Color colour = kButtonColour);

// A button with an icon (a sprite name the renderer draws as a glyph: "play", "settings",
// "star", "close"...) on its left and a caption from `captionKey` beside it.
Button& iconButton(World& w, GameObject& parent, const std::string& name, std::string_view captionKey,
                   std::string sprite, Vec2 anchor, Vec2 position, Vec2 size, Color colour = kButtonColour);

// A screen taller than it is wide (a portrait window): the screens lay themselves out for it.
bool portraitScreen();
// A screen too narrow for the landscape layouts: portrait, or a square window. The screens whose
// rows do not fit side by side below about 4:3 lay themselves out as in portrait there.
bool narrowScreen();

// Runs `place` now, and again whenever the screen is resized while `owner` exists: the code that
// puts widgets where the current screen wants them, so that a window resized or turned mid-scene
// shows what a scene built at the new size shows. Hooks run in the order they were made, so a
// parent's placement comes before its children's.
void layout(World& w, GameObject& owner, std::function<void()> place);
// Runs the layout hooks of `root` and everything under it again, in hierarchy order: for a hook
// that changes what its children's hooks measure (a scale), after it has put that back.
void relayoutTree(GameObject& root);

// The coin balance: a coin icon and the label `name` (the number) on a dark pill `width` x 64.
Label& coinBalance(World& w, GameObject& parent, std::string name, Vec2 anchor, Vec2 position,
                   float width = 260);
// Places a coin balance made by coinBalance again (its pill and its amount).
void placeCoinBalance(Label& amount, Vec2 anchor, Vec2 position, float width = 260);

// A dialog: a full-screen dimming panel `name` (hidden) holding a centred box of `boxSize` with a
// title from `titleKey` near its top. Returns the box, for the dialog's message and buttons.
GameObject& dialog(World& w, GameObject& parent, const std::string& name, std::string_view titleKey,
                   Vec2 boxSize);

// A slider `name` from 0 to 100 in steps of 5 over `size` (the part that takes the pointer): a
// dark track along its middle, the fill from the track's left end to the value, and a handle on
// the value.
Slider& slider(World& w, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);

// A button that shows a sprite's picture (an arrow, a video mark) and no caption.
Button& spriteButton(World& w, GameObject& parent, std::string name, std::string sprite, Vec2 anchor,
                     Vec2 position, Vec2 size, Color color = kButtonColour, bool shown = true);

// The full-screen panel shown while a menu loads in the background, hidden until then.
GameObject& loadingPanel(World& w, GameObject& canvas);

// A screen's title at the top centre, from `key`.
Label& title(World& w, GameObject& canvas, std::string_view key);

// Rarity colours: common, rare, epic, power-ups (a car's group index 0 to 2, 3 for power-ups).
Color rarityColour(int group);
// The same, in the colour-blind-safe set when the "ColourBlindPalette" option is on.
Color rarityColour(World& w, int group);
// With the colour-blind-safe palette, a rarity shows by shape too: a row of one to three stars
// (common, rare, epic), and a plain square for the power-ups, from `position` rightwards. Nothing otherwise.
void rarityMarks(World& w, GameObject& parent, int group, Vec2 anchor, Vec2 position);

template <class F>
void onClick(Button& b, F f) {
  b.onClick.subscribe(std::move(f));
}

}  // namespace brak::content::ui
