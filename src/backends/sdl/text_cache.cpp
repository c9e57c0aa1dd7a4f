/*
 * Turns strings into GL textures, pixel widths and box-fitted layouts with SDL2_ttf, and remembers
 * the results in three fixed tables of slots. A request writes its key into the shared probe_,
 * lookUp scans a table for it, and on a miss claim hands over a free or least recently used slot
 * for the caller to fill. Since probe_ is shared, setProbe, lookUp and claim must run in that
 * order with no other request between them. References returned by get and fit point into slots
 * and hold only until the slot is reused or dropped. endFrame advances the clock that ages the
 * slots; texture work needs the GL context current.
 */
#include "backends/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "platform/log.h"

namespace brak {
namespace {
// Directories are tried in this order, so a font present in both is taken from the first.
constexpr const char* kFontDirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/local/share/fonts/"};
constexpr const char* kCjkFonts[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}  // namespace

// ownsTtf_ is true only if this object started SDL2_ttf itself; otherwise the destructor leaves
// the library running for whoever did.
TextCache::TextCache() {
  ownsTtf_ = TTF_WasInit() == 0 && TTF_Init() == 0;
  ttfReady_ = TTF_WasInit() > 0;
  if (!ttfReady_) logLine(std::string("text: SDL2_ttf did not start: ") + TTF_GetError());
  // Every slot's storage is made here, once.
  auto prepare = [](Key& k) {
    k.font.reserve(kTextBytes);
    k.text.reserve(kTextBytes);
  };
  // The tables get their full size here, and strings up to kTextBytes then fit the reserved space
  // without a new allocation.
  entries_.resize(kSlots);
  widths_.resize(kSlots);
  fits_.resize(kSlots);
  for (auto& e : entries_) prepare(e.key);
  for (auto& w : widths_) prepare(w.key);
  for (auto& f : fits_) {
    prepare(f.key);
    f.value.lines.reserve(kTextBytes);
  }
  prepare(probe_);
  faces_.reserve(16);
  fonts_.reserve(128);
  units_.reserve(kTextBytes);
  line_.reserve(kTextBytes);
  measured_.reserve(kTextBytes);
  wrapped_.reserve(kTextBytes);
}

// Needs the GL context for the textures. Fonts are closed before TTF_Quit, because they may not
// outlive the library.
TextCache::~TextCache() {
  for (auto& e : entries_)
    if (e.used && e.value.texture) glDeleteTextures(1, &e.value.texture);
  for (auto& f : fonts_)
    if (f.font) TTF_CloseFont(static_cast<TTF_Font*>(f.font));
  if (ownsTtf_) TTF_Quit();
}

bool TextCache::hasCjk(const std::string& s) {
  // Any code point from U+2E80 on (CJK radicals, kana, ideographs, full-width forms) is
  // three UTF-8 bytes or more, led by 0xE2 0xBA or higher.
  for (std::size_t i = 0; i + 2 < s.size(); ++i) {
    // Continuation bytes are 0x80 to 0xBF, so they cannot pass for a lead byte here. U+2E80 is E2
    // BA 80 and matches, while a dash such as U+2014 is E2 80 94 and does not. Four-byte
    // characters start at 0xF0 and count as CJK too.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xE3) return true;
    if (c == 0xE2 && static_cast<unsigned char>(s[i + 1]) >= 0xBA) return true;
  }
  return false;
}

std::string TextCache::fontFile(const std::string& name, bool cjk) {
  namespace fs = std::filesystem;
  // With an error_code, exists returns false on a failed check instead of throwing.
  std::error_code ec;
  // CJK text takes the CJK font whatever name was asked for. If that file is absent, the search
  // goes on to the named font, then to the default, and ends with an empty path.
  if (cjk || name == "WenQuanYiMicroHei")
    for (const char* f : kCjkFonts)
      if (fs::exists(f, ec)) return f;
  for (const char* dir : kFontDirs) {
    const fs::path p = fs::path(dir) / (name + ".ttf");
    if (fs::exists(p, ec)) return p.string();
  }
  for (const char* dir : kFontDirs) {
    const fs::path p = fs::path(dir) / "DejaVuSans.ttf";
    if (fs::exists(p, ec)) return p.string();
  }
  return {};
}

// The index serves as the face id in keys and in fonts_, so entries must keep their positions. An
// empty path is stored as well, which saves searching the disk again for a missing font.
int TextCache::face(const std::string& name, bool cjk) {
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].cjk == cjk && faces_[i].name == name) return static_cast<int>(i);
  faces_.push_back({name, cjk, fontFile(name, cjk)});
  return static_cast<int>(faces_.size() - 1);
}

void* TextCache::openFont(int faceId, int pixelSize) {
  for (const OpenFont& f : fonts_)
    if (f.face == faceId && f.pixelSize == pixelSize) return f.font;
  const std::string& file = faces_[static_cast<std::size_t>(faceId)].file;
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  if (!f && !warned_) {
    warned_ = true;
    logLine("text: no font could be opened (" + (file.empty() ? std::string("none found") : file) +
            "); labels are not drawn");
  }
  // A failed open is stored as null, so the same face and size is not tried again on later calls.
  fonts_.push_back({faceId, pixelSize, f});
  return f;
}

// ---- the slots ------------------------------------------------------------------------------

void TextCache::setProbe(int faceId, int a, int b, int c, int d, std::string_view font,
                         std::string_view text) {
  // The meaning of a to d depends on the table: measure passes the pixel size, get adds the wrap
  // width, and fit passes both sizes and the box. Reusing probe_'s strings avoids building a
  // temporary key for a lookup.
  probe_.face = faceId;
  probe_.a = a;
  probe_.b = b;
  probe_.c = c;
  probe_.d = d;
  probe_.font.assign(font);
  probe_.text.assign(text);
  // FNV-1a over the numbers and both texts, so that most slots are passed over on one compare.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  // The cast to 32 bits keeps a negative number, such as the face -1 from fit, from being
  // sign-extended to 64 bits.
  for (const int v : {faceId, a, b, c, d}) mix(static_cast<std::uint32_t>(v));
  for (const char ch : font) mix(static_cast<unsigned char>(ch));
  // 0xff does not occur in valid UTF-8, so it marks where the font ends: "ab" with "c" and "a"
  // with "bc" feed different sequences.
  mix(0xff);
  for (const char ch : text) mix(static_cast<unsigned char>(ch));
  probe_.hash = h;
}

// Returns the slot's index, or -1 on a miss. A hit stamps the slot with the current frame, which
// protects it from endFrame and makes it a late choice for claim.
template <class Value>
int TextCache::lookUp(Slots<Value>& slots) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].used && slots[i].key.same(probe_)) {
      slots[i].lastUsed = frame_;
      return static_cast<int>(i);
    }
  return -1;
}

// Takes the first unused slot, or else the one with the smallest lastUsed, the earlier slot
// winning a tie. The slot is marked used before the caller fills it, so a failure afterwards stays
// cached as an empty value.
template <class Value>
TextCache::Slot<Value>& TextCache::claim(Slots<Value>& slots) {
  Slot<Value>* pick = &slots[0];
  for (auto& s : slots) {
    if (!s.used) {
      pick = &s;
      break;
    }
    if (s.lastUsed < pick->lastUsed) pick = &s;
  }
  // The evicted texture's name is about to be overwritten, and without this call the GL object
  // could no longer be freed.
  if constexpr (std::is_same_v<Value, TextTexture>)
    if (pick->used && pick->value.texture) glDeleteTextures(1, &pick->value.texture);
  Key& k = pick->key;
  k.face = probe_.face;
  k.a = probe_.a;
  k.b = probe_.b;
  k.c = probe_.c;
  k.d = probe_.d;
  k.hash = probe_.hash;
  k.font.assign(probe_.font);
  k.text.assign(probe_.text);
  pick->used = true;
  pick->lastUsed = frame_;
  // Fields are reset one by one because clear keeps the reserved capacity of lines, which
  // assigning a fresh TextFit could lose.
  if constexpr (std::is_same_v<Value, TextFit>) {
    pick->value.pixelSize = pick->value.width = pick->value.height = 0;
    pick->value.fits = false;
    pick->value.lines.clear();
  } else {
    pick->value = Value{};
  }
  return *pick;
}

int TextCache::measure(const std::string& font, int pixelSize, const std::string& text) {
  if (!ttfReady_ || text.empty()) return 0;
  const int faceId = face(font, hasCjk(text));
  // The font name is left empty because the face id already stands for it.
  setProbe(faceId, pixelSize, 0, 0, 0, {}, text);
  if (const int i = lookUp(widths_); i >= 0) return widths_[static_cast<std::size_t>(i)].value;
  auto& known = claim(widths_);
  auto* f = static_cast<TTF_Font*>(openFont(faceId, pixelSize));
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  known.value = w;
  return w;
}

namespace {

// Decodes one UTF-8 character at `i`, moving past it; invalid bytes read as U+FFFD.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
  // At least one byte is consumed per call, so loops over a string end even on invalid input. The
  // caller must ensure i < s.size().
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
  // bytes to follow. E3 80 82 starts as 3, becomes 0xC0 and ends as 0x3002.
  std::uint32_t cp = c & (0x3F >> more);
  for (; more > 0; --more) {
    // The offending byte is not consumed, so decoding resumes at it and a valid character after a
    // cut-off one survives.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// CJK text breaks between any two characters; other scripts only at blanks.
bool breaksAnywhere(std::uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Closing punctuation that must not start a line.
bool closes(std::uint32_t cp) {
  return cp == '!' || cp == '?' || cp == '.' || cp == ',' || cp == ':' || cp == ';' || cp == 0x3002 ||
         cp == 0xFF01 || cp == 0xFF0C || cp == 0x3001 || cp == 0xFF1F || cp == 0xFF1A;
}

}  // namespace

// Trailing blanks are left out, since endLine drops them as well; a blank after the last word
// therefore cannot push a line over the limit.
int TextCache::widthOf(void* font, std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int w = 0, h = 0;
  measured_.assign(s);  // SDL2_ttf wants the text ended by a NUL
  if (measured_.empty() || TTF_SizeUTF8(static_cast<TTF_Font*>(font), measured_.c_str(), &w, &h) != 0)
    return 0;
  return w;
}

void TextCache::wrap(void* f, const std::string& text, int width, int* lineCount, int* widest,
                     std::string& out) {
  // Break units: up to and with a blank (dropped at a line's end), or before a CJK character.
  units_.clear();
  std::size_t unitStart = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = nextCodePoint(text, i);
    if (cp == ' ') {
      units_.emplace_back(unitStart, i);
      unitStart = i;
      continue;
    }
    // The check against unitStart avoids an empty unit. Closing punctuation stays with the
    // character before it: two ideographs and an ideographic full stop form the units [0,3) and
    // [3,9).
    if (breaksAnywhere(cp) && at > unitStart && !closes(cp)) {
      units_.emplace_back(unitStart, at);
      unitStart = at;
    }
  }
  if (unitStart < text.size()) units_.emplace_back(unitStart, text.size());

  out.clear();
  line_.clear();
  *lineCount = 0;
  *widest = 0;
  auto endLine = [&] {
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    // The break is written before every line but the first, so the result does not end in a
    // newline.
    if (*lineCount > 0) out.push_back('\n');
    out += line_;
    *widest = std::max(*widest, widthOf(f, line_));
    ++*lineCount;
    line_.clear();
  };
  for (const auto& [from, to] : units_) {
    const std::string_view u(text.data() + from, to - from);
    // Greedy filling: the unit is added on trial, measured and taken off again, and the line ends
    // if it was too wide. An empty line accepts a unit of any width, so an overlong word gets its
    // own line and shows up in widest.
    if (!line_.empty()) {
      const std::size_t kept = line_.size();
      line_ += u;
      const bool over = widthOf(f, line_) > width;
      line_.resize(kept);
      if (over) endLine();
    }
    line_ += u;
  }
  // Empty text still counts as one line, which keeps the lines - 1 in fit from going negative.
  if (!line_.empty() || *lineCount == 0) endLine();
}

const TextFit& TextCache::fit(const std::string& font, int pixelSize, int minPixelSize,
                              const std::string& text, int boxWidth, int boxHeight) {
  // The font name is part of this key and the face is set to -1, so a hit needs no CJK scan or
  // face lookup.
  setProbe(-1, pixelSize, minPixelSize, boxWidth, boxHeight, font, text);
  if (const int i = lookUp(fits_); i >= 0) return fits_[static_cast<std::size_t>(i)].value;
  TextFit& out = claim(fits_).value;
  out.pixelSize = pixelSize;
  out.lines.assign(text);
  // Nothing to lay out counts as fitting, with a width and height of 0.
  if (!ttfReady_ || text.empty() || pixelSize <= 0) {
    out.fits = true;
    return out;
  }
  const int faceId = face(font, hasCjk(text));
  // The floor lies between 1 and pixelSize even if the minimum is larger than the wanted size, so
  // the loop below has an end.
  const int floor = std::max(1, std::min(minPixelSize, pixelSize));
  // Each round cuts the size by a sixteenth, rounded down: 32, 30, 28, 26, 24. One line and then
  // wrapped lines are tried at a size before going smaller, so wrapping is preferred to shrinking.
  for (int px = std::min(pixelSize, 512);; px = std::max(floor, px * 15 / 16)) {
    auto* f = static_cast<TTF_Font*>(openFont(faceId, px));
    if (!f) return out;
    const int lineHeight = TTF_FontHeight(f), skip = TTF_FontLineSkip(f);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0 && w <= boxWidth && lineHeight <= boxHeight) {
      out.pixelSize = px;
      out.lines.assign(text);
      out.width = w;
      out.height = lineHeight;
      out.fits = true;
      return out;
    }
    int lines = 0, widest = 0;
    wrap(f, text, boxWidth, &lines, &widest, wrapped_);
    // The first line takes the font's height and each further one the line skip: with 28 and 30,
    // three lines need 28 + 2 * 30 = 88.
    const int height = lineHeight + skip * (lines - 1);
    const bool fits = widest <= boxWidth && height <= boxHeight;
    // At the floor the layout is returned even if it is too big, and out.fits tells the caller so.
    if (fits || px <= floor) {
      out.pixelSize = px;
      out.lines.assign(wrapped_);
      out.width = widest;
      out.height = height;
      out.fits = fits;
      return out;
    }
  }
}

bool TextCache::covers(const std::string& font, bool cjk, const std::string& utf8, std::string* missing) {
  if (!ttfReady_) return false;
  // One fixed size is enough, as the question is which glyphs the face has and not how large they
  // are.
  auto* f = static_cast<TTF_Font*>(openFont(face(font, cjk), 24));
  if (!f) return false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = nextCodePoint(utf8, i);
    if (cp == '\n') continue;
    if (!TTF_GlyphIsProvided32(f, cp)) {
      // Hands back the original bytes of the first character without a glyph. `missing` is left
      // untouched when no font opens.
      if (missing) *missing = utf8.substr(at, i - at);
      return false;
    }
  }
  return true;
}

const TextTexture& TextCache::get(const std::string& font, int pixelSize, const std::string& text,
                                  int wrapWidth) {
  if (!ttfReady_ || text.empty() || pixelSize <= 0) return empty_;
  // Clamped before the key is made, so requests for 600 and 512 share one texture.
  pixelSize = std::min(pixelSize, 512);
  const int faceId = face(font, hasCjk(text));
  setProbe(faceId, pixelSize, wrapWidth, 0, 0, {}, text);
  if (const int i = lookUp(entries_); i >= 0) return entries_[static_cast<std::size_t>(i)].value;
  TextTexture& tex = claim(entries_).value;
  auto* f = static_cast<TTF_Font*>(openFont(faceId, pixelSize));
  if (!f) return tex;
  const SDL_Color white{255, 255, 255, 255};
  // Text laid out by fit carries its own line breaks, drawn centred line by line.
  const bool lines = text.find('\n') != std::string::npos;
  if (lines) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
  // With line breaks in the text, the wrap width passed is 0, which makes SDL2_ttf break at the
  // newlines alone, and wrapWidth has no effect.
  SDL_Surface* s =
      wrapWidth > 0 || lines
          ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(lines ? 0 : wrapWidth))
          : TTF_RenderUTF8_Blended(f, text.c_str(), white);
  if (!s) return tex;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // R, G, B, A bytes
  SDL_FreeSurface(s);
  if (!rgba) return tex;
  glGenTextures(1, &tex.texture);
  glBindTexture(GL_TEXTURE_2D, tex.texture);
  // Surface rows can be padded, and GL counts the row length in pixels, so the pitch in bytes is
  // divided by the 4 bytes of a pixel. It is set back to 0 below because the setting would skew
  // later uploads.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // No mipmaps are uploaded, and GL's default minifying filter needs them, so the texture would be
  // incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  tex.width = rgba->w;
  tex.height = rgba->h;
  SDL_FreeSurface(rgba);
  return tex;
}

void TextCache::endFrame(int frames) {
  ++frame_;
  const auto stale = [&](std::uint64_t lastUsed) {
    // lastUsed is never ahead of frame_, so the unsigned difference does not wrap. With frames =
    // 2, a slot last used in frame 10 survives 12 and is dropped at 13.
    return frame_ - lastUsed > static_cast<std::uint64_t>(frames);
  };
  // Layouts and widths are merely marked unused, keeping their string storage for the next claim;
  // textures also have a GL object to delete.
  for (auto& f : fits_)
    if (f.used && stale(f.lastUsed)) f.used = false;
  for (auto& w : widths_)
    if (w.used && stale(w.lastUsed)) w.used = false;
  for (auto& e : entries_)
    if (e.used && stale(e.lastUsed)) {
      if (e.value.texture) glDeleteTextures(1, &e.value.texture);
      e.value = TextTexture{};
      e.used = false;
    }
}

}  // namespace brak
