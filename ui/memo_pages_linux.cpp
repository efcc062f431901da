#include "memo_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels answer EINVAL
#endif

namespace rodozez::memo_pages {
namespace {

std::atomic<Population> g_population{Population::Best};
std::atomic<bool> g_adviceMissing{false}; // the kernel has answered that it lacks the advice

// Anonymous memory that commits nothing until touched or populated: a store reserved for a
// larger report than comes costs address space only.
constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;

// Tens of megabytes written once, front to back: huge pages spare the kernel most of its
// faults and the processor most of its TLB misses. Only advice: refused, the pages stay small.
void AdviseHugePages(void* block, std::size_t bytes) {
    if (bytes >= (std::size_t{2} << 20))
        madvise(block, bytes, MADV_HUGEPAGE);
}

} // namespace

std::size_t PageSize() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* Map(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, kFlags, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    AdviseHugePages(block, bytes);
    return block;
}

void* Grow(void* block, std::size_t oldBytes, std::size_t newBytes) {
    // The kernel moves the page tables, not the bytes; but not across the separate mappings
    // that populating without the kernel's advice leaves, which are copied then.
    void* grown = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) {
        if (errno != EFAULT)
            throw std::bad_alloc();
        grown = Map(newBytes);
        std::memcpy(grown, block, oldBytes);
        munmap(block, oldBytes);
    }
    AdviseHugePages(grown, newBytes);
    return grown;
}

void Unmap(void* block, std::size_t bytes) {
    munmap(block, bytes);
}

bool Populate(void* at, std::size_t bytes) {
    const Population population = g_population.load(std::memory_order_relaxed);
    if (population == Population::None)
        return false;
    if (population == Population::Best && !g_adviceMissing.load(std::memory_order_relaxed)) {
        if (madvise(at, bytes, MADV_POPULATE_WRITE) == 0)
            return true;
        if (errno != EINVAL)
            return false; // out of memory, say: the pages will fault in, or fail, one by one
        g_adviceMissing.store(true, std::memory_order_relaxed);
    }
    // The range holds nothing yet, so fresh populated pages can take its place.
    if (mmap(at, bytes, PROT_READ | PROT_WRITE, kFlags | MAP_FIXED | MAP_POPULATE, -1, 0) ==
        MAP_FAILED)
        return false;
    AdviseHugePages(at, bytes); // a mapping of its own now, without the block's advice
    return true;
}

void SetPopulationForTesting(Population population) {
    g_population.store(population, std::memory_order_relaxed);
}

} // namespace rodozez::memo_pages
