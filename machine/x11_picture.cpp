// SPDX-License-Identifier: MIT
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstddef>
#include <iterator>
#include <string>

#include "machine/sdl_library.hpp"
#include "machine/shared_library.hpp"
#include "machine/x11_picture.hpp"

namespace {
// The libraries' functions the picture uses; they are the libraries SDL's X11 video has opened
// already, so opening them loads nothing more.
// clang-format off
#define DEMO_X11_FUNCTIONS(X) \
  X(XCreateGC) \
  X(XFillRectangle) \
  X(XFlush) \
  X(XFreeGC) \
  X(XGetWindowAttributes) \
  X(XSetErrorHandler) \
  X(XSetForeground) \
  X(XSync)
#define DEMO_XEXT_FUNCTIONS(X) \
  X(XShmAttach) \
  X(XShmCreateImage) \
  X(XShmDetach) \
  X(XShmPutImage) \
  X(XShmQueryExtension)
// clang-format on

struct Functions {
#define DEMO_X11_MEMBER(name) \
  decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  DEMO_X11_FUNCTIONS(DEMO_X11_MEMBER)
  DEMO_XEXT_FUNCTIONS(DEMO_X11_MEMBER)
#undef DEMO_X11_MEMBER
};
Functions x;  // complete once Load has succeeded
bool loaded = false;

// The tables' functions by name, in the tables' order.
#define DEMO_X11_NAME(name) #name,
constexpr const char* kXlibNames[] = {DEMO_X11_FUNCTIONS(DEMO_X11_NAME)};
constexpr const char* kXextNames[] = {DEMO_XEXT_FUNCTIONS(DEMO_X11_NAME)};
#undef DEMO_X11_NAME

bool Load() {
  if (loaded) return true;
  // The libraries stay open either way: SDL holds them too.
  std::string error;
  void* xlib[std::size(kXlibNames)];
  void* xext[std::size(kXextNames)];
  if (!LoadFunctionTable("libX11.so.6", "Xlib", "libx11-6", kXlibNames, xlib, std::size(kXlibNames),
                         error) ||
      !LoadFunctionTable("libXext.so.6", "the X11 extensions library", "libxext6", kXextNames, xext,
                         std::size(kXextNames), error))
    return false;
  std::size_t i = 0;
#define DEMO_X11_TAKE(name) x.name = reinterpret_cast<decltype(x.name)>(xlib[i++]);
  DEMO_X11_FUNCTIONS(DEMO_X11_TAKE)
#undef DEMO_X11_TAKE
  i = 0;
#define DEMO_XEXT_TAKE(name) x.name = reinterpret_cast<decltype(x.name)>(xext[i++]);
  DEMO_XEXT_FUNCTIONS(DEMO_XEXT_TAKE)
#undef DEMO_XEXT_TAKE
  loaded = true;
  return true;
}

// The window and what the picture made on its server, set by StartX11Picture.
Display* display = nullptr;
Window window = 0;
Visual* visual = nullptr;
int depth = 0;
GC gc = nullptr;
// The picture, in a segment of memory the server shares; made for the size a frame asks for.
XShmSegmentInfo segment{};
XImage* image = nullptr;
bool attached = false;
int imageWidth = 0, imageHeight = 0;
constexpr int kProbeWidth = 320;  // the first segment's, before a frame asks for its size
// The frame's last put, held back until the frame ends: it asks the server to say with an event
// when it has done it, and so when it has read all the frame's rows.
struct Put {
  int first = 0, count = 0, x = 0, y = 0;
} held;
bool sent = false;
unsigned long sentRequest = 0;

// Set while a step is taken that the server may refuse.
bool refused = false;
int NoteRefusal(Display*, XErrorEvent*) {
  refused = true;
  return 0;
}

// Runs `step` with the server's refusals noted instead of ending the program, and waits for
// them; false when the server refused.
template <typename Step>
bool Checked(Step step) {
  x.XSync(display, False);
  refused = false;
  auto previous = x.XSetErrorHandler(NoteRefusal);
  const bool ok = step();
  x.XSync(display, False);
  x.XSetErrorHandler(previous);
  return ok && !refused;
}

void DropImage() {
  if (attached) x.XShmDetach(display, &segment);
  if (segment.shmaddr) shmdt(segment.shmaddr);
  attached = false;
  if (image) {
    image->data = nullptr;  // the segment's, not the image's own
    XDestroyImage(image);
  }
  segment = XShmSegmentInfo{};
  image = nullptr;
  imageWidth = imageHeight = 0;
  sent = false;
  held = Put{};
}

bool MakeImage(int width, int height) {
  image = x.XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The demo's pixels are 32-bit words in the machine's byte order.
  const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (!image || image->bits_per_pixel != 32 || image->bytes_per_line != width * 4 ||
      image->byte_order != hostOrder)
    return false;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                         IPC_CREAT | 0600);
  if (segment.shmid < 0) return false;
  void* memory = shmat(segment.shmid, nullptr, 0);
  // shmat's failure value, (void*)-1.
  if (memory == reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment.shmaddr = image->data = static_cast<char*>(memory);
  segment.readOnly = True;
  attached = Checked([] { return x.XShmAttach(display, &segment) != 0; });
  // Marked for removal now that the server has it: it lasts until both have let it go.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  imageWidth = width;
  imageHeight = height;
  return attached;
}

// The last frame's rows are no longer the server's to read.
void AwaitServer() {
  // The server says so with an event after the frame's last rows, which the window's events
  // have usually brought in by now; only when they have not is there a round trip to wait for.
  if (sent && static_cast<long>(LastKnownRequestProcessed(display) - sentRequest) < 0)
    x.XSync(display, False);
  sent = false;
}

void SendPut(const Put& put, bool answered) {
  x.XShmPutImage(display, window, gc, image, 0, put.first, put.x, put.y,
                 static_cast<unsigned>(imageWidth), static_cast<unsigned>(put.count),
                 answered ? True : False);
}
}  // namespace

bool StartX11Picture(SDL_Window* sdlWindow) {
  if (display) return true;
  if (!Load()) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes{};
  if (!x.XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
    return false;
  // The demo's pixels are 0x..RRGGBB: the window's must be the same.
  const Visual* v = attributes.visual;
  if (!v || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF ||
      !x.XShmQueryExtension(info.info.x11.display))
    return false;
  display = info.info.x11.display;
  window = info.info.x11.window;
  visual = attributes.visual;
  depth = attributes.depth;
  gc = x.XCreateGC(display, window, 0, nullptr);
  if (gc) x.XSetForeground(display, gc, 0);
  // A server that cannot share memory with the demo (a remote one) says so here, not later.
  if (!gc || !MakeImage(kProbeWidth, 1)) {
    StopX11Picture();
    return false;
  }
  return true;
}

void StopX11Picture() {
  if (!display) return;
  Checked([] {
    DropImage();
    if (gc) x.XFreeGC(display, gc);
    return true;
  });
  display = nullptr;
  window = 0;
  visual = nullptr;
  gc = nullptr;
  held = Put{};
}

bool X11PictureStarted() { return display != nullptr; }

std::uint32_t* X11PictureRows(int width, int height) {
  if (!display) return nullptr;
  AwaitServer();
  if (width != imageWidth || height != imageHeight) {
    DropImage();
    if (!MakeImage(width, height)) {
      Checked([] {
        DropImage();
        return true;
      });
      return nullptr;
    }
  }
  return reinterpret_cast<std::uint32_t*>(image->data);
}

void ClearX11Window(int width, int height) {
  if (display)
    x.XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width),
                     static_cast<unsigned>(height));
}

void PutX11Rows(int first, int count, int left, int top) {
  if (!display || !image || count <= 0) return;
  if (held.count > 0) SendPut(held, false);
  held = Put{first, count, left, top};
}

void FlushX11Picture() {
  if (!display) return;
  if (held.count > 0) {
    sentRequest = NextRequest(display);
    SendPut(held, true);
    sent = true;
    held = Put{};
  }
  x.XFlush(display);
}
