#pragma once

#include <cstddef>

namespace morvik::base {

// Writes the cache lines of [data, data + size) back to memory and drops them from every
// processor's caches, where the processor has an instruction for it that does not wait for
// each line (CLFLUSHOPT); elsewhere it does nothing. The bytes are unchanged either way.
//
// For a buffer that one thread fills and another reads before handing it back: the filling
// thread's next stores into lines still cached by the reader must first take them from the
// reader's core, which was measured to double the time of a whole stream when the two threads
// ran on cores that share no cache. Lines that no core holds come from memory instead.
void EvictFromCaches(const void* data, std::size_t size);

}  // namespace morvik::base
