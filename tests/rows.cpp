#include "rows.h"

#include "model.h"

namespace rows {

namespace {

using harness::File;

const std::string kCorrect = "10 Corect!!!";
const std::string kWrong = "0 Gresit!";
const std::string kShort = "0 Fisier de iesire vid!";
const std::string kNoOutput = "0 Nu exista fisier de iesire!";
const std::string kInvalidInput = "0 Fisier de intrare invalid!";
const std::string kNoReference = "0 Nu exista fisier de referinta!";

File of(std::string bytes) { return File::of(std::move(bytes)); }
std::string chars(size_t n, char c = 'x') { return std::string(n, c); }
std::string nul_in(const char* a, const char* b) { return std::string(a) + '\0' + b; }

// The first read(2) of a file takes 4096 bytes. Lines of ordinary length
// that end with `eol`, such that the next byte written lands at `offset`.
std::string lines_up_to(size_t offset, const char* eol)
{
    const std::string e = eol;
    std::string s;
    while (offset - s.size() > 60 + e.size())
        s += chars(60, static_cast<char>('a' + s.size() % 26)) + e;
    return s + chars(offset - s.size() - e.size(), 'z') + e;
}

File count_of(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
        n += c == '\n';
    return File::of("1 " + std::to_string(n) + "\n");
}

std::vector<Row> build()
{
    // A CR as the last byte of the first read, its LF as the first of the next.
    const std::string crlf_edge = lines_up_to(4097, "\r\n") + "end\r\n";
    // A lone CR in the same place, inside a line.
    const std::string lone_cr_edge = lines_up_to(4095 - 80, "\n") + chars(80) + "\rx\n";
    std::string lf_at_edge = lone_cr_edge;
    lf_at_edge[4095] = '\n';
    return {
        // The four verdicts of the run and the two of a broken test.
        {"all_lines_equal", {of("3 3\n"), of("ab\ncd\nef\n"), of("ab\ncd\nef\n")}, kCorrect},
        {"second_line_differs", {of("3 3\n"), of("ab\ncX\nef\n"), of("ab\ncd\nef\n")}, kWrong},
        {"output_ends_early", {of("3 3\n"), of("ab\ncd\n"), of("ab\ncd\nef\n")}, kShort},
        {"output_missing", {of("3 3\n"), File::none(), of("ab\n")}, kNoOutput},
        {"input_missing", {File::none(), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"reference_missing", {of("1 1\n"), of("\n"), File::none()}, kNoReference},

        // The count.
        {"count_zero_empty_output", {of("5 0\n"), of(""), of("ab\n")}, kCorrect},
        {"count_negative", {of("5 -7\n"), of("wrong\n"), of("ab\n")}, kCorrect},
        {"count_zero_no_reference", {of("5 0\n"), of(""), File::none()}, kCorrect},
        {"count_one_empty_output", {of("5 1\n"), of(""), of("ab\n")}, kShort},
        {"extra_output_lines_ignored", {of("0 2\n"), of("a\nb\nextra\n"), of("a\nb\n")}, kCorrect},
        {"count_max_int", {of("1 2147483647\n"), of("a\nb\n"), of("a\nb\n")}, kShort},

        // Byte-for-byte comparison.
        {"trailing_blank_counts", {of("1 1\n"), of("ab \n"), of("ab\n")}, kWrong},
        {"letter_case_counts", {of("1 1\n"), of("Ab\n"), of("ab\n")}, kWrong},
        {"tab_is_not_blank", {of("1 1\n"), of("a\tb\n"), of("a b\n")}, kWrong},
        {"empty_lines_equal", {of("1 2\n"), of("\n\n"), of("\n\n")}, kCorrect},
        {"last_line_without_lf", {of("1 2\n"), of("ab\ncd"), of("ab\ncd\n")}, kCorrect},
        {"comparison_stops_at_nul", {of("1 1\n"), of(nul_in("ab", "x\n")), of(nul_in("ab", "y\n"))}, kCorrect},
        {"nul_against_end_of_line", {of("1 1\n"), of(nul_in("ab", "x\n")), of("ab\n")}, kCorrect},

        // Line ends in text mode.
        {"crlf_output_lf_reference", {of("1 2\n"), of("ab\r\ncd\r\n"), of("ab\ncd\n")}, kCorrect},
        {"lf_output_crlf_reference", {of("1 2\n"), of("ab\ncd\n"), of("ab\r\ncd\r\n")}, kCorrect},
        {"lone_cr_is_a_character", {of("1 1\n"), of("a\rb\n"), of("ab\n")}, kWrong},
        {"lone_cr_on_both_sides", {of("1 1\n"), of("a\rb\n"), of("a\rb\n")}, kCorrect},
        {"cr_at_end_of_file", {of("1 1\n"), of("ab\r"), of("ab\n")}, kWrong},
        {"cr_before_crlf", {of("1 1\n"), of("ab\r\r\n"), of("ab\r\n")}, kWrong},
        {"cr_before_crlf_both_sides", {of("1 1\n"), of("ab\r\r\n"), of("ab\r\rcd\n")}, kWrong},
        {"crlf_across_first_read", {count_of(crlf_edge), of(crlf_edge), of(model::text_mode(crlf_edge))}, kCorrect},
        {"crlf_across_first_read_in_reference", {count_of(crlf_edge), of(model::text_mode(crlf_edge)), of(crlf_edge)}, kCorrect},
        {"lone_cr_across_first_read", {count_of(lone_cr_edge), of(lone_cr_edge), of(lone_cr_edge)}, kCorrect},
        {"lone_cr_across_first_read_vs_lf", {count_of(lf_at_edge), of(lone_cr_edge), of(lf_at_edge)}, kWrong},

        // The 99-character bound.
        {"line_of_99_equal", {of("1 1\n"), of(chars(99) + "\n"), of(chars(99) + "\n")}, kCorrect},
        {"line_of_99_at_end_of_file", {of("1 1\n"), of(chars(99)), of(chars(99) + "\n")}, kCorrect},
        {"line_of_99_crlf", {of("1 1\n"), of(chars(99) + "\r\n"), of(chars(99) + "\n")}, kCorrect},
        {"line_of_100_output", {of("1 1\n"), of(chars(100) + "\n"), of(chars(99) + "\n")}, kShort},
        {"line_of_100_on_both_sides", {of("1 1\n"), of(chars(100) + "\n"), of(chars(100) + "\n")}, kShort},
        {"line_of_100_reference_cut_to_99", {of("1 1\n"), of(chars(99) + "\n"), of(chars(100) + "\n")}, kCorrect},
        {"after_long_reference_lines_are_empty", {of("1 2\n"), of(chars(99) + "\n\n"), of(chars(100) + "\nab\n")},
         kCorrect},
        {"reference_shorter_than_count", {of("1 3\n"), of("ab\n\n\n"), of("ab\n")}, kCorrect},
        {"reference_shorter_output_not_empty", {of("1 3\n"), of("ab\n\nx\n"), of("ab\n")}, kWrong},

        // The input's two integers.
        {"integers_after_white_space", {of(" \r\n\t\v\f 7\n\n  1\n"), of("ab\n"), of("ab\n")}, kCorrect},
        {"integers_with_signs", {of("-2147483648 +1"), of("ab\n"), of("ab\n")}, kCorrect},
        {"integer_followed_by_text", {of("1 1abc"), of("ab\n"), of("ab\n")}, kCorrect},
        {"integer_with_leading_zeros", {of("1 0000000000000000000001"), of("ab\n"), of("ab\n")}, kCorrect},
        {"input_empty", {of(""), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_one_integer", {of("3\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_not_a_number", {of("three 3\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_second_not_a_number", {of("3 x\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_lone_sign", {of("3 -\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_count_overflows", {of("1 2147483648\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_count_underflows", {of("1 -2147483649\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_first_overflows", {of("99999999999999999999 1\n"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"missing_output_before_input", {File::none(), File::none(), of("ab\n")}, kNoOutput},

        // Files that are not what they should be.
        {"output_is_directory", {of("1 1\n"), File::dir(), of("ab\n")}, kNoOutput},
        {"output_is_fifo", {of("1 1\n"), File::pipe(), of("ab\n")}, kNoOutput},
        {"output_links_to_reference", {of("1 1\n"), File::link_to("quillbridge.ok"), of("ab\n")}, kNoOutput},
        {"output_hard_link_to_reference", {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("ab\n")}, kNoOutput},
        {"output_dangling_link", {of("1 1\n"), File::link_to("nowhere"), of("ab\n")}, kNoOutput},
        {"output_links_to_device", {of("1 1\n"), File::link_to("/dev/zero"), of("ab\n")}, kNoOutput},
        {"input_is_directory", {File::dir(), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_is_fifo", {File::pipe(), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"input_link_followed", {File::link_to("quillbridge.ok"), of("1 1\n"), of("1 1\n")}, kCorrect},
        {"reference_link_followed", {of("1 1\n"), of("1 1\n"), File::link_to("quillbridge.in")}, kCorrect},
        {"reference_is_directory", {of("1 1\n"), of("\n"), File::dir()}, kNoReference},
        {"reference_is_fifo", {of("1 1\n"), of("\n"), File::pipe()}, kNoReference},
        {"reference_dangling_link", {of("1 1\n"), of("\n"), File::link_to("nowhere")}, kNoReference},

        // Permissions, as a user other than root meets them. A file that may
        // not be read keeps its verdict; a working directory that cannot be
        // searched says nothing about the files: the environment fails.
        {"readable_by_unprivileged_user", {of("1 1\n"), of("ab\n"), of("ab\n")}, kCorrect, 0, nullptr, "", {}, 0755},
        {"output_unreadable", {of("1 1\n"), of("ab\n").with_mode(0), of("ab\n")}, kNoOutput, 0, nullptr, "", {}, 0755},
        {"reference_unreadable", {of("1 1\n"), of("ab\n"), of("ab\n").with_mode(0)}, kNoReference, 0, nullptr, "", {},
         0755},
        {"directory_not_searchable", {of("1 1\n"), of("ab\n"), of("ab\n")}, "", 1, nullptr,
         "checker fault: cannot read quillbridge.out: Permission denied\n", {}, 0644},

        // Files that another process still holds open for writing, as a
        // contestant's program that has not closed its output: read all the
        // same, whatever that process shares.
        {"output_held_open", {of("1 2\n"), File::held_open("ab\ncd\n"), of("ab\ncd\n")}, kCorrect},
        {"input_and_reference_held_open", {File::held_open("1 1\n"), of("ab\n"), File::held_open("ab\n")}, kCorrect},

        // Hostile files: each is decided without reading it whole.
        {"output_one_gigabyte_without_lf", {of("1 1\n"), File::holes(1000000000), of("ab\n")}, kShort},
        {"output_all_nul", {of("1 2\n"), of(std::string(300, '\0')), of("\n\n")}, kShort},
        {"output_nul_line_against_empty_line", {of("1 1\n"), of(std::string(60, '\0')), of("\n")}, kCorrect},
        {"input_megabytes_of_blanks", {of(std::string(16 << 20, ' ') + "1 1\n"), of("ab\n"), of("ab\n")}, kCorrect},
        {"input_links_to_device", {File::link_to("/dev/zero"), of("ab\n"), of("ab\n")}, kInvalidInput},
        {"reference_links_to_device", {of("1 1\n"), of("\n"), File::link_to("/dev/zero")}, kNoReference},

        // Standard output that cannot take the verdict.
        {"stdout_full", {of("1 1\n"), of("ab\n"), of("ab\n")}, "", 1, "/dev/full"},
        {"stdout_closed_pipe", {of("1 1\n"), of("ab\n"), of("ab\n")}, "", 1, harness::kClosedPipe},
        // No descriptor 1 at all: no file the checker opens takes its place,
        // and the write fails as on the closed descriptor.
        {"stdout_closed", {of("1 1\n"), of("ab\n"), of("ab\n")}, "", 1, harness::kClosed},
        // A file-size limit cuts the write short; the rest fails, no signal.
        {"stdout_file_size_limit", {of("1 1\n"), of("ab\n"), of("ab\n")}, "10 Co", 1, nullptr, "", {RLIMIT_FSIZE, 5}},

        // The checker's own environment fails it: no verdict, the cause.
        {"descriptor_limit_at_output", {of("1 1\n"), of("ab\n"), of("ab\n")}, "", 1, nullptr,
         "checker fault: cannot read quillbridge.out: Too many open files\n", {RLIMIT_NOFILE, 4}},
        {"descriptor_limit_at_reference", {of("1 1\n"), of("ab\n"), of("ab\n")}, "", 1, nullptr,
         "checker fault: cannot read quillbridge.ok: Too many open files\n", {RLIMIT_NOFILE, 5}},
    };
}

}  // namespace

const std::vector<Row>& table()
{
    static const std::vector<Row> rows = build();
    return rows;
}

}  // namespace rows
