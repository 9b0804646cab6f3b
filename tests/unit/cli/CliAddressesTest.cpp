/*
 * Checks that ParseDottedAddress takes four decimal parts up to 255, the first in the highest
 * byte, and gives nullopt for the malformed rows.
 */
#include "cli/CliCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

TEST(CliAddresses, StrictDottedForm)
{
    const struct
    {
        // A leading zero stays decimal: 010 gives 10 (0x0A), not octal 8, yet 0004 fails with its
        // four digits.
        const char* text;
        std::optional<std::uint32_t> address;
    } rows[] = {{"192.168.1.10", 0xC0A8010A},    {"0.0.0.0", 0},
                {"255.255.255.255", 0xFFFFFFFF}, {"010.1.1.1", 0x0A010101},
                {"256.1.1.1", std::nullopt},     {"1.2.3", std::nullopt},
                {"1.2.3.4.5", std::nullopt},     {"1.2.3.-4", std::nullopt},
                {"1..3.4", std::nullopt},        {" 1.2.3.4", std::nullopt},
                {"1.2.3.4 ", std::nullopt},      {"", std::nullopt},
                {"1.2.3.0004", std::nullopt},    {"a.b.c.d", std::nullopt}};
    for (const auto& row : rows)
        EXPECT_EQ(ParseDottedAddress(row.text), row.address) << '"' << row.text << '"';
}
