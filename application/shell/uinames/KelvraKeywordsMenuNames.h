//===- application/shell/uinames/KelvraKeywordsMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/KeywordsMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAKEYWORDSMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAKEYWORDSMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraKeywordsMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/KeywordsMenu/Base", 11},
};

} // namespace KelvraUI::UINames::KelvraKeywordsMenu

#endif
