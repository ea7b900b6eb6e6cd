//===- application/dialogs/RefineTaskDropDown.cpp - The refine task drop-down -===//
#include "application/dialogs/RefineTaskDropDown.h"

#include <string>

#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

// Puts a refine drop-down inside a tool bar frame and feeds it from two menus held in file-level
// pointers. Frames are counted: constructing the first makes both menus and destroying the last
// deletes them, so the pointers are null outside that span. The drop-down looks up its frame at
// initialisation and only then borrows the refine menu. Clicks and searches by command id both go
// through Rebuild, so items live no longer than the next rebuild.
template <> class CPaneBuilder<KelvraUI::WorkflowTaskFrame> : public CPaneBuilder<CPane> {
public:
  CPaneBuilder() : CPaneBuilder<CPane>("WorkflowTaskFrame") {}
  /// Measured as every frame pane.
  void Measure(CContext& context, CExpressView& view) override {
    // The downcast is unchecked: it relies on the builder that CFramePane returns being a pane
    // builder. Naming CFramePane matters, as this class's own GetBuilder would lead back here.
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

// The drop-down searches its parents for this id, so the frame in the layout must carry it or the
// drop-down stays without a menu.
const char kWorkflowTaskFrameID[] = "Kelvra/BrowserWindow/WorkflowTask/Frame";
// Enabled, and by default, as the menu bar's items of the same commands.
constexpr unsigned long kTaskItemFlags = 0x14;

struct TaskItem {
  const char* id;
  const char* title;
  const char* shortcut;
};
// The workflow's own commands, which the window handles and enables as the
// menu bar's of the same name.
constexpr TaskItem kRefineItems[] = {
    {"ReviewModeWF", "$$$/Kelvra/Menu/View/ReviewMode=Review Mode", "$$$/Kelvra/Shortcut/MenuBar/ReviewMode=cmd+b"},
    {"BatchRenameWF", "$$$/Kelvra/Menu/Tools/BatchRename=Batch Rename...",
     "$$$/Kelvra/Shortcut/MenuBar/BatchRename=shift+cmd+r"},
    {"FileInfoWF", "$$$/Kelvra/Menu/File/DadiZizu=File Info...", "$$$/Kelvra/Shortcut/MenuBar/FileInfoSimple=cmd+i"},
};

// The task menus of the process and the frames that share them.
int gFrames = 0;
// Both menu pointers are set, or both null, whenever no frame is being constructed or destroyed.
RefineTaskMenu* gRefineMenu = nullptr;
OutputTaskMenu* gOutputMenu = nullptr;

} // namespace

// Menus ---------------------------------------------------------------------------------------

RefineTaskMenu::RefineTaskMenu() : Tarvo::CMenu(Tarvo::CMenuID("iddmenu/RefineTask"), Tarvo::CItemFlags(0)) {}

void RefineTaskMenu::Rebuild() {
  // Without emptying the menu first, each rebuild would add the same three items again.
  DisposeAll();
  // The new items are not kept here: each is handed the menu as its first argument and belongs to
  // it from then on.
  for (const TaskItem& item : kRefineItems)
    new Tarvo::CCommandItem(this, CString(item.title), Tarvo::CKeyCommand(item.shortcut), Tarvo::CItemID(item.id),
                            Tarvo::CItemFlags(kTaskItemFlags));
}

RefineTaskMenu* RefineTaskMenu::Get() { return gRefineMenu; }

OutputTaskMenu::OutputTaskMenu() : Tarvo::CMenu(Tarvo::CMenuID("iddmenu/OutputTask"), Tarvo::CItemFlags(0)) {}

OutputTaskMenu* OutputTaskMenu::Get() { return gOutputMenu; }

// Tries the menus' own ids first, which needs no rebuild, then the items of each menu. A returned
// item is good only until the next Rebuild, which a click or another search can cause.
Tarvo::CMenuItem* FindTaskMenuItem(const CString& id) {
  if (id.IsEmpty() || gRefineMenu == nullptr || gOutputMenu == nullptr)
    return nullptr;
  // Looked up, never interned: a name nobody made is no item.
  const std::string name = id.UTF8String();
  // The casts give both pointers one type, which the braced list needs for its element type to be
  // deduced.
  for (Tarvo::CMenu* menu : {static_cast<Tarvo::CMenu*>(gRefineMenu), static_cast<Tarvo::CMenu*>(gOutputMenu)})
    if (menu->ID().EqualsName(name.c_str()))
      return menu;
  const uint32_t value = Tarvo::CObjID::NameToIDValue(name.c_str());
  if (value == 0)
    return nullptr;
  gRefineMenu->Rebuild();
  if (Tarvo::CMenuItem* item = gRefineMenu->LocateItem(Tarvo::CItemID(value)))
    return item;
  gOutputMenu->Rebuild();
  return gOutputMenu->LocateItem(Tarvo::CItemID(value));
}

// Views ---------------------------------------------------------------------------------------

WorkflowTaskFrame::WorkflowTaskFrame(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CFramePane(parent, layout) {
  // The count is tested before it is raised, so only a frame that finds 0 makes the menus; a
  // second one finds 1 and shares them.
  if (gFrames++ == 0) {
    try {
      gRefineMenu = new RefineTaskMenu();
      gOutputMenu = new OutputTaskMenu();
    } catch (...) {
      // A constructor that throws gets no destructor call, so the count is taken back by hand. If
      // the output menu failed, the refine menu already exists and is deleted; if the refine menu
      // failed, its pointer is still null and the delete does nothing.
      delete gRefineMenu;
      gRefineMenu = nullptr;
      --gFrames;
      throw;
    }
  }
}

WorkflowTaskFrame::~WorkflowTaskFrame() {
  // With two frames the count goes from 2 to 1 and the menus stay; from 1 to 0 they are deleted.
  // Clearing the pointers lets Get return null and a later first frame start over.
  if (--gFrames == 0) {
    delete gOutputMenu;
    delete gRefineMenu;
    gOutputMenu = nullptr;
    gRefineMenu = nullptr;
  }
}

bool WorkflowTaskFrame::HandleMenu(const Tarvo::CMenuMessage& msg) {
  // The task menus themselves are always open; their items are the window's.
  if ((gRefineMenu != nullptr && msg.ID() == gRefineMenu->ID()) ||
      (gOutputMenu != nullptr && msg.ID() == gOutputMenu->ID())) {
    msg.SetEnabled(true);
    return true;
  }
  return Tarvo::CFramePane::HandleMenu(msg);
}

Tarvo::CViewBuilderBase* WorkflowTaskFrame::GetBuilder() {
  static Tarvo::CPaneBuilder<WorkflowTaskFrame> builder;
  return &builder;
}

RefineTaskDropDown::RefineTaskDropDown(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CIconButtonDropDown(parent, layout) {}

// The menu is shared and deleted by the last frame, so the button gives up its pointer rather than
// owning it.
RefineTaskDropDown::~RefineTaskDropDown() { SetMenu(nullptr); }

Tarvo::CViewBuilderBase* RefineTaskDropDown::GetBuilder() {
  static Tarvo::CPaneBuilder<RefineTaskDropDown> builder;
  return &builder;
}

void RefineTaskDropDown::InitializeView() {
  Tarvo::CIconButtonDropDown::InitializeView();
  // A parent with the right id but another class gives null here, the same as no parent at all. A
  // frame that is found has already made the menus in its constructor.
  fFrame = dynamic_cast<WorkflowTaskFrame*>(FindParentView(Tarvo::CObjID(kWorkflowTaskFrameID), true));
  if (fFrame != nullptr)
    SetMenu(RefineTaskMenu::Get());
}

void RefineTaskDropDown::Click(const Tarvo::CMouseClick& click) {
  if (fFrame == nullptr || RefineTaskMenu::Get() == nullptr)
    return;
  // Rebuilt before the base class handles the click, since that is what opens the menu.
  RefineTaskMenu::Get()->Rebuild();
  Tarvo::CIconButtonDropDown::Click(click);
}

} // namespace KelvraUI
