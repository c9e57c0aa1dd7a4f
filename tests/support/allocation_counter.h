// Counts heap allocations, for the tests and benchmarks that check that a running level's frames
// allocate nothing. Linked into every test and benchmark program: it replaces the global
// operator new there (malloc and free stand behind new and delete), and nowhere else.
#pragma once

namespace brak::test {

// Allocations made so far by the calling thread (worker threads' own work is not counted).
long threadAllocations();
// Allocations made so far by every thread of the program.
long allAllocations();

}  // namespace brak::test
