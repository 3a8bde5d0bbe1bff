/* frame_watch: start-up time of a clock window as the screen shows it.
 *
 *   frame_watch [-t TIMEOUT_MS] -- COMMAND [ARG...]
 *       starts COMMAND, then reads the X root window every few milliseconds until a face of
 *       sixteen drawn cells appears; prints "PID MS" (MS from just before the start to the
 *       first such screen) and leaves COMMAND running. Exit code 1 on time-out.
 *   frame_watch -c
 *       prints the number of drawn cells on the screen now.
 *
 * A drawn cell is a 16 x 16 square in the glyph ground colour (red 0, green 74, blue 156) whose
 * two outer columns on each side, two top rows and bottom row are all ground: true of every glyph
 * and of nothing else on the screen. The face is two rows of eight touching cells; its top left
 * is the first ground pixel in reading order. Both the clock and the baseline draw this face. */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define GROUND 0x00004A9Cu

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static unsigned long pixel(const XImage *img, int x, int y) {
    if (img->bits_per_pixel == 32) {
        unsigned int v;
        memcpy(&v, img->data + (long)y * img->bytes_per_line + (long)x * 4, 4);
        return v & 0xFFFFFFu;
    }
    return XGetPixel((XImage *)img, x, y) & 0xFFFFFFu;
}

static int is_ground(const XImage *img, int x, int y) {
    return x >= 0 && y >= 0 && x < img->width && y < img->height && pixel(img, x, y) == GROUND;
}

static int cell_drawn(const XImage *img, int cx, int cy) {
    for (int i = 0; i < 16; ++i) {
        static const int cols[] = {0, 1, 14, 15};
        static const int rows[] = {0, 1, 15};
        for (int k = 0; k < 4; ++k)
            if (!is_ground(img, cx + cols[k], cy + i)) return 0;
        for (int k = 0; k < 3; ++k)
            if (!is_ground(img, cx + i, cy + rows[k])) return 0;
    }
    return 1;
}

static int drawn_cells(const XImage *img) {
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (pixel(img, x, y) == GROUND) {
                int n = 0;
                for (int row = 0; row < 2; ++row)
                    for (int col = 0; col < 8; ++col) n += cell_drawn(img, x + col * 16, y + row * 16);
                return n;
            }
    return 0;
}

static int screen_cells(Display *d) {
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage *img = XGetImage(d, root, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img) return 0;
    int n = drawn_cells(img);
    XDestroyImage(img);
    return n;
}

int main(int argc, char **argv) {
    int timeout = 20000;
    int argi = 1;
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "frame_watch: no display\n");
        return 2;
    }
    if (argc > 1 && strcmp(argv[1], "-c") == 0) {
        printf("%d\n", screen_cells(d));
        return 0;
    }
    if (argi + 1 < argc && strcmp(argv[argi], "-t") == 0) {
        timeout = atoi(argv[argi + 1]);
        argi += 2;
    }
    if (argi < argc && strcmp(argv[argi], "--") == 0) ++argi;
    if (argi >= argc) {
        fprintf(stderr, "usage: frame_watch [-t MS] -- COMMAND... | frame_watch -c\n");
        return 2;
    }
    if (screen_cells(d) != 0) {
        fprintf(stderr, "frame_watch: cells on the screen before the start\n");
        return 2;
    }
    signal(SIGCHLD, SIG_IGN);
    const double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        /* The caller reads our output until it closes; the program must not hold it open. */
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[argi], argv + argi);
        _exit(127);
    }
    while (now_ms() - start < timeout) {
        if (screen_cells(d) == 16) {
            printf("%d %.0f\n", (int)pid, now_ms() - start);
            return 0;
        }
        usleep(2000);
    }
    printf("%d timeout\n", (int)pid);
    return 1;
}
