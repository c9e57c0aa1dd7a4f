// Screenshots.
#include "backends/sdl/gl_screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>

#include "platform/log.h"

namespace brak {

bool glr::readPicture(const Target& target, int w, int h, std::vector<std::uint8_t>& rgba) {
  if (w != target.width || h != target.height || !target.fbo) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run from the bottom; images from the top.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = rgba.data() + static_cast<std::size_t>(h - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  // The picture is opaque whatever the blending left in alpha.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    logLine("screenshot: no picture to write to " + path);
    return false;
  }
  // Encoded in memory and written here, so that a failed write or close (a full disk) is seen.
  std::vector<unsigned char> png;
  const auto append = [](void* to, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(to);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  std::FILE* f = nullptr;
  bool ok = stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4) != 0 &&
            (f = std::fopen(path.c_str(), "wb")) != nullptr;
  if (f) {
    ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok) logLine("screenshot: could not write " + path);
  return ok;
}

}  // namespace brak
