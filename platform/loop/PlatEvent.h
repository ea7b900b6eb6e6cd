//===- platform/loop/PlatEvent.h - Event records and the live keyboard ----===//
//
// The event record of the loop (PlatLoop.h) and what input records read
// from it.
//
//   Event          an event record: class and kind (four-character codes and
//                  numbers as the system has them), a time in seconds since
//                  start-up, and typed parameters by four-character name:
//                  numbers, bytes, UTF-16 text, a nested event, a float, a
//                  point of two floats, a command record
//   EventRecord    the classic record (what, message, when in ticks, where,
//                  modifiers)
//   the live keyboard  the modifier word and the keys held now. Nothing on
//                  Linux answers this without a window system, so the
//                  windowing layer feeds it (SetLiveKeyboard); until then
//                  no key is held.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_LOOP_PLATEVENT_H
#define PLATFORM_LOOP_PLATEVENT_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/geom/PlatGeom.h"

namespace plat {

constexpr uint32_t FourCharCode(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Event classes and kinds
constexpr uint32_t kEventClassKeyboard = FourCharCode("keyb");
constexpr uint32_t kEventClassTextInput = FourCharCode("text");
constexpr uint32_t kEventRawKeyDown = 1;
constexpr uint32_t kEventRawKeyRepeat = 2;
constexpr uint32_t kEventRawKeyUp = 3;
constexpr uint32_t kEventTextInputUnicodeForKeyEvent = 2;

// Parameter names
constexpr uint32_t kEventParamKeyModifiers = FourCharCode("kmod");               // uint32
constexpr uint32_t kEventParamKeyMacCharCodes = FourCharCode("kchr");            // bytes
constexpr uint32_t kEventParamKeyCode = FourCharCode("kcod");                    // uint32
constexpr uint32_t kEventParamTextInputSendText = FourCharCode("tstx");          // UTF-16
constexpr uint32_t kEventParamTextInputSendKeyboardEvent = FourCharCode("tske"); // event
constexpr uint32_t kEventParamDirectObject = FourCharCode("----");        // HICommand for commands
constexpr uint32_t kEventParamMouseLocation = FourCharCode("mloc");       // HIPoint, global
constexpr uint32_t kEventParamMouseButton = FourCharCode("mbtn");         // uint32: 1, 2, 3 ...
constexpr uint32_t kEventParamSwipeDirection = FourCharCode("swip");      // HIPoint
constexpr uint32_t kEventParamRotationAmount = FourCharCode("rota");      // Float32
constexpr uint32_t kEventParamMagnificationAmount = FourCharCode("magn"); // Float32
// A mouse button's number: 1 primary, 2 secondary, 3 middle, 4 back, 5
// forward, then on in the window system's order.

// Parameters of our own on raw key events (uint32 each)
/// The window system's name of the key (an X keysym); absent when it gave
/// none.
constexpr uint32_t kEventParamKeySym = FourCharCode("ksym");
/// 1 for a key of the numeric keypad (also with Num Lock off, when the key
/// moves the caret); absent otherwise.
constexpr uint32_t kEventParamKeyKeypad = FourCharCode("kpad");

/// The key code of a key that has none of the system's virtual key codes
/// (such as a letter with an accent on its own key): never a letter's or a
/// digit's, so a shortcut written for a key never matches it.
constexpr uint32_t kVirtualKeyNone = 0xFF;

/// A parameter that cannot be read (absent or of another type).
constexpr int32_t eventParameterNotFoundErr = -9870;

/// A point of two floats (horizontal, vertical).
struct HIPoint {
  float x = 0;
  float y = 0;
};

/// A 32-bit float parameter.
struct Float32 {
  float value = 0;
};

/// A command: its attributes (bit 0: it comes from a menu), identifier,
/// the menu (an opaque reference of the menu layer) and the item's index.
struct HICommand {
  uint32_t attributes = 0;
  uint32_t commandID = 0;
  void* menu = nullptr;
  uint16_t menuItemIndex = 0;
};
constexpr uint32_t kHICommandFromMenu = 1;

// The system's modifier word
constexpr uint16_t cmdKey = 0x100;
constexpr uint16_t shiftKey = 0x200;
constexpr uint16_t alphaLock = 0x400;
constexpr uint16_t optionKey = 0x800;
constexpr uint16_t controlKey = 0x1000;

class Event {
public:
  using Value = std::variant<uint32_t, std::string, std::u16string, std::shared_ptr<const Event>,
                             Float32, HIPoint, HICommand>;

  Event(uint32_t eventClass, uint32_t kind, double time)
      : fClass(eventClass), fKind(kind), fTime(time) {}

  uint32_t Class() const { return fClass; }
  uint32_t Kind() const { return fKind; }
  /// Seconds since system start-up.
  double Time() const { return fTime; }

  /// Sets or replaces the named parameter.
  void SetParameter(uint32_t name, Value value);
  /// The parameter when present with that type, else false.
  bool GetParameter(uint32_t name, uint32_t& out) const;
  bool GetParameter(uint32_t name, std::string& out) const;
  bool GetParameter(uint32_t name, std::u16string& out) const;
  bool GetParameter(uint32_t name, std::shared_ptr<const Event>& out) const;
  bool GetParameter(uint32_t name, Float32& out) const;
  bool GetParameter(uint32_t name, HIPoint& out) const;
  bool GetParameter(uint32_t name, HICommand& out) const;

private:
  const Value* Find(uint32_t name) const;

  uint32_t fClass;
  uint32_t fKind;
  double fTime;
  std::vector<std::pair<uint32_t, Value>> fParameters;
};

using EventRef = const Event*;

struct EventRecord {
  uint16_t what = 0;
  uint32_t message = 0;
  uint32_t when = 0; ///< ticks (sixtieths of a second) since start-up
  Point where;
  uint16_t modifiers = 0;
};

/// Seconds since system start-up, now; the manual clock's time while one
/// is set (PlatLoop.h, "The clock seam").
double GetCurrentEventTime();
/// The double-click interval in ticks: the desktop's setting where a GUI
/// application runs, else 30 (0.5 s).
uint32_t GetDblTime();

// The live keyboard
/// The modifier word held now.
uint32_t GetCurrentKeyModifiers();
/// Whether the key with the virtual key code is down now.
bool IsKeyDown(uint32_t keyCode);
/// Records the keyboard's state; the windowing layer calls it as keys
/// change. keysDown lists the virtual key codes held.
void SetLiveKeyboard(uint32_t modifiers, std::vector<uint32_t> keysDown);

} // namespace plat

#endif
