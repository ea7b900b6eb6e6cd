//===- application/content/PaneInlineRename.cpp - The editor of a cell's name ===//
//
// The inline rename editor and its commit.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneInlineRename.h"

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
#include "core/cache/KelvraNode.h"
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

// Shows the default question about changing a file's extension and passes on the alert's answer.
// ExtensionAsker starts out with this function and falls back to it when a null question is
// installed.
bool AskExtensionChange() {
  AlertRequest request;
  request.message = "$$$/Kelvra/AlertText/ConfirmFileExtensionChange=Changing a file's extension "
                    "can change the opening behavior or render it unusable.  Are you sure you "
                    "want to change it?";
  // The literal holds a key path before the equals sign and the text after it, so it is converted
  // before the alert gets it.
  request.message.ConvertZString();
  request.style = Tarvo::kAlertStyle_YesNo;
  request.key = "DNSAChangeExtension";
  return ShowDontShowAgainAlert(request);
}

// Holds the one question shared by all panes. It returns a reference so that SetExtensionQuestion
// can replace the pointer in place.
PaneInlineRename::ExtensionQuestion& ExtensionAsker() {
  static PaneInlineRename::ExtensionQuestion ask = &AskExtensionChange;
  return ask;
}

} // namespace

PaneInlineRename::PaneInlineRename(BrowserPane& pane) : fPane(pane) {}

PaneInlineRename::~PaneInlineRename() = default;

// Null puts the default back, so the stored pointer is never null and CommitInlineRename calls it
// without a check. A caller can keep the answer and install it again later.
PaneInlineRename::ExtensionQuestion PaneInlineRename::SetExtensionQuestion(ExtensionQuestion ask) {
  const ExtensionQuestion old = ExtensionAsker();
  ExtensionAsker() = ask != nullptr ? ask : &AskExtensionChange;
  return old;
}

// Inline rename ------------------------------------------------------------------------------

bool PaneInlineRename::RenameNode(const BrowserNodeRef& node) {
  // A null node counts as not found. True says that the cell was found and selected;
  // BeginInlineRename may still decline to open an editor.
  long index = -1;
  BrowserCell* cell = node ? fPane.FindShownCell(node, &index) : nullptr;
  if (cell == nullptr)
    return false;
  // BeginInlineRename returns at once while only thumbnails are shown, so that state has to end
  // first.
  fPane.Layout().SetThumbnailsOnly(false);
  fPane.ScrollCellIntoView(index, true);
  // All flags start off and one is set, so this cell becomes the whole selection. The commit
  // renames the single selected node and gives up on any other count.
  Tarvo::CSelectionArray selection(static_cast<unsigned long>(fPane.GetShownCellCount()), false,
                                   16);
  selection[index] = true;
  fPane.SetSelection(selection, 2, false);
  BeginInlineRename(*cell);
  return true;
}

void PaneInlineRename::BeginInlineRename(BrowserCell& cell) {
  if (fPane.Layout().IsThumbnailsOnlyActive() || fPane.GetRenderer() == nullptr)
    return;
  const BrowserNodeRef& node = cell.GetNode();
  PPreferences* prefs = GetPreferences();
  const bool showNames = prefs == nullptr || prefs->GetShowName();
  // The capability test must answer exactly 1. On a refusal an editor still open on another cell
  // is closed, which commits its text.
  if (!node || node->TestCapability(kCommandCanSetName, KelvraCore::CallbackRef()) != 1 || !showNames) {
    fPane.CloseEditField();
    return;
  }
  const long index = BrowserPane::IndexOfCell(fPane.Cells(), &cell);
  if (index >= 0)
    fPane.ScrollCellIntoView(index, true);
  const Tarvo::ETextAlign align = fPane.IsGridLayout() ? Tarvo::kAlign_Center : Tarvo::kAlign_Left;
  // The cell's measured name rectangle is used if there is one; an empty one is worked out by the
  // renderer from the cell's place in the sheet.
  CRectL rect = cell.Measures().nameRect;
  if (rect.IsEmpty() && index >= 0)
    rect = fPane.GetRenderer()->GetNameRect(cell, fPane.GetCellRectAt(index));
  if (fPane.GetViewMode() == BrowserPane::kThumbnailView) {
    rect.right -= 1;
    rect.left -= 2;
  } else {
    rect.top -= 1;
  }
  // A container's name is selected whole, since only a file's extension is kept out of the
  // selection.
  fPane.OpenEditField(rect, fPane.GetCellTextStyle(2).font, node->GetPhysicalFileName(), align,
                      node->IsContainer());
  // Set after the field is open: opening closes an earlier field, and CloseEditField clears both
  // the mark and fRenamingCell.
  cell.SetBeingEdited(true);
  fRenamingCell = &cell;
}

Tarvo::CEditString* PaneInlineRename::OpenEditField(const CRectL& rect, const Tarvo::CFont& font,
                                                    const CString& text, Tarvo::ETextAlign align,
                                                    bool selectAll) {
  // The sheet closes any field it had first: that close commits nothing.
  fCommitDone = true;
  // The qualified call goes to the sheet's own method. A plain call would reach the pane's
  // override, which leads back here.
  Tarvo::CEditString* field =
      fPane.Tarvo::CCellSheet::OpenEditField(rect, font, text, align, selectAll);
  if (field == nullptr)
    return nullptr;
  // Only a field that really exists arms the commit; after a failed open there is nothing to
  // commit.
  fCommitDone = false;
  // For "photo.jpg" characters 0 to 5 are selected, so typing replaces "photo" alone. A name
  // without an extension is selected to its end.
  if (!selectAll) {
    CString base, extension;
    text.FileNameExtension(base, extension, false);
    field->BecomeBullseye(false);
    // The period and the extension stay unselected.
    field->SetSelection(0, static_cast<long>(extension.IsEmpty() ? text.Count() : base.Count()));
  }
  PPreferences* prefs = GetPreferences();
  // The flag is set only if tooltips were on, so closing the editor never turns on tooltips that
  // the user had switched off.
  if (prefs != nullptr && prefs->GetShowToolTips()) {
    prefs->SetShowToolTips(false, false);
    fTipsSuspendedForEdit = true;
  }
  field->SetIgnoreEnter(true);
  field->SetIgnoreReturn(true);
  field->SetIgnoreTab(true);
  return field;
}

Tarvo::CEditString* PaneInlineRename::MakeEditField(const CRectL& rect, const Tarvo::CFont& font,
                                                    Tarvo::ETextAlign align) {
  Tarvo::CEditString* field = fPane.Tarvo::CCellSheet::MakeEditField(rect, font, align);
  return field;
}

// Ends the edit in a fixed order: take the text, drop the cell's mark, restore the tooltips, close
// the field, then commit. When the commit asks its question, the editor is already gone.
void PaneInlineRename::CloseEditField() {
  // A field opened since the last commit commits once.
  const bool wasOpen = !fCommitDone && fPane.EditFieldObject() != nullptr;
  const CString text = wasOpen ? fPane.EditFieldObject()->GetString() : CString();
  const bool hadCell = fRenamingCell != nullptr;
  if (fRenamingCell != nullptr)
    fRenamingCell->SetBeingEdited(false);
  fRenamingCell = nullptr;
  if (fTipsSuspendedForEdit) {
    if (PPreferences* prefs = GetPreferences())
      prefs->SetShowToolTips(true, false);
    fTipsSuspendedForEdit = false;
  }
  fPane.Tarvo::CCellSheet::CloseEditField();
  if (wasOpen && !fPane.IsDisposed())
    CommitInlineRename(text);
  // The list is sorted again after a cancel too, because hadCell does not depend on whether
  // anything was committed.
  if (hadCell && fPane.GetViewMode() == BrowserPane::kListView && !fPane.IsDisposed())
    fPane.Sorting().Resort();
}

// Setting fCommitDone before the close is what discards the text, since CloseEditField then sees
// no open edit.
void PaneInlineRename::CancelInlineRename() {
  fRenameCancelled = true;
  fCommitDone = true;
  fPane.CloseEditField();
}

void PaneInlineRename::CloseEditFieldWithoutCommit() {
  fCommitDone = true;
  fPane.CloseEditField();
}

void PaneInlineRename::CommitInlineRename(const CString& newName) {
  if (fCommitDone)
    return;
  // Marked done before the question is asked, so a close that happens while the alert is up cannot
  // commit a second time.
  fCommitDone = true;
  const KelvraCore::NodeList& selected = fPane.GetSelectedNodes(true);
  if (selected.size() != 1 || !selected.front())
    return;
  const KelvraNodeRef node = selected.front();
  const CString oldName = node->GetPhysicalFileName();
  CString oldBase, oldExtension, newBase, newExtension;
  oldName.FileNameExtension(oldBase, oldExtension, false);
  newName.FileNameExtension(newBase, newExtension, false);
  // The question is asked only when a file's existing extension changes: "a.jpg" to "a.png" may
  // ask, while "a.jpg" to "b.jpg" and "a" to "a.png" do not.
  bool confirmed = true;
  // An empty name renames nothing and asks nothing.
  if (!newName.IsEmpty() && !node->IsContainer() && !oldExtension.IsEmpty() &&
      oldExtension.UTF8String() != newExtension.UTF8String() &&
      CollateCompareUTF16(oldExtension, newExtension, false) != 0)
    confirmed = ExtensionAsker()();
  // An empty name, a refused question and an unchanged name all end as a success without a task.
  // The names are compared exactly, so changing only the case of a letter still renames.
  if (newName.IsEmpty() || !confirmed || newName.UTF8String() == oldName.UTF8String()) {
    fRenameSucceeded = true;
    return;
  }
  GetUndoStack().Do(new RenameTask(&fPane.GetAdapter(), node, newName));
}

} // namespace KelvraUI
