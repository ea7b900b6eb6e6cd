//===- application/shell/uinames/KelvraWindowNames.h - Identifier names ---===//
//
// The user interface's names of "Kelvra/Window/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAWINDOWNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAWINDOWNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraWindow {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/Window/BrowserDocument", 1},
};

} // namespace KelvraUI::UINames::KelvraWindow

#endif
