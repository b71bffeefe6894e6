/* Writes `lines` lines of random lowercase letters, each `min` to `max`
 * characters long, ended by LF or (crlf=1) CR LF. The same seed gives the
 * same letters whatever the line end. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: gen LINES MIN MAX CRLF SEED\n");
        return 2;
    }
    long lines = atol(argv[1]), min = atol(argv[2]), max = atol(argv[3]);
    int crlf = atoi(argv[4]);
    unsigned long long x = strtoull(argv[5], NULL, 10) * 6364136223846793005ULL + 1442695040888963407ULL;
    static char out[1 << 16];
    size_t n = 0;
    for (long i = 0; i < lines; i++) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        long len = min + (long)((x >> 33) % (unsigned long long)(max - min + 1));
        for (long j = 0; j < len; j++) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            out[n++] = (char)('a' + (x >> 59) % 26);
            if (n == sizeof out) { fwrite(out, 1, n, stdout); n = 0; }
        }
        if (crlf) { out[n++] = '\r'; if (n == sizeof out) { fwrite(out, 1, n, stdout); n = 0; } }
        out[n++] = '\n';
        if (n == sizeof out) { fwrite(out, 1, n, stdout); n = 0; }
    }
    fwrite(out, 1, n, stdout);
    return fflush(stdout) != 0;
}
