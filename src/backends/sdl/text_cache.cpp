#include "backends/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <filesystem>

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
  if (cjk)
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

const TextTexture& TextCache::get(const std::string& font, int pixelSize, const std::string& text, int wrapWidth) {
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
  SDL_Surface* s = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth))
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
