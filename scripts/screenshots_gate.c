/* Preloaded into Wine by scripts/screenshots.py: a read at the start of a file of exactly $GATE_SIZE bytes
 * under the folder $GATE_DIR waits until the script lets it through, so a copy of that folder stops at a
 * file the script chooses, whatever the machine's speed. Each waiting read names itself by a file
 * <name>.wait in $GATE_CONTROL and goes on once <name>.go appears there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void gate(int fd, off_t offset) {
    const char *dir = getenv("GATE_DIR"), *control = getenv("GATE_CONTROL"), *size = getenv("GATE_SIZE");
    struct stat st;
    if (!dir || !control || !size || offset != 0) return;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != atoll(size)) return;
    char link[64], path[4096], mark[4608];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = 0;
    size_t d = strlen(dir);
    if (strncmp(path, dir, d) != 0 || path[d] != '/' || strchr(path + d + 1, '/')) return;
    snprintf(mark, sizeof mark, "%s/%s.wait", control, path + d + 1);
    close(open(mark, O_WRONLY | O_CREAT, 0644));
    snprintf(mark, sizeof mark, "%s/%s.go", control, path + d + 1);
    const struct timespec step = {0, 10 * 1000 * 1000};
    while (access(mark, F_OK) != 0) nanosleep(&step, NULL);
}

ssize_t read(int fd, void *buffer, size_t count) {
    static ssize_t (*real)(int, void *, size_t);
    if (!real) real = (ssize_t (*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    gate(fd, lseek(fd, 0, SEEK_CUR));
    return real(fd, buffer, count);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (!real) real = (ssize_t (*)(int, void *, size_t, off_t))dlsym(RTLD_NEXT, "pread");
    gate(fd, offset);
    return real(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void *buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (!real) real = (ssize_t (*)(int, void *, size_t, off_t))dlsym(RTLD_NEXT, "pread64");
    gate(fd, offset);
    return real(fd, buffer, count, offset);
}
