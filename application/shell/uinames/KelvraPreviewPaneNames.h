//===- application/shell/uinames/KelvraPreviewPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PreviewPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPREVIEWPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPREVIEWPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPreviewPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PreviewPane/LoopButton", 1},
    {"Kelvra/PreviewPane/MuteButton", 1},
    {"Kelvra/PreviewPane/PlayButton", 1},
    {"Kelvra/PreviewPane/ShuttleSlider", 1},
    {"Kelvra/PreviewPane/StepBackButton", 1},
    {"Kelvra/PreviewPane/StepForwardButton", 1},
    {"Kelvra/PreviewPane/StopButton", 1},
    {"Kelvra/PreviewPane/VolumeSlider", 1},
};

} // namespace KelvraUI::UINames::KelvraPreviewPane

#endif
