#pragma once

#include <chrono>
#include <map>
#include <string>

// Figures the benchmarks read from the system about themselves and their network namespace.

// The kernel's UDP counters of this network namespace (the Udp: lines of /proc/net/snmp), by
// name: InDatagrams, NoPorts, RcvbufErrors, ... Inside the isolated test network they count
// this run's datagrams alone.
std::map<std::string, long long> UdpCounters();

// CPU time this process has used so far, in seconds.
double ProcessCpuSeconds();

// A line of /proc/self/status such as "VmHWM", in kB; -1 when missing.
long long StatusKb(const std::string& field);

inline double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}
