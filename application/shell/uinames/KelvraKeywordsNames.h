//===- application/shell/uinames/KelvraKeywordsNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/Keywords/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAKEYWORDSNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAKEYWORDSNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraKeywords {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/Keywords/KeywordListRebuild", 1},
    {"Kelvra/Keywords/KeywordListRedraw", 1},
    {"Kelvra/Keywords/KeywordListRefresh", 1},
    {"Kelvra/Keywords/KeywordListRetrievedMetadata", 1},
    {"Kelvra/Keywords/KeywordUpdateDisclosure", 1},
};

} // namespace KelvraUI::UINames::KelvraKeywords

#endif
