//===- application/browser/CompactFlyout.cpp ------------------------------===//
#include "application/browser/CompactFlyout.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/DynamicMenus.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/views/CBuilders.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {

using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CMenuID;
using Tarvo::CString;

namespace {

// Used for both width and height, so the pop-up is square.
constexpr long kFlyoutSize = 18;
// Asked of the selected nodes in BuildItems. A non-container node that answers anything but
// kFlyoutNo makes the selection count as holding a file.
constexpr int32_t kFlyoutCanGetFileUrl = 0x100;
constexpr uint8_t kFlyoutNo = 0;

// Measures and makes the pop-up. Build passes the same CExpressView on to the constructor that
// Measure wrote the size into.
class CompactFlyoutBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  CompactFlyoutBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("CompactFlyoutPopup") {}
  // The 18 by 18 size is written into the view before the framework's own measuring runs, so that
  // step starts from this size and has the last word on it.
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    view.MeasuredWidth() = kFlyoutSize;
    view.MeasuredHeight() = kFlyoutSize;
    // The framework's flyout builder comes back as a general view builder and can measure only if
    // it is also a pane builder. If the cast fails, the plain pane measuring takes its place.
    if (auto* flyout = dynamic_cast<Tarvo::CPaneBuilderBase*>(Tarvo::CFlyoutPopup::GetBuilder()))
      flyout->Measure(context, view);
    else
      Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new CompactFlyoutPopup(parent, view);
  }
};

// Finds the window through the application's current document, not through the pop-up that was
// clicked. The result is null without an application, when the current document is of another
// kind, or when the document has no window, and BuildItems copes with each of these.
BrowserWindow* FlyoutWindow() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  auto* document = app != nullptr ? dynamic_cast<BrowserDocument*>(app->GetCurrentDocument())
                                  : nullptr;
  return document != nullptr ? document->GetWindow() : nullptr;
}

} // namespace

// The pop-up ----------------------------------------------------------------------------------

CompactFlyoutPopup::CompactFlyoutPopup(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CFlyoutPopup(parent, layout) {}

// The adapter is merely pointed at, so it is not deleted here.
CompactFlyoutPopup::~CompactFlyoutPopup() = default;

// The builder is made at the first call and lives until the program ends, so callers may keep the
// pointer and must not delete it.
Tarvo::CViewBuilderBase* CompactFlyoutPopup::GetBuilder() {
  static CompactFlyoutBuilder builder;
  return &builder;
}

// The comparison is strict: 0.48 picks IconSet_VyqTabFlyoutL, while 0.47 itself still picks
// IconSet_VyqTabFlyoutD.
Tarvo::EIconSetTool CompactFlyoutPopup::GlyphFor(double brightness) {
  return brightness > 0.47 ? Tarvo::IconSet_VyqTabFlyoutL : Tarvo::IconSet_VyqTabFlyoutD;
}

// Nothing is painted without a port. The background is painted before the icon set is looked up,
// so a missing set leaves an empty pop-up and not stale pixels.
void CompactFlyoutPopup::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  // Without a process the brightness counts as full, which picks the IconSet_VyqTabFlyoutL glyph.
  const double brightness = process != nullptr ? process->GetBrightness() : 1.0;
  PaintBehind(region);
  const Tarvo::CRectL r = Bounds();
  const long x = r.left + (r.right - r.left) / 2;
  // The glyph sits one pixel above the middle. With bounds from 0,0 to 18,18 the centre used is x
  // 9 and y 8.
  const long y = r.top + (r.bottom - r.top) / 2 - 1;
  Tarvo::CDrawTools* tools = Tarvo::CDrawTools::Get(true);
  const Tarvo::CIconSet* set = tools != nullptr ? tools->GetIconSet(GlyphFor(brightness)) : nullptr;
  if (set == nullptr)
    return;
  const Tarvo::CIcon icon = set->ButtonState(FlyoutState());
  const long w = icon.Width(), h = icon.Height();
  // The far edges are the near edges plus the full size, so odd sizes survive the integer halving.
  // With x 9 and a width of 7 the glyph runs from 6 to 13, still 7 wide.
  port->Plot(icon, Tarvo::CRectL(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h));
}

// The pane is looked up through the adapter for each message and not kept, so the answer follows
// the adapter's present pane.
bool CompactFlyoutPopup::HandleMenu(const Tarvo::CMenuMessage& msg) {
  BrowserPane* pane = fAdapter != nullptr ? fAdapter->GetBrowserPane() : nullptr;
  return pane != nullptr && pane->ReceiveMenu(msg);
}

bool CompactFlyoutPopup::HandleCommand(const Tarvo::CCommandMessage& msg) {
  BrowserPane* pane = fAdapter != nullptr ? fAdapter->GetBrowserPane() : nullptr;
  return pane != nullptr && pane->ReceiveCommand(msg);
}

// The menu ------------------------------------------------------------------------------------

CompactFlyoutMenu::CompactFlyoutMenu()
    : Tarvo::CMenu(CString(), CMenuID("Kelvra/CompactFlyoutMenu"), CItemFlags(16)) {}

// The items go first, so none of them still refers to a submenu when it is deleted. A submenu that
// was never needed is still null, and deleting null does nothing.
CompactFlyoutMenu::~CompactFlyoutMenu() {
  DetachAndDisposeAll();
  delete fOpenWith;
  delete fLabels;
  delete fDevelop;
  delete fView;
  delete fSort;
}

// The receiver's adapter is tested but not used for the build. With another receiver, or a pop-up
// without an adapter, the menu opens with the items of the last build.
void CompactFlyoutMenu::Popup(Tarvo::CMessenger* receiver, const Tarvo::CPointL& click,
                              double xFraction, double yFraction, long (*rounding)(double)) {
  // The Open With submenu is filled for the selection as the build tests
  // it, through the current window's adapter.
  if (auto* popup = dynamic_cast<CompactFlyoutPopup*>(receiver); popup != nullptr && popup->GetAdapter() != nullptr)
    Build();
  Tarvo::CMenu::Popup(receiver, click, xFraction, yFraction, rounding);
}

// After a failure the submenus already made stay in their members, where the next build or the
// destructor finds and deletes them.
void CompactFlyoutMenu::Build() {
  try {
    BuildItems();
  } catch (...) {
    DetachAndDisposeAll();
    throw;
  }
}

// Clears the old items, sums up the selection in count, first and file, then adds the commands in
// menu order. Without a window or adapter the selection stays empty: the window and view commands
// still appear, while Open With, Labels and Develop Settings are left out.
void CompactFlyoutMenu::BuildItems() {
  BrowserWindow* window = FlyoutWindow();
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  // This menu must let go of its submenus before View and Sort are deleted below.
  DetachAndDisposeAll();
  // The View submenu's items go before the submenus they held.
  if (fView != nullptr)
    fView->DetachAndDisposeAll();
  delete fView;
  // Cleared at once, because a failure before the new submenu is made would otherwise leave the
  // destructor and GetViewSubmenu with a dead pointer.
  fView = nullptr;
  delete fSort;
  fSort = nullptr;

  KelvraCore::NodeList selection;
  KelvraCore::KelvraNodeRef first;
  if (adapter != nullptr) {
    selection = adapter->GetSelection(false);
    first = adapter->GetFirstSelectedNode();
  }
  const size_t count = selection.size();
  // One fitting file is enough: a folder and a document selected together give true, two folders
  // give false.
  bool file = false;
  for (const KelvraCore::KelvraNodeRef& node : selection)
    if (node && !node->IsContainer() &&
        node->TestCapability(kFlyoutCanGetFileUrl, KelvraCore::CallbackRef()) != kFlyoutNo) {
      file = true;
      break;
    }

  StContextualMenuFactory factory(this);
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/NewWindow=New Window"),
                     Tarvo::kCmnd_New.ID(), false, true, CItemFlags(0));
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/NewFolder=New Folder"),
                     CItemID("NewFolder"), false, true, CItemFlags(0));
  // The condition holds for any selection with a file, or for exactly one container. Two selected
  // folders do not meet it.
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/Open=Open"), CItemID("Open"), true,
                     file || (count == 1 && first && first->IsContainer()), CItemFlags(0));
  if (file) {
    // The submenu object is made once, but its items are refilled at every build. It is left out
    // when no application fits, for instance when two files' extensions share none.
    if (fOpenWith == nullptr)
      fOpenWith = new PBOpenWithMenu;
    std::vector<KelvraCore::Opener*> applications;
    KelvraCore::Opener* defaultApplication = nullptr;
    CollectOpenWithApplications(selection, applications, defaultApplication);
    FillOpenWithMenu(fOpenWith, applications, defaultApplication);
    if (fOpenWith->ItemCount() != 0)
      factory.AddSubMenu(CString("$$$/Kelvra/Menu/ThumbnailContext/OpenWith=Open With"),
                         CItemID("OpenWith"), CMenuID("submenu/OpenWith"), fOpenWith, false, false);
  }
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/OpenInGloam=Open in Gloam..."),
                     CItemID("OpenInGloam"), false, file, CItemFlags(0));
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/RevealFinder=Reveal in File Manager"),
                     CItemID("Reveal"), true, count > 0, CItemFlags(0));
  if (count > 0) {
    // Made at the first build that has a selection, then reused. Clearing this menu's items must
    // therefore leave the submenu itself alive.
    if (fLabels == nullptr)
      fLabels = PBrowserMenuBar::MakeLabelsSubmenu();
    factory.AddSubMenu(CString("$$$/Kelvra/CompactFlyoutMenu/Labels=Labels"), CItemID("Label"),
                       CMenuID("submenu/Label"), fLabels, false, false);
  }
  if (file) {
    if (fDevelop == nullptr)
      fDevelop = new PBGloamMenu;
    factory.AddSubMenu(CString("$$$/Kelvra/CompactFlyoutMenu/DevelopSettings=Develop Settings"),
                       CItemID("ApplyGloam"), CMenuID("submenu/Gloam"), fDevelop, false, false);
  }
  factory.AddCheckItem(CString("$$$/Kelvra/CompactFlyoutMenu/Float=Compact Window Always On Top"),
                       CItemID("ToggleCompactFloat"), true, true, CItemFlags(16));

  fView = new Tarvo::CMenu(CString("$$$/Kelvra/CompactFlyoutMenu/View=View"),
                           CMenuID("Kelvra/CompactFlyoutMenu/View"), CItemFlags(20));
  {
    StContextualMenuFactory view(fView);
    view.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/FullMode=Full Mode"),
                    CItemID("ToggleCompactMode"), false, true, CItemFlags(0));
    // PBSortMenu reads the current document's sort criteria in its constructor and not later, so a
    // kept one would show old criteria.
    fSort = new PBSortMenu;
    view.AddSubMenu(CString("$$$/Kelvra/Menu/View/Sort=Sort"), CItemID("Sort"),
                    CMenuID("submenu/Sort"), fSort, true, false);
    view.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/Refresh=Refresh"), CItemID("Refresh"),
                    true, true, CItemFlags(0));
    view.AddCheckItem(CString("$$$/Kelvra/CompactFlyoutMenu/ShowThumbnailsOnly=Show Thumbnails Only"),
                      CItemID("ShowThumbnailOnly"), true, true, CItemFlags(16));
    view.AddCheckItem(CString("$$$/Kelvra/Menu/View/GridLock=Grid Lock"), CItemID("GridLock"),
                      false, true, CItemFlags(16));
    view.AddCheckItem(CString("$$$/Kelvra/CompactFlyoutMenu/ShowHidden=Show Hidden Files"),
                      CItemID("ShowHidden"), false, true, CItemFlags(16));
    // The tests run left to right: the window is known to exist and the selection to be a single
    // non-container before the relay is asked about linked files.
    const bool linked = window != nullptr && count == 1 && first && !first->IsContainer() &&
                        window->SelectionRelay().SelectionHasLinkedFiles();
    view.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/ShowLinkedFiles=Show Linked Files"),
                    CItemID("ShowLinkedFiles"), true, linked, CItemFlags(0));
  }
  factory.AddSubMenu(CString("$$$/Kelvra/CompactFlyoutMenu/View=View"),
                     CItemID("Kelvra/CompactFlyoutMenu/View"), CMenuID("Kelvra/CompactFlyoutMenu/View"),
                     fView, false, false);
  Append(new Tarvo::CCommandItem(CString("$$$/Kelvra/Menu/Window/PathBar=Path Bar"),
                                 CItemID("PathBar"), CItemFlags(0)));
  // The selection's capabilities are worked out only when it holds a file; otherwise the answer is
  // false without asking.
  const bool xmp = file && (BrowserWindow::GetSelectionCapabilities(selection) &
                            BrowserWindow::kCapCanGetXmp) != 0;
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/DadiZizu=File Info"),
                     CItemID("DadiZizu"), true, xmp, CItemFlags(0));
  factory.AddCommand(CString("$$$/Kelvra/CompactFlyoutMenu/Quit=Quit Kelvra"),
                     Tarvo::kCmnd_Quit.ID(), true, true, CItemFlags(0));
}

} // namespace KelvraUI
