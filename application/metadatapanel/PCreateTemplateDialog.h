//===- application/metadatapanel/PCreateTemplateDialog.h - The metadata template dialog ===//
//
// The modal dialog in which the user creates a metadata template or edits
// a stored one: a name, the check-list of fields with their values
// (PCreateTemplateMetadataList.h), the number of checked fields, a flyout
// menu (show the template folder, load a template file, append or replace
// with a stored template or a chosen file) and Save, Cancel and Clear All.
// Only checked fields go into the template.
//
// Save stores the template under the name as typed; a name with ":", "/"
// or NUL is refused, as is one left empty. A stored template whose name
// equals the new one in the interface language's collation (letter case
// ignored) is replaced, after the user agreed, by the new one as a whole,
// and only once the new one is completely written.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PCREATETEMPLATEDIALOG_H
#define APPLICATION_METADATAPANEL_PCREATETEMPLATEDIALOG_H

#include <memory>
#include <string>

#include "framework/controls/CMenuPopup.h"
#include "framework/menus/CMenu.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CEditString;
class CStaticText;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class PCreateTemplateMetadataList;
class PCreateTemplateDialog;

/// The flyout menu of the dialog, its submenus rebuilt before it shows.
class PCreateTemplateMenu : public Tarvo::CMenu {
public:
  PCreateTemplateMenu();
  unsigned long UpdateAt(Tarvo::CMessenger& receiver, Tarvo::CMenu* menu, unsigned long position,
                         bool forKey, bool skip) override;
  /// Rebuilds the Append and Replace submenus from the stored templates.
  void RebuildSubmenus();
  static Tarvo::CItemID ShowFolderID();
  static Tarvo::CItemID LoadID();
};

/// The flyout button: hands menus and commands to the dialog.
class CTFlyoutPopup : public Tarvo::CFlyoutPopup {
public:
  using Tarvo::CFlyoutPopup::CFlyoutPopup;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  void SetOwnerDialog(PCreateTemplateDialog* dialog) { fDialog = dialog; }

private:
  PCreateTemplateDialog* fDialog = nullptr;
};

class PCreateTemplateDialog : public Tarvo::CDialog {
public:
  PCreateTemplateDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~PCreateTemplateDialog() override;
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  void Show() override;
  void Hide() override;
  Tarvo::CPointL GetMinSize() const override { return fMinimumSize; }
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;

  void SetMinimumSize(const Tarvo::CPointL& size) { fMinimumSize = size; }
  /// Edit mode: the stored template's packet in the list; nothing when it
  /// cannot be read.
  void LoadTemplateForEditing(const Tarvo::CString& name);
  /// Save: false when the dialog stays open.
  bool SaveTemplate();
  void CancelDialog();
  void ClearAllValues();
  /// Load, Append or Replace from an ".xmp" file the user picks.
  void ChooseTemplateFile(const Tarvo::CObjID& command);
  /// The same for a given file; nothing changes when it holds no XMP.
  void LoadTemplateFile(const std::string& path, const Tarvo::CObjID& command);
  /// Append or Replace with a stored template from the flyout.
  bool ApplyTemplateMenuItem(const Tarvo::CObjID& command);

  PCreateTemplateMetadataList* GetList() const;
  Tarvo::CEditString* GetNameField() const;
  Tarvo::CStaticText* GetCountText() const;
  PCreateTemplateMenu* GetFlyoutMenu() const { return fMenu.get(); }
  /// Save can be pressed.
  bool IsSaveEnabled() const;

private:
  void UpdateCountAndSave();

  std::unique_ptr<PCreateTemplateMenu> fMenu;
  Tarvo::CPointL fMinimumSize{420, 250};
};

/// Registers the dialog's, list's and flyout's builders.
void InstallMetadataTemplateDialog();

/// Runs the dialog owned by the window: a new template, or the stored one
/// named editName for editing.
void RunMetadataTemplateDialog(BrowserWindow* window, const Tarvo::CString* editName);

} // namespace KelvraUI

#endif
