/* frame_watch: start-up time of a clock window as the screen shows it.
 *
 *   frame_watch [-t TIMEOUT_MS] -- COMMAND [ARG...]
 *       starts COMMAND, then reads the X root window every few milliseconds until a face of
 *       sixteen drawn cells appears; prints "PID MS" (MS from just before the start to the
 *       first such screen) and leaves COMMAND running. Exit code 1 on time-out.
 *   frame_watch -c
 *       prints the number of drawn cells on the screen now.
 *   frame_watch -s SECONDS
 *       watches the face's seconds digit for SECONDS: at each change of its picture, prints the
 *       wall-clock second that the digit shown names (the one nearest the moment, as seconds
 *       since 1970) and how many milliseconds after that second began the picture was first seen
 *       (-1 as the second for a picture that is no digit). Last, "poll MS": the longest time
 *       between two looks, which bounds how late a change can be seen.
 *
 * A drawn cell is a 16 x 16 square in the glyph ground colour (red 0, green 74, blue 156) whose
 * two outer columns on each side, two top rows and bottom row are all ground: true of every glyph
 * and of nothing else on the screen. The face is two rows of eight touching cells; its top left
 * is the first ground pixel in reading order. Both the clock and the baseline draw this face. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "core/colour.h"
#include "core/glyphs.h"

/* The glyph ground as the X screen holds it. */
static const unsigned long GROUND = kelvo::swapRedBlue(kelvo::kGlyphGround);

static double clock_ms(clockid_t id) {
    struct timespec ts;
    clock_gettime(id, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}
static double now_ms(void) { return clock_ms(CLOCK_MONOTONIC); }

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

/* The face's top left: the first ground pixel in reading order; 0 if there is none. */
static int face_origin(const XImage *img, int *fx, int *fy) {
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (pixel(img, x, y) == GROUND) {
                *fx = x;
                *fy = y;
                return 1;
            }
    return 0;
}

static int drawn_cells(const XImage *img) {
    int x, y, n = 0;
    if (!face_origin(img, &x, &y)) return 0;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col) n += cell_drawn(img, x + col * 16, y + row * 16);
    return n;
}

static XImage *grab_screen(Display *d) {
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    return XGetImage(d, root, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
}

static int screen_cells(Display *d) {
    XImage *img = grab_screen(d);
    if (!img) return 0;
    int n = drawn_cells(img);
    XDestroyImage(img);
    return n;
}

/* The digit (0-9) a 16 x 16 picture shows, read against the clock's own glyphs; -1 for none. */
static int digit_shown(const XImage *cell) {
    const unsigned long ink = kelvo::swapRedBlue(kelvo::kGlyphInk);
    for (int digit = 0; digit <= 9; ++digit) {
        const kelvo::GlyphPixels &glyph = kelvo::glyphPixels(digit);
        int same = 1;
        for (int i = 0; i < 256 && same; ++i) same = glyph[(size_t)i] == (pixel(cell, i % 16, i / 16) == ink);
        if (same) return digit;
    }
    return -1;
}

static int watch_seconds(Display *d, double seconds) {
    int fx, fy;
    XImage *img = grab_screen(d);
    if (!img || !face_origin(img, &fx, &fy)) {
        fprintf(stderr, "frame_watch: no face on the screen\n");
        return 2;
    }
    XDestroyImage(img);
    const int sx = fx + 7 * 16, sy = fy; /* HH:MM:S[S] */
    Window root = DefaultRootWindow(d);
    unsigned char last[16 * 16 * 4];
    int have_last = 0;
    double longest = 0, prev = now_ms();
    const double end = prev + seconds * 1e3;
    while (now_ms() < end) {
        XImage *cell = XGetImage(d, root, sx, sy, 16, 16, AllPlanes, ZPixmap);
        const double wall = clock_ms(CLOCK_REALTIME), mono = now_ms();
        if (mono - prev > longest) longest = mono - prev;
        prev = mono;
        if (!cell) return 2;
        unsigned char now[sizeof last];
        for (int i = 0; i < 256; ++i) {
            unsigned long v = pixel(cell, i % 16, i / 16);
            memcpy(now + i * 4, &v, 4);
        }
        if (!have_last || memcmp(now, last, sizeof now) != 0) {
            if (have_last) {
                const int digit = digit_shown(cell);
                /* The second, within five either way of now, whose last digit is the one shown. */
                long second = (long)(wall / 1e3) - 4;
                while (digit >= 0 && second % 10 != digit) ++second;
                if (digit < 0)
                    printf("-1 0\n");
                else
                    printf("%ld %.1f\n", second, wall - (double)second * 1e3);
            }
            memcpy(last, now, sizeof now);
            have_last = 1;
        }
        XDestroyImage(cell);
        usleep(500);
    }
    printf("poll %.1f\n", longest);
    return 0;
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
    if (argc > 2 && strcmp(argv[1], "-s") == 0) return watch_seconds(d, atof(argv[2]));
    if (argi + 1 < argc && strcmp(argv[argi], "-t") == 0) {
        timeout = atoi(argv[argi + 1]);
        argi += 2;
    }
    if (argi < argc && strcmp(argv[argi], "--") == 0) ++argi;
    if (argi >= argc) {
        fprintf(stderr, "usage: frame_watch [-t MS] -- COMMAND... | frame_watch -c | frame_watch -s SECONDS\n");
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
