#pragma once
// The arrays that hold the report view's text and line index: plain values, appended at the
// end and cleared, never copied. They grow in large steps: the address space by doubling (or to
// what a caller reserved for the text on its way), without moving the bytes where the system
// allows; the pages a step of several megabytes at a time, made resident in one call before the
// bytes are written into them (memo_pages.h).

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "memo_pages.h"

namespace rodozez {

// Pages made resident at a time: at most this much is held beyond the array's end.
inline constexpr std::size_t kPopulateStep = std::size_t{4} << 20;

template <typename T> class TStoreArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TStoreArray() = default;
    TStoreArray(const TStoreArray&) = delete;
    TStoreArray& operator=(const TStoreArray&) = delete;
    ~TStoreArray() {
        if (m_data != nullptr)
            memo_pages::Unmap(m_data, Bytes(m_capacity));
    }

    qsizetype size() const noexcept { return m_size; }
    qsizetype capacity() const noexcept { return m_capacity; }
    // The bytes from the start made resident in bulk so far.
    std::size_t populatedBytes() const noexcept { return m_populated; }
    bool isEmpty() const noexcept { return m_size == 0; }
    const T* constData() const noexcept { return m_data; }
    const T* begin() const noexcept { return m_data; }
    const T* end() const noexcept { return m_data + m_size; }
    T operator[](qsizetype i) const noexcept { return m_data[i]; }
    T& back() noexcept { return m_data[m_size - 1]; }
    // Keeps the memory for what comes next.
    void clear() noexcept { m_size = 0; }
    // Room for `count` values in all, taken as address space only: pages are populated as the
    // values arrive. Throws std::bad_alloc when there is none; the array is then as it was.
    void reserve(qsizetype count) {
        if (count > m_capacity)
            Resize(count);
    }
    // Throws std::bad_alloc when memory runs out; the array is then as it was.
    void append(const T* values, qsizetype count) {
        if (count <= 0)
            return;
        T* const to = Extend(count);
        std::memcpy(to, values, static_cast<std::size_t>(count) * sizeof(T));
    }
    void push_back(T value) { *Extend(1) = value; }
    // Room for `count` more values at the end, to be written there at once: the array grows by
    // `count` and returns where they go.
    T* Extend(qsizetype count) {
        const qsizetype needed = m_size + count;
        if (needed > m_capacity)
            Resize(std::max({needed, 2 * m_capacity, MinimumCount()}));
        const std::size_t neededBytes = Bytes(needed);
        if (neededBytes > m_populated)
            PopulateThrough(neededBytes);
        T* const at = m_data + m_size;
        m_size = needed;
        return at;
    }

private:
    static std::size_t Bytes(qsizetype count) {
        return static_cast<std::size_t>(count) * sizeof(T);
    }
    static qsizetype MinimumCount() {
        return static_cast<qsizetype>(memo_pages::PageSize() / sizeof(T));
    }
    void Resize(qsizetype count) {
        // Whole pages, so that every step populated is too.
        const std::size_t page = memo_pages::PageSize();
        const std::size_t bytes = (Bytes(count) + page - 1) / page * page;
        m_data =
            static_cast<T*>(m_data == nullptr ? memo_pages::Map(bytes)
                                              : memo_pages::Grow(m_data, Bytes(m_capacity), bytes));
        m_capacity = static_cast<qsizetype>(bytes / sizeof(T));
    }
    void PopulateThrough(std::size_t bytes) {
        const std::size_t page = memo_pages::PageSize();
        const std::size_t wanted = std::max(bytes - m_populated, kPopulateStep);
        const std::size_t step =
            std::min((wanted + page - 1) / page * page, Bytes(m_capacity) - m_populated);
        // Whether or not the system populates them, these pages hold nothing yet and are never
        // offered again: those it does not populate come on first touch.
        memo_pages::Populate(reinterpret_cast<char*>(m_data) + m_populated, step);
        m_populated += step;
    }

    T* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    std::size_t m_populated = 0;
};

} // namespace rodozez
