#pragma once
// A 128-bit integer for products of two 64-bit figures (bytes times seconds), so that ratios of
// exact totals are rounded once, exactly. GCC and Clang have it on every target we build for;
// __extension__ keeps -Wpedantic quiet about it.

namespace rodozez {

__extension__ typedef __int128 WideInt;

} // namespace rodozez
