//===- application/browser/BrowserWindowNavigation.cpp --------------------===//
//
// The window's Back, Forward and Up, shared by the tool bar, swipes and the
// mouse's back and forward buttons.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "framework/docking/CTabPane.h"
#include "framework/drawing/CRegion.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

namespace {

// Null without a document; the callers then skip the step but still do the rest of their work.
BrowserController* ControllerOf(const BrowserWindow& window) {
  BrowserDocument* document = window.GetDocument();
  return document != nullptr ? document->GetController() : nullptr;
}

void FocusContent(BrowserWindow& window) {
  if (BrowserNodeAdapter* adapter = window.GetNodeAdapter())
    if (BrowserPane* pane = adapter->GetBrowserPane())
      pane->BecomeBullseye(false);
}

// Called before the controller steps, so that a rename in progress is ended before the window
// moves away from its item.
void EndInlineEdit(BrowserWindow& window) {
  if (BrowserNodeAdapter* adapter = window.GetNodeAdapter())
    adapter->EndInlineRename();
}

} // namespace

bool BrowserWindow::GoBack(bool toOldest) {
  EndInlineEdit(*this);
  if (BrowserController* controller = ControllerOf(*this))
    controller->StepBack(toOldest);
  // The mode is read after the step, so it is the state at that point that decides. While a web
  // page is shown, the content pane does not take the focus.
  if (GetContentMode() != kContentWeb)
    FocusContent(*this);
  return true;
}

bool BrowserWindow::GoForward(bool toNewest) {
  EndInlineEdit(*this);
  if (BrowserController* controller = ControllerOf(*this))
    controller->StepForward(toNewest);
  if (GetContentMode() != kContentWeb)
    FocusContent(*this);
  return true;
}

bool BrowserWindow::GoUp() {
  EndInlineEdit(*this);
  if (BrowserController* controller = ControllerOf(*this))
    controller->StepUp();
  // Unlike Back and Forward, this focuses the content pane without looking at the content mode.
  FocusContent(*this);
  return true;
}

void BrowserWindow::ClickView(const Tarvo::CMouseClick& click) {
  fUserClicked = true;
  // The mouse's back and forward buttons are dealt with before the panels are asked, so these
  // clicks navigate without confirming panel edits and do not reach the base class.
  if (click.Button() == Tarvo::kID_BackwardButton.ID())
    return ClickBackward(click);
  if (click.Button() == Tarvo::kID_ForwardButton.ID())
    return ClickForward(click);
  if (!FinishPanelEdits(click))
    return;
  Tarvo::CWindow::ClickView(click);
}

bool BrowserWindow::FinishPanelEdits(const Tarvo::CMouseClick& click) {
  PBrowserTabHub* hub = GetTabHub();
  if (hub == nullptr)
    return true;
  // Yields the pane only if it holds the keyboard and is both visible and active. A missing panel
  // or pane gives null, so the callers need one test.
  auto engaged = [](PBrowserTabPanel* panel) -> Tarvo::CTabPane* {
    Tarvo::CTabPane* pane = panel != nullptr ? panel->Pane() : nullptr;
    return pane != nullptr && pane->IsTarget() && pane->IsVisible() && pane->IsActive() ? pane
                                                                                        : nullptr;
  };
  // A click outside the Metadata panel that holds the keyboard first has
  // the panel apply or drop its edits; the panel says whether the click
  // goes on.
  if (Tarvo::CTabPane* metadata = engaged(hub->GetMetadataPanel())) {
    // A copy, because PortToLocal converts the point in place, and the visible region is in the
    // panel's own coordinates.
    Tarvo::CPointL where = click.Where();
    metadata->PortToLocal(where);
    Tarvo::CRegion visible;
    metadata->GetVisibleView(visible);
    // The panel is asked only for clicks outside it, since Contains is tested first. A refusal
    // ends the method here, before the keywords panel, and ClickView drops the click.
    if (!visible.Contains(where) && !metadata->ConfirmSurrender(false))
      return false;
  }
  if (Tarvo::CTabPane* keywords = engaged(hub->GetKeywordsPanel()))
    WindowCommands().FinishKeywordEdit(*this, *keywords);
  return true;
}

void BrowserWindow::ClickBackward(const Tarvo::CMouseClick&) {
  if (BrowserController* controller = ControllerOf(*this))
    controller->StepBack(false);
  if (GetContentMode() != kContentWeb)
    FocusContent(*this);
}

void BrowserWindow::ClickForward(const Tarvo::CMouseClick&) {
  if (BrowserController* controller = ControllerOf(*this))
    controller->StepForward(false);
  if (GetContentMode() != kContentWeb)
    FocusContent(*this);
}

void BrowserWindow::GestureSwipe(const Tarvo::CSwipeGesture& gesture) {
  // A left swipe goes forward and a right swipe back, one step each. A downward swipe is sent as
  // the double-click open command, so it takes the same way as other commands.
  if (gesture.IsLeft())
    GoForward(false);
  else if (gesture.IsRight())
    GoBack(false);
  else if (gesture.IsUp())
    GoUp();
  else if (gesture.IsDown())
    HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID("OpenByDoubleClick")));
}

} // namespace KelvraUI
