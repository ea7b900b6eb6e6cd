//===- application/dialogs/PPreferencesDialog.cpp -------------------------===//
//
// The dialog's frame: construction, the panel list and switcher, OK and
// Cancel, the immediate actions, script panels and script events. The
// settings themselves are in PreferenceSettings.cpp.
//
//===----------------------------------------------------------------------===//
#include "application/dialogs/PPreferencesDialog.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OpenerAssociations.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/PPreferencesMetadataList.h"
#include "application/dialogs/PPreferencesOpenersList.h"
#include "application/dialogs/PreferencePanels.h"
#include "application/dialogs/PreferencesPivotList.h"
#include "application/dialogs/PreferencesScriptList.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/panels/PanelRegistry.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CompanionLauncher.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/MetadataFieldServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UsageLogging.h"
#include "core/search/RecentFiles.h"
#include "core/foldercache/CacheOptimizer.h"
#include "framework/controls/CListBox.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CSwitchPane.h"
#include "framework/windows/CWindowBuilder.h"
#include "platform/app/PlatDesktop.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {
/// Set while RunPreferencesDialogOnMetadata runs the dialog.
bool gOpenOnMetadata = false;
} // namespace

namespace {

constexpr char kDialogPrefix[] = "Kelvra/PreferencesDialog/";
constexpr int32_t kEventCreate = 1;
constexpr int32_t kEventDestroy = 2;
constexpr int32_t kEventOK = 17;
constexpr int32_t kEventCancel = 18;

PPreferencesDialog* gCurrent = nullptr;

bool StartCacheCompaction(PApplication* application, std::function<void()> done);
bool ChooseFolder(Tarvo::CWindow* owner, const CString& start, CString& chosen);

CObjID DialogId(const char* name) { return CObjID((std::string(kDialogPrefix) + name).c_str()); }

class PreferencesBuilder : public Tarvo::CWindowBuilder<PPreferencesDialog> {
public:
  PreferencesBuilder() : Tarvo::CWindowBuilder<PPreferencesDialog>("PPreferencesDialog") {}
};

bool Ask(PPreferencesDialog& dialog, const char* message, const char* key) {
  AlertRequest request;
  request.owner = &dialog;
  request.message = Localised(message);
  request.style = 1;
  request.key = key;
  request.persistent = true;
  return ShowDontShowAgainAlert(request);
}

} // namespace

PPreferencesDialog::PPreferencesDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view), fServices(ServicesOfOwner(owner)) {
  fGroups = fServices.MetadataFields().MetadataGroups();
  if (PPreferences* prefs = GetPreferences())
    prefs->GetBool(CString("HideUnknownOpeners"), fValues.hideUnknownOpeners);
  PPreferencesMetadataList::GetPaneBuilder();
  PPreferencesOpenersList::GetPaneBuilder();
  PreferencesPivotList::GetPaneBuilder();
  PreferencesScriptList::GetPaneBuilder();
  gCurrent = this;
}

PPreferencesDialog::~PPreferencesDialog() {
  Dispatch(kEventDestroy);
  // The script UI bound to the dialog lets go of it.
  fServices.Scripts().ScriptUICommand(Tarvo::CCommandMessage(this, Tarvo::kMsg_DisposePane));
  DestructWindow();
  if (fWendlinWindow != nullptr)
    fWendlinWindow->release();
  if (gCurrent == this)
    gCurrent = nullptr;
}

NbCore::LiveObject* PPreferencesDialog::GetWendlinWindow() {
  if (fWendlinWindow == nullptr)
    fWendlinWindow = MakeWendlinWindow(*this);
  return fWendlinWindow;
}

Tarvo::CViewBuilderBase* PPreferencesDialog::GetBuilder() {
  static PreferencesBuilder builder;
  return &builder;
}

PPreferencesDialog* PPreferencesDialog::GetCurrent() { return gCurrent; }

Tarvo::CView* PPreferencesDialog::Find(const char* name) const { return FindChildPane(DialogId(name), true); }

Tarvo::CPushButton* PPreferencesDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(Find("OKButton"));
}

Tarvo::CPushButton* PPreferencesDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(Find("CancelButton"));
}

Tarvo::CListBox* PPreferencesDialog::PanelList() const { return dynamic_cast<Tarvo::CListBox*>(Find("PanelList")); }

Tarvo::CSwitchPane* PPreferencesDialog::PanelSwitcher() const {
  return dynamic_cast<Tarvo::CSwitchPane*>(Find("PanelSwitcher"));
}

PPreferencesOpenersList* PPreferencesDialog::GetOpenersList() const {
  return dynamic_cast<PPreferencesOpenersList*>(Find("Openers/OpenersList"));
}

int32_t PPreferencesDialog::CurrentCaseIndex() const {
  Tarvo::CSwitchPane* switcher = PanelSwitcher();
  return switcher != nullptr ? static_cast<int32_t>(switcher->GetCaseIndex()) : 1;
}

void PPreferencesDialog::Dispatch(int32_t kind) {
  DispatchPreferencesEvent(kind, {});
}

void PPreferencesDialog::InitializeView() {
  ReadSettings();
  Tarvo::CDialog::InitializeView();
  RebuildPanelList();
  Tarvo::CSwitchPane* switcher = PanelSwitcher();
  Tarvo::CListBox* list = PanelList();
  // No inspector panels: no inspector case.
  if (PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
      switcher != nullptr && registry->Panels().empty()) {
    const CObjID pivot = DialogId("Pivot/PivotCase");
    if (Tarvo::CCasePane* pane = switcher->GetCaseByID(pivot)) {
      const unsigned long index = switcher->CaseIDToIndex(pivot);
      if (switcher->GetCaseID() == pivot)
        switcher->SetCaseIndex(1);
      delete pane;
      if (list != nullptr && index >= 1 && static_cast<long>(index) <= list->ItemCount())
        list->RemoveItem(static_cast<long>(index), true, false);
    }
  }
  // The panel shown last; one outside the rows is ignored (0 or below as
  // well as beyond the count).
  if (switcher != nullptr) {
    int32_t panel = 1;
    if (PPreferences* prefs = GetPreferences())
      prefs->GetLong(CString("PreferencePanel"), panel);
    const long rows = list != nullptr ? list->ItemCount() : static_cast<long>(switcher->GetCaseCount());
    if (panel >= 1 && panel <= rows)
      switcher->SetCaseIndex(static_cast<unsigned long>(panel));
    else if (switcher->GetCaseIndex() == 0 && switcher->GetCaseCount() > 0)
      switcher->SetCaseIndex(1);
  }
  if (gOpenOnMetadata)
    ShowMetadataPanel();
  ShowLogoForCase();
  SetUpPopups();
  BuildPlacesCheckBoxes(*this);
  if (auto* box = Check("Label/LabelControlKeyCheck"))
    box->SetTitle(Localised("$$$/Kelvra/PreferencesDialog/Label/LabelCommandKeyCheckMac=Require the Control Key "
                            "to Apply Labels and Ratings"));
  if (auto* text = dynamic_cast<Tarvo::CStaticText*>(Find("General/RevealScriptsLabel")))
    text->SetText(Localised("$$$/Kelvra/PreferencesDialog/RevealScriptsLabelMac=Reveal Scripts in File Manager"),
                  false);
  RefreshControls(false);
  RecordOpening();
  if (PlacesModel* places = PlacesModel::Instance())
    places->BeginEdit();
  PivotViewPanelRegistry::Instance()->BeginEdit();
  if (PPreferences* prefs = GetPreferences()) {
    prefs->GetStringArray(CString("DisabledScripts"), fDisabledAtOpening);
    prefs->GetStringArray(CString("PermittedStartupScripts"), fPermittedAtOpening);
  }
  fInitialised = true;
}

void PPreferencesDialog::DoOpen() {
  Tarvo::CDialog::DoOpen();
  Dispatch(kEventCreate);
}

void PPreferencesDialog::Show() {
  if (PPreferences* prefs = GetPreferences())
    prefs->RestoreWindowBounds(CString("PreferencesDialog"), *this, true, false);
  Tarvo::CDialog::Show();
}

void PPreferencesDialog::Hide() {
  if (PPreferences* prefs = GetPreferences())
    prefs->SaveWindowBounds(CString("PreferencesDialog"), *this);
  Tarvo::CDialog::Hide();
}

// Panels ---------------------------------------------------------------------------------------

void PPreferencesDialog::RebuildPanelList() {
  Tarvo::CListBox* list = PanelList();
  Tarvo::CSwitchPane* switcher = PanelSwitcher();
  if (list == nullptr || switcher == nullptr)
    return;
  list->RemoveAllItems(false, false);
  for (unsigned long i = 1; i <= switcher->GetCaseCount(); ++i)
    if (Tarvo::CCasePane* pane = switcher->GetCaseByIndex(i))
      list->AppendItem(new Tarvo::CListBoxItem(*list, pane->Title(), Tarvo::CFlags<unsigned long>(0), 0, nullptr),
                       false, false);
  list->UpdateItems(false);
}

void PPreferencesDialog::SyncPanelList(bool redraw) {
  if (Tarvo::CListBox* list = PanelList())
    list->SetSelectedPosition(CurrentCaseIndex(), redraw);
}

void PPreferencesDialog::ShowLogoForCase() {
  Tarvo::CView* logo = Find("Meta/XMPLogo");
  Tarvo::CSwitchPane* switcher = PanelSwitcher();
  if (logo == nullptr)
    return;
  if (switcher != nullptr && switcher->GetCaseID() == DialogId("Meta/MetadataCase"))
    logo->Show();
  else
    logo->Hide();
}

void PPreferencesDialog::ShowMetadataPanel() {
  if (Tarvo::CSwitchPane* switcher = PanelSwitcher())
    switcher->SetCaseID(DialogId("Meta/MetadataCase"));
  ShowLogoForCase();
  SyncPanelList(false);
}

int32_t PPreferencesDialog::AddPanel(const CString& title) {
  Tarvo::CSwitchPane* switcher = PanelSwitcher();
  if (switcher == nullptr || fScriptPanelCount >= kScriptPanelLimit)
    return fScriptPanelCount;
  auto* panel = new PPreferencePanel(*switcher, Tarvo::CRectL(0, 0, switcher->Bounds().Width(), switcher->Bounds().Height()),
                                     fScriptPanelCount, title);
  panel->InitializeView();
  RebuildPanelList();
  SyncPanelList(false);
  return fScriptPanelCount++;
}

Tarvo::CView* PPreferencesDialog::GetPanelWendlinPane(int32_t index) const {
  Tarvo::CSwitchPane* switcher = PanelSwitcher();
  if (switcher == nullptr || index < 0)
    return nullptr;
  auto* panel = dynamic_cast<PPreferencePanel*>(switcher->GetCaseByID(PPreferencePanel::PanelID(index)));
  return panel != nullptr ? panel->GetWendlinPane() : nullptr;
}

// Messages -------------------------------------------------------------------------------------

bool PPreferencesDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  if (id == DialogId("OKButton")) {
    HandleOKButton();
    return true;
  }
  if (id == DialogId("CancelButton")) {
    HandleCancelButton();
    return true;
  }
  if (id == DialogId("General/RevealScriptsButton")) {
    HandleRevealScriptsButton();
    return true;
  }
  if (id == DialogId("General/ResetAllWarningDialogsButton")) {
    HandleResetAllWarningDialogsButton();
    return true;
  }
  if (id == DialogId("Openers/ResetOpenersButton")) {
    HandleResetOpenersButton();
    return true;
  }
  if (id == DialogId("Advanced/ChooseCacheButton")) {
    HandleChooseCacheButton();
    return true;
  }
  if (id == DialogId("Advanced/PurgeCacheButton")) {
    HandlePurgeCacheButton();
    return true;
  }
  if (id == DialogId("Advanced/CompactCacheButton")) {
    HandleCompactCacheButton();
    return true;
  }
  if (id == DialogId("Scripts/DisableAllButton") || id == DialogId("Scripts/EnableAllButton")) {
    if (PreferencesScriptList* scripts = PreferencesScriptList::GetCurrent())
      id == DialogId("Scripts/DisableAllButton") ? scripts->PressEnabledRows() : scripts->PressDisabledRows();
  }
  return Tarvo::CDialog::HandleCommand(msg);
}

bool PPreferencesDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  if (msg.ID() == DialogId("PanelList")) {
    if (msg.Kind() == Tarvo::kValue_Changed || msg.Kind() == Tarvo::kValue_Stepped) {
      Tarvo::CListBox* list = PanelList();
      Tarvo::CSwitchPane* switcher = PanelSwitcher();
      if (list != nullptr && switcher != nullptr && list->GetSelectedPosition() > 0) {
        switcher->SetCaseIndex(static_cast<unsigned long>(list->GetSelectedPosition()));
        ShowLogoForCase();
        InvalidateView();
      }
    }
    return true;
  }
  bool consumed = true;
  if (HandleSettingValue(msg, consumed))
    return consumed ? true : Tarvo::CMessenger::HandleValue(msg);
  return Tarvo::CMessenger::HandleValue(msg);
}

// OK and Cancel --------------------------------------------------------------------------------

void PPreferencesDialog::HandleOKButton() {
  PPreferences* prefs = GetPreferences();
  WriteSettings();
  if (prefs != nullptr) {
    prefs->SetLong(CString("PreferencePanel"), CurrentCaseIndex());
    prefs->Synchronize();
  }
  fServices.MetadataFields().SetMetadataGroups(fGroups);
  if (PPreferencesOpenersList* openers = GetOpenersList())
    openers->CommitChanges();
  fServices.MetadataFields().RebuildMetadataPanels(fServices);
  // The recent-item count is written: the Open Recent menu shows as many.
  if (PBrowserMenuBar* bar = GetBrowserMenuBar())
    bar->RebuildOpenRecentMenu();
  KelvraCore::SetRecentItemLimit(fValues.mruCount);
  Dispatch(kEventOK);
  if (PlacesModel* places = PlacesModel::Existing())
    places->EndEdit();
  PivotViewPanelRegistry::Instance()->EndEdit();
  if (IsHotPlugApplication() != fValues.hotPlug)
    SetHotPlugApplication(fValues.hotPlug);
  fServices.RemotePanels().BroadcastPreferences();
  SetClosing(true);
  LogUsageEvent("PPreferencesDialog::HandleOKButton", "command");
  LogPreferenceUsage("PPreferencesDialog::HandleOKButton");
}

void PPreferencesDialog::HandleCancelButton() {
  if (PPreferences* prefs = GetPreferences())
    prefs->SetLong(CString("PreferencePanel"), CurrentCaseIndex());
  RestoreSettings();
  Dispatch(kEventCancel);
  if (PlacesModel* places = PlacesModel::Existing())
    places->RevertEdit();
  PivotViewPanelRegistry::Instance()->RevertEdit();
  SetClosing(true);
}

// Actions --------------------------------------------------------------------------------------

void PPreferencesDialog::HandleRevealScriptsButton() {
  Tarvo::CDirectory support;
  if (!GetAppSupportDirectory(support))
    return;
  const std::string folder = support.Path().UTF8String() + "/Startup Scripts";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  plat::app::OpenItem(folder);
}

void PPreferencesDialog::HandleResetAllWarningDialogsButton() {
  if (Ask(*this,
          "$$$/Kelvra/PreferencesDialog/DNSAResetText=All warning dialogs disabled by checking ^UDon't Show Again^U "
          "are now enabled, and will be shown the next time they are applicable.",
          nullptr)) {
    if (PPreferences* prefs = GetPreferences())
      prefs->ResetWarningDialogs();
    if (auto* item = dynamic_cast<Tarvo::CTextItem*>(FindMainMenuItem(CString("Duplicate"), false, false));
        item != nullptr && item->GetCommand().Key() != 0)
      item->SetCommand(Tarvo::CKeyCommand(), nullptr, 0);
  }
  LogUsageEvent("PPreferencesDialog::HandleResetAllWarningDialogsButton", "command");
}

void PPreferencesDialog::HandleResetOpenersButton() {
  if (!Ask(*this, "$$$/Kelvra/PreferencesDialog/OpenersResetText=Reset all file associations?  This action can not be "
                  "undone.",
           nullptr))
    return;
  if (PPreferencesOpenersList* openers = GetOpenersList())
    openers->ResetAssociations();
}

void PPreferencesDialog::HandlePurgeCacheButton() {
  if (Ask(*this,
          "$$$/Kelvra/AlertText/ConfirmPurgeEntireCache=The cached thumbnails for all folders will be deleted. Are "
          "you sure you want to continue?",
          "DNSAPurgeCache"))
    PurgeAllCaches(fServices.RemotePanels());
  LogUsageEvent("PPreferencesDialog::HandlePurgeCacheButton", "command");
}

void PPreferencesDialog::HandleCompactCacheButton() {
  PPreferencesDialog* self = this;
  SetCompacting(true);
  if (!StartCacheCompaction(fServices.Application(), [self] {
        if (gCurrent == self)
          self->SetCompacting(false);
      }))
    SetCompacting(false);
  LogUsageEvent("PPreferencesDialog::HandleCompactCacheButton", "command");
}

void PPreferencesDialog::SetCompacting(bool on) {
  fCompacting = on;
  if (on) {
    Disable();
    SetModal(false);
    Tarvo::CDialog::Hide();
  } else {
    Tarvo::CDialog::Show();
    SetModal(true);
    Enable();
    Select();
  }
}

void PPreferencesDialog::HandleChooseCacheButton() {
  try {
    CString chosen;
    if (!std::filesystem::is_directory(fValues.cacheDirectory.UTF8String()))
      return;
    if (!ChooseFolder(this, fValues.cacheDirectory, chosen))
      return;
    TakeCacheFolder(chosen);
  } catch (...) {
  }
}

bool PPreferencesDialog::TakeCacheFolder(const CString& chosen) {
  const std::string folder = chosen.UTF8String();
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
    const std::string probe = folder + "/.TovikTestCache";
    if (std::filesystem::create_directory(probe, error) && !error) {
      std::filesystem::remove(probe, error);
      fValues.cacheDirectory = chosen;
      RefreshControls(true);
      return true;
    }
  }
  CString message =
      Localised("$$$/Kelvra/PreferencesDialog/Advanced/InvalidDirectory=The folder ^U^1^U cannot be written into. "
                "Please select another folder.");
  message.ReplaceHatParam(1, chosen);
  ShowAlert(this, message, CString());
  return false;
}

namespace {

void OnCompactionOver(int32_t kind, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef& data) {
  if (kind == 2 && data)
    (*static_cast<std::function<void()>*>(data.get()))();
}

/// The core's compaction of the cache (mode 2) under an operator progress
/// dialog; done runs when that dialog goes.
bool StartCacheCompaction(PApplication* app, std::function<void()> done) {
  if (app != nullptr && (app->IsClosing() || app->IsClosed()))
    return false;
  const KelvraCore::OperatorRef op = KelvraCore::MakeCompactCacheOperator(2, KelvraCore::CallbackRef(), 0, 0, CString());
  if (!op)
    return false;
  const auto finished = boost::make_shared<std::function<void()>>(std::move(done));
  ProgressDialog* dialog = MakeProgressDialog(op->GetProgressMessage(), CurrentBrowserDocument(),
                                              KelvraCore::MakeCallback(&OnCompactionOver, finished), true);
  op->SetCallback(dialog->GetCallback());
  dialog->SetOperator(op);
  op->Start();
  return true;
}

/// The folder chooser starting in start; false when cancelled.
bool ChooseFolder(Tarvo::CWindow* owner, const CString& start, CString& chosen) {
  Tarvo::CChooseFolder chooser(owner, Tarvo::CFlags<unsigned long>(0), 0x4F536967 /* 'OSig' */);
  chooser.SetMessageString(Localised("$$$/Kelvra/Search/BrowseFolder/SelectFolder=Please select a folder."));
  chooser.SetDefaultDirectory(Tarvo::CDirectory(start));
  Tarvo::CDirectory folder;
  if (!chooser.ChooseFolder(folder))
    return false;
  chosen = folder.Path();
  return true;
}

} // namespace

void InstallPreferencesDialog() {
  PPreferencesDialog::GetBuilder();
  PPreferencesMetadataList::GetPaneBuilder();
  PPreferencesOpenersList::GetPaneBuilder();
  PreferencesPivotList::GetPaneBuilder();
  PreferencesScriptList::GetPaneBuilder();
}

void RunPreferencesDialog(Tarvo::CWindow* window) {
  (void)window;
  for (const char* name : {"Rotate90CW", "Rotate90CCW", "Rotate180"})
    if (Tarvo::CMenuItem* item = FindMainMenuItem(CString(name), false, false))
      item->SetEnabled(false, nullptr, 0);
  Tarvo::RunWindowFromResourceName("PPreferencesDialog.yvo", Tarvo::GetAppModalOwner());
}

void RunPreferencesDialogOnMetadata(Tarvo::CWindow* window) {
  struct Scope {
    Scope() { gOpenOnMetadata = true; }
    ~Scope() { gOpenOnMetadata = false; }
  } scope;
  RunPreferencesDialog(window);
}

} // namespace KelvraUI
