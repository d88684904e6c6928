// The process's memory as the operating system sees it.
#pragma once

#include <cstddef>

namespace eng {

// Hands the heap's free pages back to the system, where the C library keeps
// them otherwise (glibc: after a large structure is freed, the resident size
// stays at its peak). Costs about a millisecond; call it after letting a lot go.
void give_back_free_memory();

// Gives every block of `bytes` and more (pictures' pixels) its own pages
// from the system, which go back to it as soon as the block is freed,
// instead of the heap's free lists, where what the painter lets go to hold
// its budget would stay resident. A fixed threshold also stops glibc from
// raising it on its own after such a block is freed. Nothing elsewhere.
void map_large_blocks_apart(size_t bytes);

}  // namespace eng
