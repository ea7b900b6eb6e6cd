//===- wendlin/workspace/WorkspaceTable.h - The tab library's table -------===//
//
// The tabs and documents of a workspace are views of a tab and workspace
// library that the program reaches only through a table of C functions,
// which the host lends the platform Wendlin object (its callback words 6,
// lend, and 7, take back, with word 0 as the context). Every operation
// borrows the table for its own length and gives it back, also when it
// fails.
//
// Failures: no table, a missing slot or no take-back function are -33; a
// call that answers another status than 0 is error 1, "Internal error: [n] ".
//
// The program lends its own library (scripting/host/WorkspaceLibrary.h);
// the widgets follow the table as the library defines it.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_WORKSPACE_WORKSPACETABLE_H
#define WENDLIN_WORKSPACE_WORKSPACETABLE_H

#include <cstdint>
#include <string>

#include "platform/ctl/PlatCtl.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

struct VYQPoint {
  float x = 0;
  float y = 0;
};
struct VYQRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};
/// kind 1 is a colour.
struct VYQColourRecord {
  uint8_t kind = 0;
  float red = 0, green = 0, blue = 0, alpha = 0;
};
/// A file for the document's proxy icon: present, then the file reference.
struct VYQFileRecord {
  uint16_t present = 0;
  unsigned char ref[80] = {};
};

/// The slots the widgets use and their signatures (views are controls,
/// strings UTF-8).
namespace VYQ {
using ViewRef = plat::ControlRef;
enum Slot : int32_t {
  kGroupFlag = 3,
  kSetHidden = 4,
  kDisposeView = 5,
  kParentGroup = 6,
  kGroupItemCount = 7,
  kGroupItem = 8,
  kSelectDocument = 9,
  kHiddenFlag = 11,
  kFrontDocument = 14,
  kFrontDocumentGroup = 15,
  kCreateTab = 16,
  kGetTabString = 17,
  kSetTabString = 18,
  kSetTabSizeLimits = 19,
  kGetTabSize = 20,
  kGetTabFlag = 25,
  kSetTabFlag = 26,
  kShowTab = 27,
  kSetTabIcon = 29,
  kSetTabMenuFlag = 30,
  kFocusedView = 32,
  kFocusView = 33,
  kClearFocus = 34,
  kIsFloating = 36,
  kSetLocation = 38,
  kGetLocation = 39,
  kBrushColour = 41,
  kCreateDocument = 42,
  kGetDocumentBounds = 43,
  kGetDocumentString = 44,
  kSetDocumentString = 45,
  kSetDocumentSize = 46,
  kSetDocumentSizeFirst = 47,
  kSetDocumentWidthLimits = 49,
  kSetDocumentHeightLimits = 51,
  kGetModified = 52,
  kSetModified = 53,
  kStatusBarView = 54,
  kSetProxyFile = 59,
  kSlotCount = 60,
};
using ViewFlag = int32_t (*)(ViewRef view, uint8_t* flag);           // 3, 11, 25, 52
using ViewNumber = int32_t (*)(ViewRef view, int32_t number);         // 4, 27, 34
using ViewOnly = int32_t (*)(ViewRef view);                           // 5, 9
using ViewOfView = int32_t (*)(ViewRef view, ViewRef* out);           // 6, 14, 32, 54
using ItemCount = int32_t (*)(ViewRef group, uint16_t* count);        // 7
using ItemAt = int32_t (*)(ViewRef group, uint16_t index, ViewRef* out); // 8
using FrontGroup = int32_t (*)(ViewRef* out);                         // 15
using CreateTab = int32_t (*)(int32_t first, int32_t second, const char* title, const VYQPoint* a,
                              const VYQPoint* b, const VYQPoint* c, const VYQPoint* d, const VYQPoint* e,
                              int32_t zero, int32_t one, ViewRef* out); // 16
using GetString = int32_t (*)(ViewRef view, int32_t which, std::string* out);     // 17, 44
using SetString = int32_t (*)(ViewRef view, int32_t which, const char* text);     // 18, 45
using SizeLimits = int32_t (*)(ViewRef view, const VYQPoint* minimum, const VYQPoint* size,
                               const VYQPoint* again, const VYQPoint* maximum); // 19
using GetPoint = int32_t (*)(ViewRef view, VYQPoint* out);            // 20, 39
using SetFlag = int32_t (*)(ViewRef view, uint8_t flag);              // 26, 53
using SetIcon = int32_t (*)(ViewRef view, int32_t which, const void* picture); // 29
using MenuFlag = int32_t (*)(ViewRef view, int32_t zero, int32_t hasMenu);     // 30
using FocusView = int32_t (*)(ViewRef group, ViewRef view);           // 33
using IsFloating = bool (*)(ViewRef group);                           // 36
using SetPoint = int32_t (*)(ViewRef view, const VYQPoint* point);    // 38
using BrushColour = int32_t (*)(const char* name, const VYQColourRecord** out); // 41
using CreateDocument = int32_t (*)(int32_t first, int32_t second, ViewRef* out); // 42
using GetRect = int32_t (*)(ViewRef view, VYQRect* out);              // 43
using TwoFloats = int32_t (*)(ViewRef view, float a, float b);        // 46, 47, 49, 51
using ProxyFile = int32_t (*)(ViewRef view, const VYQFileRecord* file); // 59
} // namespace VYQ

/// The borrowed table during one operation.
class VYQTable {
public:
  explicit VYQTable(void* const* slots) : fSlots(slots) {}

  /// The function of a slot; -33 when the slot is empty.
  template <class Fn> Fn slot(int32_t index) const {
    void* entry = index >= 0 && index < VYQ::kSlotCount ? fSlots[index] : nullptr;
    if (!entry) {
      throw RuntimeError(kErrNoObject);
    }
    return reinterpret_cast<Fn>(entry);
  }
  /// Calls a slot and throws a status other than 0.
  template <class Fn, class... Args> void call(int32_t index, Args... args) const {
    check(slot<Fn>(index)(args...));
  }
  /// Error 1 "Internal error: [status] " for a status other than 0.
  static void check(int32_t status);

private:
  void* const* fSlots;
};

/// Borrows the table, runs body with it and gives it back, also when body
/// throws; -33 when there is no table to borrow or no way to give it back.
template <class Body> void withVYQTable(Body&& body);

namespace detail {
void* const* lendVYQTable();
/// False when the host has no take-back function.
bool takeBackVYQTable(void* const* table);
} // namespace detail

template <class Body> void withVYQTable(Body&& body) {
  void* const* slots = detail::lendVYQTable();
  try {
    body(VYQTable(slots));
  } catch (...) {
    if (!detail::takeBackVYQTable(slots)) {
      throw RuntimeError(kErrNoObject);
    }
    throw;
  }
  if (!detail::takeBackVYQTable(slots)) {
    throw RuntimeError(kErrNoObject);
  }
}

} // namespace Wendlin

#endif
