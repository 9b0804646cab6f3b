#pragma once

#include <map>
#include <string>

// The kernel's UDP counters of this network namespace (the Udp: lines of /proc/net/snmp), by
// name: InDatagrams, NoPorts, RcvbufErrors, ... Inside the isolated test network they count
// this run's datagrams alone.
std::map<std::string, long long> UdpCounters();
