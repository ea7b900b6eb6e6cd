//===- application/shell/uinames/KelvraBatchRenamePaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/BatchRenamePane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRABATCHRENAMEPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRABATCHRENAMEPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraBatchRenamePane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/BatchRenamePane/AddButton", 1},
    {"Kelvra/BatchRenamePane/DragButton", 1},
    {"Kelvra/BatchRenamePane/FindEditString", 1},
    {"Kelvra/BatchRenamePane/FormatPopup", 10},
    {"Kelvra/BatchRenamePane/IgnoreCaseCheck", 1},
    {"Kelvra/BatchRenamePane/RemoveButton", 1},
    {"Kelvra/BatchRenamePane/ReplaceAllCheck", 1},
    {"Kelvra/BatchRenamePane/ReplaceEditString", 1},
    {"Kelvra/BatchRenamePane/TypePopup", 10},
    {"Kelvra/BatchRenamePane/UseRegularExpressionCheck", 1},
    {"Kelvra/BatchRenamePane/ValueEditNumber", 1},
    {"Kelvra/BatchRenamePane/ValueEditString", 1},
    {"Kelvra/BatchRenamePane/ValuePopup", 10},
};

} // namespace KelvraUI::UINames::KelvraBatchRenamePane

#endif
