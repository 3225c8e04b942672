// Captures run on the shared connection under its lock. The shared-memory
// segment is kept between captures of the same size, since setting one up
// costs more than copying a frame.
#include "x11desk/screen.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "x11desk/connection.h"

namespace x11desk {
namespace {

// One XImage backed by a System V shared-memory segment that the server also attaches. Prepare
// reuses it while the connection and size stay the same.
struct SharedImage {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};

  void Release() {
    if (!image) return;
    XShmDetach(display, &segment);
    // The sync makes sure the server has detached before the image and the local mapping go away.
    XSync(display, False);
    XDestroyImage(image);
    shmdt(segment.shmaddr);
    image = nullptr;
  }
  bool Prepare(Display* d, int width, int height) {
    // DisplayLock may reopen the shared connection after a loss. A different Display pointer
    // therefore forces a new segment, as a different size does.
    if (image && display == d && image->width == width && image->height == height) return true;
    Release();
    display = d;
    const int screen = DefaultScreen(d);
    image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, nullptr, &segment,
                            width, height);
    if (!image) return false;
    // The size is bytes_per_line × height. For example, a 1920 x 1080 image with 7680-byte rows
    // takes 8294400 bytes.
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    // shmat returns (char*)-1 on failure, which is checked when attaching below.
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    ErrorTrap trap(d);
    const bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &segment);
    // Marked for removal at once: it goes away with the last detach, also
    // when the process ends without releasing it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || trap.failed()) {
      if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
      // Nulling data keeps XDestroyImage from freeing memory that belongs to the segment.
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    return true;
  }
};

// Never destroyed, and only used under DisplayLock, so two captures never share it at once.
SharedImage& Shared() {
  static SharedImage* shared = new SharedImage;
  return *shared;
}

bool OnScreen(Display* d, int left, int top, int width, int height) {
  const int screen = DefaultScreen(d);
  // Written as left <= screen width - width so no sum can overflow. On a 1920-wide screen, a
  // 100-wide capture may start at x 0 through 1820.
  return width > 0 && height > 0 && left >= 0 && top >= 0 && left <= DisplayWidth(d, screen) - width &&
         top <= DisplayHeight(d, screen) - height;
}

bool CopyOut(XImage* image, Capture& out) {
  // At 32 bits per pixel, rows are read directly and bytes_per_line skips any row padding. Other
  // depths go through XGetPixel. In both cases the top byte is forced to 0xFF.
  if (image->bits_per_pixel != 32) {
    // Rare depths: per pixel through Xlib.
    out.pixels.resize(size_t(image->width) * image->height);
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x)
        out.pixels[size_t(y) * image->width + x] = 0xFF000000u | uint32_t(XGetPixel(image, x, y));
  } else {
    out.pixels.resize(size_t(image->width) * image->height);
    for (int y = 0; y < image->height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * image->bytes_per_line);
      uint32_t* dest = out.pixels.data() + size_t(y) * image->width;
      for (int x = 0; x < image->width; ++x) dest[x] = 0xFF000000u | row[x];
    }
  }
  out.width = image->width;
  out.height = image->height;
  return true;
}

bool Plain(Display* d, int left, int top, int width, int height, Capture& out) {
  ErrorTrap trap(d);
  // XGetImage allocates a fresh image on each call. A refused request shows up as an error that
  // the trap counts.
  XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image || trap.failed()) {
    if (image) XDestroyImage(image);
    return false;
  }
  const bool copied = CopyOut(image, out);
  XDestroyImage(image);
  return copied;
}

}  // namespace

ScreenSize PrimaryScreenSize() {
  DisplayLock lock;
  if (!lock) return {};
  const int screen = DefaultScreen(lock.display());
  return {DisplayWidth(lock.display(), screen), DisplayHeight(lock.display(), screen)};
}

bool CaptureScreen(int left, int top, int width, int height, Capture& out) {
  DisplayLock lock;
  Display* d = lock.display();
  if (!d || !OnScreen(d, left, top, width, height)) return false;
  SharedImage& shared = Shared();
  // The shared-memory path comes first. If the extension, the segment or XShmGetImage fails, the
  // capture falls back to Plain.
  if (XShmQueryExtension(d) && shared.Prepare(d, width, height)) {
    ErrorTrap trap(d);
    if (XShmGetImage(d, DefaultRootWindow(d), shared.image, left, top, AllPlanes) && !trap.failed())
      return CopyOut(shared.image, out);
  }
  return Plain(d, left, top, width, height, out);
}

bool CaptureScreenPlain(int left, int top, int width, int height, Capture& out) {
  DisplayLock lock;
  Display* d = lock.display();
  if (!d || !OnScreen(d, left, top, width, height)) return false;
  return Plain(d, left, top, width, height, out);
}

}  // namespace x11desk
