#pragma once

#include <span>
#include <string>

namespace model
{
// Where a drop-down list whose template marks it sorted puts a new entry: after every entry
// that sorts before it or equal to it, case ignored, as the Windows control does. A list not
// marked sorted keeps its entries in the order added.
int DropDownInsertIndex(std::span<const std::string> entries, const std::string& text, bool sorted);
} // namespace model
