/* Loaded into the clock's Wine process with LD_PRELOAD: ends the process, as a power cut or a
 * crash would, just before its n-th write to a file directly in one folder. Wine writes files
 * from the program's own process, so every write of the settings file passes here.
 *
 *   KELVO_CUT_DIR=/abs/folder  KELVO_CUT_AT=n  (1 = before the first write)
 * The process then ends with exit code 77. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int in_folder(int fd) {
    const char *dir = getenv("KELVO_CUT_DIR");
    char link[64], path[PATH_MAX];
    if (!dir || !*dir) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    size_t len = strlen(dir);
    /* Directly in the folder: not in a folder below it. */
    return strncmp(path, dir, len) == 0 && path[len] == '/' && !strchr(path + len + 1, '/');
}

static void count(int fd) {
    static long writes;
    const char *at = getenv("KELVO_CUT_AT");
    if (!at || !in_folder(fd)) return;
    if (++writes == atol(at)) _exit(77);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buf, size_t n) { count(fd); return REAL(write)(fd, buf, n); }
ssize_t pwrite(int fd, const void *buf, size_t n, off_t off) { count(fd); return REAL(pwrite)(fd, buf, n, off); }
ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off) { count(fd); return REAL(pwrite64)(fd, buf, n, off); }
ssize_t writev(int fd, const struct iovec *v, int n) { count(fd); return REAL(writev)(fd, v, n); }
ssize_t pwritev(int fd, const struct iovec *v, int n, off_t off) { count(fd); return REAL(pwritev)(fd, v, n, off); }
