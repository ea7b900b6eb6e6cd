//===- application/dialogs/WorkspaceDialogs.h - Save and delete workspaces -===//
//
// The two modal dialogs of the browser window's workspace commands.
//
// SaveWorkspaceDialog ("SaveWorkspaceDialog.yvo") proposes "Workspace N",
// N one more than the largest number that follows "Workspace " in a user
// workspace's name (every character counts as a digit, any but 1 to 9 as
// 0, so "3b" counts 30), and saves the current document's window under
// the typed name with or without its bounds and sort order. Save is
// enabled only for a name that is not empty and begins neither with "$$$"
// nor with "!!", the program's own workspace files; a file of the name
// asks before it is overwritten (a don't-show-again question). Cancel
// forgets "LastSavedWorkspace".
//
// DeleteWorkspaceDialog ("DeleteWorkspaceDialog.yvo") lists the user
// workspaces and moves the chosen one's file to the Trash.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_WORKSPACEDIALOGS_H
#define APPLICATION_DIALOGS_WORKSPACEDIALOGS_H

#include <vector>

#include "framework/text/CString.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CCheckButton;
class CEditString;
class CExpressView;
class CRadioPopup;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class SaveWorkspaceDialog : public Tarvo::CDialog {
public:
  SaveWorkspaceDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~SaveWorkspaceDialog() override;
  /// The builder registered under "SaveWorkspaceDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

  virtual Tarvo::CPushButton* GetSaveButton() const;
  /// False (the command goes on) without a browser document, a name field
  /// or an enabled Save button.
  virtual bool HandleSave();
  virtual bool HandleCancel();
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

private:
  Tarvo::CEditString* NameField() const;
  Tarvo::CCheckButton* Check(const char* id) const;
  void UpdateSaveButton();
};

class DeleteWorkspaceDialog : public Tarvo::CDialog {
public:
  DeleteWorkspaceDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~DeleteWorkspaceDialog() override;
  /// The builder registered under "DeleteWorkspaceDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  /// The Delete button.
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

  virtual bool HandleDelete();
  virtual bool HandleCancel();

private:
  Tarvo::CRadioPopup* Popup() const;
};

/// "Workspace N" for these workspace names (the rule above).
Tarvo::CString ProposeWorkspaceName(const std::vector<Tarvo::CString>& names);
/// Whether the Save button takes name.
bool IsSavableWorkspaceName(const Tarvo::CString& name);

/// Registers both builders.
void InstallWorkspaceDialogs();

} // namespace KelvraUI

#endif
