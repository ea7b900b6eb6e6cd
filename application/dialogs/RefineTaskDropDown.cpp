//===- application/dialogs/RefineTaskDropDown.cpp - The refine task drop-down -===//
#include "application/dialogs/RefineTaskDropDown.h"

#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

template <> class CPaneBuilder<KelvraUI::WorkflowTaskFrame> : public CPaneBuilder<CPane> {
public:
  CPaneBuilder() : CPaneBuilder<CPane>("WorkflowTaskFrame") {}
  /// Measured as every frame pane.
  void Measure(CContext& context, CExpressView& view) override {
    static_cast<CPaneBuilderBase*>(CFramePane::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new KelvraUI::WorkflowTaskFrame(parent, view);
  }
};

template <> class CPaneBuilder<KelvraUI::RefineTaskDropDown> : public CPaneBuilder<CPane> {
public:
  CPaneBuilder() : CPaneBuilder<CPane>("RefineTaskDropDown") {}
  /// Measured as every drop-down button.
  void Measure(CContext& context, CExpressView& view) override {
    static_cast<CPaneBuilderBase*>(CIconButtonDropDown::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new KelvraUI::RefineTaskDropDown(parent, view);
  }
};

} // namespace Tarvo

namespace KelvraUI {

using Tarvo::CString;

namespace {

const char kWorkflowTaskFrameID[] = "Kelvra/BrowserWindow/WorkflowTask/Frame";
// Enabled, and by default, as the menu bar's items of the same commands.
constexpr unsigned long kTaskItemFlags = 0x14;

struct TaskItem {
  const char* id;
  const char* title;
  const char* shortcut;
};
constexpr TaskItem kRefineItems[] = {
    {"ReviewMode", "$$$/Kelvra/Menu/View/ReviewMode=Review Mode", "$$$/Kelvra/Shortcut/MenuBar/ReviewMode=cmd+b"},
    {"BatchRename", "$$$/Kelvra/Menu/Tools/BatchRename=Batch Rename...",
     "$$$/Kelvra/Shortcut/MenuBar/BatchRename=shift+cmd+r"},
    {"DadiZizu", "$$$/Kelvra/Menu/File/DadiZizu=File Info...", "$$$/Kelvra/Shortcut/MenuBar/FileInfoSimple=cmd+i"},
};

} // namespace

WorkflowTaskFrame::WorkflowTaskFrame(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CFramePane(parent, layout) {}

Tarvo::CViewBuilderBase* WorkflowTaskFrame::GetBuilder() {
  static Tarvo::CPaneBuilder<WorkflowTaskFrame> builder;
  return &builder;
}

RefineTaskDropDown::RefineTaskDropDown(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CIconButtonDropDown(parent, layout) {}

RefineTaskDropDown::~RefineTaskDropDown() { SetMenu(nullptr); }

Tarvo::CViewBuilderBase* RefineTaskDropDown::GetBuilder() {
  static Tarvo::CPaneBuilder<RefineTaskDropDown> builder;
  return &builder;
}

void RefineTaskDropDown::InitializeView() {
  Tarvo::CIconButtonDropDown::InitializeView();
  fFrame = dynamic_cast<WorkflowTaskFrame*>(FindParentView(Tarvo::CObjID(kWorkflowTaskFrameID), true));
  if (fFrame == nullptr)
    return;
  if (!fRefineMenu)
    fRefineMenu = std::make_unique<Tarvo::CMenu>(Tarvo::CMenuID("RefineTaskMenu"), Tarvo::CItemFlags(0));
  SetMenu(fRefineMenu.get());
}

void RefineTaskDropDown::Click(const Tarvo::CMouseClick& click) {
  if (fFrame == nullptr || !fRefineMenu)
    return;
  fRefineMenu->DisposeAll();
  for (const TaskItem& item : kRefineItems)
    new Tarvo::CCommandItem(fRefineMenu.get(), CString(item.title), Tarvo::CKeyCommand(item.shortcut),
                            Tarvo::CItemID(item.id), Tarvo::CItemFlags(kTaskItemFlags));
  Tarvo::CIconButtonDropDown::Click(click);
}

} // namespace KelvraUI
