// The words of a device's answers: its line's mark, what its selection says, and its return
// from a reset.

#include "search/DeviceMarks.h"
#include "support/NamedRows.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

namespace
{
using namespace std::chrono_literals;
using ::PrintTo;

// The clock time in the words is this computer's, so rows match it by its shape.
const std::string CLOCK = "\\d\\d:\\d\\d:\\d\\d";

struct WordsRow
{
    const char* name;
    bool answering;
    bool reset;
    std::string mark;   // a pattern; empty: no mark
    std::string status; // a pattern; empty: nothing to say
};

const WordsRow WORDS_ROWS[] = {
    {"answering_says_nothing", true, false, "", ""},
    {"silent_says_since_when_and_what_to_check", false, false,
     "\\(no answer since " + CLOCK + "\\)",
     "02:00:00:00:00:01 at 10\\.77\\.0\\.50 has not answered since " + CLOCK +
         ": check that it has power and its network cable is plugged in, and whether its "
         "address has changed \\(a new address lists it anew\\)"},
    {"reset_says_when_it_was_sent", true, true, "\\(reset sent " + CLOCK + "\\)",
     "A reset was sent to 02:00:00:00:00:01 at 10\\.77\\.0\\.50 at " + CLOCK +
         "; its line shows it back once it answers, usually within 30 seconds"},
    {"a_reset_outweighs_the_silence_it_causes", false, true, "\\(reset sent " + CLOCK + "\\)",
     "A reset was sent to .*"},
};

class AnswerWords : public ::testing::TestWithParam<WordsRow>
{
};

TEST_P(AnswerWords, MarkAndStatus)
{
    const WordsRow& row = GetParam();
    AnswerRecord record;
    record.answering = row.answering;
    record.lastAnswer = std::chrono::system_clock::now() - 30s;
    if (row.reset)
        record.resetSent = std::chrono::system_clock::now();
    EXPECT_TRUE(std::regex_match(AnswerMark(record), std::regex(row.mark))) << AnswerMark(record);
    EXPECT_TRUE(std::regex_match(AnswerStatus(UNIT_A, record), std::regex(row.status)))
        << AnswerStatus(UNIT_A, record);
}

INSTANTIATE_TEST_SUITE_P(Rows, AnswerWords, ::testing::ValuesIn(WORDS_ROWS), RowName{});

TEST(AnswerWords, ClockTimeIsTheLocalTimeOfDay)
{
    // Seconds do not depend on the time zone; the shape and the seconds are checked.
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1797569407));
    const std::string text = LocalClockTime(when);
    EXPECT_TRUE(std::regex_match(text, std::regex(CLOCK))) << text;
    EXPECT_EQ(text.substr(6), "07");
}

TEST(AnswerWords, BackFromResetSaysAfterHowLong)
{
    const struct
    {
        const char* name;
        std::chrono::steady_clock::duration after;
        const char* words;
    } rows[] = {
        {"seconds", 42s + 900ms, "02:00:00:00:00:01 at 10.77.0.50 is back, 42 s after its reset"},
        {"minutes_past_two", 125s,
         "02:00:00:00:00:01 at 10.77.0.50 is back, 2 min 5 s after its reset"}};
    for (const auto& row : rows)
        EXPECT_EQ(BackFromResetStatus(UNIT_A, row.after), row.words) << row.name;
}
} // namespace
