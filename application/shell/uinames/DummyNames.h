//===- application/shell/uinames/DummyNames.h - Identifier names ----------===//
//
// The user interface's names of "Dummy/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_DUMMYNAMES_H
#define APPLICATION_SHELL_UINAMES_DUMMYNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Dummy {

inline constexpr UINameEntry kMenus[] = {
    {"Dummy/Edit", 1},
    {"Dummy/File", 1},
    {"Dummy/Help", 1},
    {"Dummy/Labels", 1},
    {"Dummy/Tools", 1},
    {"Dummy/View", 1},
    {"Dummy/Window", 1},
};

} // namespace KelvraUI::UINames::Dummy

#endif
