//===- application/content/BrowserPaneEditing.cpp - Rename, tasks, pointer ===//
//
// The parts of the pane between the user and the task stack: the inline
// rename editor and its commit, the commands on the selection that push
// undoable tasks (trash, ratings, labels), and the pointer's helpers
// (drag auto-scroll, arrow-key timing, when a tooltip may show).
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
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/RatingTasks.h"
#include "application/content/SmoothScroll.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/LabelRatingCommands.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "core/services/CoreSettings.h"
#include "core/services/FileOpeners.h"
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

// The node's capability and descriptor bits the commands ask.
constexpr int32_t kCommandCanDelete = 0x4;
constexpr int32_t kCommandCanSetName = 0x10000;
constexpr int32_t kCommandCanLabelOrRate = 0x20000;
constexpr int32_t kCommandLockedByUser = 0x200;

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

// The question lives in a function-local static and is returned by reference, so
// SetExtensionQuestion can replace it and CommitInlineRename calls whichever was set last. All
// panes share it.
BrowserPane::ExtensionQuestion& ExtensionAsker() {
  static BrowserPane::ExtensionQuestion ask = &AskExtensionChange;
  return ask;
}

// Without preferences, or when the key cannot be read, the result is the fallback, whatever
// GetBool may have left in value.
bool PrefBool(const char* key, bool fallback) {
  PPreferences* prefs = GetPreferences();
  bool value = fallback;
  if (prefs != nullptr && !prefs->GetBool(CString(key), value))
    value = fallback;
  return value;
}

} // namespace

// Returns the question that was in force, so that a caller can put it back later. Null restores
// the built-in alert, which keeps the stored function non-null and lets CommitInlineRename call it
// unchecked.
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
  // Thumbnails-only mode has to be switched off first, because BeginInlineRename returns at once
  // while it is active.
  SetThumbnailsOnly(false);
  ScrollCellIntoView(index, true);
  // The cell becomes the whole selection, because CommitInlineRename renames the one selected node
  // and gives up when there are none or several.
  Tarvo::CSelectionArray selection(static_cast<unsigned long>(GetShownCellCount()), false, 16);
  selection[index] = true;
  SetSelection(selection, 2, false);
  BeginInlineRename(*cell);
  // True means that the cell was found. BeginInlineRename may still have declined to open a field,
  // for example when the node's name cannot be set.
  return true;
}

// Opens the name field over one cell. When the cell has no node, its name cannot be set or names
// are hidden, any open field is closed instead. Missing preferences count as names being shown.
void BrowserPane::BeginInlineRename(BrowserCell& cell) {
  if (IsThumbnailsOnlyActive() || !fRenderer)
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
  // The rectangle from the cell's measures is preferred. Only an empty one is worked out again by
  // the renderer, which needs the cell's place in the sheet and so a valid index.
  CRectL rect = cell.Measures().nameRect;
  if (rect.IsEmpty() && index >= 0)
    rect = fRenderer->GetNameRect(cell, GetCellRectAt(index));
  if (fViewMode == kThumbnailView) {
    rect.right -= 1;
    rect.left -= 2;
  } else {
    rect.top -= 1;
  }
  OpenEditField(rect, GetCellTextStyle(2).font, node->GetPhysicalFileName(), align,
                node->IsContainer());
  // The marks are set after the field is open. Opening closes an earlier field first, and
  // CloseEditField clears fRenamingCell, so a mark set sooner would be lost.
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
  // From here one commit is possible. If the sheet returned no field, fCommitDone has stayed true
  // and a later close commits nothing.
  fCommitDone = false;
  // For photo.jpg the selection runs from 0 to 5 and covers photo, while a name without an
  // extension is selected whole. BeginInlineRename passes selectAll for containers, so a dot in a
  // folder's name does not split it.
  if (!selectAll) {
    CString base, extension;
    text.FileNameExtension(base, extension, false);
    field->BecomeBullseye(false);
    // The period and the extension stay unselected.
    field->SetSelection(0, static_cast<long>(extension.IsEmpty() ? text.Count() : base.Count()));
  }
  PPreferences* prefs = GetPreferences();
  // Tooltips are turned off during the edit only if they were on. The flag records this, so
  // CloseEditField does not switch on tips that the user had disabled.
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

// Ends the edit in a fixed order: take the text, clear the cell's marks, restore the tooltips,
// close the field, then commit. With no field open it does little more than pass the call to the
// sheet.
void BrowserPane::CloseEditField() {
  // A field opened since the last commit commits once.
  const bool wasOpen = !fCommitDone && EditFieldObject() != nullptr;
  // The text is copied before the sheet closes the field, since the field may be gone afterwards.
  // The commit waits until after the close, so the rename task runs with no field open.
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
  // A disposed pane neither commits nor sorts again, although its field is still closed.
  if (wasOpen && !fDisposed)
    CommitInlineRename(text);
  // A new name can change the item's place in the list, so the list view sorts again whenever a
  // cell was being renamed, even if the name stayed the same.
  if (hadCell && fViewMode == kListView && !fDisposed)
    Resort();
}

// fCommitDone must be set before the close, because CloseEditField would otherwise commit the
// typed text. fRenameCancelled tells this apart from CloseEditFieldWithoutCommit, which drops the
// text without reporting a cancel.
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
  // Set before any question or task, so that a close happening while the alert is up or the task
  // runs cannot commit a second time.
  fCommitDone = true;
  const KelvraCore::NodeList& selected = GetSelectedNodes(true);
  if (selected.size() != 1 || !selected.front())
    return;
  const KelvraNodeRef node = selected.front();
  const CString oldName = node->GetPhysicalFileName();
  CString oldBase, oldExtension, newBase, newExtension;
  oldName.FileNameExtension(oldBase, oldExtension, false);
  newName.FileNameExtension(newBase, newExtension, false);
  // The question is asked only for a file that had an extension, when the new one differs both
  // byte for byte and by collation. Renaming photo.jpg to photo.png or to plain photo asks;
  // renaming README to README.txt does not.
  bool confirmed = true;
  // An empty name renames nothing and asks nothing.
  if (!newName.IsEmpty() && !node->IsContainer() && !oldExtension.IsEmpty() &&
      oldExtension.UTF8String() != newExtension.UTF8String() &&
      CollateCompareUTF16(oldExtension, newExtension, false) != 0)
    confirmed = ExtensionAsker()();
  // An empty, refused or unchanged name counts as success and pushes no task, so the undo stack
  // gains no entry that does nothing.
  if (newName.IsEmpty() || !confirmed || newName.UTF8String() == oldName.UTF8String()) {
    fRenameSucceeded = true;
    return;
  }
  GetUndoStack().Do(new RenameTask(fAdapter.get(), node, newName));
}

// Commands on the selection -------------------------------------------------------------------

bool BrowserPane::DeleteNodes(const KelvraCore::NodeList& nodes, int32_t option, bool undoable) {
  if (nodes.empty())
    return false;
  // The open field may belong to a node that is about to go to the trash, so its text is dropped
  // rather than committed.
  CloseEditFieldWithoutCommit();
  const KelvraCore::OperatorRef op =
      KelvraCore::KelvraNode::MoveToTrash(nodes, KelvraCore::CallbackRef(), option, false, CString());
  if (!op)
    return false;
  // An undoable deletion hands the operator to a task on the undo stack; otherwise it starts here
  // and leaves no undo entry. In both cases true means that the deletion was passed on, not that
  // it has finished.
  if (undoable) {
    GetUndoStack().Do(new DeleteTask(fHost->GetServices(), GetBrowserWindow(), op));
  } else {
    op->Start();
  }
  return true;
}

// Open With ---------------------------------------------------------------------------------

void BrowserPane::CollectSelectionOpeners(const KelvraCore::NodeList& nodes,
                                          const std::function<double()>& now, double budget,
                                          std::vector<KelvraCore::Opener*>& applications,
                                          KelvraCore::Opener*& defaultApplication) {
  applications.clear();
  defaultApplication = nullptr;
  // The budget is in the unit of the clock passed in, seconds for GetSelectionOpeners. It limits
  // only the walk over the nodes, and the first node is examined even when the budget is zero.
  // Nodes beyond the deadline do not narrow the list.
  const double deadline = now() + budget;
  std::vector<std::string> extensions;
  bool first = true;
  for (const KelvraNodeRef& node : nodes) {
    if (!first && now() >= deadline)
      break;
    first = false;
    if (!node || node->IsContainer() || node->IsApplication() || node->IsCollectionFile() ||
        node->IsLink())
      continue;
    defaultApplication = node->GetDefaultOpener();
    Tarvo::CString extension;
    node->GetName().GetExtension(extension);
    extension.SetLowercase();
    // Each extension is kept once and in lower case, so A.JPG and b.jpg cost a single opener
    // lookup.
    if (std::find(extensions.begin(), extensions.end(), extension.UTF8String()) == extensions.end())
      extensions.push_back(extension.UTF8String());
  }
  bool firstExtension = true;
  for (const std::string& extension : extensions) {
    std::vector<KelvraCore::Opener*> offered;
    if (KelvraCore::OpenerList* list = KelvraCore::GetOpenersForExtension(Tarvo::CString::FromUTF8(extension)))
      offered = *list;
    // The first extension's openers start the list and each further one strikes out those it does
    // not offer. With A, B, C for jpg and B, C, D for png, B and C remain in the order jpg gave
    // them. An extension without openers empties the list.
    if (firstExtension) {
      applications = offered;
      // The start is marked by a flag rather than by an empty list; otherwise a later extension
      // could refill a list that an earlier one had already emptied.
      firstExtension = false;
    } else {
      std::erase_if(applications, [&](KelvraCore::Opener* a) {
        return std::find(offered.begin(), offered.end(), a) == offered.end();
      });
    }
  }
}

const std::vector<KelvraCore::Opener*>&
BrowserPane::GetSelectionOpeners(KelvraCore::Opener*& defaultApplication) {
  const KelvraCore::NodeList& nodes = GetSelectedNodes(false); // may gather anew
  // The scan runs only while fOpenersValid is false, and its result is kept even if the budget cut
  // it short. The returned reference points at the pane's own list, which the next scan
  // overwrites.
  if (!fOpenersValid) {
    CollectSelectionOpeners(nodes, [] { return Tarvo::CSystemTime::Now().Seconds(); },
                            kOpenersBudget, fSelectionOpeners, fSelectionDefaultOpener);
    fOpenersValid = true;
  }
  defaultApplication = fSelectionDefaultOpener;
  return fSelectionOpeners;
}

void BrowserPane::BuildOpenWithGroup(std::vector<KelvraCore::Opener*>& applications,
                                     KelvraCore::Opener*& defaultApplication) {
  applications.clear();
  defaultApplication = nullptr;
  const KelvraCore::NodeList& nodes = GetSelectedNodes(false);
  if (nodes.empty())
    return;
  // A single node is asked for its openers directly, without the time budget or the cached list.
  // Containers, applications, collection files and links leave both results empty.
  if (nodes.size() == 1) {
    const KelvraNodeRef node = nodes.front();
    if (!node || node->IsContainer() || node->IsApplication() || node->IsCollectionFile() ||
        node->IsLink())
      return;
    applications = node->GetOpeners();
    defaultApplication = node->GetDefaultOpener();
    return;
  }
  applications = GetSelectionOpeners(defaultApplication);
}

bool BrowserPane::MoveSelectionToTrash() {
  const KelvraCore::NodeList nodes = GetSelectedNodes(true);
  return DeleteNodes(nodes, 0, true);
}

// One node that can be deleted is enough, so a mixed selection still answers true. Only a
// capability result of exactly 1 counts as yes, and an empty selection answers false.
bool BrowserPane::CanDeleteSelection() {
  for (const KelvraNodeRef& node : GetSelectedNodes(false))
    if (node && node->TestCapability(kCommandCanDelete, KelvraCore::CallbackRef()) == 1)
      return true;
  return false;
}

// The same node must pass both tests: it can be labelled or rated and is not locked by the user. A
// locked node next to an unlocked one therefore does not block the command.
bool BrowserPane::CanLabelOrRateSelection() {
  for (const KelvraNodeRef& node : GetSelectedNodes(false))
    if (node && node->TestCapability(kCommandCanLabelOrRate, KelvraCore::CallbackRef()) == 1 &&
        node->TestDescriptor(kCommandLockedByUser, KelvraCore::CallbackRef()) != 1)
      return true;
  return false;
}

namespace {

// Enables the label and rating items that locate finds and names the five
// label items after the preferences' label names.
template <typename Locate> bool PrepareLabelRatingItems(bool enabled, bool indent, Locate locate) {
  // The lookup is passed in so that one routine serves both a single menu and the whole menu bar.
  // Items that are not present there are skipped.
  for (const LabelRatingCommand& command : kLabelRatingCommands)
    if (Tarvo::CMenuItem* item = locate(Tarvo::CItemID(command.name)))
      item->SetEnabled(enabled, nullptr, 0);
  PPreferences* prefs = GetPreferences();
  for (const LabelRatingCommand& command : kLabelRatingCommands) {
    // Ratings and the label of value 0 keep their text, since only the other labels take a name
    // from the preferences.
    if (command.kind != LabelRatingCommand::kLabel || command.value == 0)
      continue;
    if (Tarvo::CMenuItem* item = locate(Tarvo::CItemID(command.name))) {
      const CString name = prefs != nullptr ? prefs->GetLabelName(command.value) : CString();
      item->SetText(indent ? CString::FromUTF8("  " + name.UTF8String()) : name, nullptr, 0);
    }
  }
  return enabled;
}

} // namespace

bool BrowserPane::PrepareLabelRatingMenu(Tarvo::CMenu& menu, bool indent) {
  return PrepareLabelRatingItems(CanLabelOrRateSelection(), indent,
                                 [&](Tarvo::CItemID id) { return menu.LocateItem(id); });
}

namespace {
// One flag for all panes: the first pane that gets through PrepareMenuBar with a GloamFormat at
// hand does the rebuild for the others too.
bool gRebuildRawPresets = false;
} // namespace

bool BrowserPane::GetRebuildRawPresets() { return gRebuildRawPresets; }
void BrowserPane::SetRebuildRawPresets(bool on) { gRebuildRawPresets = on; }

bool BrowserPane::PrepareMenuBar(Tarvo::CMenuBar* bar) {
  if (bar == nullptr || (!fMenusDirty && !IsInBackgroundOrModal()))
    return false;
  if (gRebuildRawPresets)
    if (auto* converter = dynamic_cast<Velmira::GloamFormat*>(KelvraCore::GetGloamFormat())) {
      // The presets are built before the menus that show them are refreshed. The flag is cleared
      // last and only in this branch, so without a GloamFormat the request stays pending for a
      // later call.
      converter->BuildGloamPresets();
      fHost->GetServices().Browser().RefreshGloamPresetMenus();
      gRebuildRawPresets = false;
    }
  if (Tarvo::CMenu* tools = bar->LocateMenu(Tarvo::CMenuID("Tools")))
    ContextMenuServices(fHost->GetServices()).FillTemplateMenus(*tools, fAdapter.get());
  PrepareLabelRatingItems(CanLabelOrRateSelection(), true,
                          [&](Tarvo::CItemID id) { return bar->LocateItem(id); });
  fMenusDirty = false;
  return true;
}

bool BrowserPane::CopyDevelopSettings() {
  if (!fDevelopSettingsForOne)
    return false;
  // Exactly one node that is not a container qualifies, and its file spec must be valid. The cast
  // gives null when the handler is missing or of another type, and the answer is then false.
  const KelvraCore::NodeList nodes = GetSelectedNodes(false);
  if (nodes.size() != 1 || !nodes.front() || nodes.front()->IsContainer())
    return false;
  auto* converter = dynamic_cast<Velmira::GloamFormat*>(KelvraCore::GetGloamFormat());
  const ZFileSpec spec = nodes.front()->GetFileSpec();
  return converter != nullptr && spec.IsValid() && converter->CopyGloamSettings(spec);
}

// An empty selection pushes no task, here and in the three commands below, so undo never steps
// over an entry without nodes.
void BrowserPane::SetSelectionRating(int32_t rating) {
  const KelvraCore::NodeList nodes = GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(
        new SetRatingTask(fHost->GetServices(), nodes, static_cast<int16_t>(rating), false));
}

void BrowserPane::AdjustSelectionRating(int32_t step) {
  const KelvraCore::NodeList nodes = GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(
        new AdjustRatingTask(fHost->GetServices(), nodes, static_cast<int16_t>(step), false));
}

void BrowserPane::ToggleSelectionRating() {
  const KelvraCore::NodeList nodes = GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(new ToggleRatingTask(fHost->GetServices(), nodes, false));
}

void BrowserPane::SetSelectionLabel(int32_t label) {
  const KelvraCore::NodeList nodes = GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(new SetLabelTask(fHost->GetServices(), nodes, label, false));
}

// Pointer ------------------------------------------------------------------------------------

bool BrowserPane::GetAutoScrollDelta(const CRectL& view, const Tarvo::CPointL& point, int32_t& dx,
                                     int32_t& dy) {
  // Each edge has a band from 60 inside the view to 30 outside, where the speed grows with the
  // square of the depth. At the left edge itself c is 60 and dx is -27; 30 outside, c is 90 and dx
  // is -62. Integer division gives 0 up to a depth of 11, so scrolling starts gently at 12.
  // Further out than 30 the view stands still.
  dx = dy = 0;
  const int32_t x = point.x, y = point.y;
  // Sideways scrolling needs the pointer within the view's height, and vertical scrolling needs it
  // within the width. Inside a corner both apply and the view moves diagonally.
  if (view.top <= y && y <= view.bottom) {
    const int32_t c = view.left - x + 60;
    if (c >= 0 && c <= 90)
      dx -= c * c / 130;
    const int32_t d = x - view.right + 60;
    if (d >= 0 && d <= 90)
      dx += d * d / 130;
  }
  if (view.left <= x && x <= view.right) {
    const int32_t c = view.top - y + 60;
    if (c >= 0 && c <= 90)
      dy -= c * c / 130;
    const int32_t d = y - view.bottom + 60;
    if (d >= 0 && d <= 90)
      dy += d * d / 130;
  }
  return dx != 0 || dy != 0;
}

void BrowserPane::NoteArrowKeyTime() {
  const double now = Tarvo::CSystemTime::Now().Seconds();
  // A negative fLastArrowKeyTime means that there is no earlier press, so the first one never
  // counts as a repeat.
  fFastArrowRepeat = fLastArrowKeyTime >= 0 && now - fLastArrowKeyTime < kFastArrowRepeat;
  fLastArrowKeyTime = now;
}

void BrowserPane::MoveByArrow(int32_t direction, bool extend) {
  // Isolated presses animate; held keys repeat faster and scroll at once.
  const bool settling = fScrollSettleTimer && fScrollSettleTimer->IsTicking();
  const bool fastBefore = fFastArrowRepeat;
  NoteArrowKeyTime();
  // Animation needs a settled view and two slow intervals in a row, this one and the one before.
  // The old flag is therefore saved before NoteArrowKeyTime overwrites it.
  fSmoothArrowScroll = !settling && !fastBefore && !fFastArrowRepeat;
  switch (direction) {
  case 0: Tarvo::CCellSheet::SelectItemToRight(extend); break;
  case 1: Tarvo::CCellSheet::SelectItemToLeft(extend); break;
  case 2: Tarvo::CCellSheet::SelectItemAbove(extend); break;
  default: Tarvo::CCellSheet::SelectItemBelow(extend); break;
  }
  // The flag holds for this one selection step, so scrolls from other sources are not animated.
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
  // Only a move along one axis and of no more than one view's size is animated; longer or diagonal
  // moves go straight to their target.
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
  // Made at the first real move and then reused. When it fires, it stops itself, ends the
  // scrolling state, redraws the view and releases the images of cells that are out of sight.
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
  // Each move starts the period afresh, so the timer fires only once scrolling has paused for the
  // whole of kScrollSettlePeriod.
  fScrollSettleTimer->ResetTime();
  if (fPrerequisites)
    StartRenditionPrerequisites();
}

// Tips are held back in the details and list views and whenever the cells may be moving or
// changing. Because BeginInlineRename's field turns the preference off, none are allowed during a
// rename either.
bool BrowserPane::TipsAllowed() const {
  if (!fRenderer || fViewMode == kDetailsView || fViewMode == kListView || fScrolling)
    return false;
  if (fHost->IsFrameAnimating() || fHost->IsLoading())
    return false;
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetShowToolTips();
}

// True means reject and false means delete, but only while cancelled is false. Callers must test
// cancelled first, since a dismissed alert also returns false.
bool BrowserPane::UsesRejectForDelete(bool single, bool& cancelled) {
  cancelled = false;
  bool useReject = PrefBool("UseRejectForDelete", true);
  const bool dontAsk = PrefBool("DNSAUseRejectForDelete", false);
  // With the question switched off, the stored choice is used without an alert, and it is reject
  // if nothing was stored.
  if (dontAsk)
    return useReject;
  MessageAlertSpec spec;
  spec.owner = GetAlertOwner();
  spec.style = Tarvo::kAlertStyle_YesNoCancel;
  spec.icon = Tarvo::kAlertIcon_Caution;
  spec.title = GetDialogTitle();
  spec.message = single ? "$$$/Kelvra/Alert/BrowserWindow/UseRejectForDeleteSingle=Do you want to "
                          "reject this file or delete it?"
                        : "$$$/Kelvra/Alert/BrowserWindow/UseRejectForDeleteMultiple=Do you want "
                          "to reject these files or delete them?";
  spec.message.ConvertZString();
  spec.detail = "$$$/Kelvra/Alert/Subtext/RejectOrDelete/Mac=Use View > Show Reject Files to hide "
                "or show files that have been rejected. You can also use Ctrl + Delete to "
                "delete an item.";
  spec.detail.ConvertZString();
  spec.defaultButton = Tarvo::kAlert_Yes.ID();
  spec.showCheckBox = true;
  // Yes is Reject, No is Cancel and Cancel is Delete. The cancel key
  // presses Cancel, never Delete.
  spec.buttonLabels = {{Tarvo::kAlert_Yes.ID(), CString("$$$/Kelvra/Alert/Button/Reject=Reject")},
                       {Tarvo::kAlert_No.ID(), CString("$$$/Kelvra/Alert/Button/Cancel=Cancel")},
                       {Tarvo::kAlert_Cancel.ID(), CString("$$$/Kelvra/Alert/Button/Delete=Delete")}};
  for (auto& label : spec.buttonLabels)
    label.second.ConvertZString();
  spec.cancelButton = Tarvo::kAlert_No.ID();
  const MessageAlertAnswer answer = RunMessageAlert(spec);
  // An alert closed without a button (or answered No) does nothing.
  if (answer.button != Tarvo::kAlert_Yes.ID() && answer.button != Tarvo::kAlert_Cancel.ID()) {
    // Returns before the preferences are written, so a ticked check box is not remembered when the
    // alert is cancelled.
    cancelled = true;
    return false;
  }
  useReject = answer.button == Tarvo::kAlert_Yes.ID();
  if (PPreferences* prefs = GetPreferences()) {
    // The choice is saved even with the box unticked, but it takes effect without asking only once
    // the second preference is true.
    prefs->SetBool(CString("UseRejectForDelete"), useReject);
    prefs->SetBool(CString("DNSAUseRejectForDelete"), answer.checked);
  }
  return useReject;
}

} // namespace KelvraUI
