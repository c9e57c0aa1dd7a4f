#include "app/trace_sections.h"

namespace brak {

void addRunSection(TraceWriter& /*trace*/) {}

}  // namespace brak
