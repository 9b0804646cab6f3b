/*
 * Takes each figure afresh from the kernel on every call, by parsing /proc text or reading the
 * process clock, and keeps no state between calls.
 */
#include "ProcessFigures.h"

#include <ctime>

#include <fstream>
#include <sstream>

std::map<std::string, long long> UdpCounters()
{
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values, line;
    while (std::getline(snmp, line))
    {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        // The kernel prints the line of names first, then the line of values.
        if (names.empty())
            names = line;
        else
            values = line;
    }
    std::map<std::string, long long> counters;
    std::istringstream n(names), v(values);
    std::string name, value;
    n >> name;
    v >> value;
    while (n >> name && v >> value)
        counters[name] = std::stoll(value);
    return counters;
}

double ProcessCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long long StatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    const std::string name = field + ":";
    // stoll skips the padding after the colon and stops at the unit, so "VmHWM:   5120 kB" gives
    // 5120.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0)
            return std::stoll(line.substr(name.size()));
    return -1;
}
