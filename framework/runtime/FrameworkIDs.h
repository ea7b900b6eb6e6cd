//===- framework/runtime/FrameworkIDs.h - The framework's named identifiers ===//
//
// Identifiers the runtime itself compares with: keyboard message kinds,
// alert buttons and the broadcaster's farewell. Each constant is a name
// that is interned (CObjID.h) the first time it is used as an identifier;
// numbers differ between runs and are never stored. Interning is not
// locked: use them first on the main thread.
//
// Only the identifiers that messages, broadcasts and the reporter need are
// here so far; the rest of the framework's vocabulary (menus, commands,
// mouse buttons, standard sub-views) joins this file with the code that
// uses it.
//
// The constants need no dynamic initialisation, so static initialisers in
// any file may use them.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_FRAMEWORKIDS_H
#define FRAMEWORK_RUNTIME_FRAMEWORKIDS_H

#include <atomic>
#include <cstdint>

#include "framework/runtime/CObjID.h"

namespace Tarvo {

/// A named identifier that converts to its CObjID, interning the name on
/// first use.
class CNamedID {
public:
  explicit constexpr CNamedID(const char* name) : fName(name) {}
  CNamedID(const CNamedID&) = delete;
  CNamedID& operator=(const CNamedID&) = delete;

  CObjID ID() const {
    uint32_t v = fValue.load(std::memory_order_acquire);
    if (v == 0) {
      v = CObjID(fName).Value();
      fValue.store(v, std::memory_order_release);
    }
    return CObjID(v);
  }
  operator CObjID() const { return ID(); }
  const char* Name() const { return fName; }

private:
  const char* fName;
  mutable std::atomic<uint32_t> fValue{0};
};

// Null identifiers
inline constexpr CObjID kID_NULL{};
inline constexpr CObjID kMsg_NULL{};

// Keyboard message kinds
inline constinit const CNamedID kMsg_KeyDown{"Tarvo/Message/KeyDown"};
inline constinit const CNamedID kMsg_KeyUp{"Tarvo/Message/KeyUp"};
inline constinit const CNamedID kMsg_KeyChar{"Tarvo/Message/KeyChar"};
inline constinit const CNamedID kMsg_KeyDeadChar{"Tarvo/Message/KeyDeadChar"};
inline constinit const CNamedID kMsg_SysKeyDown{"Tarvo/Message/SysKeyDown"};
inline constinit const CNamedID kMsg_SysKeyUp{"Tarvo/Message/SysKeyUp"};
inline constinit const CNamedID kMsg_SysKeyChar{"Tarvo/Message/SysKeyChar"};
inline constinit const CNamedID kMsg_SysKeyDeadChar{"Tarvo/Message/SysKeyDeadChar"};

// Alert buttons
inline constinit const CNamedID kAlert_OK{"Tarvo/Alert/Ok"};
inline constinit const CNamedID kAlert_Cancel{"Tarvo/Alert/Cancel"};
inline constinit const CNamedID kAlert_Other{"Tarvo/Alert/Other"};

// Broadcasts
inline constinit const CNamedID kID_BroadcasterDisposed{"Tarvo/Broadcaster/Disposed"};

} // namespace Tarvo

#endif
