//===- platform/colour/PlatMonitors.cpp - Monitors and their profiles ------===//
//
// Monitor geometry from Qt's screens (when a GUI application runs) or the
// X server; monitor profiles from the root window's _ICC_PROFILE
// properties, the convention of the X colour-management specification.
//
//===----------------------------------------------------------------------===//
#include "platform/colour/PlatColourInternal.h"
#include "platform/colour/PlatMonitors.h"
#include "platform/colour/PlatMonitorsTesting.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace plat::colour {

// The monitors the tests set in place of the system (PlatMonitorsTesting.cpp).
std::mutex gTestMonitorLock;
// Read and replaced only under gTestMonitorLock. An empty list counts like nullopt: Monitors()
// then asks the system, which keeps its answer from being empty.
std::optional<std::vector<MonitorInfo>> gTestColourMonitors;

namespace {

// Owns one connection for the length of a scope. c stays null when DISPLAY is unset or empty, or
// when connecting fails, so callers test it before anything else.
struct Connection {
  xcb_connection_t* c = nullptr;
  int screen = 0;
  Connection() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      return;
    c = xcb_connect(nullptr, &screen);
    // xcb_connect reports failure through an error state on the object it returns, not through
    // null, and that object still has to be released with xcb_disconnect.
    if (c && xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      c = nullptr;
    }
  }
  ~Connection() {
    if (c)
      xcb_disconnect(c);
  }
  // Needs a live c. Steps to the screen that DISPLAY names: ":0.1" sets screen to 1, so the loop
  // advances once. Null when the server has fewer roots.
  xcb_screen_t* Screen() const {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screen; ++i)
      xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
  }
};

/// The bytes of the root property; empty when there is none.
std::vector<uint8_t> RootProperty(const std::string& name) {
  Connection x;
  if (!x.c)
    return {};
  xcb_screen_t* screen = x.Screen();
  if (!screen)
    return {};
  // The 1 asks for existing atoms only, so looking for a profile nobody set does not create its
  // name on the server; the answer is then XCB_ATOM_NONE.
  xcb_intern_atom_cookie_t ac = xcb_intern_atom(x.c, 1, uint16_t(name.size()), name.c_str());
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(xcb_intern_atom_reply(x.c, ac, nullptr),
                                                                         &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE)
    return {};
  // Length in 32-bit units; one more than the cap tells a profile too large.
  xcb_get_property_cookie_t pc =
      xcb_get_property(x.c, 0, screen->root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxProfileBytes / 4 + 1);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(x.c, pc, nullptr),
                                                                          &std::free);
  // ICC data is stored as 8-bit items; any other format, including 0 for a missing property,
  // counts as no profile.
  if (!reply || reply->format != 8)
    return {};
  const int length = xcb_get_property_value_length(reply.get());
  // bytes_after is non-zero when the property goes on beyond the requested length, so a cut-off
  // profile is never returned.
  if (length <= 0 || uint32_t(length) > kMaxProfileBytes || reply->bytes_after != 0)
    return {};
  const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint8_t>(bytes, bytes + length);
}

} // namespace

std::vector<uint8_t> MonitorProfileBytes(uint32_t displayID) {
  // Display 0 has no suffix; display 2 reads "_ICC_PROFILE_2".
  return RootProperty(displayID == 0 ? "_ICC_PROFILE" : "_ICC_PROFILE_" + std::to_string(displayID));
}

YCX_Error YCX_MonitorProfileProc2(uint32_t displayID, YCX_Profile* profile) {
  if (!profile)
    return kYCXParamErr;
  *profile = nullptr;
  const std::vector<uint8_t> bytes = MonitorProfileBytes(displayID);
  // Missing bytes, bytes that do not open and an unsuitable colour space all end in the sRGB
  // profile below.
  if (!bytes.empty() && ProfileFromBytes(bytes.data(), uint32_t(bytes.size()), profile) == kYCXNoErr) {
    uint32_t space = (*profile)->space;
    if (space == cmsSigRgbData || space == cmsSigGrayData)
      return kYCXNoErr;
    YCX_UnReferenceProfileProc2(*profile); // no display shows CMYK or Lab
    *profile = nullptr;
  }
  return YCX_ProfileFromCodeProc2(uint32_t(YCXCode("sRGB")), profile);
}

std::vector<MonitorInfo> Monitors() {
  {
    std::lock_guard<std::mutex> hold(gTestMonitorLock);
    if (gTestColourMonitors && !gTestColourMonitors->empty())
      return *gTestColourMonitors;
  }
  std::vector<MonitorInfo> out;
  // The cast gives null both without an application object and with a console-only
  // QCoreApplication, which has no screens to ask.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
      // Moving the primary screen to the front gives it displayID 0, and so the unsuffixed profile
      // property.
      screens.removeAll(primary);
      screens.prepend(primary);
    }
    for (QScreen* s : screens) {
      const QRect g = s->geometry();
      // Right and bottom lie one past the last pixel: left 1920 and width 1280 give 3200, where
      // QRect::right() would give 3199. The size before the push is the new entry's index.
      out.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height(), uint32_t(out.size())});
    }
  }
  if (out.empty()) {
    Connection x;
    if (x.c)
      if (xcb_screen_t* screen = x.Screen())
        out.push_back({0, 0, screen->width_in_pixels, screen->height_in_pixels, 0});
  }
  if (out.empty())
    out.push_back({0, 0, 1920, 1080, 0});
  return out;
}

} // namespace plat::colour
