//===- application/dialogs/ResetDialog.h - Back to a clean start -----------===//
//
// PResetDialog ("PResetDialog.yvo") is offered at start-up while Alt is
// held: it resets the preferences, moves the thumbnail cache's image
// folders to the Trash and returns to the default workspace, each when
// ticked, and only on OK. Resetting the preferences implies the
// workspace: its box shows ticked and inactive while the preferences box
// is. The metadata-cache box is always disabled.
//
// What OK touches and nothing else:
//   cache        the subfolders "256", "1024", "full" and "data" of the
//                "CacheDirectory" folder (the default cache folder when
//                empty), in that order, moved to the Trash; a symbolic
//                link among them is removed, never followed.
//   preferences  every key, "PreferencesMigrated" written back with its
//                value and the last used button kept in memory; the batch
//                rename's "!!Last.setting" deleted; the Duplicate menu
//                item's shortcut cleared.
//   workspaces   the Workspaces folder's files whose names begin with
//                "!!-$$$" or "$$$", and "WorkspaceLastName".
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_RESETDIALOG_H
#define APPLICATION_DIALOGS_RESETDIALOG_H

#include <string>

#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CCheckButton;
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class PResetDialog : public Tarvo::CDialog {
public:
  PResetDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~PResetDialog() override;
  /// The builder registered under "PResetDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  /// Brings the program to the front first: it is still starting.
  bool RunStart() override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

  /// The reset of the ticked choices.
  void Reset();

  bool fResetPreferences = false;
  bool fResetThumbnailCache = false;
  bool fResetMetadataCache = false;
  bool fResetWorkspace = false;

private:
  Tarvo::CCheckButton* Check(const char* id) const;
  void UpdateWorkspaceCheck();
};

/// Moves the image folders of the cache folder (the default one when
/// empty) to the Trash, as above.
void TrashCacheFolders(const std::string& cacheFolder);

/// What the reset dialog asks of the batch rename, which lies above the
/// dialogs: deleting its last used settings. The batch rename implements
/// it and the program hands it to the application object with its other
/// services (ApplicationServices::Parts); the dialog asks its owner's.
/// Without one nothing of the batch rename is deleted.
class RenameSettingsServices {
public:
  virtual ~RenameSettingsServices() = default;
  virtual void RemoveLastRenameSettings() = 0;
};

/// Registers the builder (the shell runs the dialog at its start).
void InstallResetDialog();

} // namespace KelvraUI

#endif
