//===- application/panels/ContentPanels.cpp -------------------------------===//
#include "application/browser/ScriptPanels.h"
#include "application/panels/ContentPanels.h"

#include "application/browser/BrowserWindow.h"
#include "application/browser/StatusBarFrame.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/ListViewHeader.h"
#include "application/panels/PanelViews.h"
#include "application/panels/TextTemplates.h"
#include "application/shell/UsageLogging.h"
#include "framework/docking/CTabDock.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {
namespace {

using Tarvo::CItemFlags;
using Tarvo::CPointL;
using Tarvo::CString;

// The largest int32_t, used for both sides of the panel's maximum size so that the descriptor
// itself sets no upper limit.
constexpr int32_t kContentUnbounded = 2147483647;
constexpr const char kContentMenuBase[] = "Kelvra/ThumbnailPanelMenu/Base";
// The position in this table is also the orientation number: Item(i) gives entry i its command id,
// and OrientationOf returns i for the adapter. Reordering the entries would therefore change which
// layout a menu item sets, not just its place in the menu.
constexpr const char* const kLayoutTexts[] = {
    "$$$/Kelvra/Menu/Thumbnail/HorizontalScroll=Horizontal Layout",
    "$$$/Kelvra/Menu/Thumbnail/VerticalScroll=Vertical Layout",
    "$$$/Kelvra/Menu/Thumbnail/AutoScroll=Auto Layout"};

// Counts the live ThumbnailPanel objects. The shared menu exists exactly while this is above zero,
// so only the panel's constructor and destructor change it.
int gContentPanels = 0;
ThumbnailPanelMenu* gContentMenu = nullptr;


/// The window is a file-system window showing thumbnails.
BrowserWindow* FileSystemWindow(const Tarvo::CView& view) {
  // The cast gives null for a view outside a browser window, so callers need one null test for
  // both a missing window and another content mode.
  auto* window = dynamic_cast<BrowserWindow*>(view.GetWindow());
  return window != nullptr && window->GetContentMode() == kContentThumbnails ? window : nullptr;
}

} // namespace

// Menu -------------------------------------------------------------------------------------------

ThumbnailPanelMenu::ThumbnailPanelMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/Menu/ThumbnailPanel"), CItemFlags(16)) {
  try {
    for (unsigned long i = 0; i < std::size(kLayoutTexts); ++i)
      new Tarvo::CCommandItem(this, LocalisedText(kLayoutTexts[i]), Item(i), CItemFlags(16));
  } catch (...) {
    // A constructor that throws does not get its own destructor run, so the items added before the
    // failure must be disposed of here.
    DetachAndDisposeAll();
    throw;
  }
}

ThumbnailPanelMenu::~ThumbnailPanelMenu() { DetachAndDisposeAll(); }

Tarvo::CItemID ThumbnailPanelMenu::Item(unsigned long index) {
  return Tarvo::CItemID(kContentMenuBase, 12, index);
}

// Compares the id with each layout item's id. The third item gives 2, and an id from elsewhere
// gives -1, which the pane's handlers take as the sign to pass the message to the base class.
int32_t ThumbnailPanelMenu::OrientationOf(Tarvo::CObjID id) {
  for (unsigned long i = 0; i < std::size(kLayoutTexts); ++i)
    if (id == Item(i))
      return static_cast<int32_t>(i);
  return -1;
}

// Descriptor -------------------------------------------------------------------------------------

ThumbnailPanel::ThumbnailPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                               unsigned long tab, bool shown)
    : PBrowserTabPanel(hub, "$$$/Kelvra/BrowserWindow/ContentTab=Content", CString("contentTab"),
                       CPointL(206, 96), CPointL(206, 96), CPointL(kContentUnbounded, kContentUnbounded),
                       enclosure, dock, tab, shown, 0) {
  // The old count is tested: the first panel sees 0 and makes the menu, a second sees 1 and shares
  // it.
  if (gContentPanels++ == 0) {
    try {
      gContentMenu = new ThumbnailPanelMenu();
    } catch (...) {
      // The destructor does not run for a panel whose constructor throws, so the count is taken
      // back here. Left at 1, it would make the next panel skip creating the menu.
      --gContentPanels;
      throw;
    }
  }
}

// With two panels alive, the first destruction lowers the count to 1 and keeps the menu; the
// second reaches 0 and deletes it. Clearing the pointer lets SharedMenu report null and a later
// panel start afresh.
ThumbnailPanel::~ThumbnailPanel() {
  if (--gContentPanels == 0) {
    delete gContentMenu;
    gContentMenu = nullptr;
  }
}

// The caller gets a borrowed pointer; the menu belongs to the panel count, not to this panel or
// its pane.
Tarvo::CMenu* ThumbnailPanel::GetFlyoutMenu() { return gContentMenu; }

ThumbnailPanelMenu* ThumbnailPanel::SharedMenu() { return gContentMenu; }

Tarvo::CTabPane* ThumbnailPanel::MakePane(Tarvo::CTabDock& dock) {
  // Both results are dropped: the calls are here so that the builders exist before the layout is
  // read.
  PNavbarPane::GetBuilder(); // the navigation bars' panes
  ListViewHeader::GetBuilder();
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName("ThumbnailPane.yvo", dock, nullptr);
  auto* pane = dynamic_cast<ThumbnailPane*>(built);
  if (pane == nullptr) {
    // The dock needs a pane: without the layout the panel's plain one
    // holds the content pane.
    delete built;
    return PBrowserTabPanel::MakePane(dock);
  }
  // In a dock outside a browser window the pane is still returned, but its content pane stays
  // null.
  if (auto* window = dynamic_cast<BrowserWindow*>(dock.GetWindow()))
    pane->SetBrowserPane(MakeWindowContentPane(*pane, *window));
  return pane;
}

// Pane -------------------------------------------------------------------------------------------

ThumbnailPane::ThumbnailPane(Tarvo::CView& parent, Tarvo::CExpressView& view,
                             PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

ThumbnailPane::~ThumbnailPane() = default;

Tarvo::CViewBuilderBase* ThumbnailPane::GetPaneBuilder() {
  // One builder for the process, made on the first call; the template argument names the hub
  // getter through which the pane finds its panel.
  static TabPaneBuilder<ThumbnailPane, &PBrowserTabHub::GetContentPanel> builder("ThumbnailPane");
  return &builder;
}

void ThumbnailPane::Show() {
  // Visibility is tested before the base class shows the pane, so the slider is switched only on a
  // real change from hidden to shown.
  if (!IsVisible())
    if (BrowserWindow* window = FileSystemWindow(*this))
      if (StatusBarFrame* bar = window->GetStatusBarFrame())
        bar->SetSliderShown(true);
  PBrowserTabPane::Show();
}

void ThumbnailPane::Hide() {
  // Unlike Show, this asks for any browser window, not just one in thumbnails mode, so the slider
  // is also taken away if the content mode changed while the pane was visible.
  if (IsVisible())
    if (auto* window = dynamic_cast<BrowserWindow*>(GetWindow()))
      if (StatusBarFrame* bar = window->GetStatusBarFrame())
        bar->SetSliderShown(false);
  PBrowserTabPane::Hide();
}

bool ThumbnailPane::HandleMenu(const Tarvo::CMenuMessage& message) {
  const int32_t orientation = ThumbnailPanelMenu::OrientationOf(message.ID());
  if (orientation < 0)
    return PBrowserTabPane::HandleMenu(message);
  BrowserWindow* window = FileSystemWindow(*this);
  auto* any = dynamic_cast<BrowserWindow*>(GetWindow());
  BrowserNodeAdapter* adapter = any != nullptr ? any->GetNodeAdapter() : nullptr;
  // Without an adapter the orientation is -1, which equals no layout item, so none of them is
  // checked.
  const int32_t current = adapter != nullptr ? adapter->GetOrientation() : -1;
  const int32_t mode = adapter != nullptr ? adapter->GetViewMode() : 0;
  // The item is answered even where it can't be used: it appears disabled, and its check mark
  // still follows the current orientation.
  message.SetEnabled(window != nullptr && mode != 1 && mode != 2);
  message.SetChecked(orientation == current);
  return true;
}

bool ThumbnailPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  const int32_t orientation = ThumbnailPanelMenu::OrientationOf(message.ID());
  if (orientation < 0)
    return PBrowserTabPane::HandleCommand(message);
  if (auto* window = dynamic_cast<BrowserWindow*>(GetWindow())) {
    BrowserNodeAdapter* adapter = window->GetNodeAdapter();
    if (orientation != adapter->GetOrientation())
      adapter->SetOrientation(orientation);
  }
  // Logged with the first layout item's id whichever item was chosen, and also when the
  // orientation was already in place.
  LogCommandEventWithID(message, ThumbnailPanelMenu::Item(0), "ThumbnailPane::HandleCommand");
  return true;
}

} // namespace KelvraUI
