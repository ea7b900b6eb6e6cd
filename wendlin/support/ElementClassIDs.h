//===- wendlin/support/ElementClassIDs.h - The elements' class ids --------===//
//
// The class ids that elements answer through getAs, for the code below the
// elements that asks a live object whether it is one
// (wendlin/element/ElementBase.h includes them).
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_ELEMENTCLASSIDS_H
#define WENDLIN_SUPPORT_ELEMENTCLASSIDS_H

#include <cstdint>

namespace Wendlin {

// Class ids that elements answer through getAs ("M" and two blanks, then one
// character).
constexpr uint32_t kElementID = 0x4D202020;
constexpr uint32_t kContainerID = 0x4D202021;
constexpr uint32_t kWindowElementID = 0x4D202022;
constexpr uint32_t kGroupElementID = 0x4D202023;
constexpr uint32_t kPanelElementID = 0x4D202024;
constexpr uint32_t kButtonElementID = 0x4D202025;
constexpr uint32_t kCheckboxElementID = 0x4D202026;
constexpr uint32_t kRadioButtonElementID = 0x4D202030;
constexpr uint32_t kStaticTextElementID = 0x4D202033;
constexpr uint32_t kNativeWidgetID = 0x4D202036;
constexpr uint32_t kNativeViewID = 0x4D202037;
constexpr uint32_t kProxyWindowElementID = 0x4D202038;
constexpr uint32_t kElementInterfaceID = 0x4D202039;

} // namespace Wendlin

#endif
