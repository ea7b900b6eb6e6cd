//===- framework/runtime/CommandIDs.h - Command identifiers of the process -===//
//
// STAND-IN until the framework's static vocabulary is in place (it joins
// FrameworkIDs.h there): the two command identifiers the application and
// its documents compare with. Interned as item identifiers on first use,
// on the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_COMMANDIDS_H
#define FRAMEWORK_RUNTIME_COMMANDIDS_H

#include <atomic>
#include <cstdint>

#include "framework/runtime/CObjID.h"

namespace Tarvo {

/// A named item identifier, interned on first use.
class CNamedItemID {
public:
  explicit constexpr CNamedItemID(const char* name) : fName(name) {}
  CNamedItemID(const CNamedItemID&) = delete;
  CNamedItemID& operator=(const CNamedItemID&) = delete;

  CItemID ID() const {
    uint32_t v = fValue.load(std::memory_order_acquire);
    if (v == 0) {
      v = CItemID(fName).Value();
      fValue.store(v, std::memory_order_release);
    }
    return CItemID(v);
  }
  operator CItemID() const { return ID(); }

private:
  const char* fName;
  mutable std::atomic<uint32_t> fValue{0};
};

inline constinit const CNamedItemID kCmnd_Close{"tarvo/command/close"};
inline constinit const CNamedItemID kCmnd_Quit{"tarvo/command/quit"};

} // namespace Tarvo

#endif
