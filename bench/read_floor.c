/* The read floor of a large test: what a checker that reads with read(2)
 * cannot go below. It opens and stats the three files of a test, reads the
 * input's first 4 KiB, then reads the output and the reference through
 * 128 KiB buffers, in turn, until both end, does nothing with the bytes,
 * and writes a verdict. Built statically, as the checker is. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int open_file(const char *name)
{
    struct stat st;
    int fd = open(name, O_RDONLY);
    if (fd < 0 || fstat(fd, &st) != 0)
        return -1;
    return fd;
}

int main(void)
{
    static char in[4096], out[128 * 1024], ok[128 * 1024];
    int fin = open_file("quillbridge.in"), fout = open_file("quillbridge.out"), fok = open_file("quillbridge.ok");
    if (fin < 0 || fout < 0 || fok < 0 || read(fin, in, sizeof in) < 0)
        return 1;
    int out_open = 1, ok_open = 1;
    while (out_open || ok_open) {
        if (out_open) {
            ssize_t n = read(fout, out, sizeof out);
            if (n < 0)
                return 1;
            out_open = n > 0;
        }
        if (ok_open) {
            ssize_t n = read(fok, ok, sizeof ok);
            if (n < 0)
                return 1;
            ok_open = n > 0;
        }
    }
    close(fin);
    close(fout);
    close(fok);
    return write(1, "10 Corect!!!", 12) == 12 ? 0 : 1;
}
