#include "app/trace_sections.h"

namespace brak {

void addCarSection(TraceWriter& /*trace*/) {}

}  // namespace brak
