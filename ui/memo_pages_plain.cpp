#include "memo_pages.h"

#include <cstdlib>
#include <new>

// Without mappings that grow in place: realloc, which moves large blocks by remapping where
// the C library can. Pages come on first touch.
namespace rodozez::memo_pages {

std::size_t PageSize() {
    return 4096;
}

void* Map(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* Grow(void* block, std::size_t, std::size_t newBytes) {
    void* grown = std::realloc(block, newBytes);
    if (grown == nullptr)
        throw std::bad_alloc();
    return grown;
}

void Unmap(void* block, std::size_t) {
    std::free(block);
}

bool Populate(void*, std::size_t) {
    return false;
}

void SetPopulationForTesting(Population) {}

} // namespace rodozez::memo_pages
