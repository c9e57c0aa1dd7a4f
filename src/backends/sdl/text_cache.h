// Text labels as GL textures, rendered by SDL2_ttf and cached by font, pixel size, text and wrap
// width, in a fixed number of slots. Latin text uses the label's DejaVu face; text with CJK characters uses
// WenQuanYi Micro Hei. Textures unused for a while are released.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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

  // The caches hold a fixed number of slots whose texts keep their storage when a slot is
  // reused, so that the changing labels of a running level (score, coins, timers) make and drop
  // entries without asking for memory. A full cache gives up its least recently used slot.
  static constexpr std::size_t kSlots = 256;
  static constexpr std::size_t kTextBytes = 128;  // text storage made per slot up front
  struct Key {
    int face = -1;  // the fits' key has the font's name instead
    int a = 0, b = 0, c = 0, d = 0;
    std::uint64_t hash = 0;
    std::string font, text;
    bool same(const Key& k) const {
      return hash == k.hash && face == k.face && a == k.a && b == k.b && c == k.c && d == k.d &&
             font == k.font && text == k.text;
    }
  };
  template <class Value>
  struct Slot {
    bool used = false;
    std::uint64_t lastUsed = 0;
    Key key;
    Value value{};
  };
  template <class Value>
  using Slots = std::vector<Slot<Value>>;
  // Fills `probe_` with a key; the found slot's index, or -1.
  void setProbe(int face, int a, int b, int c, int d, std::string_view font, std::string_view text);
  template <class Value>
  int lookUp(Slots<Value>& slots);
  // A slot for `probe_`'s key, taken from the unused or the least recently used ones.
  template <class Value>
  Slot<Value>& claim(Slots<Value>& slots);

  Slots<TextTexture> entries_;
  Slots<int> widths_;  // measured one-line widths
  Slots<TextFit> fits_;
  Key probe_;
  struct Face {
    std::string name;
    bool cjk;
    std::string file;
  };
  std::vector<Face> faces_;
  struct OpenFont {
    int face, pixelSize;
    void* font;
  };
  std::vector<OpenFont> fonts_;  // every face and size opened, kept for the program's run
  // The lines of `text` wrapped at `width` pixels in font `f`, into `out`.
  void wrap(void* f, const std::string& text, int width, int* lineCount, int* widest, std::string& out);
  int widthOf(void* f, std::string_view s);
  // wrap's own storage, kept between calls.
  std::vector<std::pair<std::size_t, std::size_t>> units_;  // break units: [begin, end) in the text
  std::string line_, measured_, wrapped_;
  std::uint64_t frame_ = 0;
  bool ttfReady_ = false;
  bool ownsTtf_ = false;  // this cache started SDL2_ttf, so it stops it
  bool warned_ = false;
  TextTexture empty_{};
};

}  // namespace brak
