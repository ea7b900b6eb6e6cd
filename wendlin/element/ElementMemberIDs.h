//===- wendlin/element/ElementMemberIDs.h - Member ids the elements know --===//
//
// The member ids (four characters, the first in the top byte) that the
// element base treats specially.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_ELEMENTMEMBERIDS_H
#define WENDLIN_ELEMENT_ELEMENTMEMBERIDS_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin::MemberIDs {

using NbCore::MemberID;

// Gives names to the packed four-character member ids that the element code compares against. Each
// value is computed at compile time, so it can be a case label or a map key without any string
// work at run time. The characters go in from the top byte down: "actv" is 0x61, 0x63, 0x74, 0x76
// and so becomes 0x61637476. The spellings must stay distinct, since two equal ones would make two
// members indistinguishable.
constexpr uint32_t kActive = MemberID("actv");
constexpr uint32_t kAddName = MemberID("adnm");
constexpr uint32_t kBounds = MemberID("bnds");
constexpr uint32_t kChildren = MemberID("chld");
constexpr uint32_t kClose = MemberID("clos");
constexpr uint32_t kCreationProperties = MemberID("cprp");
constexpr uint32_t kEnabled = MemberID("enbl");
constexpr uint32_t kFrameBounds = MemberID("fbnd");
constexpr uint32_t kFrameLocation = MemberID("floc");
constexpr uint32_t kFrameSize = MemberID("fsiz");
// The trailing blank is the fourth character and part of the id: "gfx " is 0x67667820.
constexpr uint32_t kGraphics = MemberID("gfx ");
constexpr uint32_t kHide = MemberID("hide");
constexpr uint32_t kLocation = MemberID("locn");
constexpr uint32_t kName = MemberID("name");
constexpr uint32_t kNotify = MemberID("ntfy");
constexpr uint32_t kParent = MemberID("prnt");
constexpr uint32_t kPreferredSize = MemberID("psiz");
constexpr uint32_t kRemoveName = MemberID("rmnm");
constexpr uint32_t kShortcutKey = MemberID("shky");
constexpr uint32_t kShow = MemberID("show");
constexpr uint32_t kSize = MemberID("size");
constexpr uint32_t kText = MemberID("text");
constexpr uint32_t kType = MemberID("type");
constexpr uint32_t kVisible = MemberID("vsbl");
constexpr uint32_t kWindow = MemberID("wind");
constexpr uint32_t kWindowBounds = MemberID("wndb");

} // namespace Wendlin::MemberIDs

#endif
