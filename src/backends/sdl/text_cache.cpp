#include "backends/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/log.h"

namespace brak {
namespace {
constexpr const char* kFontDirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/local/share/fonts/"};
constexpr const char* kCjkFonts[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}  // namespace

TextCache::TextCache() {
  ownsTtf_ = TTF_WasInit() == 0 && TTF_Init() == 0;
  ttfReady_ = TTF_WasInit() > 0;
  if (!ttfReady_) logLine(std::string("text: SDL2_ttf did not start: ") + TTF_GetError());
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_)
    if (e.tex.texture) glDeleteTextures(1, &e.tex.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
  if (ownsTtf_) TTF_Quit();
}

bool TextCache::hasCjk(const std::string& s) {
  // Any code point from U+2E80 on (CJK radicals, kana, ideographs, full-width forms) is
  // three UTF-8 bytes or more, led by 0xE2 0xBA or higher.
  for (std::size_t i = 0; i + 2 < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xE3) return true;
    if (c == 0xE2 && static_cast<unsigned char>(s[i + 1]) >= 0xBA) return true;
  }
  return false;
}

std::string TextCache::fontFile(const std::string& name, bool cjk) {
  namespace fs = std::filesystem;
  std::error_code ec;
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

int TextCache::face(const std::string& name, bool cjk) {
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].cjk == cjk && faces_[i].name == name) return static_cast<int>(i);
  faces_.push_back({name, cjk, fontFile(name, cjk)});
  return static_cast<int>(faces_.size() - 1);
}

void* TextCache::openFont(int faceId, int pixelSize) {
  const auto key = std::make_pair(faceId, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = faces_[static_cast<std::size_t>(faceId)].file;
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  if (!f && !warned_) {
    warned_ = true;
    logLine("text: no font could be opened (" + (file.empty() ? std::string("none found") : file) +
            "); labels are not drawn");
  }
  fonts_[key] = f;
  return f;
}

int TextCache::measure(const std::string& font, int pixelSize, const std::string& text) {
  if (!ttfReady_ || text.empty()) return 0;
  const int faceId = face(font, hasCjk(text));
  const KeyView view{faceId, pixelSize, text, 0};
  if (auto it = widths_.find(view); it != widths_.end()) {
    it->second.lastUsed = frame_;
    return it->second.pixels;
  }
  Width& known = widths_[Key{faceId, pixelSize, text, 0}];
  known.lastUsed = frame_;
  auto* f = static_cast<TTF_Font*>(openFont(faceId, pixelSize));
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  known.pixels = w;
  return w;
}

namespace {

// Decodes one UTF-8 character at `i`, moving past it; invalid bytes read as U+FFFD.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  std::uint32_t cp = c & (0x3F >> more);
  for (; more > 0; --more) {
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

std::string TextCache::wrap(void* font, const std::string& text, int width, int* lineCount, int* widest) {
  auto* f = static_cast<TTF_Font*>(font);
  // Break points: after a blank (the blank is dropped), or before a CJK character.
  std::vector<std::string> units;
  std::string unit;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = nextCodePoint(text, i);
    if (cp == ' ') {
      unit.push_back(' ');
      units.push_back(std::move(unit));
      unit.clear();
      continue;
    }
    if (breaksAnywhere(cp) && !unit.empty() && !closes(cp)) {
      units.push_back(std::move(unit));
      unit.clear();
    }
    unit.append(text, at, i - at);
  }
  if (!unit.empty()) units.push_back(std::move(unit));

  auto widthOf = [&](const std::string& s) {
    int w = 0, h = 0;
    std::string trimmed = s;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.empty() || TTF_SizeUTF8(f, trimmed.c_str(), &w, &h) != 0) return 0;
    return w;
  };
  std::string out, line;
  *lineCount = 0;
  *widest = 0;
  auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (*lineCount > 0) out.push_back('\n');
    out += line;
    *widest = std::max(*widest, widthOf(line));
    ++*lineCount;
    line.clear();
  };
  for (const std::string& u : units) {
    if (!line.empty() && widthOf(line + u) > width) endLine();
    line += u;
  }
  if (!line.empty() || *lineCount == 0) endLine();
  return out;
}

const TextFit& TextCache::fit(const std::string& font, int pixelSize, int minPixelSize,
                              const std::string& text, int boxWidth, int boxHeight) {
  const FitKeyView view{font, pixelSize, minPixelSize, text, boxWidth, boxHeight};
  if (auto it = fits_.find(view); it != fits_.end()) {
    it->second.lastUsed = frame_;
    return it->second.fit;
  }
  FitEntry& entry = fits_[FitKey{font, pixelSize, minPixelSize, text, boxWidth, boxHeight}];
  entry.lastUsed = frame_;
  TextFit& out = entry.fit;
  out.pixelSize = pixelSize;
  out.lines = text;
  if (!ttfReady_ || text.empty() || pixelSize <= 0) {
    out.fits = true;
    return out;
  }
  const int faceId = face(font, hasCjk(text));
  const int floor = std::max(1, std::min(minPixelSize, pixelSize));
  for (int px = std::min(pixelSize, 512);; px = std::max(floor, px * 15 / 16)) {
    auto* f = static_cast<TTF_Font*>(openFont(faceId, px));
    if (!f) return out;
    const int lineHeight = TTF_FontHeight(f), skip = TTF_FontLineSkip(f);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0 && w <= boxWidth && lineHeight <= boxHeight) {
      out = {px, text, w, lineHeight, true};
      return out;
    }
    int lines = 0, widest = 0;
    std::string wrapped = wrap(f, text, boxWidth, &lines, &widest);
    const int height = lineHeight + skip * (lines - 1);
    const bool fits = widest <= boxWidth && height <= boxHeight;
    if (fits || px <= floor) {
      out = {px, std::move(wrapped), widest, height, fits};
      return out;
    }
  }
}

bool TextCache::covers(const std::string& font, bool cjk, const std::string& utf8, std::string* missing) {
  if (!ttfReady_) return false;
  auto* f = static_cast<TTF_Font*>(openFont(face(font, cjk), 24));
  if (!f) return false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = nextCodePoint(utf8, i);
    if (cp == '\n') continue;
    if (!TTF_GlyphIsProvided32(f, cp)) {
      if (missing) *missing = utf8.substr(at, i - at);
      return false;
    }
  }
  return true;
}

const TextTexture& TextCache::get(const std::string& font, int pixelSize, const std::string& text,
                                  int wrapWidth) {
  if (!ttfReady_ || text.empty() || pixelSize <= 0) return empty_;
  pixelSize = std::min(pixelSize, 512);
  const int faceId = face(font, hasCjk(text));
  if (auto it = entries_.find(KeyView{faceId, pixelSize, text, wrapWidth}); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.tex;
  }
  Entry& e = entries_[Key{faceId, pixelSize, text, wrapWidth}];
  e.lastUsed = frame_;
  auto* f = static_cast<TTF_Font*>(openFont(faceId, pixelSize));
  if (!f) return e.tex;
  const SDL_Color white{255, 255, 255, 255};
  // Text laid out by fit carries its own line breaks, drawn centred line by line.
  const bool lines = text.find('\n') != std::string::npos;
  if (lines) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* s =
      wrapWidth > 0 || lines
          ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(lines ? 0 : wrapWidth))
          : TTF_RenderUTF8_Blended(f, text.c_str(), white);
  if (!s) return e.tex;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // R, G, B, A bytes
  SDL_FreeSurface(s);
  if (!rgba) return e.tex;
  glGenTextures(1, &e.tex.texture);
  glBindTexture(GL_TEXTURE_2D, e.tex.texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.tex.width = rgba->w;
  e.tex.height = rgba->h;
  SDL_FreeSurface(rgba);
  return e.tex;
}

void TextCache::endFrame(int frames) {
  ++frame_;
  std::erase_if(
      fits_, [&](const auto& f) { return frame_ - f.second.lastUsed > static_cast<std::uint64_t>(frames); });
  std::erase_if(widths_, [&](const auto& w) {
    return frame_ - w.second.lastUsed > static_cast<std::uint64_t>(frames);
  });
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(frames)) {
      if (it->second.tex.texture) glDeleteTextures(1, &it->second.tex.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace brak
