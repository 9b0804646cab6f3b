#include "platform/SystemErrorText.h"

#include <windows.h>

#include <gtest/gtest.h>

// The system's words, as a message box or a log line shows them: no closing line break.
TEST(SystemErrorText, GivesTheSystemsWordsWithoutTheLineBreak)
{
    const std::string text = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ');
    EXPECT_NE(text.rfind("error ", 0), 0u) << "the system has words for this code: " << text;
}

TEST(SystemErrorText, CodeWithoutWordsIsNamedByItsNumber)
{
    EXPECT_EQ(platform::SystemErrorText(0x2FFFFFFF), "error 805306367");
}
