/*
 * Computes the expected verdict from the three files' bytes, held whole in memory. Each text
 * passes through text_mode before a Reader walks it, and the Reader's eof and failed flags carry
 * the outcome of one read into the next. The verdict depends on the order of the checks: output
 * present, input valid, reference present, then lines compared in pairs.
 */
#include "model.h"

#include <cstdint>
#include <cstring>

namespace model {

// Only a CR directly before an LF is dropped, so "\r\r\n" becomes "\r\n" and a final CR stays.
std::string text_mode(const std::string& raw)
{
    std::string s;
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            s += raw[i];
    return s;
}

namespace {

struct Reader {
    std::string text;
    size_t at = 0;
    bool eof = false, failed = false;

    bool good() const { return !eof && !failed; }
    bool more() const { return at < text.size(); }
};

// Up to 99 characters, the LF taken and not stored; see the checker's rules.
std::string getline(Reader& r)
{
    std::string line;
    if (!r.good()) {
        r.failed = true;
        return line;
    }
    bool took = false;
    while (true) {
        if (!r.more()) {
            r.eof = true;
            break;
        }
        const char c = r.text[r.at];
        if (c == '\n') {
            ++r.at;
            took = true;
            break;
        }
        // Tested after the LF, so 99 characters plus LF still succeed; a 100th character sets
        // failed and stays unread.
        if (line.size() == 99) {
            r.failed = true;
            break;
        }
        line += c;
        ++r.at;
        took = true;
    }
    if (!took)
        r.failed = true;
    return line;
}

bool read_int(Reader& r, int64_t& value)
{
    if (!r.good())
        return false;
    // strchr also matches the terminating NUL, hence the separate test.
    while (r.more() && std::strchr(" \t\n\v\f\r", r.text[r.at]) && r.text[r.at] != '\0')
        ++r.at;
    std::string digits;
    bool negative = false;
    if (r.more() && (r.text[r.at] == '+' || r.text[r.at] == '-'))
        negative = r.text[r.at++] == '-';
    while (r.more() && r.text[r.at] >= '0' && r.text[r.at] <= '9')
        digits += r.text[r.at++];
    if (!r.more())
        r.eof = true;
    const size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "" : digits.substr(first);
    // Ten digits hold any int32 magnitude and keep stoll from overflowing.
    if (digits.empty() || significant.size() > 10)
        return false;
    const int64_t magnitude = significant.empty() ? 0 : std::stoll(significant);
    value = negative ? -magnitude : magnitude;
    return value >= INT32_MIN && value <= INT32_MAX;
}

// C string comparison: only the bytes before the first NUL count.
std::string c_string(const std::string& s)
{
    return s.substr(0, s.find('\0'));
}

}  // namespace

std::string verdict(const Files& files)
{
    if (!files.out)
        return "0 Nu exista fisier de iesire!";
    int64_t first = 0, count = 0;
    Reader in{text_mode(files.in.value_or(""))};
    if (!files.in || !read_int(in, first) || !read_int(in, count))
        return "0 Fisier de intrare invalid!";
    if (count >= 1 && !files.ok)
        return "0 Nu exista fisier de referinta!";
    Reader out{text_mode(*files.out)};
    Reader ok{text_mode(files.ok.value_or(""))};
    if (!files.ok)
        ok.failed = true;
    for (int64_t line = 1; line <= count; ++line) {
        const std::string ref = getline(ok);
        const std::string got = getline(out);
        // Only the output's failure counts. An exhausted reference yields empty lines, so with
        // count 3, reference "ab\n" accepts "ab\n\n\n".
        if (out.failed)
            return "0 Fisier de iesire vid!";
        if (c_string(ref) != c_string(got))
            return "0 Gresit!";
    }
    return "10 Corect!!!";
}

}  // namespace model
