//===- application/dialogs/RefineTaskDropDown.h - The refine task drop-down -===//
//
// The icon button with a drop-down menu in the browser window's workflow
// task frame; layouts build it for the class name "RefineTaskDropDown".
// Once its view is initialised it looks through its enclosing views for
// the WorkflowTaskFrame "Kelvra/BrowserWindow/WorkflowTask/Frame" and,
// finding it, takes its refine task menu; a click builds the menu's three
// items anew (Review Mode, Batch Rename..., File Info... with their
// shortcuts) and opens it as every drop-down does. Without the frame it
// has no menu and a click does nothing.
//
// STAND-IN (filter panel, find dialog and path bar): WorkflowTaskFrame is
// only the frame pane these need, built for the class name
// "WorkflowTaskFrame"; the browser window's layout does not hold it yet,
// and no output task drop-down is built.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_REFINETASKDROPDOWN_H
#define APPLICATION_DIALOGS_REFINETASKDROPDOWN_H

#include <memory>

#include "framework/controls/CButton.h"
#include "framework/views/CFramePane.h"

namespace Tarvo {
class CMenu;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class WorkflowTaskFrame : public Tarvo::CFramePane {
public:
  WorkflowTaskFrame(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  static Tarvo::CViewBuilderBase* GetBuilder();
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
  std::unique_ptr<Tarvo::CMenu> fRefineMenu;
};

} // namespace KelvraUI

#endif
