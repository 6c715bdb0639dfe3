#include "tandrel/unicode_text.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeText, CountsUserPerceivedCharacters) {
    EXPECT_EQ(tandrel::graphemeCount(""), 0u);
    EXPECT_EQ(tandrel::graphemeCount("abc"), 3u);
    EXPECT_EQ(tandrel::graphemeCount("e\u0301"), 1u);               // e + combining acute
    EXPECT_EQ(tandrel::graphemeCount("\U0001F1E9\U0001F1EA"), 1u);  // a flag: two regional indicators
    EXPECT_EQ(tandrel::graphemeCount("\U0001F44D\U0001F3FD!"), 2u); // thumbs up with skin tone
    EXPECT_EQ(tandrel::graphemeCount("a\xff\xfe"), 3u);             // invalid bytes count one each
}

TEST(UnicodeText, PrefixKeepsWholeCharacters) {
    EXPECT_EQ(tandrel::graphemePrefix("e\u0301x", 1), "e\u0301");
    EXPECT_EQ(tandrel::graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(tandrel::truncatedWithEllipsis("abc", 3), "abc");
    EXPECT_EQ(tandrel::truncatedWithEllipsis("abcd", 3), "abc\u2026");
}

TEST(UnicodeText, LowerCasesBeyondAscii) {
    EXPECT_EQ(tandrel::toLower("RM -RF /"), "rm -rf /");
    EXPECT_EQ(tandrel::toLower("\u00C4RGER \u0394"), "\u00E4rger \u03B4");
    EXPECT_EQ(tandrel::toLower("A\xffZ"), "a\xffz");
    EXPECT_TRUE(tandrel::containsIgnoringCase("/home/u/My.SECRET.txt", "secret"));
}

struct ErrorLineCase {
    const char* name;
    std::string description;
    std::string line;

    friend void PrintTo(const ErrorLineCase& row, std::ostream* out) { *out << row.name; }
};

class ErrorLineTest : public testing::TestWithParam<ErrorLineCase> {};

TEST_P(ErrorLineTest, IsOneValidLineOfLimitedLength) {
    EXPECT_EQ(tandrel::errorLine(GetParam().description, 5), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, ErrorLineTest,
                         testing::Values(ErrorLineCase{"shortStaysAsItIs", "bad \u00E4", "bad \u00E4"},
                                         ErrorLineCase{"longIsCutAtCodePoints", "\u00E4bcdefgh", "\u00E4bcde\u2026"},
                                         ErrorLineCase{"exactlyAtTheLimit", "abcde", "abcde"},
                                         ErrorLineCase{"invalidBytesAreReplaced", "a\xff\xc3(", "a\uFFFD\uFFFD("},
                                         ErrorLineCase{"lineBreaksBecomeSpaces", "a\nb\tc", "a b c"},
                                         ErrorLineCase{"otherControlsBecomeSpaces", "a\x1b\u0085\u2028", "a   "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnicodeText, ErrorLineOfAHugeDescriptionStaysShort) {
    const std::string huge = "cannot parse " + std::string(10 * 1024 * 1024, 'x') + "\xff";
    const auto line = tandrel::errorLine(huge);
    EXPECT_EQ(line, huge.substr(0, 300) + "\u2026");
}

} // namespace
