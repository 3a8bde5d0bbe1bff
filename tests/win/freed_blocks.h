// Blocks given back while a test watches (the test exe's operator delete records them): a pointer
// into one of them points at a freed object. A fixed table, since recording must not allocate.
#pragma once
#include <cstddef>

namespace freed_blocks {
extern bool watching;
extern const void* blocks[8192];
extern std::size_t count;
bool Holds(const void* p);
}  // namespace freed_blocks
