//===- framework/runtime/FrameworkStatics.h -------------------------------===//
//
// Registrations made before main.
//
// What the framework lays down before main runs, beside its identifiers
// (FrameworkIDs.h): the view builders under their class names
// (CViewBuilder.h, registered by the layout layer), the button-face styles (CButtonGraphic.h), and the
// diagnostics singletons, then the three helpers used when themed buttons
// are drawn.
//
// The diagnostics singletons are created on first use under a thread-safe
// guard and destroyed at exit in reverse order of creation; the static
// initialiser creates, in order, the debug log, the memory tracker and the
// small-object heap, so they go in the order heap, tracker, log.
//
// Carbon callback procedures need no counterpart: on Linux a handler is a
// plain function pointer given to the platform layer where it is
// installed.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_FRAMEWORKSTATICS_H
#define FRAMEWORK_RUNTIME_FRAMEWORKSTATICS_H

#include <cstdint>

#include "framework/support/CMutex.h"

namespace Tarvo {

/// The debug log: a lock and two counters, both 0. Offers nothing more.
class CDebugLog {
public:
  CDebugLog() = default;
  CDebugLog(const CDebugLog&) = delete;
  CDebugLog& operator=(const CDebugLog&) = delete;

  CMutex fLock;
  uint32_t fCounters[2] = {};
};

/// The memory tracker: a lock and four fields, all 0. Its constructor makes
/// sure the debug log exists first.
class CMemoryTracker {
public:
  CMemoryTracker();
  CMemoryTracker(const CMemoryTracker&) = delete;
  CMemoryTracker& operator=(const CMemoryTracker&) = delete;

  CMutex fLock;
  uint32_t fFields[4] = {};
};

CDebugLog& DebugLog();
CMemoryTracker& MemoryTracker();

/// The state index (0 to 5) of button faces and icon sets.
enum EButtonState : int {
  kButtonNormal = 0,
  kButtonPressed = 1,
  kButtonRollover = 2,
  kButtonInactive = 3,
  kButtonDisabled = 4,
  kButtonDisabledInactive = 5,
};

/// enabled and active: 1 when a, else 2 when b, else 0; enabled but not
/// active: 3; disabled: 4 when active, else 5.
EButtonState MakeButtonState(bool enabled, bool active, bool a, bool b);

/// What a themed button is drawn with.
struct ThemeButtonDrawInfo {
  uint16_t state = 0;
  uint16_t value = 0;
  uint16_t adornment = 0;
};

/// Margins in the order left, top, right, bottom.
struct ThemeMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const ThemeMargins&, const ThemeMargins&) = default;
};

/// How far a themed button's background reaches beyond its content
/// rectangle, and how far its content lies inside its frame, as the theme
/// draws them; a kind the theme does not draw answers four zeros.
ThemeMargins ThemeButtonOutset(unsigned short kind, const ThemeButtonDrawInfo& info);
ThemeMargins ThemeButtonInset(unsigned short kind, const ThemeButtonDrawInfo& info);

/// Makes sure the static registrations are linked into the program (the
/// process calls it; it does nothing at run time), the view builders among
/// them.
void LinkFrameworkStatics();

/// Asks every framework view class for its builder, so that all are in
/// the registry; defined by the layout layer, above the classes
/// (framework/layout/YvoRegisterClasses.h).
void YvoRegisterClasses();

} // namespace Tarvo

#endif
