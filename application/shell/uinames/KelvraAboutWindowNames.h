//===- application/shell/uinames/KelvraAboutWindowNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/AboutWindow/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAABOUTWINDOWNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAABOUTWINDOWNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraAboutWindow {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/AboutWindow/CreditsButton", 1},
    {"Kelvra/AboutWindow/LeagalButton", 1},
};

} // namespace KelvraUI::UINames::KelvraAboutWindow

#endif
