/* A test helper for the desktop end-to-end tests, speaking to the X server
 * as a window manager or a screenshot tool would:
 *   xwin close WINDOW       sends the window manager's close request (WM_DELETE_WINDOW)
 *   xwin grab WINDOW FILE   writes the window's pixels as a binary PPM
 *   xwin away               opens a small window of its own and takes the focus, until killed
 *   xwin pointer            prints whether the pointer is drawn where it is: "shown" or "hidden"
 *   xwin diff A.bmp B.bmp   prints how many pixels two 24-bit BMPs of one size differ in
 *   xwin match WINDOW SHOT.bmp X Y W H
 *                           compares the window with the frame SHOT as the game shows it
 *                           (the largest whole factor that fits, centred, black around):
 *                           prints the differing window pixels of the frame rectangle
 *                           X Y W H, then the pixels around the picture that are not black
 * Exit status 0 on success, 1 on failure (with a message on stderr). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Close(Display* d, Window w) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  return XSendEvent(d, w, False, NoEventMask, &e) ? 0 : 1;
}

static XImage* Image(Display* d, Window w, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return NULL;
  *width = a.width;
  *height = a.height;
  return XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
}

static int Grab(Display* d, Window w, const char* path) {
  XWindowAttributes a;
  XImage* img = Image(d, w, &a.width, &a.height);
  if (!img) return 1;
  FILE* f = fopen(path, "wb");
  if (!f) {
    XDestroyImage(img);
    return 1;
  }
  fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      unsigned long p = XGetPixel(img, x, y);
      unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      fwrite(rgb, 1, 3, f);
    }
  XDestroyImage(img);
  return fclose(f) == 0 ? 0 : 1;
}

/* The pointer counts as hidden when the cursor image over the window is empty or fully transparent. */
static int Pointer(Display* d) {
  XFixesCursorImage* c = XFixesGetCursorImage(d);
  if (!c) return 1;
  int visible = 0;
  for (int i = 0; i < c->width * c->height; i++)
    if ((c->pixels[i] >> 24) & 0xff) visible = 1;
  puts(visible ? "shown" : "hidden");
  XFree(c);
  return 0;
}

static int Away(Display* d) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
  XSelectInput(d, w, StructureNotifyMask);
  XMapRaised(d, w);
  for (XEvent e;;) {
    XNextEvent(d, &e);
    if (e.type == MapNotify) break;
  }
  for (;;) { /* keeps taking the focus back, as a busy other program would */
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    usleep(100000);
  }
  return 0;
}

/* A 24-bit BMP as 0xRRGGBB pixels, top row first. */
typedef struct {
  int w, h;
  unsigned* px;
} Bmp;

static int LoadBmp(const char* path, Bmp* b) {
  FILE* f = fopen(path, "rb");
  unsigned char head[54];
  if (!f || fread(head, 1, 54, f) != 54 || head[0] != 'B' || head[1] != 'M' || head[28] != 24) {
    if (f) fclose(f);
    return 1;
  }
  unsigned offset = head[10] | head[11] << 8 | head[12] << 16 | (unsigned)head[13] << 24;
  b->w = head[18] | head[19] << 8;
  b->h = head[22] | head[23] << 8;
  size_t stride = ((size_t)b->w * 3 + 3) & ~(size_t)3;
  unsigned char* row = malloc(stride);
  b->px = malloc(sizeof(unsigned) * (size_t)b->w * (size_t)b->h);
  int bad = !row || !b->px || fseek(f, (long)offset, SEEK_SET) != 0;
  for (int y = b->h - 1; !bad && y >= 0; y--) {
    bad = fread(row, 1, stride, f) != stride;
    for (int x = 0; !bad && x < b->w; x++)
      b->px[(size_t)y * b->w + x] = row[3 * x] | row[3 * x + 1] << 8 | (unsigned)row[3 * x + 2] << 16;
  }
  free(row);
  fclose(f);
  return bad;
}

static int Diff(const char* a, const char* b) {
  Bmp x, y;
  if (LoadBmp(a, &x) || LoadBmp(b, &y) || x.w != y.w || x.h != y.h) return 1;
  long n = 0;
  for (long i = 0; i < (long)x.w * x.h; i++) n += x.px[i] != y.px[i];
  printf("%ld\n", n);
  return 0;
}

static int Match(Display* d, Window w, const char* shot, char** rect) {
  Bmp b;
  int ww = 0, wh = 0;
  if (LoadBmp(shot, &b)) return 1;
  XImage* img = Image(d, w, &ww, &wh);
  if (!img) return 1;
  int f = ww / b.w < wh / b.h ? ww / b.w : wh / b.h;
  if (f < 1) f = 1;
  const int ox = (ww - b.w * f) / 2, oy = (wh - b.h * f) / 2;
  const int rx = atoi(rect[0]), ry = atoi(rect[1]), rw = atoi(rect[2]), rh = atoi(rect[3]);
  long differ = 0, border = 0;
  for (int y = 0; y < wh; y++)
    for (int x = 0; x < ww; x++) {
      const unsigned p = (unsigned)XGetPixel(img, x, y) & 0xFFFFFFu;
      const int fx = (x - ox) / f, fy = (y - oy) / f;
      if (x < ox || y < oy || fx >= b.w || fy >= b.h) {
        border += p != 0;
      } else if (fx >= rx && fy >= ry && fx < rx + rw && fy < ry + rh) {
        differ += p != b.px[(size_t)fy * b.w + fx];
      }
    }
  XDestroyImage(img);
  printf("%ld %ld\n", differ, border);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: xwin close|grab|pointer|diff|match ...\n", stderr);
    return 1;
  }
  if (strcmp(argv[1], "diff") == 0) return argc == 4 ? Diff(argv[2], argv[3]) : 1;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fputs("xwin: cannot open the display\n", stderr);
    return 1;
  }
  Window w = argc > 2 ? (Window)strtoul(argv[2], NULL, 0) : 0;
  int rc = 1;
  if (strcmp(argv[1], "close") == 0 && argc == 3) rc = Close(d, w);
  if (strcmp(argv[1], "grab") == 0 && argc == 4) rc = Grab(d, w, argv[3]);
  if (strcmp(argv[1], "pointer") == 0) rc = Pointer(d);
  if (strcmp(argv[1], "away") == 0) rc = Away(d);
  if (strcmp(argv[1], "match") == 0 && argc == 8) rc = Match(d, w, argv[3], argv + 4);
  XSync(d, False);
  XCloseDisplay(d);
  if (rc) fprintf(stderr, "xwin: %s failed\n", argv[1]);
  return rc;
}
