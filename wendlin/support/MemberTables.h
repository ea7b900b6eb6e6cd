//===- wendlin/support/MemberTables.h - Member-table flags, shared managers ===//
//
// What every script class of the toolkit uses for its static member table:
// the flags of its rows and the property manager that the instances of one
// class share.
//
// Member-table flags of the element groups: 0x00FF0041 read-only, 0x00FF0042
// read-write, 0x00FF0045 method, 0x00FF00C2 a second name for an id (or a
// repeat of an id another group declares), 0x21 an internal read-only row and
// 0x25 an internal method, both without a name. The kind is the low three
// bits; the groups never read the other bits.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_MEMBERTABLES_H
#define WENDLIN_SUPPORT_MEMBERTABLES_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

/// Flags of member-table rows.
enum MemberFlags : uint32_t {
  kMemberReadOnly = 0x00FF0041,
  kMemberReadWrite = 0x00FF0042,
  kMemberMethod = 0x00FF0045,
  kMemberSecondName = 0x00FF00C2,
  kMemberInternalReadOnly = 0x00000021,
  kMemberInternalMethod = 0x00000025,
};

/// Rows of other script classes (the event objects): read-only, read-write
/// and method.
enum OtherClassMemberFlags : uint32_t {
  kClassMemberReadOnly = 0x10001,
  kClassMemberReadWrite = 0x10042,
  kClassMemberMethod = 0x10005,
};

/// One LivePropertyManager over a group class's table, shared by the
/// instances of that class: made with the first, deleted with the last.
struct SharedPropertyManager {
  const NbCore::LivePropertyInfo* table;
  int32_t instances = 0;
  NbCore::LivePropertyManager* manager = nullptr;

  NbCore::LivePropertyManager* acquire();
  void relinquish();
};

} // namespace Wendlin

#endif // WENDLIN_SUPPORT_MEMBERTABLES_H
