//===- application/content/PaneSelectionCommands.cpp - Commands on the pane's selection ===//
//
// The commands on the selection that push undoable tasks (trash, ratings,
// labels), their menu items, the Open With applications and the
// selection-derived flags of the menus.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneSelectionCommands.h"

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
#include "application/content/DevelopSettingsPaste.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneInlineRename.h"
#include "application/content/RatingTasks.h"
#include "application/content/SmoothScroll.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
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

// The node's capability and descriptor bits the commands ask.
constexpr int32_t kCommandCanDelete = 0x4;
constexpr int32_t kCommandCanLabelOrRate = 0x20000;
// Asked through TestDescriptor, while the two bits above go to TestCapability. The two calls
// number their bits separately: 0x200 is the lock here and kCanGetThumbnail as a capability, so a
// constant must stay with its own call.
constexpr int32_t kCommandLockedByUser = 0x200;

// Gives fallback both without preferences and when GetBool reports failure. In the second case
// value is set again, so nothing a failed read may have left in it gets out.
bool PrefBool(const char* key, bool fallback) {
  PPreferences* prefs = GetPreferences();
  bool value = fallback;
  if (prefs != nullptr && !prefs->GetBool(CString(key), value))
    value = fallback;
  return value;
}

} // namespace

PaneSelectionCommands::PaneSelectionCommands(BrowserPane& pane, PaneSite& site)
    : fPane(pane), fSite(site) {}

PaneSelectionCommands::~PaneSelectionCommands() = default;

// Commands on the selection -------------------------------------------------------------------

bool PaneSelectionCommands::DeleteNodes(const KelvraCore::NodeList& nodes, int32_t option,
                                        bool undoable) {
  // Tested before the editor is touched, so a call with no nodes leaves a rename in progress
  // alone.
  if (nodes.empty())
    return false;
  // Comes before the operator is made, so the typed name is dropped even when no operator results
  // and the answer is false.
  fPane.Renaming().CloseEditFieldWithoutCommit();
  const KelvraCore::OperatorRef op = KelvraCore::KelvraNode::MoveToTrash(
      nodes, KelvraCore::CallbackRef(), option, false, CString());
  if (!op)
    return false;
  // The operator goes one of two ways: into a task on the undo stack, with no Start call here, or
  // started directly, which leaves nothing to undo.
  if (undoable) {
    GetUndoStack().Do(new DeleteTask(fPane.GetHost().GetServices(), fPane.GetBrowserWindow(), op));
  } else {
    op->Start();
  }
  // Says only that the operator was handed on; no outcome of the move is read here.
  return true;
}

// Open With ---------------------------------------------------------------------------------

void PaneSelectionCommands::CollectSelectionOpeners(const KelvraCore::NodeList& nodes,
                                                    const std::function<double()>& now,
                                                    double budget,
                                                    std::vector<KelvraCore::Opener*>& applications,
                                                    KelvraCore::Opener*& defaultApplication) {
  applications.clear();
  defaultApplication = nullptr;
  // With a start at 5.000 s and a budget of 0.01 the deadline is 5.010, and a later node whose
  // turn comes at 5.010 or after is not examined.
  const double deadline = now() + budget;
  std::vector<std::string> extensions;
  bool first = true;
  for (const KelvraNodeRef& node : nodes) {
    // The first node is exempt from the clock, so even a budget of 0 examines one.
    if (!first && now() >= deadline)
      break;
    // Cleared before the kind of node is tested, so a folder at the front uses up the exemption
    // although it adds nothing.
    first = false;
    if (!node || node->IsContainer() || node->IsApplication() || node->IsCollectionFile() ||
        node->IsLink())
      continue;
    // Overwritten by each file that gets this far, which is why the last one's default remains.
    defaultApplication = node->GetDefaultOpener();
    Tarvo::CString extension;
    node->GetName().GetExtension(extension);
    // Lowercase makes "JPG" and "jpg" one extension, so its openers are looked up once below.
    extension.SetLowercase();
    if (std::find(extensions.begin(), extensions.end(), extension.UTF8String()) == extensions.end())
      extensions.push_back(extension.UTF8String());
  }
  // Intersects the openers of all collected extensions, in the order of the first one's list. If
  // jpg offers A, B, C and png offers B, C, D, the list starts as A, B, C and loses A, leaving B,
  // C.
  bool firstExtension = true;
  for (const std::string& extension : extensions) {
    std::vector<KelvraCore::Opener*> offered;
    // An extension without a list leaves offered empty, and that empties the whole result.
    if (KelvraCore::OpenerList* list =
            KelvraCore::GetOpenersForExtension(Tarvo::CString::FromUTF8(extension)))
      offered = *list;
    // The flag cannot be replaced by a test for an empty list: an intersection that has already
    // become empty would be filled again by the next extension.
    if (firstExtension) {
      applications = offered;
      firstExtension = false;
    } else {
      std::erase_if(applications, [&](KelvraCore::Opener* a) {
        return std::find(offered.begin(), offered.end(), a) == offered.end();
      });
    }
  }
}

// The returned reference is to the member list, which the next examination rewrites; a caller that
// keeps the openers longer must copy them, as BuildOpenWithGroup does.
const std::vector<KelvraCore::Opener*>&
PaneSelectionCommands::GetSelectionOpeners(KelvraCore::Opener*& defaultApplication) {
  // Fetched before the flag is tested, because gathering the nodes anew is what makes the kept
  // openers stale. In the other order an old list could be returned for a new selection.
  const KelvraCore::NodeList& nodes = fPane.GetSelectedNodes(false); // may gather anew
  if (!fOpenersValid) {
    CollectSelectionOpeners(
        nodes, [] { return Tarvo::CSystemTime::Now().Seconds(); }, kOpenersBudget,
        fSelectionOpeners, fSelectionDefaultOpener);
    // Set also when the budget ended the examination early, so that result is kept until
    // ForgetOpeners and not continued on the next call.
    fOpenersValid = true;
  }
  defaultApplication = fSelectionDefaultOpener;
  return fSelectionOpeners;
}

void PaneSelectionCommands::BuildOpenWithGroup(std::vector<KelvraCore::Opener*>& applications,
                                               KelvraCore::Opener*& defaultApplication) {
  applications.clear();
  defaultApplication = nullptr;
  const KelvraCore::NodeList& nodes = fPane.GetSelectedNodes(false);
  if (nodes.empty())
    return;
  // A single file bypasses both the time budget and the kept list and is asked directly.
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

bool PaneSelectionCommands::MoveSelectionToTrash() {
  // Held by value, so the list stays the same while DeleteNodes closes the editor and works on it.
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(true);
  return DeleteNodes(nodes, 0, true);
}

// One deletable node is enough, so the command may still meet nodes that cannot be deleted. Only
// an answer of 1 counts; an empty selection gives false.
bool PaneSelectionCommands::CanDeleteSelection() {
  for (const KelvraNodeRef& node : fPane.GetSelectedNodes(false))
    if (node && node->TestCapability(kCommandCanDelete, KelvraCore::CallbackRef()) == 1)
      return true;
  return false;
}

// The same node must pass both tests: two locked files and one free one give true. The comparisons
// differ on purpose of effect: an ability not answered with 1 counts as missing, while a lock not
// answered with 1 counts as open.
bool PaneSelectionCommands::CanLabelOrRateSelection() {
  for (const KelvraNodeRef& node : fPane.GetSelectedNodes(false))
    if (node && node->TestCapability(kCommandCanLabelOrRate, KelvraCore::CallbackRef()) == 1 &&
        node->TestDescriptor(kCommandLockedByUser, KelvraCore::CallbackRef()) != 1)
      return true;
  return false;
}

namespace {

// Enables the label and rating items that locate finds and names the five
// label items after the preferences' label names.
template <typename Locate> bool PrepareLabelRatingItems(bool enabled, bool indent, Locate locate) {
  // Items that locate does not find are skipped, so a menu holding only some of the commands works
  // too.
  for (const LabelRatingCommand& command : kLabelRatingCommands)
    if (Tarvo::CMenuItem* item = locate(LabelRatingCommandID(command)))
      item->SetEnabled(enabled, nullptr, 0);
  PPreferences* prefs = GetPreferences();
  for (const LabelRatingCommand& command : kLabelRatingCommands) {
    // The label command with value 0 keeps the text it has; only the others take a name from the
    // preferences.
    if (command.kind != LabelRatingCommand::kLabel || command.value == 0)
      continue;
    if (Tarvo::CMenuItem* item = locate(LabelRatingCommandID(command))) {
      // Without preferences the name is empty, and the item's text becomes empty or just the two
      // spaces. With indent, "Red" becomes "  Red".
      const CString name = prefs != nullptr ? prefs->GetLabelName(command.value) : CString();
      item->SetText(indent ? CString::FromUTF8("  " + name.UTF8String()) : name, nullptr, 0);
    }
  }
  return enabled;
}

} // namespace

bool PaneSelectionCommands::PrepareLabelRatingMenu(Tarvo::CMenu& menu, bool indent) {
  return PrepareLabelRatingItems(CanLabelOrRateSelection(), indent,
                                 [&](Tarvo::CItemID id) { return menu.LocateItem(id); });
}

namespace {
// One mark for all panes: the first pane that rebuilds the presets clears it for the others.
bool gRebuildRawPresets = false;
} // namespace

bool PaneSelectionCommands::GetRebuildRawPresets() { return gRebuildRawPresets; }
void PaneSelectionCommands::SetRebuildRawPresets(bool on) { gRebuildRawPresets = on; }

bool PaneSelectionCommands::PrepareMenuBar(Tarvo::CMenuBar* bar) {
  if (bar == nullptr || (!fPane.AreMenusDirty() && !IsInBackgroundOrModal()))
    return false;
  if (gRebuildRawPresets)
    if (auto* converter = dynamic_cast<Velmira::GloamFormat*>(KelvraCore::GetGloamFormat())) {
      // The presets are built before the menus are refreshed, so the refresh can find the new
      // ones. The mark is cleared only in this branch; without the converter it stays set for a
      // later preparation.
      converter->BuildGloamPresets();
      fPane.GetHost().GetServices().Browser().RefreshGloamPresetMenus();
      gRebuildRawPresets = false;
    }
  if (Tarvo::CMenu* tools = bar->LocateMenu(Tarvo::CMenuID("Tools"))) {
    // A disposed pane is not asked for its adapter; the template menus are then filled with a null
    // one.
    ClassicBrowserNodeAdapter* adapter = fPane.IsDisposed() ? nullptr : &fPane.GetAdapter();
    ContextMenuServices(fPane.GetHost().GetServices()).FillTemplateMenus(*tools, adapter);
  }
  PrepareLabelRatingItems(CanLabelOrRateSelection(), true,
                          [&](Tarvo::CItemID id) { return bar->LocateItem(id); });
  // Reported last, when the items are up to date; the early return above does not reach it.
  fSite.MenusPrepared();
  return true;
}

bool PaneSelectionCommands::CopyDevelopSettings() {
  // The flag dates from the last UpdateDevelopSettingsState and the selection may have changed
  // since, so the count and kind of node are tested again below.
  if (!fDevelopSettingsForOne)
    return false;
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(false);
  if (nodes.size() != 1 || !nodes.front() || nodes.front()->IsContainer())
    return false;
  auto* converter = dynamic_cast<Velmira::GloamFormat*>(KelvraCore::GetGloamFormat());
  const ZFileSpec spec = nodes.front()->GetFileSpec();
  return converter != nullptr && spec.IsValid() && converter->CopyGloamSettings(spec);
}

// The rating is narrowed to 16 bits, so callers must stay within that range: 40000 would arrive as
// -25536. An empty selection pushes no task and so adds no empty undo step.
void PaneSelectionCommands::SetSelectionRating(int32_t rating) {
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(new SetRatingTask(fPane.GetHost().GetServices(), nodes, static_cast<int16_t>(rating), false));
}

void PaneSelectionCommands::AdjustSelectionRating(int32_t step) {
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(new AdjustRatingTask(fPane.GetHost().GetServices(), nodes, static_cast<int16_t>(step), false));
}

void PaneSelectionCommands::ToggleSelectionRating() {
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(new ToggleRatingTask(fPane.GetHost().GetServices(), nodes, false));
}

// Unlike a rating, the label is passed on at its full 32 bits.
void PaneSelectionCommands::SetSelectionLabel(int32_t label) {
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(false);
  if (!nodes.empty())
    GetUndoStack().Do(new SetLabelTask(fPane.GetHost().GetServices(), nodes, label, false));
}

bool PaneSelectionCommands::UsesRejectForDelete(bool single, bool& cancelled) {
  cancelled = false;
  // With nothing stored this gives true and the next line false, so the question is asked. Once
  // the second key is set, the stored choice is returned without an alert.
  bool useReject = PrefBool("UseRejectForDelete", true);
  const bool dontAsk = PrefBool("DNSAUseRejectForDelete", false);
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
  // The default is the button labelled Reject below, not the one labelled Delete.
  spec.defaultButton = Tarvo::kAlert_Yes.ID();
  spec.showCheckBox = true;
  // Yes is Reject, No is Cancel and Cancel is Delete. The cancel key
  // presses Cancel, never Delete.
  spec.buttonLabels = {
      {Tarvo::kAlert_Yes.ID(), CString("$$$/Kelvra/Alert/Button/Reject=Reject")},
      {Tarvo::kAlert_No.ID(), CString("$$$/Kelvra/Alert/Button/Cancel=Cancel")},
      {Tarvo::kAlert_Cancel.ID(), CString("$$$/Kelvra/Alert/Button/Delete=Delete")}};
  // Taken by reference so that the labels in spec are converted; a loop by value would change only
  // copies.
  for (auto& label : spec.buttonLabels)
    label.second.ConvertZString();
  spec.cancelButton = Tarvo::kAlert_No.ID();
  const MessageAlertAnswer answer = RunMessageAlert(spec);
  // An alert closed without a button (or answered No) does nothing.
  if (answer.button != Tarvo::kAlert_Yes.ID() && answer.button != Tarvo::kAlert_Cancel.ID()) {
    // False is also the answer for Delete, so a caller must look at cancelled before it acts on
    // the result. Returning here also drops the state of the check box.
    cancelled = true;
    return false;
  }
  // Only Yes and Cancel get this far, so anything but Yes means Delete.
  useReject = answer.button == Tarvo::kAlert_Yes.ID();
  // The choice is stored even with the box unchecked, but then the question comes again. Delete
  // with the box checked stores false and true, and the next call returns false at once with
  // cancelled false.
  if (PPreferences* prefs = GetPreferences()) {
    prefs->SetBool(CString("UseRejectForDelete"), useReject);
    prefs->SetBool(CString("DNSAUseRejectForDelete"), answer.checked);
  }
  return useReject;
}

void PaneSelectionCommands::UpdateDevelopSettingsState(bool verifyFiles) {
  // Cleared first, so each early return below leaves no flag from an earlier selection.
  fDevelopSettingsAvailable = fDevelopSettingsForOne = fDevelopSettingsUnsure = false;
  if (fPane.GetBrowserWindow() == nullptr || KelvraCore::GetGloamFormat() == nullptr)
    return;
  const KelvraCore::NodeList& nodes = fPane.GetSelectedNodes(false);
  for (const BrowserNodeRef& node : nodes) {
    if (!node || node->IsContainer())
      continue;
    // Only on request, and only for JPEG and TIFF files that can give a thumbnail; a file whose
    // MIME type cannot be had is passed over.
    if (verifyFiles && node->TestCapability(kCanGetThumbnail, KelvraCore::CallbackRef()) == 1) {
      CString mime;
      if (node->GetMimeType(&mime, KelvraCore::CallbackRef()) &&
          (mime.UTF8String() == "image/jpeg" || mime.UTF8String() == "image/tiff"))
        node->VerifyExternalChanges();
    }
    // Requested for each file the loop reaches; the loop ends at the first that qualifies, so
    // files after it get no request from here.
    node->RequestInfoset(KelvraCore::kItemContentInfoset, KelvraCore::kPriorityNormal,
                         KelvraCore::kLevelUnlimited);
    // A file the converter's handler claims qualifies, whether or not that
    // handler draws its thumbnail (the built-in converter leaves drafts to
    // the raw's own preview), and so does a raw it may yet take.
    const uint8_t claimed = node->TestCapability(kCanDoGloam, KelvraCore::CallbackRef());
    const uint8_t possible = node->TestCapability(kPossibleGloam, KelvraCore::CallbackRef());
    if (claimed == 1 || possible == 1) {
      fDevelopSettingsAvailable = true;
      // Counts the whole selection, skipped nodes included: one raw file selected together with a
      // folder can take settings but is not the only item.
      fDevelopSettingsForOne = nodes.size() == 1;
      return;
    }
    // Not known yet: the flags are made again when a menu asks.
    if (claimed != 0 || possible != 0)
      fDevelopSettingsUnsure = true;
  }
}

void PaneSelectionCommands::UpdateIngredientsState() {
  fSingleItemHasIngredients = false;
  const KelvraCore::NodeList& nodes = fPane.GetSelectedNodes(false);
  if (nodes.size() != 1 || !nodes.front() || nodes.front()->IsContainer())
    return;
  const BrowserNodeRef& node = nodes.front();
  // Without good metadata the flag stays false and the metadata is requested, so a later call has
  // to run once it is there for the flag to turn true.
  if (node->GetInfosetStatus(KelvraCore::kQuickMetadataInfoset) != KelvraCore::kStatusGood) {
    node->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityNormal,
                         KelvraCore::kLevelUnlimited);
    return;
  }
  fSingleItemHasIngredients = node->TestDescriptor(kHasIngredients, KelvraCore::CallbackRef()) == 1;
}

} // namespace KelvraUI
