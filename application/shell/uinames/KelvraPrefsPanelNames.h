//===- application/shell/uinames/KelvraPrefsPanelNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PrefsPanel/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPREFSPANELNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPREFSPANELNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPrefsPanel {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PrefsPanel/HangerBase", 100},
    {"Kelvra/PrefsPanel/PanelBase", 100},
};

} // namespace KelvraUI::UINames::KelvraPrefsPanel

#endif
