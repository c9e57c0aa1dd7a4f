// Counts heap allocations, for the tests and benchmarks that check that a running level's frames
// allocate nothing. Linked into every test and benchmark program: it replaces the global
// operator new there (malloc and free stand behind new and delete), and nowhere else.
#pragma once

#include <string>

namespace brak::test {

// Allocations made so far by the calling thread (worker threads' own work is not counted).
long threadAllocations();
// Allocations made so far by every thread of the program.
long allAllocations();

// While on, each allocation's call stack is looked at, and those made inside the GL driver (Mesa,
// LLVM compiling a shader variant the first time a state is drawn) are counted apart: they are
// not the game's. It costs a stack walk per allocation.
void sortDriverAllocations(bool on);
long threadDriverAllocations();
// The calling thread's allocations less those of the driver, counted while sorting was on.
long threadGameAllocations();

// From now on, the calling thread's next allocation records the call stack that made it (once);
// while sorting, the driver's are passed over.
void armAllocationTrap();
// Stops waiting for one, keeping what was recorded.
void disarmAllocationTrap();
// The recorded call stack, one frame a line with names where the program exports them (link
// with ENABLE_EXPORTS), and forgets it; empty when none was recorded.
std::string takeAllocationTrap();

}  // namespace brak::test
