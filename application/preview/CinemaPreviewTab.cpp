//===- application/preview/CinemaPreviewTab.cpp - The Preview panel's keys -===//
#include "application/preview/CinemaPreviewTab.h"

#include "application/content/BrowserNodeAdapter.h"
#include "application/preview/CinemaBrowser.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

bool HandlePreviewPanelKey(const Tarvo::CKeyboardMessage& message, BrowserNodeAdapter* adapter,
                           CinemaBrowser* browser) {
  if (message.ID() != Tarvo::kMsg_KeyDown.ID() || Tarvo::CProcess::gEmbeddedVimbleHasFocus)
    return false;
  const bool extend = (message.Modifiers().Flags() & Tarvo::CKeyboardMod::kShift) != 0;
  switch (message.Key().KeyCode()) {
  case 123: // left
  case 126: // up
  case 124: // right
  case 125: // down
    if (adapter == nullptr)
      return false;
    switch (message.Key().KeyCode()) {
    case 123: adapter->SelectItemToLeft(extend); break;
    case 126: adapter->SelectItemAbove(extend); break;
    case 124: adapter->SelectItemToRight(extend); break;
    default: adapter->SelectItemBelow(extend); break;
    }
    return true;
  case 49: // space
    if (browser == nullptr || browser->Cells().size() != 1 || !browser->HasPlayableMedia())
      return false;
    if (browser->IsMediaPlaying())
      browser->PauseMedia();
    else
      browser->PlayMedia(false);
    return true;
  default:
    return false;
  }
}

} // namespace KelvraUI
