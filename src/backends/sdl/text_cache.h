// Text labels as GL textures, rendered by SDL2_ttf and cached by font, pixel size, text and wrap
// width. Latin text uses the label's DejaVu face; text with CJK characters uses WenQuanYi Micro
// Hei. Textures unused for a while are released.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brak {

struct TextTexture {
  unsigned texture = 0;
  int width = 0;  // pixels
  int height = 0;
};

// A text laid out in a box: the size it is drawn at, its lines, and the pixels they cover.
struct TextFit {
  int pixelSize = 0;
  std::string lines;  // the text, with a line break wherever it wraps
  int width = 0;      // pixels
  int height = 0;
  bool fits = false;  // false: even at the floor, wrapped, it is larger than the box
};

class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of `text` in `font` at `pixelSize`, wrapped at `wrapWidth` pixels when it is
  // wider (0: never wrap). Empty (texture 0) for empty text or when no font can be opened.
  const TextTexture& get(const std::string& font, int pixelSize, const std::string& text, int wrapWidth);
  // Width in pixels of `text` on one line.
  int measure(const std::string& font, int pixelSize, const std::string& text);
  // Lays `text` out in a box of boxWidth x boxHeight pixels: at the largest size from
  // `pixelSize` down to `minPixelSize` at which it fits on one line or, failing that, wrapped
  // at blanks (and between CJK characters); at the floor it is wrapped whether it fits or not.
  const TextFit& fit(const std::string& font, int pixelSize, int minPixelSize, const std::string& text,
                     int boxWidth, int boxHeight);
  // Whether the face that draws `font` (its CJK face with `cjk`) has a glyph for every character
  // of `utf8`; false when it cannot be opened. `missing` receives the first character it lacks.
  bool covers(const std::string& font, bool cjk, const std::string& utf8, std::string* missing = nullptr);
  // Releases what was not used in the last `frames` calls of endFrame.
  void endFrame(int frames = 120);

  // The font file for a label font name ("DejaVuSans", "DejaVuSans-Bold", "WenQuanYiMicroHei"),
  // or the CJK face when the text needs it.
  static std::string fontFile(const std::string& name, bool cjk);
  static bool hasCjk(const std::string& utf8);

 private:
  // A label font name resolved to its file once: fonts are known by this index afterwards, so
  // that a frame's labels look nothing up on disk and build no path.
  int face(const std::string& name, bool cjk);
  void* openFont(int face, int pixelSize);
  struct Key {
    int face, pixelSize;
    std::string text;
    int wrapWidth;
  };
  struct KeyView {
    int face, pixelSize;
    std::string_view text;
    int wrapWidth;
  };
  // Orders keys and views alike, so that a lookup copies no text.
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::tie(a.face, a.pixelSize, a.text, a.wrapWidth) <
             std::tie(b.face, b.pixelSize, b.text, b.wrapWidth);
    }
  };
  struct Entry {
    TextTexture tex;
    std::uint64_t lastUsed = 0;
  };
  struct Width {
    int pixels = 0;
    std::uint64_t lastUsed = 0;
  };
  struct Face {
    std::string name;
    bool cjk;
    std::string file;
  };
  std::map<Key, Entry, KeyLess> entries_;
  std::map<Key, Width, KeyLess> widths_;  // measured one-line widths (wrapWidth 0)
  std::vector<Face> faces_;
  std::map<std::pair<int, int>, void*> fonts_;
  struct FitKey {
    std::string font;
    int pixelSize, minPixelSize;
    std::string text;
    int boxWidth, boxHeight;
  };
  struct FitKeyView {
    std::string_view font;
    int pixelSize, minPixelSize;
    std::string_view text;
    int boxWidth, boxHeight;
  };
  struct FitKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::tie(a.pixelSize, a.minPixelSize, a.boxWidth, a.boxHeight, a.font, a.text) <
             std::tie(b.pixelSize, b.minPixelSize, b.boxWidth, b.boxHeight, b.font, b.text);
    }
  };
  struct FitEntry {
    TextFit fit;
    std::uint64_t lastUsed = 0;
  };
  std::map<FitKey, FitEntry, FitKeyLess> fits_;
  // The lines of `text` wrapped at `width` pixels in font `f`.
  std::string wrap(void* f, const std::string& text, int width, int* lineCount, int* widest);
  std::uint64_t frame_ = 0;
  bool ttfReady_ = false;
  bool ownsTtf_ = false;  // this cache started SDL2_ttf, so it stops it
  bool warned_ = false;
  TextTexture empty_{};
};

}  // namespace brak
