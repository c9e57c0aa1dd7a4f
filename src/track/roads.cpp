/*
 * Binds a road segment to its four named children through part(), which logs a missing child and
 * hands its null on.
 */
#include "track/roads.h"

#include <string>

#include "platform/log.h"

namespace brak {
namespace {

GameObject* part(GameObject& segment, const char* name) {
  GameObject* c = segment.child(name);
  if (!c) logLine("Road segment \"" + segment.name() + "\" has no child \"" + name + "\"");
  return c;
}

}  // namespace

// The segment is borrowed, not owned, and must outlive this object.
Roads::Roads(GameObject& segment)
    : road(&segment),
      leftArrow(part(segment, kArrowsLeftName)),
      rightArrow(part(segment, kArrowsRightName)),
      leftBorder(part(segment, kLeftBorderName)),
      rightBorder(part(segment, kRightBorderName)) {}

}  // namespace brak
