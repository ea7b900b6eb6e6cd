//===- application/metadatapanel/PMetadataPane.cpp ------------------------===//
#include "application/metadatapanel/PMetadataPane.h"

#include <cstdio>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataPreferences.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PCreateTemplateDialog.h"
#include "application/metadatapanel/PPlacardFramePane.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PanelViews.h"
#include "application/shell/KeywordEditServices.h"
#include "application/shell/MetadataFieldServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "application/shell/UsageLogging.h"
#include "core/nodes/Infoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CStaticImage.h"
#include "framework/docking/CTabDock.h"
#include "framework/drawing/CIcon.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Connects the metadata list to the browser window, the flyout menu, the placards and the queue of
// pending edits. A change of selection reaches the list through ResetSelection, called when the
// panel is activated, selected, shown or follows the window. Commands pass from HandleCommand to
// the buttons, the flyout block and the template ids in turn, and then to the base class. Applied
// edits come back from the list through WriteEditedFields, which queues them per node and
// schedules one commit. The placards share the space above the list frame, so showing, hiding and
// restacking must shift the frame by matching amounts.
constexpr const char kListID[] = "Kelvra/MetadataPane/MetadataList";
constexpr const char kFrameID[] = "Kelvra/MetadataPane/myframe";
constexpr const char kBusyIconID[] = "Kelvra/MetadataPane/BusyIcon";
constexpr const char kApplyID[] = "Kelvra/MetadataPane/ApplyButton";
constexpr const char kCancelID[] = "Kelvra/MetadataPane/CancelButton";

CString PaneText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

/// ^1 replaced by the text.
CString WithParameter(const char* key, const CString& parameter) {
  std::string text = PaneText(key).UTF8String();
  // Only the first ^1 is replaced, and the inserted text is not searched again, so a file name
  // that itself contains ^1 stays intact. With a.jpg, "The file ^U^1^U cannot" becomes "The file
  // ^Ua.jpg^U cannot"; a text without the mark is returned unchanged.
  const std::string::size_type at = text.find("^1");
  if (at != std::string::npos)
    text.replace(at, 2, parameter.UTF8String());
  return CString::FromUTF8(text);
}

// Without an application the level is 0, the level at which CheckMetadataWrite shows its alerts.
int32_t DialogLevel(const ApplicationServices& services) {
  const PApplication* app = services.Application();
  return app != nullptr ? app->GetDisplayDialogs() : 0;
}

PBrowserTabPanel* MakePanel(PBrowserTabHub& hub) { return new MetadataPanelWithPane(hub); }

} // namespace

// Panel ----------------------------------------------------------------------------------------

MetadataPanelWithPane::MetadataPanelWithPane(PBrowserTabHub& hub)
    : PMetadataPanel(hub), fMenu(AcquireMetadataMenu()) {}

MetadataPanelWithPane::~MetadataPanelWithPane() { ReleaseMetadataMenu(); }

Tarvo::CMenu* MetadataPanelWithPane::GetFlyoutMenu() { return fMenu; }

Tarvo::CTabPane* MetadataPanelWithPane::MakePane(Tarvo::CTabDock& dock) {
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName("PMetadataPane.yvo", dock, nullptr);
  // The resource loader returns a plain CPane, so the type is checked here. A pane of another type
  // is deleted, and the base class then supplies its own pane; a null result takes the same path.
  if (auto* pane = dynamic_cast<PMetadataPane*>(built))
    return pane;
  delete built;
  return PMetadataPanel::MakePane(dock);
}

void MetadataPanelWithPane::ActivatePanel(BrowserWindow& window) {
  if (PMetadataList* list = FindMetadataList(window))
    list->ResetSelection();
}

void MetadataPanelWithPane::FollowSelection(BrowserWindow& window) {
  // A panel that is not selected skips the work. It misses nothing lasting, because the pane's
  // Select and DoShow take the selection again when it comes forward.
  if (!IsSelected() || Pane() == nullptr)
    return;
  if (PMetadataList* list = FindMetadataList(window))
    list->ResetSelection();
}

PMetadataList* FindMetadataList(const BrowserWindow& window) {
  return dynamic_cast<PMetadataList*>(window.FindChildPane(Tarvo::CObjID(kListID), true));
}

KeywordEditServices& GetKeywordEditServices() {
  // One function-local instance serves every caller and holds no data of its own: calls go on to
  // the PendingMetadataEdits singleton. The three editing calls drop a null node silently, so
  // callers need not test for one.
  static class KeywordEdits final : public KeywordEditServices {
  public:
    void AddKeyword(const Node& node, const CString& name, const CString& path,
                    bool writeHierarchical, const CString& outputDelimiter,
                    bool readHierarchical) override {
      if (node)
        Queue().AddKeyword(node, name, path, writeHierarchical, outputDelimiter, readHierarchical);
    }
    void RemoveKeyword(const Node& node, const CString& name, const CString& path,
                       bool writeHierarchical, const std::vector<CString>& inputDelimiters,
                       bool readHierarchical) override {
      if (node)
        Queue().RemoveKeyword(node, name, path, writeHierarchical, inputDelimiters,
                              readHierarchical);
    }
    void SetProperty(const Node& node, const CString& ns, const CString& property,
                     const CString& value) override {
      if (node)
        Queue().SetProperty(node, ns, property, value);
    }
    void ScheduleCommit(BrowserWindow* window) override { Queue().ScheduleCommit(window); }
    bool HasPendingEdits() override { return Queue().HasQueuedEdits(); }
    int WriteCheck(BrowserWindow* window) override { return CheckMetadataWrite(window); }

  private:
    static PendingMetadataEdits& Queue() { return PendingMetadataEdits::GetInstance(); }
  } edits;
  return edits;
}

MetadataFieldServices& GetMetadataFieldServices() {
  static struct Fields final : MetadataFieldServices {
    PreferenceFieldGroupList MetadataGroups() override {
      PreferenceFieldGroupList out;
      for (const MetadataGroup& group : GetMetadataGroups(true)) {
        PreferenceFieldGroup copy;
        copy.name = group.label;
        copy.category = group.id;
        for (const MetadataField& field : group.fields)
          copy.fields.push_back({field.label, static_cast<int32_t>(field.row), field.shown});
        // Set after the loop because FieldGroupState is given the copy and needs its fields in
        // place.
        copy.state = FieldGroupState(copy);
        out.push_back(std::move(copy));
      }
      return out;
    }
    void SetMetadataGroups(const PreferenceFieldGroupList& edited) override {
      MetadataGroupList groups = GetMetadataGroups(true);
      // Groups and fields are matched by position, not by name or id, so the edited list must keep
      // the order MetadataGroups returned. Just the visible flag is taken over; surplus entries on
      // either side are ignored, and fields without a counterpart keep their setting.
      for (size_t g = 0; g < groups.size() && g < edited.size(); ++g)
        for (size_t f = 0; f < groups[g].fields.size() && f < edited[g].fields.size(); ++f)
          groups[g].fields[f].shown = edited[g].fields[f].visible;
      // The qualification is required: inside this class the plain name finds the member function,
      // which takes another list type.
      KelvraUI::SetMetadataGroups(groups);
    }
    void RebuildMetadataPanels(const ApplicationServices& services) override {
      // Documents without a window and windows without a metadata list are passed over.
      // StartCalculation is used rather than ResetSelection, so the lists are told to recalculate
      // without being told to take a new selection.
      if (PApplication* app = services.Application())
        for (ShellDocument* document : app->BrowserDocuments())
          if (auto* doc = AsBrowserDocument(document); doc != nullptr && doc->GetWindow() != nullptr)
            if (PMetadataList* list = FindMetadataList(*doc->GetWindow()))
              list->StartCalculation();
    }
  } fields;
  return fields;
}

void InstallMetadataPanel() {
  // Both calls are made for their side effect: the first call constructs the function's static
  // builder, and the returned pointer is not needed here.
  PMetadataPane::GetPaneBuilder();
  PMetadataList::GetPaneBuilder();
  // It refines the side panels' plain Metadata panel, whichever comes first.
  RegisterStandardPanelMaker("metadataTab", &MakePanel, PanelMakerRank::kRefining);
  InstallMetadataPreferencesWriter();
  InstallOwnFileInfoLibrary();
  InstallMetadataTemplateDialog();
}

// Pane -----------------------------------------------------------------------------------------

PMetadataPane::PMetadataPane(Tarvo::CView& parent, Tarvo::CExpressView& view,
                             PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel),
      fBusy([this] { return BusyImage(); }, [this] { return GetWindow(); }) {}

PMetadataPane::~PMetadataPane() = default;

Tarvo::CViewBuilderBase* PMetadataPane::GetPaneBuilder() {
  static TabPaneBuilder<PMetadataPane, &PBrowserTabHub::GetMetadataPanel> builder("PMetadataPane");
  return &builder;
}

PMetadataList* PMetadataPane::GetMetadataList() const {
  return dynamic_cast<PMetadataList*>(FindChildPane(Tarvo::CObjID(kListID), true));
}

Tarvo::CStaticImage* PMetadataPane::BusyImage() const {
  return dynamic_cast<Tarvo::CStaticImage*>(FindChildPane(Tarvo::CObjID(kBusyIconID), true));
}

const char* PMetadataPane::ApplyImageName() {
  return GetUILanguageName() == CString("Japanese") ? "PMetadataJPNApply.png" : "PMetadataApply.png";
}

const char* PMetadataPane::CancelImageName() {
  return GetUILanguageName() == CString("Japanese") ? "PMetadataJPNCancel.png"
                                                    : "PMetadataCancel.png";
}

void PMetadataPane::InitializeView() {
  PBrowserTabPane::InitializeView();
  // Other languages keep the icons the buttons already have. The base class runs first, and a
  // button that cannot be found or is not a CIconButton is skipped.
  if (GetUILanguageName() != CString("Japanese"))
    return;
  const std::pair<const char*, const char*> buttons[] = {{kCancelID, CancelImageName()},
                                                         {kApplyID, ApplyImageName()}};
  for (const auto& [id, image] : buttons)
    if (auto* button = dynamic_cast<Tarvo::CIconButton*>(FindChildPane(Tarvo::CObjID(id), true)))
      button->SetIcon(Tarvo::CIconSet(image), false);
}

void PMetadataPane::AdjustView(const Tarvo::CRectL& delta) {
  // The base class adjusts first, so that the bounds read below are the new ones and the placards
  // are laid out for the current width.
  PBrowserTabPane::AdjustView(delta);
  if (IsVisible() && fPlacardShown) {
    Tarvo::CRectL bounds;
    GetBounds(bounds);
    LayoutPlacard(bounds.Width());
  }
}

void PMetadataPane::DoShow() {
  PBrowserTabPane::DoShow();
  if (PMetadataList* list = GetMetadataList())
    list->ResetSelection();
}

void PMetadataPane::Select() {
  // The list takes the selection before the base class selects the pane, since FollowSelection
  // ignores changes made while the panel was not selected.
  if (PMetadataList* list = GetMetadataList())
    list->ResetSelection();
  PBrowserTabPane::Select();
}

Tarvo::CView* PMetadataPane::GetListFrame() const {
  return FindChildPane(Tarvo::CObjID(kFrameID), true);
}

namespace {

// Moves the top edge and leaves the bottom where it is, so the view loses height instead of
// sliding down. A frame from 0 to 500 moved by 70 runs from 70 to 500; moving it by -70 restores
// it.
void MoveTopBy(Tarvo::CView& view, long dy) {
  Tarvo::CRectL bounds;
  view.GetEnclosureView(bounds);
  bounds.top += dy;
  view.SetEnclosureView(bounds);
}

void PlaceFilePlacard(PPlacardFramePane& settings, PPlacardFramePane& file, long frameRight,
                      bool stacked) {
  Tarvo::CRectL s;
  settings.GetEnclosureView(s);
  if (stacked) {
    // Stacked, the file placard takes the settings placard's left and right edges and starts 2
    // pixels below it. Its height is 68 - 2 = 66, the same as the settings placard made in
    // UpdatePlacard.
    file.SetEnclosureView(Tarvo::CRectL(s.left, s.bottom + 2, s.right, s.bottom + 68));
    return;
  }
  const long right =
      frameRight - 3 < s.left + 203 ? frameRight - 3 : s.right + 205;
  file.SetEnclosureView(
      Tarvo::CRectL(s.right + 3, s.top, std::max<long>(right, s.right + 3 + 100), s.bottom));
}

} // namespace

// Brings the placards in line with the preference, the window and the validity of the values, and
// can be called at any time. The frame is shifted only when fPlacardShown changes, so repeated
// calls do not move it further.
void PMetadataPane::UpdatePlacard() {
  PPreferences* preferences = GetPreferences();
  const bool wanted = preferences != nullptr && preferences->GetShowPlacard() &&
                      dynamic_cast<BrowserWindow*>(GetWindow()) != nullptr;
  Tarvo::CView* frame = GetListFrame();
  if (frame == nullptr)
    return;
  if (!wanted) {
    if (fPlacardShown) {
      fSettingsPlacard->Hide();
      fFilePlacard->Hide();
      // Undoes exactly the shift made when the placards were shown, which is why fPlacardStacked
      // must always describe the current arrangement.
      MoveTopBy(*frame, fPlacardStacked ? -138 : -70);
      fPlacardShown = false;
    }
    return;
  }
  // The placards are made at the first need and then reused. At this point the frame has not been
  // shifted, so its top edge is the right origin: the settings placard gets 120 by 66 pixels, 3
  // from the left and 2 from the top. Both start hidden until their values prove valid.
  if (fSettingsPlacard == nullptr) {
    Tarvo::CRectL enclosure;
    frame->GetEnclosureView(enclosure);
    const Tarvo::CRectL settings(enclosure.left + 3, enclosure.top + 2, enclosure.left + 123,
                                 enclosure.top + 68);
    fSettingsPlacard =
        new PPlacardFramePane(*this, settings, PPlacardFramePane::kSettingsPlacard);
    fFilePlacard = new PPlacardFramePane(
        *this, Tarvo::CRectL(settings.right + 3, settings.top, settings.right + 123, settings.bottom),
        PPlacardFramePane::kFilePlacard);
    fFilePlacard->SetPartner(fSettingsPlacard);
    fSettingsPlacard->Hide();
    fFilePlacard->Hide();
  }
  // Each placard is bound to its node before its values are computed, and IsValid is asked after
  // that; another order would judge the previous selection. The settings placard's answer decides
  // for both.
  fSettingsPlacard->BindNode();
  fSettingsPlacard->ComputeValues();
  fFilePlacard->BindNode();
  fFilePlacard->ComputeValues();
  const bool valid = fSettingsPlacard->IsValid();
  if (fPlacardShown && !valid) {
    fSettingsPlacard->Hide();
    fFilePlacard->Hide();
    MoveTopBy(*frame, fPlacardStacked ? -138 : -70);
    fPlacardShown = false;
  } else if (!fPlacardShown && valid) {
    Tarvo::CRectL bounds;
    GetBounds(bounds);
    // The arrangement is fixed before placing and shifting, as both depend on it. At 228 pixels or
    // less the placards are stacked, from 229 on they stand side by side.
    fPlacardStacked = bounds.Width() <= 228;
    Tarvo::CRectL frameBounds;
    frame->GetEnclosureView(frameBounds);
    PlaceFilePlacard(*fSettingsPlacard, *fFilePlacard, frameBounds.right, fPlacardStacked);
    // Side by side the placards need 2 + 66 + 2 = 70 pixels above the list. Stacking adds a second
    // placard and its gap, 66 + 2 = 68, which makes 138.
    MoveTopBy(*frame, fPlacardStacked ? 138 : 70);
    fSettingsPlacard->Show();
    fFilePlacard->Show();
    fPlacardShown = true;
  }
  // Covers placards that were already showing and stay valid for a new selection: they keep their
  // place and are redrawn with the new values.
  if (fPlacardShown) {
    fSettingsPlacard->RedrawView(false);
    fFilePlacard->RedrawView(false);
  }
}

void PMetadataPane::LayoutPlacard(long paneWidth) {
  Tarvo::CView* frame = GetListFrame();
  if (!fPlacardShown || frame == nullptr || fSettingsPlacard == nullptr)
    return;
  const bool stacked = paneWidth <= 228;
  Tarvo::CRectL frameBounds;
  frame->GetEnclosureView(frameBounds);
  if (stacked != fPlacardStacked) {
    // Moves the frame by the difference between the two arrangements, 138 - 70 = 68. Going from
    // 300 to 200 pixels wide adds 68; a further change to 190 adds nothing, because the state is
    // already stacked.
    MoveTopBy(*frame, stacked ? 68 : -68);
    fPlacardStacked = stacked;
  }
  PlaceFilePlacard(*fSettingsPlacard, *fFilePlacard, frameBounds.right, stacked);
}

bool PMetadataPane::IsHostVisible() const { return IsVisible(); }

// Commands ---------------------------------------------------------------------------------------

bool PMetadataPane::HandleButton(Tarvo::CObjID id) {
  const bool apply = id == Tarvo::CObjID(kApplyID);
  // Ids other than the two buttons are declined, so the callers can pass them on. For the buttons
  // the answer is true even when the list is missing or not in edit mode.
  if (!apply && id != Tarvo::CObjID(kCancelID))
    return false;
  PMetadataList* list = GetMetadataList();
  if (list != nullptr && list->IsEditMode())
    list->ApplyOrCancel(apply);
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  // After either button the keyboard focus goes back to the window's content pane, whether or not
  // there was anything to apply.
  if (window != nullptr)
    if (BrowserPane* content = window->GetNodeAdapter()->GetBrowserPane())
      content->BecomeBullseye(false);
  return true;
}

bool PMetadataPane::HandleMenu(const Tarvo::CMenuMessage& message) {
  PMetadataMenu::Command command;
  if (PMetadataMenu::IsCommand(message.ID(), command)) {
    PMetadataList* list = GetMetadataList();
    const int32_t inflation = list != nullptr ? list->GetFontInflation() : 0;
    switch (command) {
    case PMetadataMenu::kFind:
      message.SetEnabled(CanFindInLocation());
      break;
    case PMetadataMenu::kIncreaseFont:
      // The step up stays enabled through an inflation of 8 and is disabled from 9; the step down
      // needs an inflation above 0. Without a list both are disabled.
      message.SetEnabled(list != nullptr && inflation <= 8);
      break;
    case PMetadataMenu::kDecreaseFont:
      message.SetEnabled(list != nullptr && inflation > 0);
      break;
    case PMetadataMenu::kShowPlacard: {
      // Enabled either way: with the placard hidden the item is the way
      // to show it again.
      const bool on = GetPreferences() != nullptr && GetPreferences()->GetShowPlacard();
      message.SetEnabled(GetPreferences() != nullptr);
      message.SetChecked(on);
      break;
    }
    default:
      message.SetEnabled(true);
      break;
    }
    return true;
  }
  if (message.ID() == Tarvo::CObjID(Tarvo::CItemID("item/EditMetadataTemplate").Value()) ||
      message.ID() == Tarvo::CObjID(Tarvo::CItemID("item/AppendMetadata").Value()) ||
      message.ID() == Tarvo::CObjID(Tarvo::CItemID("item/ReplaceMetadata").Value())) {
    message.SetEnabled(true);
    return true;
  }
  return PBrowserTabPane::HandleMenu(message);
}

bool PMetadataPane::CanFindInLocation() const {
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  if (window == nullptr || window->GetDocument() == nullptr)
    return false;
  const KelvraCore::KelvraNodeRef leaf = window->GetDocument()->GetLeaf();
  // Only an answer of exactly 1 counts as yes, so any other result leaves Find disabled, as does a
  // missing document or leaf.
  return leaf && leaf->TestCapability(KelvraCore::kItemCanSearch, CoreArgHandle()) == 1;
}

bool PMetadataPane::HandleFlyoutCommand(PMetadataMenu::Command command) {
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  PMetadataList* list = GetMetadataList();
  switch (command) {
  case PMetadataMenu::kFind:
    // The find dialog's search of the location for any metadata.
    if (window != nullptr)
      window->WindowCommands().OpenMetadataSearch(*window);
    else
      Tarvo::RunWindowFromResourceName("PSearchDialog.yvo", Tarvo::GetAppModalOwner());
    break;
  case PMetadataMenu::kIncreaseFont:
    // The rows are rebuilt only when the size step reports a change, which spares the work at the
    // limit.
    if (list != nullptr && list->IncreaseFontSize())
      list->RebuildRows();
    break;
  case PMetadataMenu::kDecreaseFont:
    if (list != nullptr && list->DecreaseFontSize())
      list->RebuildRows();
    break;
  case PMetadataMenu::kPreferences:
    RunPreferencesDialogOnMetadata(window);
    break;
  case PMetadataMenu::kShowPlacard:
    // The preference is switched first because UpdatePlacard reads it to decide between showing
    // and hiding.
    if (PPreferences* preferences = GetPreferences())
      preferences->SetShowPlacard(!preferences->GetShowPlacard(), true);
    UpdatePlacard();
    break;
  case PMetadataMenu::kCreateTemplate:
    if (window != nullptr)
      RunMetadataTemplateDialog(window, nullptr);
    break;
  default:
    return false;
  }
  return true;
}

bool PMetadataPane::HandleTemplateCommand(const Tarvo::CObjID& id) {
  return HandleMetadataTemplateCommand(dynamic_cast<BrowserWindow*>(GetWindow()), id);
}

// Tries the three id prefixes in turn; a match also fills in the template's name. A matched Edit
// command counts as handled even without a window, so it does not travel on to other handlers.
bool HandleMetadataTemplateCommand(BrowserWindow* window, const Tarvo::CObjID& id) {
  CString name;
  if (TemplateNameOfCommand(id, "AppendMetadata", name)) {
    ApplyMetadataTemplate(window, name, PendingMetadataEdits::kAppendTemplate);
    return true;
  }
  if (TemplateNameOfCommand(id, "ReplaceMetadata", name)) {
    ApplyMetadataTemplate(window, name, PendingMetadataEdits::kReplaceTemplate);
    return true;
  }
  if (TemplateNameOfCommand(id, "EditMetadata", name)) {
    if (window != nullptr)
      RunMetadataTemplateDialog(window, &name);
    return true;
  }
  return false;
}

bool PMetadataPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  if (HandleButton(message.ID())) {
    LogUsageEvent(message.ID().GetNameString(), "PMetadataPane::HandleCommand");
    return true;
  }
  PMetadataMenu::Command command;
  // IsCommand fills in command, so it has to be tested first. The log gets the name of the whole
  // block, not of the single command.
  if (PMetadataMenu::IsCommand(message.ID(), command) && HandleFlyoutCommand(command)) {
    LogUsageEvent("Kelvra/MetadataMenu/Base", "PMetadataPane::HandleCommand");
    return true;
  }
  if (GetMetadataList() != nullptr && HandleTemplateCommand(message.ID())) {
    LogCommandEvent(message, "PMetadataPane::HandleCommand");
    return true;
  }
  return PBrowserTabPane::HandleCommand(message);
}

bool PMetadataPane::HandleValue(const Tarvo::CValueMessage& message) {
  if (HandleButton(message.ID()))
    return true;
  return PBrowserTabPane::HandleValue(message);
}

// A list in view mode, or none at all, lets the pane go at once. In edit mode, unapplied changes
// are settled first; without changes the edit field is closed and the list returns to view mode.
bool PMetadataPane::ConfirmSurrender(bool force) {
  PMetadataList* list = GetMetadataList();
  if (list == nullptr || !list->IsEditMode())
    return true;
  // The IsConfirmShowing test keeps a second call that comes while the question is open from
  // asking it again.
  if (list->ChangesPending() && !list->IsConfirmShowing()) {
    bool asked = false;
    if (PPreferences* preferences = GetPreferences())
      preferences->GetBool(CString("DNSAMetadataNotAppliedYet"), asked);
    list->ApplyOrCancel(list->ConfirmApplyChanges());
    return asked;
  }
  list->CloseEditField();
  list->SetViewMode(1);
  list->RedrawView(false);
  (void)force;
  return true;
}

// Write check and writing ---------------------------------------------------------------------------

int PMetadataPane::WriteCheck(BrowserWindow* window) { return CheckMetadataWrite(window); }

int CheckMetadataWrite(BrowserWindow* window) {
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr || adapter->GetSelectionCount() == 0)
    return 0;
  const KelvraCore::NodeList& selection = adapter->GetSelection(false);
  const int32_t level = DialogLevel(window->GetServices());
  if (selection.size() == 1) {
    const auto& node = selection.front();
    if (!node)
      return 0;
    bool alerted = false;
    // A file that cannot store XMP brings up an alert but is not refused for that reason: the
    // result is still 1 unless it is also write protected, and WriteEditedFields later skips it.
    // The alerted flag prevents a second alert for the same file.
    if (level == 0 && NodeCanSetXmp(node, CoreArgHandle()) == 0) {
      ShowAlert(window,
                WithParameter("$$$/Kelvra/Metadata/Alert/DoesNotStoreXMP2=The file ^U^1^U cannot "
                              "store XMP metadata.  No changes will occur.",
                              node->GetName()),
                CString());
      alerted = true;
    }
    if (NodeIsWriteProtected(node, CoreArgHandle()) == 1 ||
        NodeIsNeverWritable(node, CoreArgHandle()) == 1) {
      if (level == 0 && !alerted)
        ShowAlert(window,
                  WithParameter("$$$/Kelvra/Metadata/Alert/FileReadOnly2=The file ^U^1^U cannot be "
                                "modified. Metadata cannot be saved in a read-only file.",
                                node->GetName()),
                  CString());
      return 0;
    }
    return 1;
  }
  MetadataNodeList nodes(selection.begin(), selection.end());
  // With several files the answer is 1 without a question when alerts are off or no node says no.
  // Write protection is not tested here for a group; WriteEditedFields leaves out such files one
  // by one.
  if (level != 0 || AllNodesCanSetXmp(nodes))
    return 1;
  AlertRequest request;
  request.owner = window;
  request.message = PaneText(
      "$$$/Kelvra/Metadata/MetadataItem/MetadataWriteAbilityMix2=The metadata of some of the "
      "selected items cannot be changed. Do you want to continue and apply the changes to some of "
      "the selected items only?");
  request.style = 7;
  request.key = "DNSAMetadataMultipleFileWriteAbilityMixed";
  return ShowDontShowAgainAlert(request) ? 1 : 0;
}

void PMetadataPane::WriteEditedFields(PMetadataList& list) {
  PendingMetadataEdits& edits = PendingMetadataEdits::GetInstance();
  bool added = false;
  for (const auto& node : list.Selection()) {
    if (!node || !node->IsLive())
      continue;
    // 2 stands for not known, being neither the yes nor the no of NodeCanSetXmp. As the test below
    // excludes a file only on 0, one whose content infoset status is 0 is not ruled out for lack
    // of an answer.
    int canSet = 2;
    if (node->GetInfosetStatus(KelvraCore::kItemContentInfoset) != 0)
      canSet = NodeCanSetXmp(node, CoreArgHandle());
    node->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    if (NodeIsWriteProtected(node, CoreArgHandle()) == 1 || canSet == 0 ||
        NodeIsExternalEditInProgress(node, CoreArgHandle()) == 1)
      continue;
    for (const MetadataGroup& group : list.Groups())
      for (const MetadataField& field : group.fields) {
        if (!field.edited)
          continue;
        // The stored value goes first, so a pick-list field queues its raw value and not the text
        // shown in the row. A field without a raw value queues its text, which may be empty when
        // the user has cleared it.
        edits.SetProperty(node, CString(field.namespaceURI), CString(field.property),
                          field.rawValue.IsEmpty() ? field.value : field.rawValue);
        added = true;
      }
  }
  // One commit is scheduled after all nodes and fields are queued, and none when no field was
  // edited or every node was skipped.
  if (added)
    edits.ScheduleCommit(list.GetBrowserWindow());
}

} // namespace KelvraUI
