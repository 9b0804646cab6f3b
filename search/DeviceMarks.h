#pragma once

#include "search/AnswerTracker.h"
#include "search/DeviceList.h"
#include "search/HostNetworks.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// What a listed device's line says besides its type and description, each mark after two
// blanks: "TSQ:  New unit A  (same address as 02:00:00:00:00:02)".
constexpr const char* NOT_ON_LOCAL_NETWORK_MARK = "(not on this computer's networks)";
// A mark names this many partners at most, then how many more there are.
constexpr std::size_t MAX_PARTNERS_NAMED = 3;

// The line of a listed device in list box 1000, with its marks.
std::string DeviceLine(const ListedDevice& listed);

// A conflict in words, as the window's status line and the command line say it: a device's
// address and the MAC texts that answer from it, its own first, "10.77.0.50 is used by
// 02:00:00:00:00:01 and 02:00:00:00:00:02"; or its MAC text and the addresses it answers
// from, "MAC 02:00:00:00:00:10 answers from 10.77.0.60 and 10.77.0.61". Past
// MAX_PARTNERS_NAMED partners, how many more there are.
std::string SharedAddressWords(std::uint32_t address, const std::string& mac,
                               const std::vector<std::string>& partnerMacs);
std::string SharedMacWords(const std::string& mac, std::uint32_t address,
                           const std::vector<std::uint32_t>& partnerAddresses);

// The device's conflicts in words, every partner named: "same address as 02:00:00:00:00:02;
// same MAC as 10.77.0.51"; empty when it has none.
std::string ConflictWords(const ListedDevice& listed);

// What the status line says when a marked line is selected: who conflicts, or which networks
// the device and the computer are on, and what to do. Empty for a line without marks.
std::string DeviceMarksStatus(const ListedDevice& listed, const CHostNetworks& networks);

// A time of day as this computer's clock shows it: "14:03:07".
std::string LocalClockTime(std::chrono::system_clock::time_point when);

// The mark of a device that does not answer: "(no answer since 14:03:07)", the time of its last
// reply; or, once a reset was sent to it and until it answers, "(reset sent 14:05:00)". Empty
// while it answers.
std::string AnswerMark(const AnswerRecord& record);

// What the status line says when such a line is selected: since when it is silent and what to
// check, or that a reset was sent and what comes next. Empty while it answers.
std::string AnswerStatus(const Device_Description& device, const AnswerRecord& record);

// The status line once a reset device answers again: "02:00:00:00:00:01 at 10.77.0.50 is back,
// 42 s after its reset".
std::string BackFromResetStatus(const Device_Description& device,
                                std::chrono::steady_clock::duration afterReset);
