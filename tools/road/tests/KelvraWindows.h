//===- tools/road/tests/KelvraWindows.h - Kelvra's windows, as awaited ----===//
//
// The windows of Kelvra's that the road tests' steps open, as their waits
// look for them (Kelvra::WaitWindow): the name where the window has one of
// its own, else at least its size with the fonts of the road displays (an
// untitled window is named "kelvra"). A popup is never one of them.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_TESTS_KELVRAWINDOWS_H
#define TOOLS_ROAD_TESTS_KELVRAWINDOWS_H

#include <string>
#include <utility>

#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadKelvra.h"

namespace road {

/// An alert or a question (a title and buttons): WHAT, for the failure.
inline Awaited Alert(std::string what, const Window* besides = nullptr) {
  return {.what = std::move(what), .name = kAlertName, .besides = besides};
}
/// AWAITED, holding the keys too: a step types into it next.
inline Awaited WithKeys(Awaited awaited) {
  awaited.keys = true;
  return awaited;
}
/// The review, slideshow and full-screen windows cover the screen.
inline Awaited FullScreen(const Display& screen, std::string what) {
  return {.what = std::move(what), .minWidth = screen.Width() * 9 / 10, .minHeight = screen.Height() * 9 / 10};
}

// Dialogs, 660 x 516, 808 x 529 and so on where they show.
inline const Awaited kBatchRename{.what = "Batch Rename dialog", .minWidth = 600, .minHeight = 450};
inline const Awaited kPreferences{.what = "Preferences window", .minWidth = 700, .minHeight = 450};
inline const Awaited kFileInfo{.what = "File Info dialog", .name = "^File Info$"};
inline const Awaited kFind{.what = "Find dialog", .minWidth = 600, .minHeight = 230};
inline const Awaited kSmartCollection{.what = "smart collection's dialog", .minWidth = 600, .minHeight = 230};
inline const Awaited kSmartCollectionName{.what = "smart collection's name dialog", .name = "^Save Smart Collection$"};
inline const Awaited kNewTemplate{.what = "metadata template dialog", .minWidth = 500, .minHeight = 450};
inline const Awaited kEditTemplate{.what = "metadata template dialog", .name = "^Edit Metadata Template$"};
inline const Awaited kNewWorkspace{.what = "New Workspace dialog", .minWidth = 340, .minHeight = 130};
inline const Awaited kDeleteWorkspace{.what = "Delete Workspace dialog", .minWidth = 300, .minHeight = 70};
inline const Awaited kColorSettings{.what = "colour settings dialog", .minWidth = 460, .minHeight = 400};
inline const Awaited kBuildCache{.what = "Build and Export Cache dialog", .minWidth = 400, .minHeight = 150};
inline const Awaited kAboutBox{.what = "about box", .minWidth = 600, .minHeight = 450};
inline const Awaited kSlideshowOptions{.what = "slideshow options dialog", .minWidth = 400, .minHeight = 320};

}  // namespace road

#endif
