#include "engine/render/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#define STOMPEDE_X11 1
#endif

namespace eng {

#ifdef STOMPEDE_X11
namespace {
// Xlib comes from the library SDL itself loaded; the game does not link it.
struct Xlib {
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XSync) sync = nullptr;
  bool ok = false;
};

const Xlib& Lib() {
  static const Xlib lib = [] {
    Xlib l;
    void* so = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!so) return l;
    l.internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(so, "XInternAtom"));
    l.getProperty = reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(so, "XGetWindowProperty"));
    l.free = reinterpret_cast<decltype(&XFree)>(dlsym(so, "XFree"));
    l.setErrorHandler = reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(so, "XSetErrorHandler"));
    l.sync = reinterpret_cast<decltype(&XSync)>(dlsym(so, "XSync"));
    l.ok = l.internAtom && l.getProperty && l.free && l.setErrorHandler && l.sync;
    return l;
  }();
  return lib;
}

// A window that is gone answers with an error, which Xlib's own handler would
// end the program for.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The window a window manager names on `on` under _NET_SUPPORTING_WM_CHECK; 0 if none.
::Window SupportingWindow(const Xlib& x, Display* d, ::Window on) {
  const Atom check = x.internAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window w = 0;
  if (x.getProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    w = *reinterpret_cast<::Window*>(data);
  if (data) x.free(data);
  return w;
}
}  // namespace
#endif

bool HasWindowManager(SDL_Window* window) {
#ifdef STOMPEDE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  const Xlib& x = Lib();
  if (!x.ok) return true;
  Display* d = info.info.x11.display;
  // The manager names a window of its own on the root, and that window names itself
  // (a stale property left by a manager that quit does not).
  const ::Window root = DefaultRootWindow(d);
  x.sync(d, False);
  auto* before = x.setErrorHandler(&IgnoreXError);
  const ::Window child = SupportingWindow(x, d, root);
  const bool managed = child && SupportingWindow(x, d, child) == child;
  x.sync(d, False);
  x.setErrorHandler(before);
  return managed;
#else
  (void)window;
  return true;
#endif
}

}  // namespace eng
