//===- application/dialogs/RefineTaskDropDown.h - The workflow task frame -===//
//
// The browser window's workflow task frame, WorkflowTaskFrame
// "Kelvra/BrowserWindow/WorkflowTask/Frame" in the tool bar, with the
// refine task drop-down RefineTaskDropDown; layouts build them for the class
// names "WorkflowTaskFrame" and "RefineTaskDropDown".
//
// The two task menus, RefineTaskMenu "iddmenu/RefineTask" and
// OutputTaskMenu "iddmenu/OutputTask", are one each for the process,
// shared by the frames of every window: made with the first frame and gone
// with the last. The refine menu holds Review Mode, Batch Rename... and
// File Info... with their shortcuts (the workflow's commands "ReviewModeWF",
// "BatchRenameWF" and "FileInfoWF"), built anew before each use; the
// output menu holds nothing, as no output task is offered here.
//
// Once its view is initialised the drop-down looks through its enclosing
// views for the frame and, finding it, takes the refine menu; a click
// rebuilds the menu and opens it as every drop-down does, and the chosen
// command goes up the drop-down's supervisor chain to the window. Without
// the frame it has no menu and a click does nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_REFINETASKDROPDOWN_H
#define APPLICATION_DIALOGS_REFINETASKDROPDOWN_H

#include "framework/controls/CButton.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CFramePane.h"

namespace Tarvo {
class CMenuItem;
class CString;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class RefineTaskMenu : public Tarvo::CMenu {
public:
  RefineTaskMenu();
  /// The three items, made anew.
  void Rebuild();
  /// The process's menu; null while no frame exists.
  static RefineTaskMenu* Get();
};

class OutputTaskMenu : public Tarvo::CMenu {
public:
  OutputTaskMenu();
  /// Empties the menu: no output task is offered.
  void Rebuild() { DisposeAll(); }
  /// The process's menu; null while no frame exists.
  static OutputTaskMenu* Get();
};

class WorkflowTaskFrame : public Tarvo::CFramePane {
public:
  /// The first frame makes the task menus.
  WorkflowTaskFrame(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  /// The last frame lets them go.
  ~WorkflowTaskFrame() override;
  static Tarvo::CViewBuilderBase* GetBuilder();
  /// Enables the task menus; their items are answered further up.
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
};

class RefineTaskDropDown : public Tarvo::CIconButtonDropDown {
public:
  /// No menu and no frame yet.
  RefineTaskDropDown(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  /// Lets the menu go before the button does.
  ~RefineTaskDropDown() override;
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  void Click(const Tarvo::CMouseClick& click) override;

  WorkflowTaskFrame* GetWorkflowTaskFrame() const { return fFrame; }

private:
  WorkflowTaskFrame* fFrame = nullptr;
};

/// For a command id, its item in the refine task menu or else the output
/// task menu (each rebuilt first); for a menu id, that task menu; null
/// otherwise and while no window has the workflow task frame.
Tarvo::CMenuItem* FindTaskMenuItem(const Tarvo::CString& id);

} // namespace KelvraUI

#endif
