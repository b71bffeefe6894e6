#include "command_line.h"

namespace platform {

// Microsoft's rules. The program's name is taken apart from the rest, as
// the C runtime takes it: from a quote to the next quote (what follows,
// blank or not, begins the arguments), or up to the first blank; quotes
// and backslashes in it are themselves, as they are in a path. Then words
// between blanks (spaces and tabs), where quotes group blanks into a word,
// 2n backslashes before a quote are n and the quote groups, 2n + 1 are n
// and a literal quote, "" inside quotes is a literal quote, and backslashes
// before anything else are themselves.
std::vector<std::wstring> split_command_line(const wchar_t* p)
{
    std::vector<std::wstring> words(1);
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p)
            words[0] += *p;
        if (*p)
            ++p;
    } else {
        for (; *p && *p != L' ' && *p != L'\t'; ++p)
            words[0] += *p;
    }
    for (;;) {
        while (*p == L' ' || *p == L'\t')
            ++p;
        if (!*p)
            return words;
        std::wstring word;
        bool quoted = false;
        for (;;) {
            size_t backslashes = 0;
            for (; *p == L'\\'; ++p)
                ++backslashes;
            if (*p == L'"') {
                word.append(backslashes / 2, L'\\');
                if (backslashes % 2 == 1 || (quoted && p[1] == L'"')) {
                    word += L'"';
                    p += backslashes % 2 == 1 ? 1 : 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
                continue;
            }
            word.append(backslashes, L'\\');
            if (!*p || (!quoted && (*p == L' ' || *p == L'\t')))
                break;
            word += *p++;
        }
        words.push_back(word);
    }
}

}  // namespace platform
