//===- application/dialogs/BuildCacheOptionsDialog.h - Building a folder tree's cache ===//
//
// The modal dialog of the browser window's "BuildSubCaches" command, built
// from "BuildCacheOptionsDialog.yvo": it names the folder the window
// shows, offers to export the cache into the folders (the preference
// "ExportCacheToFolder") and to build full-size images (only while the
// cache keeps them), and on OK starts the folder's build-cache operator,
// followed by the build-cache status window when scripts allow dialogs.
// Cancel changes nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_BUILDCACHEOPTIONSDIALOG_H
#define APPLICATION_DIALOGS_BUILDCACHEOPTIONSDIALOG_H

#include "core/extensions/ExtensionTypes.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;

class BuildCacheOptionsDialog : public Tarvo::CDialog {
public:
  BuildCacheOptionsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  /// The builder registered under "BuildCacheOptionsDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& msg) override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

  // State
  bool BuildsFullSize() const { return fBuildFullSize; }
  bool ExportsCache() const { return fExportCache; }
  const KelvraCore::KelvraNodeRef& GetTarget() const { return fTarget; }

private:
  void RefreshFullSizeCheck();
  void Start();

  bool fBuildFullSize = false;
  bool fExportCache = true;
  KelvraCore::KelvraNodeRef fTarget;
};

/// Registers the dialog's builder.
void InstallBuildCacheOptionsDialog();
/// Runs the dialog modally over the window.
void RunBuildCacheOptionsDialog(BrowserWindow* window);

} // namespace KelvraUI

#endif
