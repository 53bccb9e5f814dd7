#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace F2 {

// A stable bottom-up merge sort that only ever reads inside the range, whatever `less` answers:
// model value comparisons are not a strict weak ordering (an empty value or a NaN equals
// everything), and the standard sorts may run past the range on such an order. Where the order
// is consistent the result is the usual stable order: an element goes before an earlier one
// only when `less(later, earlier)`.
template <typename T, typename Less>
void stableMergeSort(std::vector<T>& items, Less less)
{
    const std::size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer;
    buffer.reserve(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        buffer.clear();
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = lo + width < n ? lo + width : n;
            const std::size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            std::size_t i = lo;
            std::size_t j = mid;
            while (i < mid && j < hi) {
                if (less(items[j], items[i]))
                    buffer.push_back(std::move(items[j++]));
                else
                    buffer.push_back(std::move(items[i++]));
            }
            while (i < mid)
                buffer.push_back(std::move(items[i++]));
            while (j < hi)
                buffer.push_back(std::move(items[j++]));
        }
        items.swap(buffer);
    }
}

} // namespace F2
