/*
 * Pairs the kernel's two Udp: lines, names above values, column by column into a map.
 */
#include "UdpCounters.h"

#include <fstream>
#include <sstream>

std::map<std::string, long long> UdpCounters()
{
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values, line;
    while (std::getline(snmp, line))
    {
        // The colon in the prefix keeps UdpLite: lines out.
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (names.empty())
            names = line;
        else
            values = line;
    }
    std::map<std::string, long long> counters;
    std::istringstream n(names), v(values);
    std::string name, value;
    // Both lines open with the label, which is no counter.
    n >> name;
    v >> value;
    while (n >> name && v >> value)
        counters[name] = std::stoll(value);
    return counters;
}
