#pragma once

// Sites with the trouble found in the field, as simulator device files, each with what every
// front end lists once it has searched `cycles` times, and keeps listing, unchanged, in the
// cycles after; the first line is selected, with its details.
// The isolated network gives the computer 10.77.0.1/24.

#include <string>
#include <utility>
#include <vector>

struct SiteListing
{
    std::string ipaddr;
    std::string macaddr;
    std::string line; // in list box 1000, with its marks
    std::vector<std::pair<std::string, std::string>> conflictsWith; // ipaddr, macaddr
    bool onLocalNetwork = true;
    std::string netmask = "255.255.255.0"; // in the details and the command line's listing
};

struct FieldSite
{
    const char* name;
    std::string devices; // parvex-sim --devices
    int cycles;
    std::vector<SiteListing> listed;
};

inline const std::vector<FieldSite>& FieldSites()
{
    // The conflicting pair found in the field, New unit A and B on 10.77.0.50, as listed.
    const SiteListing UNIT_A_LISTED{"10.77.0.50",
                                    "02:00:00:00:00:01",
                                    "TSQ:  New unit A  (same address as 02:00:00:00:00:02)",
                                    {{"10.77.0.50", "02:00:00:00:00:02"}}};
    const SiteListing UNIT_B_LISTED{"10.77.0.50",
                                    "02:00:00:00:00:02",
                                    "TSQ:  New unit B  (same address as 02:00:00:00:00:01)",
                                    {{"10.77.0.50", "02:00:00:00:00:01"}}};
    static const std::vector<FieldSite> sites = {
        {"ConflictingPairBetweenOtherDevices",
         R"([{"ipaddr":"10.77.0.40","macaddr":"02:00:00:00:00:40","desc":"Press line 1","type":"TSQ","sn":"S-40"},
             {"ipaddr":"10.77.0.50","macaddr":"02:00:00:00:00:01","desc":"New unit A","type":"TSQ","sn":"S-01"},
             {"ipaddr":"10.77.0.50","macaddr":"02:00:00:00:00:02","desc":"New unit B","type":"TSQ","sn":"S-02"},
             {"ipaddr":"10.77.0.41","macaddr":"02:00:00:00:00:41","desc":"Dock door","type":"Corvane","sn":"S-41"}])",
         1,
         {{"10.77.0.40", "02:00:00:00:00:40", "TSQ:  Press line 1", {}},
          UNIT_A_LISTED,
          UNIT_B_LISTED,
          {"10.77.0.41", "02:00:00:00:00:41", "Corvane:  Dock door", {}}}},
        {"SameMacOnTwoAddresses",
         R"([{"ipaddr":"10.77.0.60","macaddr":"02:00:00:00:00:10","desc":"Twin east","type":"TSQ","sn":"S-60"},
             {"ipaddr":"10.77.0.61","macaddr":"02:00:00:00:00:10","desc":"Twin west","type":"TSQ","sn":"S-61"},
             {"ipaddr":"10.77.0.62","macaddr":"02:00:00:00:00:62","desc":"Hall","type":"Other","sn":"S-62"}])",
         1,
         {{"10.77.0.60",
           "02:00:00:00:00:10",
           "TSQ:  Twin east  (same MAC as 10.77.0.61)",
           {{"10.77.0.61", "02:00:00:00:00:10"}}},
          {"10.77.0.61",
           "02:00:00:00:00:10",
           "TSQ:  Twin west  (same MAC as 10.77.0.60)",
           {{"10.77.0.60", "02:00:00:00:00:10"}}},
          {"10.77.0.62", "02:00:00:00:00:62", "Other:  Hall", {}}}},
        // The old entry goes at the new address's first reply; the other device comes back
        // in the same cycle.
        {"DeviceThatMovedLeavesNoOldEntry",
         R"([{"ipaddr":"10.77.0.70","macaddr":"02:00:00:00:00:20","desc":"Mover","type":"TSQ","sn":"S-70","until_search":1},
             {"ipaddr":"10.77.0.71","macaddr":"02:00:00:00:00:20","desc":"Mover","type":"TSQ","sn":"S-70","from_search":2},
             {"ipaddr":"10.77.0.72","macaddr":"02:00:00:00:00:72","desc":"Stay","type":"TSQ","sn":"S-72"}])",
         2,
         {{"10.77.0.71", "02:00:00:00:00:20", "TSQ:  Mover", {}},
          {"10.77.0.72", "02:00:00:00:00:72", "TSQ:  Stay", {}}}},
        // The pair answers in the other order from the second search on: the list stays.
        {"PairSettlesWhateverTheOrderOfLaterCycles",
         R"([{"ipaddr":"10.77.0.50","macaddr":"02:00:00:00:00:01","desc":"New unit A","type":"TSQ","sn":"S-01","until_search":1},
             {"ipaddr":"10.77.0.50","macaddr":"02:00:00:00:00:02","desc":"New unit B","type":"TSQ","sn":"S-02"},
             {"ipaddr":"10.77.0.50","macaddr":"02:00:00:00:00:01","desc":"New unit A","type":"TSQ","sn":"S-01","from_search":2},
             {"ipaddr":"10.77.0.42","macaddr":"02:00:00:00:00:42","desc":"Hall","type":"Other","sn":"S-42"}])",
         1,
         {UNIT_A_LISTED, UNIT_B_LISTED, {"10.77.0.42", "02:00:00:00:00:42", "Other:  Hall", {}}}},
        {"DeviceOutsideTheNetworks",
         R"([{"ipaddr":"192.168.0.100","macaddr":"02:00:00:00:00:64","desc":"Factory unit","type":"TSQ","sn":"S-64"},
             {"ipaddr":"10.77.0.80","macaddr":"02:00:00:00:00:80","desc":"Press line 2","type":"TSQ","sn":"S-80"}])",
         1,
         {{"192.168.0.100",
           "02:00:00:00:00:64",
           "TSQ:  Factory unit  (not on this computer's networks)",
           {},
           false},
          {"10.77.0.80", "02:00:00:00:00:80", "TSQ:  Press line 2", {}}}},
        {"LinkLocalDeviceWithoutALinkLocalAddressHere",
         R"([{"ipaddr":"169.254.10.20","netmask":"255.255.0.0","macaddr":"02:00:00:00:00:a9","desc":"Fresh unit","type":"Corvane","sn":"S-A9"}])",
         1,
         {{"169.254.10.20",
           "02:00:00:00:00:a9",
           "Corvane:  Fresh unit  (not on this computer's networks)",
           {},
           false,
           "255.255.0.0"}}},
        // Edited on its web page between two searches: a new description and netmask, shown
        // in its line and details from the next cycle on.
        {"ValuesChangedOnTheDevicesWebPage",
         R"([{"ipaddr":"10.77.0.90","macaddr":"02:00:00:00:00:90","desc":"Press line 9","type":"TSQ","sn":"S-90","until_search":1},
             {"ipaddr":"10.77.0.90","netmask":"255.255.0.0","macaddr":"02:00:00:00:00:90","desc":"Press line 9 east","type":"TSQ","sn":"S-90","from_search":2},
             {"ipaddr":"10.77.0.91","macaddr":"02:00:00:00:00:91","desc":"Dock","type":"Corvane","sn":"S-91"}])",
         2,
         {{"10.77.0.90", "02:00:00:00:00:90", "TSQ:  Press line 9 east", {}, true, "255.255.0.0"},
          {"10.77.0.91", "02:00:00:00:00:91", "Corvane:  Dock", {}}}},
    };
    return sites;
}
