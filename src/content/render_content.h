// What the renderer asks of the content for the game's ids and names: meshes, scene looks, sprite
// looks and state motions. Every front end the game or a test opens draws with it.
#pragma once

#include "backends/sdl/gl_renderer.h"
#include "content/meshes.h"
#include "content/sprite_looks.h"

namespace brak::content {

inline RenderContent renderContent() {
  return {buildMesh, meshBakesSize, lookForScene, spriteLookFor, motionForState};
}

}  // namespace brak::content
