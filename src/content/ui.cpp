#include "content/ui.h"

#include <utility>

namespace brak::content::ui {

namespace {
constexpr float kMargin = 16;          // between a label's box and its panel's edge
constexpr float kCanvasWidth = 700;    // a label straight on the canvas
constexpr float kCaptionPadding = 12;  // between a caption and its button's edge
}  // namespace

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
  if (width <= 0) {
    const Widget* box = parent.get<Widget>();
    const float parentWidth = box ? box->screenRect().w : 0;
    width = parentWidth > 2 * kMargin && parentWidth < Canvas::screenSize().x ? parentWidth - 2 * kMargin
                                                                              : kCanvasWidth;
  }
  GameObject& o = w.create(std::move(name), &parent);
  Label& l = o.add<Label>();
  l.text = std::move(text);
  l.fontSize = size;
  place(l, anchor, position, {width, static_cast<float>(size) * 1.6f});
  return l;
}

Label& text(World& w, GameObject& parent, std::string name, std::string_view key, Vec2 anchor, Vec2 position,
            int size, float width) {
  Label& l = label(w, parent, std::move(name), std::string(key), anchor, position, size, width);
  l.localizeKey.assign(key);
  return l;
}

Button& button(World& w, GameObject& parent, std::string name, std::string_view captionKey, Vec2 anchor,
               Vec2 position, Vec2 size, bool shown) {
  Image& i = image(w, parent, name, kButtonColour, shown);
  place(i, anchor, position, size);
  i.raycastTarget = true;
  if (!captionKey.empty()) {
    Label& l =
        text(w, i.gameObject(), name + "Label", captionKey, kCentre, {}, 30, size.x - 2 * kCaptionPadding);
    l.sizeDelta.y = size.y - kCaptionPadding;
  }
  return i.gameObject().add<Button>();
}

Button& iconButton(World& w, GameObject& parent, std::string name, std::string sprite, Vec2 anchor,
                   Vec2 position, Vec2 size, Color color, bool shown) {
  Image& i = image(w, parent, std::move(name), color, shown);
  place(i, anchor, position, size);
  i.sprite = std::move(sprite);
  i.raycastTarget = true;
  return i.gameObject().add<Button>();
}

Label& coinBalance(World& w, GameObject& parent, std::string name, Vec2 anchor, Vec2 position) {
  constexpr float kIcon = 52;
  Image& icon = image(w, parent, name + "Icon", Color{0.98f, 0.78f, 0.1f, 1});
  place(icon, anchor, {position.x - 120, position.y}, {kIcon, kIcon});
  icon.sprite = "coin";
  Label& l = label(w, parent, std::move(name), "0", anchor, {position.x + 30, position.y}, 40, 220);
  l.align = Label::Align::Left;
  return l;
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
      return Color{0.62f, 0.66f, 0.72f, 1};  // common: steel grey
    case 1:
      return Color{0.2f, 0.55f, 1.0f, 1};  // rare: blue
    case 2:
      return Color{0.72f, 0.33f, 0.95f, 1};  // epic: purple
    default:
      return Color{1.0f, 0.72f, 0.12f, 1};  // power-ups: gold
  }
}

}  // namespace brak::content::ui
