// Wrong: each word is followed by a space, so every line ends with a blank
// the answer does not have.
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
            std::cout << words[k - 1] << " ";
        std::cout << '\n';
    }
}
