//===- application/shell/uinames/KelvraKeywordLookupMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/KeywordLookupMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAKEYWORDLOOKUPMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAKEYWORDLOOKUPMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraKeywordLookupMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/KeywordLookupMenu/Base", 3},
};

} // namespace KelvraUI::UINames::KelvraKeywordLookupMenu

#endif
