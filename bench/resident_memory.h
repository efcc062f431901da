#pragma once
// The process's resident memory, for benchmarks that report memory per item.

#include <cstdint>

namespace rodozez {

// The bytes of the process now resident in memory, or -1 where the system does not say.
std::int64_t ResidentBytes();
// The most bytes of the process resident at once so far, or -1 where the system does not say.
std::int64_t PeakResidentBytes();

} // namespace rodozez
