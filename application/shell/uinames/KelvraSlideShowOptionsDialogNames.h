//===- application/shell/uinames/KelvraSlideShowOptionsDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/SlideShowOptionsDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASLIDESHOWOPTIONSDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASLIDESHOWOPTIONSDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraSlideShowOptionsDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/SlideShowOptionsDialog/BlankAdditionalMonitorsCheck", 1},
    {"Kelvra/SlideShowOptionsDialog/CancelButton", 1},
    {"Kelvra/SlideShowOptionsDialog/DisplayCaptionPopup", 1},
    {"Kelvra/SlideShowOptionsDialog/Filled", 1},
    {"Kelvra/SlideShowOptionsDialog/Fitted", 1},
    {"Kelvra/SlideShowOptionsDialog/FiveSeconds", 1},
    {"Kelvra/SlideShowOptionsDialog/KenBurnsEffectCheck", 1},
    {"Kelvra/SlideShowOptionsDialog/Matted", 1},
    {"Kelvra/SlideShowOptionsDialog/OKButton", 1},
    {"Kelvra/SlideShowOptionsDialog/PlayButton", 1},
    {"Kelvra/SlideShowOptionsDialog/PointOneSecond", 1},
    {"Kelvra/SlideShowOptionsDialog/PresentationBorderGroup", 1},
    {"Kelvra/SlideShowOptionsDialog/RepeatSlideShowCheck", 1},
    {"Kelvra/SlideShowOptionsDialog/ReviewZoomPopup", 1},
    {"Kelvra/SlideShowOptionsDialog/SlideDurationPopup", 1},
    {"Kelvra/SlideShowOptionsDialog/TransitionPopup", 1},
    {"Kelvra/SlideShowOptionsDialog/TransitionSpeed", 1},
    {"Kelvra/SlideShowOptionsDialog/TransitionSpeedSlider", 1},
    {"Kelvra/SlideShowOptionsDialog/WindowMode", 1},
};

} // namespace KelvraUI::UINames::KelvraSlideShowOptionsDialog

#endif
