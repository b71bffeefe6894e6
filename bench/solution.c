/* The sandbox bench's solution: touches argv[1] KiB of memory, then writes
   the test's answer, "a\n", to quillbridge.out in its folder. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  size_t kib = argc > 1 ? (size_t)strtoul(argv[1], 0, 10) : 0;
  volatile char *block = kib ? malloc(kib << 10) : 0;
  if (kib && !block) return 2;
  for (size_t i = 0; i < kib << 10; i += 4096) block[i] = 1;
  FILE *f = fopen("quillbridge.out", "w");
  if (!f || fputs("a\n", f) < 0 || fclose(f) != 0) return 1;
  return 0;
}
