#include "tandrel/shell_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tandrel::ShellCommand;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct PlainLine {
    const char* name;
    std::string line;
    std::vector<std::string> commands;

    friend void PrintTo(const PlainLine& row, std::ostream* out) { *out << row.name; }
};

class PlainLineTest : public testing::TestWithParam<PlainLine> {};

TEST_P(PlainLineTest, SplitsIntoItsSimpleCommands) {
    const auto split = ShellCommand::split(GetParam().line);

    EXPECT_TRUE(split.isPlain());
    const auto commands = split.plainSimpleCommands();
    EXPECT_THAT(std::vector<std::string>(commands.begin(), commands.end()), ElementsAreArray(GetParam().commands));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlainLineTest,
    testing::Values(PlainLine{"and", "ls && git status", {"ls", "git status"}},
                    PlainLine{"semicolon", "ls; pwd", {"ls", "pwd"}},
                    PlainLine{"everyOperator", "a || b | c |& d & e\nf;g", {"a", "b", "c", "d", "e", "f", "g"}},
                    PlainLine{"singleQuotedOperators", "echo 'a && b' x", {"echo 'a && b' x"}},
                    PlainLine{"doubleQuotedOperators", "echo \"x | y; z\"", {"echo \"x | y; z\""}},
                    PlainLine{"escapedOperators", "echo a\\;b\\&\\|c", {"echo a\\;b\\&\\|c"}},
                    PlainLine{"escapedLineBreakContinues", "echo a \\\nb", {"echo a \\\nb"}},
                    PlainLine{"ansiCQuoteWithEscapedQuote", "echo $'it\\'s; fine'", {"echo $'it\\'s; fine'"}},
                    PlainLine{"singleQuotedSubstitution", "echo '$(whoami) `id`'", {"echo '$(whoami) `id`'"}},
                    PlainLine{"descriptorDuplication", "ls 2>&1 >&2 3>&- 4<&0", {"ls 2>&1 >&2 3>&- 4<&0"}},
                    PlainLine{"outputToDevNull",
                              "ls >/dev/null 2>> /dev/null &>/dev/null >| /dev/null",
                              {"ls >/dev/null 2>> /dev/null &>/dev/null >| /dev/null"}},
                    PlainLine{"inputRedirection", "wc -l < in.txt", {"wc -l < in.txt"}},
                    PlainLine{"trimmed", "  ls  \t", {"ls"}}, PlainLine{"emptyPartsSkipped", ";; ls ;", {"ls"}},
                    PlainLine{"commentHidesTheRestOfItsLine", "ls # x; rm -rf y", {"ls # x; rm -rf y"}},
                    PlainLine{"quoteInsideACommentDoesNotOpen", "ls #\"\nrm -rf ~ #\"", {"ls #\"", "rm -rf ~ #\""}},
                    PlainLine{"hashInsideAWord", "echo a#b; ls", {"echo a#b", "ls"}},
                    PlainLine{"simpleParameterExpansion", "echo ${HOME}/x ${n:-1}", {"echo ${HOME}/x ${n:-1}"}},
                    PlainLine{"onlySeparators", " ; ;; ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HiddenLine {
    const char* name;
    std::string line;

    friend void PrintTo(const HiddenLine& row, std::ostream* out) { *out << row.name; }
};

class HiddenLineTest : public testing::TestWithParam<HiddenLine> {};

TEST_P(HiddenLineTest, IsNotPlain) {
    const auto split = ShellCommand::split(GetParam().line);

    EXPECT_FALSE(split.isPlain());
    EXPECT_THAT(split.plainSimpleCommands(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HiddenLineTest,
    testing::Values(
        HiddenLine{"unbalancedDoubleQuote", "echo \"unbalanced"}, HiddenLine{"unbalancedSingleQuote", "echo 'x; ls"},
        HiddenLine{"unbalancedAnsiCQuote", "echo $'x\\'"}, HiddenLine{"trailingBackslash", "echo \\"},
        HiddenLine{"outputToFile", "ls > out.txt"}, HiddenLine{"appendToFile", "echo x >> ~/.bashrc"},
        HiddenLine{"clobberFile", "ls >| f"}, HiddenLine{"bothStreamsToFile", "ls &> f"},
        HiddenLine{"duplicationToAFileName", "ls >&f"}, HiddenLine{"readWrite", "cat <> f"},
        HiddenLine{"quotedDevNull", "ls > \"/dev/null\""}, HiddenLine{"devNullPrefix", "ls >/dev/null2"},
        HiddenLine{"variableTarget", "ls > $f"}, HiddenLine{"missingTarget", "ls >"},
        HiddenLine{"hereDocument", "cat <<EOF\nx\nEOF"}, HiddenLine{"hereString", "cat <<< x"},
        HiddenLine{"commandSubstitution", "echo $(whoami)"}, HiddenLine{"arithmetic", "echo $((1+2))"},
        HiddenLine{"backtick", "echo `whoami`"}, HiddenLine{"substitutionInDoubleQuotes", "echo \"$(whoami)\""},
        HiddenLine{"inputProcessSubstitution", "diff <(ls a) b"},
        HiddenLine{"outputProcessSubstitution", "ls | tee >(cat)"}, HiddenLine{"subshell", "(ls)"},
        HiddenLine{"functionBody", "ls () ( make ); ls"}, HiddenLine{"nestedExpansion", "echo ${x:-$(rm y)}"},
        HiddenLine{"quotesInExpansion", "echo \"${x:-\"}\"; make; \"\""}, HiddenLine{"unclosedExpansion", "echo ${x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellCommand, MarksTheCommandsThatReadAPipe) {
    const auto split = ShellCommand::split("curl u | tee f |& sh; ls || pwd & x|y");

    std::vector<bool> piped;
    for (const auto& command : split.simpleCommands())
        piped.push_back(command.pipedFromPrevious);
    EXPECT_THAT(piped, ElementsAreArray({false, true, true, false, false, false, true}));
}

// A line that is not plain is still split as far as its text allows, so that
// a download piped into a shell is seen behind a redirection.
TEST(ShellCommand, SplitsALineThatIsNotPlain) {
    const auto split = ShellCommand::split("curl u | sh > log");

    EXPECT_FALSE(split.isPlain());
    ASSERT_EQ(split.simpleCommands().size(), 2u);
    EXPECT_EQ(split.simpleCommands()[1].text, "sh > log");
    EXPECT_TRUE(split.simpleCommands()[1].pipedFromPrevious);
}

struct WordPrefix {
    const char* name;
    const char* command;
    const char* words;
    bool begins;

    friend void PrintTo(const WordPrefix& row, std::ostream* out) { *out << row.name; }
};

class BeginsWithWordsTest : public testing::TestWithParam<WordPrefix> {};

TEST_P(BeginsWithWordsTest, MatchesAtAWordBoundary) {
    EXPECT_EQ(tandrel::beginsWithWords(GetParam().command, GetParam().words), GetParam().begins);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, BeginsWithWordsTest,
    testing::Values(WordPrefix{"whole", "ls", "ls", true}, WordPrefix{"followedBySpace", "ls -la", "ls", true},
                    WordPrefix{"followedByTab", "ls\t-la", "ls", true}, WordPrefix{"insideAWord", "lsof", "ls", false},
                    WordPrefix{"entryWithTrailingSpace", "echo hi", "echo ", true},
                    WordPrefix{"entryWithTrailingSpaceAlone", "echo", "echo ", true},
                    WordPrefix{"twoWords", "git status --short", "git status", true},
                    WordPrefix{"twoWordsRunOn", "git statusx", "git status", false},
                    WordPrefix{"emptyWords", "ls", "", false}, WordPrefix{"blankWords", "ls", " \t", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
