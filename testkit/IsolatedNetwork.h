#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Tests that send datagrams run only inside the project's isolated network namespace, so the
// machine's own network never sees one of them.
namespace isolated
{
// The namespace's own address on its veth pair, its subnet broadcast, and the interface.
constexpr std::uint32_t HOST_ADDRESS = 0x0A4D0001;     // 10.77.0.1
constexpr std::uint32_t SUBNET_BROADCAST = 0x0A4D00FF; // 10.77.0.255
constexpr std::uint32_t LOOPBACK = 0x7F000001;         // 127.0.0.1
constexpr const char* INTERFACE_NAME = "pvx0";

// Empty inside the isolated namespace; otherwise what is wrong and how to run the tests.
std::string Problem();

// For a program's main: true inside the isolated namespace; otherwise says on standard error
// what is wrong, and the program ends without sending anything.
inline bool InsideOrSayWhyNot()
{
    const std::string problem = Problem();
    if (problem.empty())
        return true;
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
}
} // namespace isolated
