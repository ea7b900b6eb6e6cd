//===- application/shell/uinames/EditMetadataNames.h - Identifier names ---===//
//
// The user interface's names of "EditMetadata/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_EDITMETADATANAMES_H
#define APPLICATION_SHELL_UINAMES_EDITMETADATANAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::EditMetadata {

inline constexpr UINameEntry kItems[] = {
    {"EditMetadata/Choose", 1},
};

} // namespace KelvraUI::UINames::EditMetadata

#endif
