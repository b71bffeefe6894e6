// Wrong: pads each answer with blanks to a column 100 characters wide, a
// line longer than any answer line can be.
#include <cstddef>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

int main()
{
    std::size_t n = 0, q = 0;
    std::cin >> n >> q;
    std::vector<std::string> words(n);
    for (auto& w : words)
        std::cin >> w;
    for (std::size_t i = 0; i < q; ++i) {
        std::size_t l = 0, r = 0;
        std::cin >> l >> r;
        std::string line;
        for (std::size_t k = l; k <= r; ++k)
            line += (k > l ? " " : "") + words[k - 1];
        std::cout << std::left << std::setw(100) << line << '\n';
    }
}
