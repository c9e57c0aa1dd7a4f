#include "app/trace_sections.h"

namespace brak {

void addRoadSection(TraceWriter& /*trace*/) {}

}  // namespace brak
