//===- application/shell/uinames/KelvraScriptTabNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/ScriptTab/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASCRIPTTABNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASCRIPTTABNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraScriptTab {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/ScriptTab/ScriptTabFrame", 1},
    {"Kelvra/ScriptTab/ScriptTabPane", 1},
};

} // namespace KelvraUI::UINames::KelvraScriptTab

#endif
