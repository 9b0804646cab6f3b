#include "SearchTesting.h"

#include "search/DeviceList.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <random>
#include <set>
#include <thread>

namespace
{
using ::PrintTo;

struct MergeRow
{
    const char* name;
    std::vector<Device_Description> listed;
    Device_Description reply;
    std::int32_t result;
};

class MergeRule : public ::testing::TestWithParam<MergeRow>
{
};

TEST_P(MergeRule, ResultAndList)
{
    const MergeRow& row = GetParam();
    CDeviceList list;
    for (const auto& device : row.listed)
        ASSERT_EQ(AddDevice(list, device), ADD_APPENDED) << "setting up " << device.macaddr;

    EXPECT_EQ(AddDevice(list, row.reply), row.result);

    std::vector<Device_Description> expected = row.listed;
    if (row.result == ADD_APPENDED)
        expected.push_back(row.reply);
    EXPECT_EQ(list.Snapshot(), expected) << "a conflict or a known device changes nothing";
}

const Device_Description A = MakeDevice(0xC0A8010A, "02:1a:2b:3c:4d:5e", "Press line 3");
const Device_Description B = MakeDevice(0xC0A8010B, "02:1a:2b:3c:4d:5f", "Press line 4");
const Device_Description C = MakeDevice(0x0A000001, "00:11:22:33:44:55", "Dock", "Corvane");

INSTANTIATE_TEST_SUITE_P(
    Rows, MergeRule,
    ::testing::Values(
        MergeRow{"EmptyList_Appended", {}, A, ADD_APPENDED},
        MergeRow{"BothNew_AppendedLast", {A, B}, C, ADD_APPENDED},
        MergeRow{"SameDevice_Known", {A, B}, B, ADD_KNOWN},
        MergeRow{"SameDeviceOtherValues_Known",
                 {A, B},
                 MakeDevice(B.ipaddr, B.macaddr, "Renamed", "Corvane", "X-1", 0xFFFF0000, 7),
                 ADD_KNOWN},
        MergeRow{"SameAddressOtherMac_Conflict",
                 {A, B},
                 MakeDevice(A.ipaddr, "02:1a:2b:3c:4d:99"),
                 ADD_CONFLICT},
        MergeRow{"SameAddressMacInOtherCase_Conflict",
                 {A},
                 MakeDevice(A.ipaddr, "02:1A:2B:3C:4D:5E"),
                 ADD_CONFLICT},
        MergeRow{
            "NewAddressKnownMac_Conflict", {A, B}, MakeDevice(0x0A0A0A0A, B.macaddr), ADD_CONFLICT},
        // The address of the first entry and the MAC text of the second: the first decides.
        MergeRow{"FirstEntryDecides_AddressOfFirst",
                 {A, B},
                 MakeDevice(A.ipaddr, B.macaddr),
                 ADD_CONFLICT},
        MergeRow{
            "FirstEntryDecides_MacOfFirst", {A, B}, MakeDevice(B.ipaddr, A.macaddr), ADD_CONFLICT},
        MergeRow{"EmptyMacTextIsATextLikeAnother",
                 {MakeDevice(1, "")},
                 MakeDevice(2, ""),
                 ADD_CONFLICT}),
    [](const auto& info) { return std::string(info.param.name); });

// The merge exactly as the list is walked: the first entry sharing the address or the MAC
// text decides.
struct CScanList
{
    std::vector<Device_Description> entries;

    std::int32_t Add(const Device_Description& device)
    {
        if (entries.empty())
        {
            entries.push_back(device);
            return 1;
        }
        for (const auto& TestDevice : entries)
        {
            if (TestDevice.ipaddr == device.ipaddr)
                return TestDevice.macaddr == device.macaddr ? 2 : 0;
            if (TestDevice.macaddr == device.macaddr)
                return 0;
        }
        entries.push_back(device);
        return 1;
    }
};

TEST(DeviceListIndex, SameResultsAsAPlainScanOnRandomReplies)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u})
    {
        // Small pools, so that known devices and conflicts of both kinds come often.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> addressOf(0, 11);
        std::uniform_int_distribution<int> macOf(0, 11);
        std::uniform_int_distribution<int> action(0, 99);
        CDeviceList list;
        CScanList scan;
        int counts[3] = {0, 0, 0};
        for (int step = 0; step < 4000; ++step)
        {
            if (action(random) == 0)
            {
                list.Clear();
                scan.entries.clear();
                continue;
            }
            // Mostly a device's own pairing, which repeats; sometimes a mixed-up one.
            const int address = addressOf(random);
            const int mac = action(random) < 75 ? address : macOf(random);
            const Device_Description reply = MakeDevice(
                0x0A000000u + static_cast<std::uint32_t>(address),
                "02:00:00:00:00:" + std::to_string(10 + mac), "d" + std::to_string(step));
            const std::int32_t expected = scan.Add(reply);
            ASSERT_EQ(list.Merge(reply), expected) << "seed " << seed << " step " << step;
            ++counts[expected];
            // What a conflict does in the search: the whole list goes.
            if (expected == ADD_CONFLICT && action(random) < 70)
            {
                list.Clear();
                scan.entries.clear();
            }
        }
        EXPECT_EQ(list.Snapshot(), scan.entries) << "seed " << seed;
        EXPECT_GT(counts[0], 100) << "seed " << seed;
        EXPECT_GT(counts[1], 100) << "seed " << seed;
        EXPECT_GT(counts[2], 100) << "seed " << seed;
    }
}

TEST(DeviceListIndex, ClearForgetsEveryAddressAndMac)
{
    CDeviceList list;
    ASSERT_EQ(list.Merge(A), ADD_APPENDED);
    ASSERT_EQ(list.Merge(B), ADD_APPENDED);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    // Both pairings that would conflict with the old entries are new again.
    EXPECT_EQ(list.Merge(MakeDevice(A.ipaddr, B.macaddr)), ADD_APPENDED);
    EXPECT_EQ(list.Merge(MakeDevice(B.ipaddr, A.macaddr)), ADD_APPENDED);
    EXPECT_EQ(list.Size(), 2u);
}

TEST(DeviceListIndex, TenThousandEntriesMergeLikeTheScan)
{
    CDeviceList list;
    CScanList scan;
    for (std::uint32_t i = 0; i < 10000; ++i)
    {
        const auto device = MakeDevice(0x0A000000u + i, "mac-" + std::to_string(i));
        ASSERT_EQ(list.Merge(device), scan.Add(device));
    }
    const Device_Description probes[] = {
        MakeDevice(0x0A000000u + 9999, "mac-9999"), // the last one, known
        MakeDevice(0x0A000000u + 5000, "mac-5001"), // two different entries
        MakeDevice(0x0B000000u, "mac-0"),           // new address, first MAC
        MakeDevice(0x0A000000u + 1, "mac-new"),     // known address, new MAC
        MakeDevice(0x0B000001u, "mac-new"),         // all new
    };
    for (const auto& probe : probes)
        EXPECT_EQ(list.Merge(probe), scan.Add(probe)) << probe.macaddr;
    EXPECT_EQ(list.Size(), 10001u);
}

TEST(DeviceListAccess, CopyEntryOnlyForAnExistingEntry)
{
    CDeviceList list;
    list.Merge(A);
    list.Merge(B);
    const Device_Description untouched = C;
    for (const std::int32_t index : {-1, 2, 100})
    {
        Device_Description entry = untouched;
        EXPECT_FALSE(list.CopyEntry(index, entry)) << index;
        EXPECT_EQ(entry, untouched) << index;
    }
    Device_Description entry;
    ASSERT_TRUE(list.CopyEntry(1, entry));
    EXPECT_EQ(entry, B);
}

// Readers copying while the worker merges and clears never see two entries that share an
// address or a MAC text, nor a half-made list.
TEST(DeviceListAccess, ReadersDuringMergesSeeWholeLists)
{
    CDeviceList list;
    std::atomic<bool> done{false};
    std::atomic<int> badSnapshots{0};
    std::thread reader(
        [&]
        {
            while (!done)
            {
                const auto entries = list.Snapshot();
                std::set<std::uint32_t> addresses;
                std::set<std::string> macs;
                for (const auto& entry : entries)
                    if (!addresses.insert(entry.ipaddr).second ||
                        !macs.insert(entry.macaddr).second)
                        ++badSnapshots;
                Device_Description entry;
                if (list.CopyEntry(0, entry) && entry.macaddr.empty())
                    ++badSnapshots;
            }
        });
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step)
    {
        const auto n = static_cast<std::uint32_t>(random() % 40);
        if (list.Merge(MakeDevice(n, "m" + std::to_string(random() % 40))) == ADD_CONFLICT)
            list.Clear();
    }
    done = true;
    reader.join();
    EXPECT_EQ(badSnapshots, 0);
}

struct LineRow
{
    const char* name;
    std::string type;
    std::string desc;
    std::string line;
};

class DeviceLineFormat : public ::testing::TestWithParam<LineRow>
{
};

TEST_P(DeviceLineFormat, TypeColonTwoBlanksDesc)
{
    const LineRow& row = GetParam();
    EXPECT_EQ(DeviceLine(MakeDevice(1, "m", row.desc, row.type)), row.line);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceLineFormat,
                         ::testing::Values(LineRow{"Plain", "TSQ", "Press line 3",
                                                   "TSQ:  Press line 3"},
                                           LineRow{"EmptyDesc", "Corvane", "", "Corvane:  "},
                                           LineRow{"EmptyType", "", "Dock", ":  Dock"},
                                           LineRow{"BlanksKept", " TSQ ", " a ", " TSQ :   a "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressRow
{
    const char* name;
    std::uint32_t address;
    std::string text;
};

class AddressFormat : public ::testing::TestWithParam<AddressRow>
{
};

TEST_P(AddressFormat, DottedMostSignificantFirst)
{
    EXPECT_EQ(FormatAddress(GetParam().address), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, AddressFormat,
                         ::testing::Values(AddressRow{"Ten", 0x0A010203, "10.1.2.3"},
                                           AddressRow{"AllOnes", 0xFFFFFFFF, "255.255.255.255"},
                                           AddressRow{"Zero", 0, "0.0.0.0"},
                                           AddressRow{"Mask", 0xFFFFFF00, "255.255.255.0"},
                                           AddressRow{"Mixed", 0xC0A80180, "192.168.1.128"}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
