// Prints the row of the kernel table that this build of the reader takes
// on this processor, so that a benchmark figure is never read without the
// paths behind it.
#include "src/kernels.h"

#include <cstdio>

int main()
{
    const Kernels& k = kernels();
    std::printf("%s: %s\n", k.level, k.builds);
    return 0;
}
