#pragma once

#include <ostream>
#include <string>

// Rows of a table-driven test carry a `name`. GoogleTest prints a parameter with PrintTo, so
// with this, test listings and failure messages show the row's name instead of its raw bytes.
// GoogleTest finds it by the row's namespace: rows in an unnamed namespace say `using ::PrintTo;`
// there.
template <typename Row>
requires requires(const Row& row)
{
    std::string(row.name);
}
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Names each instance of a TEST_P after its row: INSTANTIATE_TEST_SUITE_P(..., RowName{}).
struct RowName
{
    template <typename Info> std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};
