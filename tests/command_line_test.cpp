// The Windows command-line splitter, a table of command lines and the argv
// each one gives, on any system: the Windows suite only runs what its rows
// pass through a real command line.

#include "src/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks platform::split_command_line against a table in which each row pairs one raw command line
// with the exact argv it must give. The parameterised test runs once per row and compares the
// whole vector, so a missing, extra or misplaced word fails as surely as a wrong character. The
// shown overloads turn wide strings into ASCII for the failure message, and the row's name serves
// as the test's name.
struct SplitRow {
    const char* name;
    const wchar_t* command_line;
    std::vector<std::wstring> argv;
};

// A word as printable ASCII, quoted, every other code unit escaped.
std::string shown(const std::wstring& word)
{
    std::string s = "\"";
    for (const wchar_t c : word) {
        // The quote and the backslash are escaped too, so a bare quote in the message can only be
        // a delimiter; code unit 0xe9 prints as \x{e9}.
        if (c >= 0x20 && c < 0x7f && c != L'"' && c != L'\\') {
            s += static_cast<char>(c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x{%lx}", static_cast<unsigned long>(c));
            s += buf;
        }
    }
    return s + "\"";
}

// No words at all print as [] and one empty word as [""], a difference the empty_command_line row
// depends on.
std::string shown(const std::vector<std::wstring>& words)
{
    std::string s = "[";
    for (size_t i = 0; i < words.size(); ++i)
        s += (i ? ", " : "") + shown(words[i]);
    return s + "]";
}

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the struct's raw bytes.
void PrintTo(const SplitRow& row, std::ostream* os) { *os << row.name; }

// The first word follows other rules than the rest: in dir\pro"g ram" x the quote is an ordinary
// character of the program, which ends at the blank, while the next quote opens a group that runs
// to the end and gives "ram x". In later words, backslashes before a quote pair up: three give one
// backslash and a literal quote.
const SplitRow kRows[] = {
    {"words_between_spaces", L"prog a b", {L"prog", L"a", L"b"}},
    {"tabs_and_runs_of_blanks", L"prog\ta \t  b\t", {L"prog", L"a", L"b"}},
    {"program_alone", L"prog", {L"prog"}},
    {"empty_command_line", L"", {L""}},
    {"quoted_program_keeps_its_blanks_and_backslashes", L"\"C:\\Program Files\\q.exe\" a",
     {L"C:\\Program Files\\q.exe", L"a"}},
    {"quoted_program_ends_at_its_quote", L"\"a b\"c d", {L"a b", L"c", L"d"}},
    {"empty_quoted_program", L"\"\" a", {L"", L"a"}},
    {"unquoted_program_keeps_quotes_and_backslashes", L"dir\\pro\"g ram\" x", {L"dir\\pro\"g", L"ram x"}},
    {"empty_arguments", L"prog \"\" a \"\"", {L"prog", L"", L"a", L""}},
    {"quotes_group_blanks", L"prog \"a b\"\tc", {L"prog", L"a b", L"c"}},
    {"quotes_inside_a_word", L"prog a\"b c\"d", {L"prog", L"ab cd"}},
    {"unclosed_quote_runs_to_the_end", L"prog \"a  b", {L"prog", L"a  b"}},
    {"backslashes_before_other_text_are_themselves", L"prog a\\\\b\\c\\", {L"prog", L"a\\\\b\\c\\"}},
    {"one_backslash_makes_a_quote_literal", L"prog \\\"a", {L"prog", L"\"a"}},
    {"two_backslashes_before_a_quote_are_one", L"prog \\\\\"a b\"", {L"prog", L"\\a b"}},
    {"three_backslashes_before_a_quote_are_one_and_a_quote", L"prog \\\\\\\"a", {L"prog", L"\\\"a"}},
    {"four_backslashes_before_a_quote_are_two", L"prog \\\\\\\\\"a b\"", {L"prog", L"\\\\a b"}},
    {"backslash_quote_inside_quotes", L"prog \"a \\\" b\"", {L"prog", L"a \" b"}},
    {"doubled_quote_inside_quotes_is_a_quote", L"prog \"a\"\"b\" c", {L"prog", L"a\"b", L"c"}},
    {"doubled_quote_at_the_end_of_a_quoted_word", L"prog \"a\"\"\"", {L"prog", L"a\""}},
    {"doubled_quote_outside_quotes_is_empty", L"prog a\"\"b", {L"prog", L"ab"}},
    {"blank_after_a_doubled_quote_stays_inside", L"prog \"a\"\" b\"", {L"prog", L"a\" b"}},
    {"characters_beyond_ascii", L"prog \u00e9t\u00e9 \U0001F600", {L"prog", L"\u00e9t\u00e9", L"\U0001F600"}},
};

class SplitCommandLine : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitCommandLine, GivesTheArgvOfItsRow)
{
    const SplitRow& row = GetParam();
    const std::vector<std::wstring> got = platform::split_command_line(row.command_line);
    EXPECT_EQ(got, row.argv) << "command line: " << shown(std::wstring(row.command_line)) << "\n  want: "
                             << shown(row.argv) << "\n  got:  " << shown(got);
}

// Row names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SplitCommandLine, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SplitRow>& row) { return std::string(row.param.name); });

}  // namespace
