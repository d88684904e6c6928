// The process's memory as the operating system sees it.
#pragma once

namespace eng {

// Hands the heap's free pages back to the system, where the C library keeps
// them otherwise (glibc: after a large structure is freed, the resident size
// stays at its peak). Costs about a millisecond; call it after letting a lot go.
void give_back_free_memory();

}  // namespace eng
