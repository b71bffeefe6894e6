// Reads the row of words, then writes words l to r of each question, one
// space apart.
#include <cstddef>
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
        for (std::size_t k = l; k <= r; ++k)
            std::cout << (k > l ? " " : "") << words[k - 1];
        std::cout << '\n';
    }
}
