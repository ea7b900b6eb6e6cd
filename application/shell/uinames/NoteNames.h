//===- application/shell/uinames/NoteNames.h - Identifier names -----------===//
//
// The user interface's names of "Note/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_NOTENAMES_H
#define APPLICATION_SHELL_UINAMES_NOTENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Note {

inline constexpr UINameEntry kObjects[] = {
    {"Note/CurrentWorkspace", 1},
    {"Note/Filter", 1},
    {"Note/FullscreenClosed", 1},
    {"Note/LastSender", 1},
    {"Note/Sort", 1},
    {"Note/Target", 1},
    {"Note/ViewType", 1},
    {"Note/Workspaces", 1},
};

} // namespace KelvraUI::UINames::Note

#endif
