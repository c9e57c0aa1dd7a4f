/*
 * Builds a scene's widgets as game objects under a parent that the caller gives. The larger
 * builders are made of the smaller ones: a button is an image with a click component and a label
 * child, a dialog is a hidden panel holding a box and its title. Placement that depends on the
 * screen goes through layout(), which runs a function at once and keeps it in a ScreenLayout
 * component, where the resize event and relayoutTree find it again.
 */
#include "content/ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/accessibility.h"
#include "platform/store.h"

namespace brak::content::ui {

namespace {
constexpr float kMargin = 16;          // between a label's box and its panel's edge
constexpr float kCanvasWidth = 700;    // a label straight on the canvas
constexpr float kCaptionPadding = 12;  // between a caption and its button's edge

// Holds a layout function and its subscription to the world's resize event for as long as its
// object lives.
class ScreenLayout : public BehaviourOf<ScreenLayout> {
 public:
  std::function<void()> place;
  Subscription resized;
  ScreenLayout() = default;
  ScreenLayout(const ScreenLayout& o) : BehaviourOf(o), place(o.place) {}  // a copy subscribes anew
  // The handler made in layout() holds a reference to this component, so a resize after its end
  // would call into a dead object.
  void OnDestroy() override { world().screenResized().unsubscribe(resized); }
};

// The width of a label that was given none: its parent's less the margins, or on a full-screen
// parent 700 (less where the screen is narrower).
float defaultLabelWidth(const GameObject& parent) {
  const Widget* box = parent.get<Widget>();
  const float parentWidth = box ? box->screenRect().w : 0;
  const float screenWidth = Canvas::screenSize().x;
  // On a 1280 wide screen a parent of 400 gives 368, and one as wide as the screen gives 700. On a
  // 600 wide screen the second case gives 568. A parent without a widget, or no wider than its two
  // margins, also takes the second case, so the width does not come out as zero or less.
  return parentWidth > 2 * kMargin && parentWidth < screenWidth
             ? parentWidth - 2 * kMargin
             : std::min(kCanvasWidth, screenWidth - 2 * kMargin);
}
}  // namespace

void relayoutTree(GameObject& root) {
  if (ScreenLayout* hook = root.get<ScreenLayout>()) hook->place();
  for (std::size_t i = 0; i < root.childCount(); ++i) relayoutTree(root.childAt(i));
}

void layout(World& w, GameObject& owner, std::function<void()> place) {
  place();
  ScreenLayout& hook = owner.add<ScreenLayout>();
  // Stored before the subscription is made, since calling an empty std::function throws.
  hook.place = std::move(place);
  hook.resized = w.screenResized().subscribe([&hook] { hook.place(); });
}

Image& image(World& w, GameObject& parent, std::string name, Color color, bool shown) {
  GameObject& o = w.create(std::move(name), &parent);
  Image& i = o.add<Image>();
  i.color = color;
  o.setActive(shown);
  return i;
}

Image& panel(World& w, GameObject& parent, std::string name, Color color, bool shown) {
  Image& i = image(w, parent, std::move(name), color, shown);
  i.fill();
  i.raycastTarget = true;
  return i;
}

Label& label(World& w, GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
             int size, float width) {
  // Remembered here because the next line overwrites width, and only a defaulted width gets a
  // resize hook further down.
  const bool fitted = width <= 0;
  if (fitted) width = defaultLabelWidth(parent);
  GameObject& o = w.create(std::move(name), &parent);
  Label& l = o.add<Label>();
  l.text = std::move(text);
  l.fontSize = size;
  place(l, anchor, position, {width, static_cast<float>(size) * 1.6f});
  // A width taken from the screen or the parent follows it.
  if (fitted) layout(w, o, [&l, &parent] { l.sizeDelta.x = defaultLabelWidth(parent); });
  return l;
}

Label& text(World& w, GameObject& parent, std::string name, std::string_view key, Vec2 anchor, Vec2 position,
            int size, float width) {
  Label& l = label(w, parent, std::move(name), std::string(key), anchor, position, size, width);
  l.localizeKey.assign(key);
  return l;
}

Button& button(World& w, GameObject& parent, const std::string& name, std::string_view captionKey,
               Vec2 anchor, Vec2 position, Vec2 size, bool shown, Color colour) {
  Image& i = image(w, parent, name, colour, shown);
  place(i, anchor, position, size);
  i.raycastTarget = true;
  if (!captionKey.empty()) {
    // A 300 x 80 button gets a caption box of 276 x 68. A button more than 24 wide passes a
    // positive width, so label() adds no resize hook and the caption keeps its size.
    Label& l =
        text(w, i.gameObject(), name + "Label", captionKey, kCentre, {}, 30, size.x - 2 * kCaptionPadding);
    l.sizeDelta.y = size.y - kCaptionPadding;
  }
  return i.gameObject().add<Button>();
}

Button& iconButton(World& w, GameObject& parent, const std::string& name, std::string_view captionKey,
                   std::string sprite, Vec2 anchor, Vec2 position, Vec2 size, Color colour) {
  Image& i = image(w, parent, name, colour);
  place(i, anchor, position, size);
  i.raycastTarget = true;
  // In a 300 x 80 button the icon is 56 square with its centre at 40, so it spans 12 to 68. The
  // caption then starts at 80 and is 208 wide, which puts its centre at 184 and its end 12 short
  // of the button's edge.
  const float iconSize = size.y - 2 * kCaptionPadding;
  Image& icon = image(w, i.gameObject(), name + "Icon", Color{1, 1, 1, 0.95f});
  icon.sprite = std::move(sprite);
  place(icon, {0, 0.5f}, {kCaptionPadding + iconSize / 2, 0}, {iconSize, iconSize});
  if (!captionKey.empty()) {
    const float left = 2 * kCaptionPadding + iconSize;
    const float width = size.x - left - kCaptionPadding;
    Label& l =
        text(w, i.gameObject(), name + "Label", captionKey, {0, 0.5f}, {left + width / 2, 0}, 30, width);
    l.sizeDelta.y = size.y - kCaptionPadding;
  }
  return i.gameObject().add<Button>();
}

Button& spriteButton(World& w, GameObject& parent, std::string name, std::string sprite, Vec2 anchor,
                     Vec2 position, Vec2 size, Color color, bool shown) {
  Image& i = image(w, parent, std::move(name), color, shown);
  place(i, anchor, position, size);
  i.sprite = std::move(sprite);
  i.raycastTarget = true;
  return i.gameObject().add<Button>();
}

Slider& slider(World& w, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  // The whole size takes the pointer, the bar itself is thinner: easy to hit, light to look at.
  Image& hit = image(w, parent, name, Color{0, 0, 0, 0});
  place(hit, anchor, position, size);
  hit.raycastTarget = true;
  constexpr float kTrackHeight = 14, kHandleWidth = 28;
  Image& track = image(w, hit.gameObject(), name + "Track", Color{0, 0, 0, 0.45f});
  // The two anchors lie on the left and right edges, so the track stretches with the slider and
  // its width in sizeDelta is only what is added to that: 0.
  track.anchorMin = {0, 0.5f};
  track.anchorMax = {1, 0.5f};
  track.sizeDelta = {0, kTrackHeight};
  Image& fill = image(w, track.gameObject(), name + "Fill", kButtonColour);
  Image& handle = image(w, hit.gameObject(), name + "Handle", Color{0.92f, 0.95f, 1, 1});
  handle.sizeDelta = {kHandleWidth, std::max(kTrackHeight, size.y - 12)};
  Slider& s = hit.gameObject().add<Slider>();
  s.fillRect = &fill;
  s.handleRect = &handle;
  s.setValue(s.maxValue);
  return s;
}

bool portraitScreen() { return Canvas::screenSize().y > Canvas::screenSize().x; }

// A 1200 x 1000 screen counts as narrow (1200 is under 1333) though it is not portrait; 1600 x 900
// does not (1600 is over 1200).
bool narrowScreen() { return Canvas::screenSize().x < Canvas::screenSize().y * (4.0f / 3.0f); }

Label& coinBalance(World& w, GameObject& parent, std::string name, Vec2 anchor, Vec2 position, float width) {
  Image& pill = image(w, parent, name + "Box", Color{0, 0, 0, 0.55f});
  Image& coin = image(w, pill.gameObject(), name + "Icon", kCoinColour);
  coin.sprite = "coin";
  place(coin, {0, 0.5f}, {36, 0}, {48, 48});
  // The name is moved only here, after the pill and the coin have built theirs from it. The empty
  // position is provisional: placeCoinBalance sets the real one below.
  Label& l = label(w, pill.gameObject(), std::move(name), "0", {0, 0.5f}, {}, 38, width - 80);
  l.color = kCoinColour;
  placeCoinBalance(l, anchor, position, width);
  return l;
}

void placeCoinBalance(Label& amount, Vec2 anchor, Vec2 position, float width) {
  // The pill is found as the label's direct parent, so the label must stay where coinBalance put
  // it. Without a parent widget only the amount is placed.
  GameObject* pill = amount.gameObject().parent();
  if (Widget* box = pill ? pill->get<Widget>() : nullptr) place(*box, anchor, position, {width, 64});
  // The amount fills the pill right of the coin, from 65 px to 15 px short of its right end.
  place(amount, {0, 0.5f}, {(width + 50) / 2, 0}, {width - 80, amount.sizeDelta.y});
}

GameObject& dialog(World& w, GameObject& parent, const std::string& name, std::string_view titleKey,
                   Vec2 boxSize) {
  // The hidden object is this panel, not the box that is returned, so showing the dialog means
  // activating the box's parent.
  Image& dim = panel(w, parent, name, kDimColour, false);
  Image& box = image(w, dim.gameObject(), name + "Box", Color{0.1f, 0.13f, 0.2f, 0.97f});
  place(box, kCentre, {}, boxSize);
  box.raycastTarget = true;
  // A screen narrower than the box (a portrait window) shows all of it, smaller.
  layout(w, box.gameObject(), [&box, boxSize] {
    // Leaves 20 pixels on each side: a box of 800 on a 600 wide screen is scaled by 560 / 800 =
    // 0.7. The upper bound keeps a wide screen from enlarging the box, the lower one keeps the
    // scale above zero.
    const float fit = std::clamp((Canvas::screenSize().x - 40) / boxSize.x, 0.1f, 1.0f);
    box.transform().setLocalScale({fit, fit, 1});
  });
  // Made after the box's hook, so on a resize the title's own width hook runs once the box has its
  // new scale.
  text(w, box.gameObject(), name + "Title", titleKey, {0.5f, 1}, {0, -50}, 44);
  return box.gameObject();
}

GameObject& loadingPanel(World& w, GameObject& canvas) {
  GameObject& p = panel(w, canvas, "loadingPanel", Color{0, 0, 0, 1}, false).gameObject();
  text(w, p, "LoadingText", "loading", kCentre, {}, 48);
  return p;
}

Label& title(World& w, GameObject& canvas, std::string_view key) {
  Label& l = text(w, canvas, "Title", key, {0.5f, 1}, {0, -56}, 52, 560);
  l.color = Color{1, 0.97f, 0.86f, 1};
  return l;
}

Color rarityColour(int group) {
  switch (group) {
    case 0:
      return kCommonColour;
    case 1:
      return kRareColour;
    case 2:
      return kEpicColour;
    default:
      return kPowerUpColour;
  }
}

Color rarityColour(World& w, int group) {
  if (!accessOn(w.store(), AccessOption::ColourBlindPalette)) return rarityColour(group);
  switch (group) {
    case 0:
      return safe_colour::kGrey;
    case 1:
      return safe_colour::kBlue;
    case 2:
      return safe_colour::kReddishPurple;
    default:
      return safe_colour::kOrange;
  }
}

void rarityMarks(World& w, GameObject& parent, int group, Vec2 anchor, Vec2 position) {
  if (!accessOn(w.store(), AccessOption::ColourBlindPalette)) return;
  const int count = std::clamp(group, 0, 3) + 1;
  for (int i = 0; i < count; ++i) {
    Image& star = image(w, parent, "RarityMark", Color{1, 1, 1, 0.95f});
    star.sprite = group >= 3 ? "square" : "star";
    // Marks are 40 wide and 44 apart, so an epic row starting at x 100 has its stars at 100, 144
    // and 188.
    place(star, anchor, {position.x + 44.0f * static_cast<float>(i), position.y}, {40, 40});
  }
}

}  // namespace brak::content::ui
