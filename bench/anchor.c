/* The floor for a small test: open, stat and read the three files of a test,
 * then write a verdict. Built statically, as the checker is. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(void)
{
    static const char *const names[] = {"quillbridge.in", "quillbridge.out", "quillbridge.ok"};
    static char buf[4096];
    for (int i = 0; i < 3; i++) {
        struct stat st;
        int fd = open(names[i], O_RDONLY);
        if (fd < 0 || fstat(fd, &st) != 0 || read(fd, buf, sizeof buf) < 0)
            return 1;
        close(fd);
    }
    return write(1, "10 Corect!!!", 12) == 12 ? 0 : 1;
}
