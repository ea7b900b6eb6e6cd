//===- application/dialogs/ResetDialog.cpp --------------------------------===//
#include "application/dialogs/ResetDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include "application/browser/BrowserDocument.h"
#include "application/browser/MenuElements.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "core/cachedb/StoreServices.h"
#include "framework/controls/CButtonControl.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/windows/CWindowBuilder.h"
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatTrash.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// Offers a set of resets as tick boxes and carries out the ticked ones on OK. Each box change
// arrives in HandleValue and is stored in a flag, and Reset works from the flags, not from the
// controls. The preferences flag outranks the workspace flag both in what the box shows and in
// what is reset. The dialog's builder is a static object made by the first GetBuilder call, which
// InstallResetDialog triggers.
constexpr char kPreferencesCheckID[] = "Kelvra/ResetDialog/ResetPreferencesCheck";
constexpr char kThumbnailCacheCheckID[] = "Kelvra/ResetDialog/ResetThumbnailCacheCheck";
constexpr char kMetadataCacheCheckID[] = "Kelvra/ResetDialog/ResetMetadataCacheCheck";
constexpr char kWorkspaceCheckID[] = "Kelvra/ResetDialog/ResetToDefaultWorkspaceCheck";
constexpr char kOKID[] = "Kelvra/ResetDialog/OKButton";
constexpr char kCancelID[] = "Kelvra/ResetDialog/CancelButton";

class ResetBuilder : public Tarvo::CWindowBuilder<PResetDialog> {
public:
  ResetBuilder() : Tarvo::CWindowBuilder<PResetDialog>("PResetDialog") {}
};


/// Whether a value message says on.
bool IsOn(const Tarvo::CValueMessage& msg) {
  // A message from anything but a button control counts as off.
  auto* button = dynamic_cast<Tarvo::CButtonControl*>(msg.Messenger());
  return button != nullptr && button->GetValue() == Tarvo::kOn;
}

} // namespace

// Handles each subfolder on its own: one that is missing or cannot be moved does not stop the
// others, and no result is reported.
void TrashCacheFolders(const std::string& cacheFolder) {
  std::string folder = cacheFolder;
  if (folder.empty()) {
    bool created = false;
    folder = KelvraCore::GetDefaultCacheFolder(created).UTF8String();
  }
  // With an empty folder the paths below would become "/256" and so on, at the root of the disk.
  if (folder.empty())
    return;
  for (const char* leaf : {"256", "1024", "full", "data"}) {
    // For the cache folder "/c" the first path is "/c/256"; whatever else lies in "/c" stays.
    const std::string path = folder + "/" + leaf;
    struct stat st;
    // lstat describes a link itself, where stat would describe its target and the link test below
    // would never hold.
    if (::lstat(path.c_str(), &st) != 0)
      continue;
    if (S_ISLNK(st.st_mode)) {
      ::unlink(path.c_str());
      continue;
    }
    // A plain file that happens to have one of these names is left in place.
    if (!S_ISDIR(st.st_mode))
      continue;
    plat::fs::Ref ref;
    std::string trashed;
    if (plat::fs::MakeRef(path.c_str(), ref, nullptr) == 0)
      plat::fs::MoveToTrash(ref, nullptr, nullptr, trashed);
  }
}


PResetDialog::PResetDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view) : Tarvo::CDialog(owner, view) {}

PResetDialog::~PResetDialog() = default;

Tarvo::CViewBuilderBase* PResetDialog::GetBuilder() {
  static ResetBuilder builder;
  return &builder;
}

// Gives null when the layout lacks the box or has another kind of pane under the id, so callers
// test the result.
Tarvo::CCheckButton* PResetDialog::Check(const char* id) const {
  return dynamic_cast<Tarvo::CCheckButton*>(FindChildPane(CObjID(id), true));
}

Tarvo::CPushButton* PResetDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kOKID), true));
}

Tarvo::CPushButton* PResetDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kCancelID), true));
}

void PResetDialog::InitializeView() {
  Tarvo::CView::InitializeView();
  if (Tarvo::CCheckButton* check = Check(kPreferencesCheckID))
    check->Set(fResetPreferences);
  if (Tarvo::CCheckButton* check = Check(kThumbnailCacheCheckID))
    check->Set(fResetThumbnailCache);
  if (Tarvo::CCheckButton* check = Check(kMetadataCacheCheckID)) {
    check->Disable();
    check->Set(fResetMetadataCache);
  }
}

bool PResetDialog::RunStart() {
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
    process->MakeFrontProcess(false);
  return Tarvo::CDialog::RunStart();
}

// Shows the workspace box from both flags without changing either. With workspace off, ticking
// preferences shows the box ticked and inactive; unticking preferences shows it unticked and
// active again, as the user left it.
void PResetDialog::UpdateWorkspaceCheck() {
  Tarvo::CCheckButton* check = Check(kWorkspaceCheckID);
  if (check == nullptr)
    return;
  check->Set(fResetWorkspace || fResetPreferences);
  check->SetActive(!fResetPreferences);
  if (check->IsVisible())
    check->InvalidateView();
}

bool PResetDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  const CObjID id = msg.ID();
  if (id == CObjID(kPreferencesCheckID)) {
    const bool on = IsOn(msg);
    if (on != fResetPreferences) {
      // The flag has to change before the update, which reads it. It also makes HandleValue ignore
      // a value message from the workspace box while preferences is ticked.
      fResetPreferences = on;
      UpdateWorkspaceCheck();
    }
  } else if (id == CObjID(kThumbnailCacheCheckID)) {
    fResetThumbnailCache = IsOn(msg);
  } else if (id == CObjID(kMetadataCacheCheckID)) {
    fResetMetadataCache = IsOn(msg);
  } else if (id == CObjID(kWorkspaceCheckID)) {
    // While the preferences box rules it, the box shows ticked for it
    // and keeps what the user ticked before.
    if (!fResetPreferences)
      fResetWorkspace = IsOn(msg);
  } else {
    return Tarvo::CMessenger::HandleValue(msg);
  }
  return true;
}

bool PResetDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == CObjID(kOKID)) {
    // The reset runs to its end before the dialog is marked as closing; Cancel only closes.
    Reset();
    SetClosing(true);
    return true;
  }
  if (msg.ID() == CObjID(kCancelID)) {
    SetClosing(true);
    return true;
  }
  return Tarvo::CWindow::HandleCommand(msg);
}

// The order matters: the cache folder is read from the preferences, so it must be emptied before
// they go back to their defaults. Without preferences the first two resets are skipped, but the
// workspace reset can still run.
void PResetDialog::Reset() {
  PPreferences* prefs = GetPreferences();
  if (fResetThumbnailCache && prefs != nullptr)
    TrashCacheFolders(prefs->GetCacheDirectory().UTF8String());
  if (fResetPreferences && prefs != nullptr) {
    const CString migratedKey("PreferencesMigrated");
    bool migrated = false;
    // Read before RestoreDefaults and written back after it; read later, both values would already
    // be the restored ones.
    prefs->GetBool(migratedKey, migrated);
    const int32_t lastButton = prefs->GetLastButtonUsed();
    prefs->RestoreDefaults();
    if (RenameSettingsServices* rename = ServicesOfOwner(this).RenameSettings())
      rename->RemoveLastRenameSettings();
    prefs->SetBool(migratedKey, migrated);
    prefs->SetLastButtonUsed(lastButton, false);
    // The item is left alone if it is not found, is not a text item or has no shortcut key;
    // otherwise an empty key command replaces its shortcut.
    if (auto* item = dynamic_cast<Tarvo::CTextItem*>(FindMainMenuItem(CString("Duplicate"), false, false));
        item != nullptr && item->GetCommand().Key() != 0)
      item->SetCommand(Tarvo::CKeyCommand(), nullptr, 0);
  }
  // Tests both flags because ticking preferences leaves fResetWorkspace itself unchanged.
  if (fResetWorkspace || fResetPreferences)
    if (PApplication* app = ServicesOfOwner(this).Application())
      app->Workspaces().CleanWorkspacePrefs();
}

// Called only for its side effect of making the builder; calling it again changes nothing.
void InstallResetDialog() { PResetDialog::GetBuilder(); }

} // namespace KelvraUI
