#include "platform/x11_pointer.h"

#include <cmath>

#if defined(VORN_X11_POINTER) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#define VORN_X11_EVENTS 1
#endif

namespace platform {

#if defined(VORN_X11_EVENTS)

bool X11Pointer::Start(SDL_Window* window) {
  Stop();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(info.info.x11.display, "XInputExtension", &opcode, &event, &error)) return false;
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
  opcode_ = opcode;
  modes_.fill(0);
  jumps_ = PointerJumps{};
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void X11Pointer::Stop() {
  if (display_) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  display_ = nullptr;
  window_ = 0;
  opcode_ = -1;
}

bool X11Pointer::Filter(const SDL_Event& e, bool* jumped, int32_t* x, int32_t* y) {
  *jumped = false;
  if (e.type != SDL_SYSWMEVENT) return false;
  if (!display_ || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return true;
  const XEvent& xe = e.syswm.msg->msg.x11.event;
  const XGenericEventCookie& cookie = xe.xcookie;
  // The event data are there while SDL handles the event, which is when it is queued.
  if (xe.type != GenericEvent || cookie.extension != opcode_ || !cookie.data) return true;
  switch (cookie.evtype) {
    case XI_RawMotion:
      if (MovesRelatively(cookie.data))
        jumps_.RelativeMotion(uint32_t(static_cast<const XIRawEvent*>(cookie.data)->time));
      break;
    case XI_Motion: {
      const auto* d = static_cast<const XIDeviceEvent*>(cookie.data);
      if (d->event != window_) break;
      const int32_t px = int32_t(std::floor(d->event_x)), py = int32_t(std::floor(d->event_y));
      // The master device as the source: a program placed the pointer
      // (XWarpPointer), SDL itself among them when it leaves relative mode.
      if (jumps_.Moved(px, py, d->sourceid == d->deviceid, uint32_t(d->time))) {
        *jumped = true;
        *x = px;
        *y = py;
      }
      break;
    }
    case XI_HierarchyChanged:  // devices came or went: their ids may now name others
      modes_.fill(0);
      break;
    default:
      break;
  }
  return true;
}

// Raw motion along x or y of a device whose axes report movement. A device
// that reports places (a tablet, a virtual machine's or remote desktop's
// pointer) is no relative motion: SDL's relative motion from it means nothing,
// and the place that follows counts as a jump.
bool X11Pointer::MovesRelatively(const void* rawEvent) {
  const auto* r = static_cast<const XIRawEvent*>(rawEvent);
  const XIValuatorState& v = r->valuators;
  const bool alongXY = v.mask_len > 0 && (XIMaskIsSet(v.mask, 0) || XIMaskIsSet(v.mask, 1));
  return alongXY && RelativeDevice(r->sourceid);
}

bool X11Pointer::RelativeDevice(int32_t id) {
  if (id < 0 || size_t(id) >= modes_.size()) return true;
  if (modes_[size_t(id)] == 0) {
    uint8_t mode = 1;
    int count = 0;
    if (XIDeviceInfo* info = XIQueryDevice(static_cast<Display*>(display_), id, &count)) {
      for (int32_t i = 0; i < info->num_classes; i++) {
        const auto* c = reinterpret_cast<const XIValuatorClassInfo*>(info->classes[i]);
        if (c->type == XIValuatorClass && c->number == 0) mode = c->mode == XIModeAbsolute ? 2 : 1;
      }
      XIFreeDeviceInfo(info);
    }
    modes_[size_t(id)] = mode;
  }
  return modes_[size_t(id)] == 1;
}

#else

bool X11Pointer::Start(SDL_Window*) { return false; }
void X11Pointer::Stop() {}
bool X11Pointer::Filter(const SDL_Event&, bool* jumped, int32_t*, int32_t*) {
  *jumped = false;
  return false;
}
bool X11Pointer::MovesRelatively(const void*) { return false; }
bool X11Pointer::RelativeDevice(int32_t) { return false; }

#endif

}  // namespace platform
