//===- application/shell/uinames/KelvraDocumentNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/Document/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRADOCUMENTNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRADOCUMENTNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraDocument {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/Document/Browser", 1},
};

} // namespace KelvraUI::UINames::KelvraDocument

#endif
