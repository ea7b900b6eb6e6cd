//===- application/metadatapanel/PCreateTemplateDialog.cpp ----------------===//
#include "application/metadatapanel/PCreateTemplateDialog.h"

#include <filesystem>
#include <string>
#include <vector>

#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/browser/WindowDialogs.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PCreateTemplateMetadataList.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/UILanguage.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/files/CFileType.h"
#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindowBuilder.h"
#include "platform/fs/PlatFS.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CString;

// The child panes are looked up by these ids, which have to agree with those in the dialog's
// layout resource. The lookups yield null on a mismatch, and the methods below check for that.
constexpr char kDialogNameID[] = "Kelvra/CreateTemplateDialog/TemplateNameEdit";
constexpr char kDialogListID[] = "Kelvra/CreateTemplateDialog/Meta/MetadataList";
constexpr char kDialogCountID[] = "Kelvra/CreateTemplateDialog/NumSelected";
constexpr char kDialogSaveID[] = "Kelvra/CreateTemplateDialog/SaveButton";
constexpr char kDialogCancelID[] = "Kelvra/CreateTemplateDialog/CancelButton";
constexpr char kDialogClearID[] = "Kelvra/CreateTemplateDialog/ClearAllValuesButton";
constexpr char kDialogFlyoutID[] = "Kelvra/CreateTemplateDialog/FlyoutMenu";
// Show and Hide must use the same key, or the saved bounds would not be found again.
constexpr char kDialogBoundsKey[] = "CreateMetadataTemplateDialog";
constexpr unsigned long kDialogEnabledItem = 20;
/// Far above any template file.
constexpr uint64_t kDialogMaxTemplateFileBytes = 16u << 20;

CString DialogText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// Compares the whole id, so it suits fixed commands. Commands that carry a template name are
// recognised through TemplateNameOfCommand instead.
bool IsCommand(const CObjID& id, const char* name) {
  return id == CObjID(Tarvo::CItemID(name).Value());
}

// Sets the size limit once the base class has finished the window: the width it has then becomes
// the minimum width, and 250 the minimum height.
class TemplateDialogBuilder : public Tarvo::CWindowBuilder<PCreateTemplateDialog> {
public:
  TemplateDialogBuilder() : Tarvo::CWindowBuilder<PCreateTemplateDialog>("PCreateTemplateDialog") {}
  void Finish(Tarvo::CWindow& window, Tarvo::CExpressView& view) override {
    Tarvo::CWindowBuilder<PCreateTemplateDialog>::Finish(window, view);
    if (auto* dialog = dynamic_cast<PCreateTemplateDialog*>(&window))
      dialog->SetMinimumSize(Tarvo::CPointL(window.GetBoundsSize().x, 250));
  }
};

class FlyoutBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  FlyoutBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("CTFlyoutPopup") {}
  // Fills in the standard flyout size for a dimension the layout left undefined, so explicit sizes
  // in the layout win. This has to precede the base class's measuring, which then sees defined
  // values.
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    if (view.MeasuredWidth() == Tarvo::kUndefinedLong)
      view.MeasuredWidth() = Tarvo::CFlyoutGraphic::DefaultWidth();
    if (view.MeasuredHeight() == Tarvo::kUndefinedLong)
      view.MeasuredHeight() = Tarvo::CFlyoutGraphic::DefaultHeight();
    Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new CTFlyoutPopup(parent, view);
  }
};

/// The file's XMP as a packet; false when it has none or cannot be read.
bool ReadFileXMP(const std::string& path, CString& packet) {
  // The XMP toolkit reports errors by throwing, so a damaged or unsupported file ends in the catch
  // and reads as "no packet". The output is assigned as the last step, which leaves the caller's
  // string untouched on failure.
  try {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The limit is 16 shifted left by 20, or 16,777,216 bytes; a file of exactly that size is
    // still accepted. Testing the size first avoids opening a huge file picked by mistake.
    if (error || size > kDialogMaxTemplateFileBytes)
      return false;
    if (!TXMPFiles<std::string>::Initialize())
      return false;
    TXMPFiles<std::string> file;
    if (!file.OpenFile(path.c_str(), kXMPFilesUnknownFormat,
                       kXMPFilesOpenForRead | kXMPFilesOpenPacketScan))
      return false;
    SXMPMeta meta;
    const bool found = file.GetXMP(&meta);
    // The file is closed before the result is examined, so both outcomes release it. The metadata
    // has already been copied into meta.
    file.CloseFile();
    if (!found)
      return false;
    std::string text;
    meta.SerializeToBuffer(&text, kXMP_UseCompactFormat, 0);
    packet = CString::FromUTF8(text);
    return true;
  } catch (...) {
    return false;
  }
}

/// The name's characters no template file can hold: ":" as the system's
/// own reserved one, "/" and NUL as Linux's.
bool HasReservedCharacter(const CString& name) {
  // std::string carries its own length, so the search also finds a NUL inside the name, where a C
  // string function would stop early. "Press/2" and "a:b" are both rejected.
  const std::string text = name.UTF8String();
  return text.find(':') != std::string::npos || text.find('/') != std::string::npos ||
         text.find('\0') != std::string::npos;
}

} // namespace

// Flyout menu -----------------------------------------------------------------------------------

Tarvo::CItemID PCreateTemplateMenu::ShowFolderID() {
  // Shares its base with LoadID and differs in the last number. The menu's constructor and the
  // dialog's HandleCommand both obtain the ids from these two functions, which keeps them in step.
  return Tarvo::CItemID("Kelvra/CTMetadataMenu/Base", 4, 0);
}

Tarvo::CItemID PCreateTemplateMenu::LoadID() {
  return Tarvo::CItemID("Kelvra/CTMetadataMenu/Base", 4, 1);
}

// Adds just the fixed items. The Append and Replace submenus follow on the first successful
// RebuildSubmenus, behind the second separator.
PCreateTemplateMenu::PCreateTemplateMenu()
    : Tarvo::CMenu(CString(), Tarvo::CMenuID("Kelvra/Menu/CTMetadata"), Tarvo::CItemFlags(16)) {
  SetDoesUpdate(true);
  Append(new Tarvo::CCommandItem(
      CString("$$$/Kelvra/CreateTemplateDialog/ShowTemplatesFlyout=Show Templates Folder..."),
      ShowFolderID(), Tarvo::CItemFlags(kDialogEnabledItem)));
  Append(new Tarvo::CSeparatorItem());
  Append(new Tarvo::CCommandItem(CString("$$$/Kelvra/Menu/CreateMetadataTemplateFlyout/Load=Load..."),
                                 LoadID(), Tarvo::CItemFlags(kDialogEnabledItem)));
  Append(new Tarvo::CSeparatorItem());
}

// Rebuilds before the base class updates, so the update works on the templates stored at that
// moment, including ones saved since the menu was last used.
unsigned long PCreateTemplateMenu::UpdateAt(Tarvo::CMessenger& receiver, Tarvo::CMenu* menu,
                                            unsigned long position, bool forKey, bool skip) {
  RebuildSubmenus();
  return Tarvo::CMenu::UpdateAt(receiver, menu, position, forKey, skip);
}

// On the first run the submenus are made, filled and attached. Later runs find them by the same
// menu ids and refill them in place, so they are not attached twice.
void PCreateTemplateMenu::RebuildSubmenus() {
  if (GetImageBlockClient() == nullptr)
    return;
  try {
    TemplateSubmenus submenus = EmptyTemplateSubmenus(*this, "Kelvra/Submenu/AppendMetadata",
                                                      "Kelvra/Submenu/ReplaceMetadata");
    Tarvo::CMenu* append = submenus.append;
    Tarvo::CMenu* replace = submenus.replace;
    std::unique_ptr<Tarvo::CMenu>& madeAppend = submenus.madeAppend;
    std::unique_ptr<Tarvo::CMenu>& madeReplace = submenus.madeReplace;
    std::vector<CString> names;
    // listed starts true so that a library that does not start is treated as having no templates:
    // the submenus then show "No Templates" and "Choose...". It turns false when the library runs
    // but its list cannot be read.
    bool listed = true, added = false;
    {
      StMenuFactory appendFactory(append);
      StMenuFactory replaceFactory(replace);
      if (InitializeFileInfoLibrary()) {
        listed = FileInfoGetPresetList(names) == 0;
        for (const CString& name : names) {
          if (!listed || name.IsEmpty())
            continue;
          appendFactory.AddCommand(name, TemplateCommandID("JXAppendMetadata", name), false, true,
                                   Tarvo::CItemFlags(kDialogEnabledItem));
          replaceFactory.AddCommand(name, TemplateCommandID("JXReplaceMetadata", name), false,
                                    true, Tarvo::CItemFlags(kDialogEnabledItem));
          added = true;
        }
      }
      // With an unreadable list, submenus already in the menu stay empty and newly made ones are
      // destroyed unattached. The next update tries again.
      if (!listed)
        return;
      const CString none("$$$/Kelvra/Menu/MetadataTab/NoTemplates=No Templates");
      if (!added) {
        appendFactory.AddCommand(none, Tarvo::CItemID("JXAppendMetadata"), false, true,
                                 Tarvo::CItemFlags(0));
        replaceFactory.AddCommand(none, Tarvo::CItemID("JXReplaceMetadata"), false, true,
                                  Tarvo::CItemFlags(0));
      }
      // Offered even when nothing is stored, because it loads a template from a file and does not
      // depend on the list.
      const CString choose("$$$/Kelvra/Menu/CreateMetadataTemplateFlyout/ChooseLocation=Choose...");
      appendFactory.AddCommand(choose, Tarvo::CItemID("JXAppendMetadataChoose"), true, true,
                               Tarvo::CItemFlags(kDialogEnabledItem));
      replaceFactory.AddCommand(choose, Tarvo::CItemID("JXReplaceMetadataChoose"), true, true,
                                Tarvo::CItemFlags(kDialogEnabledItem));
    }
    // madeAppend is set just when the menu had no such submenu. Both submenus are attached
    // together here, so the presence of one stands for the other, and release() passes ownership
    // on.
    if (madeAppend) {
      StMenuFactory factory(this);
      factory.AddSubMenu(CString("$$$/Kelvra/Menu/AppendMetadata=Append Metadata"),
                         Tarvo::CItemID("JXAppendMetadataSub"),
                         Tarvo::CMenuID("Kelvra/Submenu/AppendMetadata"), madeAppend.release(),
                         false);
      factory.AddSubMenu(CString("$$$/Kelvra/Menu/ReplaceMetadata=Replace Metadata"),
                         Tarvo::CItemID("JXReplaceMetadataSub"),
                         Tarvo::CMenuID("Kelvra/Submenu/ReplaceMetadata"), madeReplace.release(),
                         false);
    }
  } catch (...) {
    // The menu shows what was built so far.
  }
}

// Flyout button -----------------------------------------------------------------------------------

Tarvo::CViewBuilderBase* CTFlyoutPopup::GetPaneBuilder() {
  static FlyoutBuilder builder;
  return &builder;
}

// The popup does not decide anything itself: menu updates and commands go to the dialog. Without
// an owner dialog it reports them as unhandled.
bool CTFlyoutPopup::HandleMenu(const Tarvo::CMenuMessage& message) {
  return fDialog != nullptr && fDialog->ReceiveMenu(message);
}

bool CTFlyoutPopup::HandleCommand(const Tarvo::CCommandMessage& message) {
  return fDialog != nullptr && fDialog->HandleCommand(message);
}

// Dialog ------------------------------------------------------------------------------------------

PCreateTemplateDialog::PCreateTemplateDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

// fMenu is a member and is destroyed right after this body, before the base class part of the
// dialog. The popup holds plain pointers to the menu and the dialog, so both are cleared first to
// keep it from using them during teardown.
PCreateTemplateDialog::~PCreateTemplateDialog() {
  if (auto* popup = dynamic_cast<CTFlyoutPopup*>(FindChildPane(CObjID(kDialogFlyoutID), true))) {
    popup->SetMenu(nullptr);
    popup->SetOwnerDialog(nullptr);
  }
}

Tarvo::CViewBuilderBase* PCreateTemplateDialog::GetBuilder() {
  static TemplateDialogBuilder builder;
  return &builder;
}

// Looks the pane up on each call instead of caching it. The result is null when the pane is
// missing or of another type, so callers must test it.
PCreateTemplateMetadataList* PCreateTemplateDialog::GetList() const {
  return dynamic_cast<PCreateTemplateMetadataList*>(FindChildPane(CObjID(kDialogListID), true));
}

Tarvo::CEditString* PCreateTemplateDialog::GetNameField() const {
  return dynamic_cast<Tarvo::CEditString*>(FindChildPane(CObjID(kDialogNameID), true));
}

Tarvo::CStaticText* PCreateTemplateDialog::GetCountText() const {
  return dynamic_cast<Tarvo::CStaticText*>(FindChildPane(CObjID(kDialogCountID), true));
}

bool PCreateTemplateDialog::IsSaveEnabled() const {
  auto* save = FindChildPane(CObjID(kDialogSaveID), true);
  return save != nullptr && save->IsEnabled();
}

// The base class runs first, because the steps below look up child panes. Save starts disabled,
// and the closing UpdateCountAndSave sets its real state once the default name is in place.
void PCreateTemplateDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  if (Tarvo::CView* save = FindChildPane(CObjID(kDialogSaveID), true))
    save->Disable();
  if (auto* popup = dynamic_cast<CTFlyoutPopup*>(FindChildPane(CObjID(kDialogFlyoutID), true))) {
    popup->SetOwnerDialog(this);
    // The dialog owns the menu and the popup just borrows it; the destructor undoes this link.
    fMenu = std::make_unique<PCreateTemplateMenu>();
    popup->SetMenu(fMenu.get());
    popup->Show();
  }
  if (Tarvo::CEditString* name = GetNameField())
    name->SetString(DialogText("$$$/Kelvra/CreateTemplateDialog/TemplateNameDefault=Untitled"),
                    false, false);
  UpdateCountAndSave();
}

void PCreateTemplateDialog::Show() {
  // The stored bounds are applied before the window is shown, so it does not appear in one place
  // and then jump. Without preferences it keeps the bounds it was built with.
  if (PPreferences* preferences = GetPreferences())
    preferences->RestoreWindowBounds(CString(kDialogBoundsKey), *this, true, true);
  Tarvo::CDialog::Show();
}

void PCreateTemplateDialog::Hide() {
  // Saved ahead of the base class's Hide, while the window still has the bounds the user left it
  // with.
  if (PPreferences* preferences = GetPreferences())
    preferences->SaveWindowBounds(CString(kDialogBoundsKey), *this);
  Tarvo::CDialog::Hide();
}

// Save needs both a name and at least one checked field. With "Untitled" and no checks the count
// shows 0 and Save is disabled; checking one field makes it 1 and enables Save. A missing list
// counts as 0.
void PCreateTemplateDialog::UpdateCountAndSave() {
  PCreateTemplateMetadataList* list = GetList();
  const int32_t count = list != nullptr ? list->GetCheckedCount() : 0;
  if (Tarvo::CStaticText* text = GetCountText())
    text->SetText(CString::FromUTF8(std::to_string(count)), false);
  Tarvo::CEditString* name = GetNameField();
  const bool enable = name != nullptr && !name->GetString().IsEmpty() && count > 0;
  if (Tarvo::CView* save = FindChildPane(CObjID(kDialogSaveID), true))
    enable ? save->Enable() : save->Disable();
  if (list != nullptr)
    list->RedrawView(false);
}

bool PCreateTemplateDialog::HandleValue(const Tarvo::CValueMessage& message) {
  // A change in either the list or the name field can alter whether saving is possible. The
  // message still goes on to the base class afterwards.
  if (message.ID() == CObjID(kDialogListID) || message.ID() == CObjID(kDialogNameID))
    UpdateCountAndSave();
  return Tarvo::CDialog::HandleValue(message);
}

bool PCreateTemplateDialog::HandleMenu(const Tarvo::CMenuMessage& message) {
  // The two submenu entries have no action of their own, so they are enabled here explicitly.
  // Other items are left to the base class.
  if (IsCommand(message.ID(), "JXAppendMetadataSub") ||
      IsCommand(message.ID(), "JXReplaceMetadataSub")) {
    message.SetEnabled(true);
    return true;
  }
  return Tarvo::CDialog::HandleMenu(message);
}

// Fixed commands are matched by id first, and what remains is tried as a template command.
// Whatever stays unhandled, including a save that was refused, is passed to the base class.
bool PCreateTemplateDialog::HandleCommand(const Tarvo::CCommandMessage& message) {
  const CObjID id = message.ID();
  bool handled = true;
  if (id == CObjID(kDialogSaveID)) {
    handled = SaveTemplate();
  } else if (id == CObjID(kDialogCancelID)) {
    CancelDialog();
  } else if (id == CObjID(kDialogClearID)) {
    ClearAllValues();
  } else if (id == CObjID(PCreateTemplateMenu::ShowFolderID().Value())) {
    if (GetList() != nullptr)
      ShowTemplatesFolder();
  } else if (id == CObjID(PCreateTemplateMenu::LoadID().Value()) ||
             IsCommand(id, "JXAppendMetadataChoose") || IsCommand(id, "JXReplaceMetadataChoose")) {
    // The three commands share one file chooser. The id travels along so that LoadTemplateFile can
    // tell loading, appending and replacing apart.
    ChooseTemplateFile(id);
  } else {
    handled = ApplyTemplateMenuItem(id);
    // Closing the window counts as cancelling, so the list is told before the base class sees the
    // command. handled stays false on purpose: the base class still has to do the closing.
    if (!handled && (id == CObjID(Tarvo::kCmnd_Close.ID().Value()) || id == Tarvo::kID_CloseBox.ID()))
      if (PCreateTemplateMetadataList* list = GetList())
        list->SetCancelling(true);
  }
  if (!handled)
    return Tarvo::CDialog::HandleCommand(message);
  return true;
}

// The checks run from the open editor to the name, the folder and then duplicates, and the packet
// is composed after they have passed. Nothing is written to the library before
// StoreMetadataTemplate, though a missing template folder may be created on the way.
bool PCreateTemplateDialog::SaveTemplate() {
  PCreateTemplateMetadataList* list = GetList();
  Tarvo::CEditString* nameField = GetNameField();
  if (list == nullptr || nameField == nullptr)
    return false;
  // A value still being edited has to be committed first, or the packet would miss it. If it is
  // rejected, the editor of the current row is opened again, whether that row is an item or a
  // member of a structure, and saving stops.
  if (!list->CommitOpenEditor() || list->CurrentRowRejected()) {
    if (auto* item = dynamic_cast<PCTMetadataItem*>(list->CurrentRow()))
      list->OpenItemEditor(*item);
    else if (auto* member = dynamic_cast<PCTMetadataSubItem*>(list->CurrentRow()))
      list->OpenSubItemEditor(*member);
    return false;
  }
  const CString name = nameField->GetString();
  if (name.IsEmpty()) {
    ShowAlert(this, DialogText("$$$/Kelvra/CreateTemplateDialog/NoTemplateName=Please specify the "
                               "template name."),
              CString());
    return false;
  }
  CString folder;
  // If the library names no folder, this block is skipped and a problem shows up when storing
  // instead.
  if (FileInfoGetPresetPath_Internal(folder) == 0 && !folder.IsEmpty()) {
    const std::string path = folder.UTF8String();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      plat::fs::Ref ref;
      plat::fs::CatalogInfo info;
      // An existing folder is tested for its locked flag so that the user gets a specific message
      // rather than the general one after a failed write. If its information cannot be read,
      // saving goes on.
      if (plat::fs::MakeRef(path.c_str(), ref, nullptr) == 0 &&
          plat::fs::GetCatalogInfo(ref, plat::fs::kCatInfoNodeFlags, &info, nullptr, nullptr) == 0 &&
          (info.nodeFlags & plat::fs::kNodeLocked) != 0) {
        ShowAlert(this, DialogText("$$$/Kelvra/CreateTemplateDialog/ReadOnlyFolder=The folder you "
                                   "are trying to write is read only. Cannot save the template "
                                   "file."),
                  CString());
        return false;
      }
    } else if (!std::filesystem::create_directories(path, error)) {
      return false;
    }
  }
  if (HasReservedCharacter(name)) {
    ShowAlert(this, DialogText("$$$/Kelvra/CreateTemplateDialog/BadTemplateName=The name specified "
                               "contains characters reserved by the system. Please choose a "
                               "different name."),
              CString());
    return false;
  }
  std::vector<CString> names;
  // Without the list a template of the same name could not be noticed, so saving stops rather than
  // risk replacing one unasked.
  if (FileInfoGetPresetList(names) != 0)
    return false;
  CString replacing;
  // The user is asked about the first stored name that compares equal, and declining ends the
  // save. The stored spelling is kept, not the typed one, because StoreMetadataTemplate needs it
  // to remove the older template when the two differ.
  for (const CString& stored : names)
    if (CollateCompareUTF16(stored, name, false) == 0) {
      AlertRequest request;
      request.owner = this;
      request.message = DialogText("$$$/Kelvra/CreateTemplateDialog/DuplicateTemplateName=There is "
                                   "a template of that name already. Do you want to replace it?");
      request.detail = DialogText("$$$/Kelvra/CreateTemplateDialog/OnlyCheckedItemsAreSaved=Please "
                                  "note that only the check marked items in the dialog will be "
                                  "saved in the template.");
      request.style = 7;
      if (!ShowDontShowAgainAlert(request))
        return false;
      replacing = stored;
      break;
    }
  const CString packet = ComposeMetadataTemplate(list->Groups());
  if (StoreMetadataTemplate(name, replacing, packet) != 0) {
    ShowAlert(this, DialogText("$$$/Kelvra/CreateTemplateDialog/UnknownError=Failed to create the "
                               "template for some unknown error occurred."),
              CString());
    return false;
  }
  // Reached after a successful store alone; the refusals above return without marking the dialog
  // as closing.
  SetClosing(true);
  return true;
}

void PCreateTemplateDialog::CancelDialog() {
  // The list is told of the cancellation before the dialog is marked as closing, in the same way
  // as for the close box.
  if (PCreateTemplateMetadataList* list = GetList())
    list->SetCancelling(true);
  SetClosing(true);
}

void PCreateTemplateDialog::ClearAllValues() {
  if (PCreateTemplateMetadataList* list = GetList())
    list->ClearAllValues();
}

// Must run before the dialog's Run, as RunMetadataTemplateDialog does. A template that cannot be
// read leaves the list and the title as they were.
void PCreateTemplateDialog::LoadTemplateForEditing(const CString& name) {
  CString packet;
  PCreateTemplateMetadataList* list = GetList();
  if (list == nullptr || FileInfoGetPresetXMP_Internal(name, packet) != 0)
    return;
  try {
    list->LoadTemplate(name, packet);
    // The title changes after the list has accepted the packet, so an exception from LoadTemplate
    // keeps the original title.
    SetTitle(DialogText("$$$/Kelvra/WindowTitle/EditMetadataTemplate=Edit Metadata Template"));
  } catch (...) {
    // A packet that does not parse leaves the dialog in create mode.
  }
}

void PCreateTemplateDialog::ChooseTemplateFile(const CObjID& command) {
  try {
    // Prepares the template folder first, since it is the chooser's starting directory. The user
    // may still pick a file elsewhere.
    const std::string folder = ReadyTemplatesFolder();
    if (folder.empty())
      return;
    Tarvo::COpenFile chooser(this, Tarvo::CFlags<unsigned long>(0), 0);
    chooser.AddType(Tarvo::CFileType(CString(".xmp"), 0x584D5020 /* 'XMP ' */,
                                     0x786D7020 /* 'xmp ' */, 0));
    chooser.SetDefaultDirectory(
        Tarvo::CDirectory(Tarvo::CVolEntry(CString::FromUTF8(folder)), 0));
    Tarvo::CFile file;
    if (!chooser.SelectFile(file))
      return;
    LoadTemplateFile(file.Path().UTF8String(), command);
  } catch (...) {
    // The dialog stays as it was.
  }
}

// The second argument of MergeTemplate separates the modes: false appends to the present values,
// true replaces. Other commands load the file as a new template named after its stem, so
// "Press.xmp" gives "Press".
void PCreateTemplateDialog::LoadTemplateFile(const std::string& path, const CObjID& command) {
  PCreateTemplateMetadataList* list = GetList();
  CString packet;
  if (list == nullptr || !ReadFileXMP(path, packet))
    return;
  try {
    if (IsCommand(command, "JXAppendMetadataChoose"))
      list->MergeTemplate(packet, false);
    else if (IsCommand(command, "JXReplaceMetadataChoose"))
      list->MergeTemplate(packet, true);
    else
      list->LoadTemplate(CString::FromUTF8(std::filesystem::path(path).stem().string()), packet);
  } catch (...) {
    // The dialog stays as it was.
  }
}

bool PCreateTemplateDialog::ApplyTemplateMenuItem(const CObjID& command) {
  PCreateTemplateMetadataList* list = GetList();
  if (list == nullptr || !fMenu)
    return false;
  // The edit field is closed before the list's content may change. This happens for any id that
  // gets here with a list and a menu, even if it proves not to be a template command.
  list->CloseEditField();
  // The id leads to the menu item, and the item's text serves as the template name for the lookup.
  // An id that is not in the flyout menu finds no item and is reported as unhandled.
  auto* item = dynamic_cast<Tarvo::CTextItem*>(fMenu->LocateItem(Tarvo::CItemID(command.Value())));
  if (item == nullptr)
    return false;
  CString packet;
  if (FileInfoGetPresetXMP_Internal(item->GetText(), packet) != 0)
    return false;
  CString name;
  try {
    // Decides the mode by the base of the id. The name it fills in is not needed further, as the
    // packet has already been read.
    if (TemplateNameOfCommand(command, "JXAppendMetadata", name)) {
      list->MergeTemplate(packet, false);
      return true;
    }
    if (TemplateNameOfCommand(command, "JXReplaceMetadata", name)) {
      list->MergeTemplate(packet, true);
      return true;
    }
  } catch (...) {
    // Reported as handled because the command was recognised; returning false would send it on to
    // the base class.
    return true; // a packet that does not parse changes nothing
  }
  return false;
}

// The builders are function-local statics, so these calls are made for their side effect of
// constructing them; the returned pointers are ignored. The registered callback opens the dialog
// without a name, which means creating a new template.
void InstallMetadataTemplateDialog() {
  PCreateTemplateDialog::GetBuilder();
  PCreateTemplateMetadataList::GetPaneBuilder();
  CTFlyoutPopup::GetPaneBuilder();
  RegisterWindowDialog("PCreateTemplateDialog.yvo", [](BrowserWindow& window) {
    RunMetadataTemplateDialog(&window, nullptr);
    return true;
  });
}

void RunMetadataTemplateDialog(BrowserWindow* window, const CString* editName) {
  // Owns the window until this function returns, so the dialog is destroyed after Run has finished
  // or on the early return.
  std::unique_ptr<Tarvo::CWindow> made(
      Tarvo::MakeWindowFromResourceName("PCreateTemplateDialog.yvo", window));
  // The cast gives null both when no window was made and when the resource produced another class,
  // so one test covers the two cases.
  auto* dialog = dynamic_cast<PCreateTemplateDialog*>(made.get());
  if (dialog == nullptr)
    return;
  // A null name means a new template. Otherwise the stored one is loaded before the dialog runs,
  // so its values are present from the start.
  if (editName != nullptr)
    dialog->LoadTemplateForEditing(*editName);
  dialog->Run();
}

} // namespace KelvraUI
