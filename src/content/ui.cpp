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

}  // namespace brak::content::ui
