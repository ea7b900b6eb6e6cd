//===- application/dialogs/DebugPane.h - The diagnostics panel's pane -----===//
//
// DebugPane ("DebugPane.yvo") holds the diagnostics list (DebugList.h), an
// on/off button that refreshes the values once or on the list's timer, a
// button that has every page record its values, and the panel menu: the
// refresh-period dialog, the node-cache threshold switch and the choice of
// the page shown ("DebugPage?name?<page>" items and values). The browser's
// panel hub makes no diagnostics panel, so the pane is built without one,
// inside a browser window only.
//
// DebugRefreshDialog ("DebugRefreshDialog.yvo") edits the refresh period
// of its owner's diagnostics list; over any other owner it only closes.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DEBUGPANE_H
#define APPLICATION_DIALOGS_DEBUGPANE_H

#include "application/browser/PBrowserTabHub.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CExpressView;
class CViewBuilderBase;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class DebugList;

class DebugPane : public PBrowserTabPane {
public:
  DebugPane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~DebugPane() override;
  /// The builder registered under "DebugPane"; it builds in a browser
  /// window only.
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

  DebugList* GetDebugList() const;
};

/// The diagnostics list of a window's diagnostics pane; null when it has
/// none.
DebugList* GetDebugList(const Tarvo::CWindow* window);

class DebugRefreshDialog : public Tarvo::CDialog {
public:
  DebugRefreshDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~DebugRefreshDialog() override;
  /// The builder registered under "DebugRefreshDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  /// Gives the owner's list the period of the field, and closes.
  void HandleOK();
  void HandleCancel();

private:
  DebugList* OwnerList() const;
};

/// Registers the builders.
void InstallDebugPane();

} // namespace KelvraUI

#endif
