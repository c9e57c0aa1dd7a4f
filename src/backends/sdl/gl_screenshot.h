// Screenshots: a render target's picture read back as RGBA rows from the top, and RGBA pixels
// written as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/sdl/gl_render_target.h"

namespace brak {

namespace glr {
// Reads back `target` as it stands, when it is w x h, opaque whatever the blending left in alpha.
bool readPicture(const Target& target, int w, int h, std::vector<std::uint8_t>& rgba);
}  // namespace glr

// Writes RGBA pixels (rows from the top) as a PNG. False, with one log line, on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace brak
