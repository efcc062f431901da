#include "resident_memory.h"

#include <fstream>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace rodozez {

std::int64_t ResidentBytes() {
#if defined(__linux__)
    // /proc/self/statm: the total size and the resident size, in pages.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    if (!(statm >> size >> resident))
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
#else
    return -1;
#endif
}

std::int64_t PeakResidentBytes() {
#if defined(__linux__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return std::int64_t{usage.ru_maxrss} * 1024; // Linux counts it in kilobytes
#else
    return -1;
#endif
}

} // namespace rodozez
