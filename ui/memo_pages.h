#pragma once
// Memory for the report view's store, which grows by tens of megabytes in a run. Where the
// system allows, the store's blocks are mappings that grow without copying, and their pages are
// made resident a large step at a time in one call, not one fault at a time on first touch
// (which costs a fresh process most of a long run's time). Elsewhere the C library's allocator.

#include <cstddef>

namespace rodozez::memo_pages {

// The granularity of Map, Grow and Populate.
std::size_t PageSize();
// A block of at least `bytes` (a multiple of PageSize() where Populate works), its contents
// undefined; throws std::bad_alloc when there is no memory.
void* Map(std::size_t bytes);
// The block grown to `newBytes`, its first `oldBytes` kept, perhaps at another address; throws
// std::bad_alloc, leaving the block as it was, when there is no memory.
void* Grow(void* block, std::size_t oldBytes, std::size_t newBytes);
void Unmap(void* block, std::size_t bytes);
// Makes the pages from `at` (page-aligned, inside a block, holding nothing yet) for `bytes`
// resident in bulk; false when the system cannot, and the pages then come on first touch.
bool Populate(void* at, std::size_t bytes);

// How Populate goes about it; tests choose the fallbacks, which the running kernel may not need.
enum class Population {
    Best,         // the first way the system offers
    ReplaceRange, // without the kernel's populate advice: the range mapped afresh, populated
    None,         // bulk population unavailable
};
void SetPopulationForTesting(Population population);

} // namespace rodozez::memo_pages
