#include "discovery/ReplyParser.h"
#include "support/NamedRows.h"
#include "support/TagByTagReading.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string WORKED_EXAMPLE =
    "<ipaddr>c0a8010a</ipaddr><netmask>ffffff00</netmask><gateway>c0a80101</gateway>"
    "<iptype>1</iptype><macaddr>02:1a:2b:3c:4d:5e</macaddr><desc>Press line 3</desc>"
    "<type>TSQ</type><sn>A17-22</sn>";

Device_Description WorkedExampleRecord()
{
    Device_Description d;
    d.ipaddr = 0xC0A8010A;
    d.netmask = 0xFFFFFF00;
    d.gateway = 0xC0A80101;
    d.iptype = 1;
    d.kind = DEVICE_KIND_T5;
    d.macaddr = "02:1a:2b:3c:4d:5e";
    d.desc = "Press line 3";
    d.type = "TSQ";
    d.sn = "A17-22";
    return d;
}

// A record whose every field differs from any reply used here, to see what a parse leaves.
Device_Description OldRecord()
{
    Device_Description d;
    d.ipaddr = d.netmask = d.gateway = d.iptype = 0x11111111;
    d.kind = DEVICE_KIND_CORVANE;
    d.macaddr = d.desc = d.type = d.sn = "old";
    return d;
}

std::uint32_t ReadHexValue(const std::string& value)
{
    std::uint32_t number = 0xDEADBEEF;
    const std::string text = "<ipaddr>" + value + "</ipaddr>";
    EXPECT_EQ(GetTagValue(text, "ipaddr", TAG_HEX, &number, nullptr), TAG_OK);
    return number;
}
} // namespace

TEST(ReplyParser, WorkedExampleFillsEveryField)
{
    Device_Description record;
    EXPECT_TRUE(ParseReply(WORKED_EXAMPLE, record));
    EXPECT_EQ(record, WorkedExampleRecord());
}

TEST(ReplyParser, OrderAndSurroundingTextDoNotMatter)
{
    const std::string shuffled =
        "junk before <sn>A17-22</sn> middle <type>TSQ</type><desc>Press line 3</desc>\n"
        "<macaddr>02:1a:2b:3c:4d:5e</macaddr>\t<iptype>1</iptype><gateway>c0a80101</gateway>"
        "<netmask>ffffff00</netmask><ipaddr>c0a8010a</ipaddr> and after";
    Device_Description record;
    EXPECT_TRUE(ParseReply(shuffled, record));
    EXPECT_EQ(record, WorkedExampleRecord());
}

struct MissingElementRow
{
    const char* name;
    const char* tagToBreak;
    bool removeClosingOnly;
    int fieldsStored; // how many of the eight fields, in reading order, take the new values
};

class ReplyParserMissing : public ::testing::TestWithParam<MissingElementRow>
{
};

TEST_P(ReplyParserMissing, StopsAtTheFirstMissingElementAndKeepsTheRest)
{
    const auto& row = GetParam();
    std::string text = WORKED_EXAMPLE;
    const std::string open = std::string("<") + row.tagToBreak + ">";
    const std::string close = std::string("</") + row.tagToBreak + ">";
    text.erase(text.find(close), close.size());
    if (!row.removeClosingOnly)
        text.erase(text.find(open), open.size());

    Device_Description record = OldRecord();
    EXPECT_FALSE(ParseReply(text, record));

    const Device_Description fresh = WorkedExampleRecord();
    const Device_Description old = OldRecord();
    const int n = row.fieldsStored;
    EXPECT_EQ(record.ipaddr, n > 0 ? fresh.ipaddr : old.ipaddr);
    EXPECT_EQ(record.netmask, n > 1 ? fresh.netmask : old.netmask);
    EXPECT_EQ(record.gateway, n > 2 ? fresh.gateway : old.gateway);
    EXPECT_EQ(record.iptype, n > 3 ? fresh.iptype : old.iptype);
    EXPECT_EQ(record.macaddr, n > 4 ? fresh.macaddr : old.macaddr);
    EXPECT_EQ(record.desc, n > 5 ? fresh.desc : old.desc);
    EXPECT_EQ(record.type, n > 6 ? fresh.type : old.type);
    EXPECT_EQ(record.kind, n > 6 ? fresh.kind : old.kind);
    EXPECT_EQ(record.sn, old.sn);
}

INSTANTIATE_TEST_SUITE_P(EachPosition, ReplyParserMissing,
                         ::testing::Values(MissingElementRow{"ipaddr_unclosed", "ipaddr", true, 0},
                                           MissingElementRow{"netmask", "netmask", false, 1},
                                           MissingElementRow{"gateway", "gateway", false, 2},
                                           MissingElementRow{"iptype", "iptype", false, 3},
                                           MissingElementRow{"macaddr", "macaddr", false, 4},
                                           MissingElementRow{"desc", "desc", false, 5},
                                           MissingElementRow{"type_unclosed", "type", true, 6},
                                           MissingElementRow{"sn", "sn", false, 7}),
                         RowName{});

TEST(ReplyParser, EmptyTextLeavesTheRecordUntouched)
{
    Device_Description record = OldRecord();
    EXPECT_FALSE(ParseReply("", record));
    EXPECT_EQ(record, OldRecord());
}

TEST(TagReader, ResultsAndNothingWrittenOnFailure)
{
    std::uint32_t number = 7;
    TagValue value{};
    value[0] = 'x';
    EXPECT_EQ(GetTagValue("<a>1", "a", TAG_HEX, &number, nullptr), TAG_NO_CLOSE);
    EXPECT_EQ(GetTagValue("a>1</a>", "a", TAG_HEX, &number, nullptr), TAG_NO_OPEN);
    EXPECT_EQ(GetTagValue("</a><a>", "a", TAG_TEXT, nullptr, &value), TAG_NO_CLOSE);
    EXPECT_EQ(GetTagValue("<A>1</A>", "a", TAG_HEX, &number, nullptr), TAG_NO_OPEN);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(value[0], 'x');
}

struct NumberRow
{
    const char* name;
    const char* value;
    std::uint32_t expected;
};

class TagReaderHex : public ::testing::TestWithParam<NumberRow>
{
};

TEST_P(TagReaderHex, ReadsAsStrtoulBase16On32Bits)
{
    EXPECT_EQ(ReadHexValue(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TagReaderHex,
    ::testing::Values(
        NumberRow{"lower", "c0a8010a", 0xC0A8010A}, NumberRow{"upper", "C0A8010A", 0xC0A8010A},
        NumberRow{"prefix", "0xc0a8010a", 0xC0A8010A},
        NumberRow{"upper_prefix", "0XC0A8010A", 0xC0A8010A}, NumberRow{"empty", "", 0},
        NumberRow{"leading_blanks", " \t\n1f", 0x1F}, NumberRow{"plus", "+10", 0x10},
        NumberRow{"minus", "-1", 0xFFFFFFFF}, NumberRow{"minus_two", "-2", 0xFFFFFFFE},
        NumberRow{"nine_digits", "100000000", 0xFFFFFFFF},
        NumberRow{"overflow_negative", "-123456789", 0xFFFFFFFF},
        NumberRow{"leading_zeros", "000000000000000a", 0xA},
        NumberRow{"dotted", "192.168.1.10", 0x192}, NumberRow{"prefix_without_digits", "0xg", 0},
        NumberRow{"not_a_number", "zz", 0}, NumberRow{"blank_inside", "1 2", 1}),
    RowName{});

TEST(TagReader, DecimalReadsAsAtoi)
{
    const struct
    {
        const char* value;
        std::int32_t expected;
    } rows[] = {{"42", 42}, {" -17x", -17}, {"+8", 8},
                {"", 0},    {"abc", 0},     {"99999999999", INT32_MAX}};
    for (const auto& row : rows)
    {
        std::uint32_t number = 1;
        const std::string text = std::string("<n>") + row.value + "</n>";
        ASSERT_EQ(GetTagValue(text, "n", TAG_DECIMAL, &number, nullptr), TAG_OK) << row.value;
        EXPECT_EQ(static_cast<std::int32_t>(number), row.expected) << row.value;
    }
}

TEST(TagReader, TextValuesAreCopiedExactlyAndCutAt63)
{
    const struct
    {
        std::string value;
        std::string expected;
    } rows[] = {
        {"", ""},
        {"  padded  ", "  padded  "},
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(63, 'a') + "bcd", std::string(63, 'a')},
        {"\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const auto& row : rows)
    {
        TagValue value;
        value.fill('#');
        ASSERT_EQ(GetTagValue("<d>" + row.value + "</d>", "d", TAG_TEXT, nullptr, &value), TAG_OK);
        EXPECT_EQ(std::string(value.data()), row.expected);
        EXPECT_EQ(value.back(), '\0'); // the room is zero-filled beyond the text
    }
}

TEST(TagReader, TagsMatchOnlyWholeAndTheFirstOccurrenceCounts)
{
    Device_Description record;
    // "<type>" is not found inside "<iptype>", and a tag inside another value counts first.
    const std::string text = "<ipaddr>1</ipaddr><netmask>2</netmask><gateway>3</gateway>"
                             "<iptype>4</iptype><macaddr>m</macaddr>"
                             "<desc>d <sn>inner</sn></desc><type>Corvane</type><sn>outer</sn>";
    ASSERT_TRUE(ParseReply(text, record));
    EXPECT_EQ(record.iptype, 4u);
    EXPECT_EQ(record.type, "Corvane");
    EXPECT_EQ(record.sn, "inner");
    EXPECT_EQ(record.desc, "d <sn>inner</sn>");
}

TEST(TagReader, OverlongTagNameMatchesNothing)
{
    const std::string name(33, 'n');
    std::uint32_t number = 5;
    EXPECT_EQ(GetTagValue("<" + name + ">1</" + name + ">", name, TAG_HEX, &number, nullptr),
              TAG_NO_OPEN);
    const std::string fits(32, 'n');
    EXPECT_EQ(GetTagValue("<" + fits + ">1</" + fits + ">", fits, TAG_HEX, &number, nullptr),
              TAG_OK);
    EXPECT_EQ(number, 1u);
}

TEST(DeviceKind, WholeTypeTextCaseSensitive)
{
    const struct
    {
        const char* type;
        std::int32_t kind;
    } rows[] = {{"TSQ", DEVICE_KIND_T5},     {"Corvane", DEVICE_KIND_CORVANE},
                {"tsq", DEVICE_KIND_OTHER},  {" TSQ", DEVICE_KIND_OTHER},
                {"TSQ ", DEVICE_KIND_OTHER}, {"corvane", DEVICE_KIND_OTHER},
                {"", DEVICE_KIND_OTHER},     {"Encoder X", DEVICE_KIND_OTHER}};
    for (const auto& row : rows)
        EXPECT_EQ(DeviceKindOfType(row.type), row.kind) << '"' << row.type << '"';
}

TEST(ReplyParser, AgreesWithReadingEachElementInTurn)
{
    // Replies built from pieces that trip a one-pass reader: repeated, nested, unclosed and
    // near-miss tags, in every order the generator gives.
    const std::string longValue(70, 'v');
    const char* pieces[] = {"<ipaddr>a</ipaddr>",
                            "<netmask>b</netmask>",
                            "<gateway>c</gateway>",
                            "<iptype>d</iptype>",
                            "<macaddr>m</macaddr>",
                            "<desc>x</desc>",
                            "<type>TSQ</type>",
                            "<sn>s</sn>",
                            "<sn>",
                            "</type>",
                            "<typ>",
                            "<desc><type>Corvane",
                            "<ipaddr >",
                            "<<iptype>>",
                            "</sn></desc>",
                            longValue.c_str()};
    std::uint32_t seed = 12345;
    int wholeReplies = 0;
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const int count = 12 + static_cast<int>(seed % 14);
        for (int i = 0; i < count; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        Device_Description fast = OldRecord();
        Device_Description slow = OldRecord();
        const bool whole = ParseReply(text, fast);

        const bool complete = ParseOneByOne(text, slow);
        ASSERT_EQ(whole, complete) << text;
        ASSERT_EQ(fast, slow) << text;
        wholeReplies += whole;
    }
    EXPECT_GT(wholeReplies, 100) << "the rounds must include whole replies too";
}
