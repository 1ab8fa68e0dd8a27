#pragma once

// Buffers of many megabytes (the text of a whole Unicode extraction is 55 MB) are filled once, page by
// page. Where the system offers transparent huge pages on request, asking for them before the first
// write turns some 13,000 page faults into a few dozen.

#include <cstddef>

namespace quillet {

// Advice only: the memory must already be allocated and not yet written; nothing changes if the system
// ignores it. Small ranges are left alone.
void adviseHugePages(void* data, std::size_t bytes);

} // namespace quillet
