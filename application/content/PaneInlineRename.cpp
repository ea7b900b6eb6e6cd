//===- application/content/BrowserPaneEditing.cpp - Rename and pointer ===//
//
// The inline rename editor and its commit, and the pointer's helpers
// (arrow-key timing, when a tooltip may show).
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneSorting.h"
#include "application/content/RatingTasks.h"
#include "application/content/SmoothScroll.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/LabelRatingCommands.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/FileOpeners.h"
#include "core/services/Operator.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/controls/CEditString.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraUI {

using KelvraCore::KelvraNodeRef;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// The node's capability bit a rename asks.
constexpr int32_t kCommandCanSetName = 0x10000;

bool AskExtensionChange() {
  AlertRequest request;
  request.message = "$$$/Kelvra/AlertText/ConfirmFileExtensionChange=Changing a file's extension "
                    "can change the opening behavior or render it unusable.  Are you sure you "
                    "want to change it?";
  request.message.ConvertZString();
  request.style = Tarvo::kAlertStyle_YesNo;
  request.key = "DNSAChangeExtension";
  return ShowDontShowAgainAlert(request);
}

BrowserPane::ExtensionQuestion& ExtensionAsker() {
  static BrowserPane::ExtensionQuestion ask = &AskExtensionChange;
  return ask;
}

} // namespace

BrowserPane::ExtensionQuestion BrowserPane::SetExtensionQuestion(ExtensionQuestion ask) {
  const ExtensionQuestion old = ExtensionAsker();
  ExtensionAsker() = ask != nullptr ? ask : &AskExtensionChange;
  return old;
}

// Inline rename ------------------------------------------------------------------------------

bool BrowserPane::RenameNode(const BrowserNodeRef& node) {
  long index = -1;
  BrowserCell* cell = node ? FindShownCell(node, &index) : nullptr;
  if (cell == nullptr)
    return false;
  fLayout->SetThumbnailsOnly(false);
  ScrollCellIntoView(index, true);
  Tarvo::CSelectionArray selection(static_cast<unsigned long>(GetShownCellCount()), false, 16);
  selection[index] = true;
  SetSelection(selection, 2, false);
  BeginInlineRename(*cell);
  return true;
}

void BrowserPane::BeginInlineRename(BrowserCell& cell) {
  if (fLayout->IsThumbnailsOnlyActive() || !fRenderer)
    return;
  const BrowserNodeRef& node = cell.GetNode();
  PPreferences* prefs = GetPreferences();
  const bool showNames = prefs == nullptr || prefs->GetShowName();
  if (!node || node->TestCapability(kCommandCanSetName, KelvraCore::CallbackRef()) != 1 || !showNames) {
    CloseEditField();
    return;
  }
  const long index = IndexOfCell(Cells(), &cell);
  if (index >= 0)
    ScrollCellIntoView(index, true);
  const Tarvo::ETextAlign align =
      IsGridLayout() ? Tarvo::kAlign_Center : Tarvo::kAlign_Left;
  CRectL rect = cell.Measures().nameRect;
  if (rect.IsEmpty() && index >= 0)
    rect = fRenderer->GetNameRect(cell, GetCellRectAt(index));
  if (GetViewMode() == kThumbnailView) {
    rect.right -= 1;
    rect.left -= 2;
  } else {
    rect.top -= 1;
  }
  OpenEditField(rect, GetCellTextStyle(2).font, node->GetPhysicalFileName(), align,
                node->IsContainer());
  cell.SetBeingEdited(true);
  fRenamingCell = &cell;
}

Tarvo::CEditString* BrowserPane::OpenEditField(const CRectL& rect, const Tarvo::CFont& font,
                                               const CString& text, Tarvo::ETextAlign align,
                                               bool selectAll) {
  // The sheet closes any field it had first: that close commits nothing.
  fCommitDone = true;
  Tarvo::CEditString* field = Tarvo::CCellSheet::OpenEditField(rect, font, text, align, selectAll);
  if (field == nullptr)
    return nullptr;
  fCommitDone = false;
  if (!selectAll) {
    CString base, extension;
    text.FileNameExtension(base, extension, false);
    field->BecomeBullseye(false);
    // The period and the extension stay unselected.
    field->SetSelection(0, static_cast<long>(extension.IsEmpty() ? text.Count() : base.Count()));
  }
  PPreferences* prefs = GetPreferences();
  if (prefs != nullptr && prefs->GetShowToolTips()) {
    prefs->SetShowToolTips(false, false);
    fTipsSuspendedForEdit = true;
  }
  field->SetIgnoreEnter(true);
  field->SetIgnoreReturn(true);
  field->SetIgnoreTab(true);
  return field;
}

Tarvo::CEditString* BrowserPane::MakeEditField(const CRectL& rect, const Tarvo::CFont& font,
                                               Tarvo::ETextAlign align) {
  Tarvo::CEditString* field = Tarvo::CCellSheet::MakeEditField(rect, font, align);
  return field;
}

void BrowserPane::CloseEditField() {
  // A field opened since the last commit commits once.
  const bool wasOpen = !fCommitDone && EditFieldObject() != nullptr;
  const CString text = wasOpen ? EditFieldObject()->GetString() : CString();
  const bool hadCell = fRenamingCell != nullptr;
  if (fRenamingCell != nullptr)
    fRenamingCell->SetBeingEdited(false);
  fRenamingCell = nullptr;
  if (fTipsSuspendedForEdit) {
    if (PPreferences* prefs = GetPreferences())
      prefs->SetShowToolTips(true, false);
    fTipsSuspendedForEdit = false;
  }
  Tarvo::CCellSheet::CloseEditField();
  if (wasOpen && !fDisposed)
    CommitInlineRename(text);
  if (hadCell && GetViewMode() == kListView && !fDisposed)
    fSorting->Resort();
}

void BrowserPane::CancelInlineRename() {
  fRenameCancelled = true;
  fCommitDone = true;
  CloseEditField();
}

void BrowserPane::CloseEditFieldWithoutCommit() {
  fCommitDone = true;
  CloseEditField();
}

void BrowserPane::CommitInlineRename(const CString& newName) {
  if (fCommitDone)
    return;
  fCommitDone = true;
  const KelvraCore::NodeList& selected = GetSelectedNodes(true);
  if (selected.size() != 1 || !selected.front())
    return;
  const KelvraNodeRef node = selected.front();
  const CString oldName = node->GetPhysicalFileName();
  CString oldBase, oldExtension, newBase, newExtension;
  oldName.FileNameExtension(oldBase, oldExtension, false);
  newName.FileNameExtension(newBase, newExtension, false);
  bool confirmed = true;
  // An empty name renames nothing and asks nothing.
  if (!newName.IsEmpty() && !node->IsContainer() && !oldExtension.IsEmpty() &&
      oldExtension.UTF8String() != newExtension.UTF8String() &&
      CollateCompareUTF16(oldExtension, newExtension, false) != 0)
    confirmed = ExtensionAsker()();
  if (newName.IsEmpty() || !confirmed || newName.UTF8String() == oldName.UTF8String()) {
    fRenameSucceeded = true;
    return;
  }
  GetUndoStack().Do(new RenameTask(fAdapter.get(), node, newName));
}

// Pointer ------------------------------------------------------------------------------------

void BrowserPane::NoteArrowKeyTime() {
  const double now = Tarvo::CSystemTime::Now().Seconds();
  fFastArrowRepeat = fLastArrowKeyTime >= 0 && now - fLastArrowKeyTime < kFastArrowRepeat;
  fLastArrowKeyTime = now;
}

void BrowserPane::MoveByArrow(int32_t direction, bool extend) {
  // Isolated presses animate; held keys repeat faster and scroll at once.
  const bool settling = fScrollSettleTimer && fScrollSettleTimer->IsTicking();
  const bool fastBefore = fFastArrowRepeat;
  NoteArrowKeyTime();
  fSmoothArrowScroll = !settling && !fastBefore && !fFastArrowRepeat;
  switch (direction) {
  case 0: Tarvo::CCellSheet::SelectItemToRight(extend); break;
  case 1: Tarvo::CCellSheet::SelectItemToLeft(extend); break;
  case 2: Tarvo::CCellSheet::SelectItemAbove(extend); break;
  default: Tarvo::CCellSheet::SelectItemBelow(extend); break;
  }
  fSmoothArrowScroll = false;
}

void BrowserPane::SelectItemToRight(bool extend) { MoveByArrow(0, extend); }
void BrowserPane::SelectItemToLeft(bool extend) { MoveByArrow(1, extend); }
void BrowserPane::SelectItemAbove(bool extend) { MoveByArrow(2, extend); }
void BrowserPane::SelectItemBelow(bool extend) { MoveByArrow(3, extend); }

void BrowserPane::ScrollView(int32_t dx, int32_t dy, bool updateBars, bool inPlace) {
  const bool moves = dx != 0 || dy != 0;
  if (moves) {
    fHost->NoteUserScrolled();
    fScrolling = true;
  }
  CRectL view;
  GetView(view);
  if (fSmoothArrowScroll && std::abs(dy) <= view.Height() && std::abs(dx) <= view.Width() &&
      (dx == 0) != (dy == 0)) {
    // The animation scrolls through here step by step, each one plain.
    fSmoothArrowScroll = false;
    SmoothScroll animation;
    animation.Setup(this, dx, dy);
    animation.Run();
  } else if (!inPlace && moves && Tarvo::CProcess::InputWaiting()) {
    // More keys or wheel turns wait already: this step moves the view and
    // leaves the drawing to the update after them, so that the screen
    // never falls behind a held key or a quick wheel. Each step scrolls.
    ScrollViewLater(dx, dy, updateBars);
  } else {
    Tarvo::CCellSheet::ScrollView(dx, dy, updateBars, inPlace);
  }
  if (!moves)
    return;
  if (!fScrollSettleTimer)
    fScrollSettleTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kScrollSettlePeriod),
        [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
          timer.StopTicking();
          auto* pane = static_cast<BrowserPane*>(data);
          pane->fScrolling = false;
          pane->InvalidateView();
          pane->ReleaseOffscreenCellImages();
        },
        this);
  fScrollSettleTimer->StartTicking();
  fScrollSettleTimer->ResetTime();
  if (fPrerequisites)
    StartRenditionPrerequisites();
}

} // namespace KelvraUI
