//===- application/shell/uinames/KelvraPublishPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PublishPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPUBLISHPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPUBLISHPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPublishPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PublishPane/PublishVimblePane", 1},
};

} // namespace KelvraUI::UINames::KelvraPublishPane

#endif
