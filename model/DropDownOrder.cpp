/*
 * Finds the index for a new drop-down entry by binary search, or the end of an unsorted list.
 */
#include "model/DropDownOrder.h"

#include <algorithm>
#include <cctype>

namespace model
{
namespace
{
bool SortsBefore(const std::string& left, const std::string& right)
{
    // Characters are taken as unsigned because std::tolower is undefined for most negative values.
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](unsigned char a, unsigned char b)
                                        { return std::tolower(a) < std::tolower(b); });
}
} // namespace

int DropDownInsertIndex(std::span<const std::string> entries, const std::string& text, bool sorted)
{
    if (!sorted)
        return static_cast<int>(entries.size());
    // Needs entries already in this order. Adding "pear" to {"Apple", "Pear"} gives 2.
    const auto place = std::upper_bound(entries.begin(), entries.end(), text, SortsBefore);
    return static_cast<int>(place - entries.begin());
}
} // namespace model
