//===- application/browser/QuickSearchFlyout.cpp --------------------------===//
#include "application/browser/QuickSearchFlyout.h"

#include "application/browser/BrowserWindow.h"
#include "application/browser/FramePaneBuilder.h"
#include "application/shell/CommandIDs.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/views/CBuilders.h"
#include "application/browser/WindowQuickSearch.h"

namespace KelvraUI {

using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CString;

namespace {

// The cast drops the fraction toward zero: 10.7 gives 10 and -10.7 gives -10.
long Truncate(double v) { return static_cast<long>(v); }

// The default opener. LocalToGlobal converts the point in place, so it has to run before Popup,
// which gets the point in global coordinates.
void PopUpUnderFrame(QuickSearchFlyoutPopup& popup, Tarvo::CMenu& menu) {
  Tarvo::CPointL point = popup.Bounds().XY(0, 1);
  popup.LocalToGlobal(point);
  menu.Popup(&popup, point, 0, 0, &Truncate);
}

// One opener shared by all pop-ups. It is never null, since SetMenuOpener turns null into the
// default; OpenMenu therefore calls it without a check.
QuickSearchFlyoutPopup::MenuOpener gMenuOpener = &PopUpUnderFrame;

} // namespace

// The pop-up ----------------------------------------------------------------------------------

QuickSearchFlyoutPopup::QuickSearchFlyoutPopup(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CFramePane(parent, layout) {}

Tarvo::CViewBuilderBase* QuickSearchFlyoutPopup::GetBuilder() {
  static FramePaneBuilder<QuickSearchFlyoutPopup> builder("QuickSearchFlyoutPopup");
  return &builder;
}

// Answers the opener replaced, so a caller can put it back afterwards; null restores the default.
QuickSearchFlyoutPopup::MenuOpener QuickSearchFlyoutPopup::SetMenuOpener(MenuOpener opener) {
  MenuOpener old = gMenuOpener;
  gMenuOpener = opener != nullptr ? opener : &PopUpUnderFrame;
  return old;
}

// Keeps a bare pointer that this class never deletes. The owner must pass null or another menu
// before the old one goes away.
void QuickSearchFlyoutPopup::SetMenu(QuickSearchMenu* menu) {
  fMenu = menu;
  Redraw();
}

void QuickSearchFlyoutPopup::OpenMenu() {
  // The update comes first so that the menu opens with current items. Without a window the menu
  // opens as it was last built.
  if (fWindow != nullptr)
    fWindow->QuickSearch().UpdateQuickSearchMenu();
  if (fMenu != nullptr)
    gMenuOpener(*this, *fMenu);
}

void QuickSearchFlyoutPopup::Click(const Tarvo::CMouseClick& click) {
  // The view tree hands the click over in the pane's own coordinates.
  const Tarvo::CPointL where = click.Where();
  const Tarvo::CRectL r = Bounds();
  // With edges 0 and 200, x from 182 clears, x below 20 opens the menu, and 20 to 181 goes to the
  // base class. The clear test comes first, so it wins where a narrow frame makes the two zones
  // overlap.
  if (where.x >= r.right - kClearWidth) {
    if (fWindow != nullptr)
      fWindow->QuickSearch().ClearQuickSearch();
  } else if (where.x < r.left + kMenuWidth) {
    OpenMenu();
  } else {
    Tarvo::CFramePane::Click(click);
  }
}

void QuickSearchFlyoutPopup::Draw(const Tarvo::CRegion& region) {
  // The base class draws first, so the mark lies on top of the frame.
  Tarvo::CFramePane::Draw(region);
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr || fWindow == nullptr || fWindow->QuickSearch().GetQuickSearchText().IsEmpty())
    return;
  // The clear mark: a small cross in the middle of the right 18 pixels.
  const Tarvo::CRectL r = Bounds();
  // With right 200, top 0 and bottom 22 the centre is (191, 11), and the strokes span 188 to 194
  // and 8 to 14.
  const long cx = r.right - kClearWidth / 2, cy = (r.top + r.bottom) / 2;
  const Tarvo::CPen pen(Tarvo::CColor(0x6E6E6E), 1, 1);
  port->DrawLine(cx - 3, cy - 3, cx + 3, cy + 3, pen);
  port->DrawLine(cx + 3, cy - 3, cx - 3, cy + 3, pen);
}

bool QuickSearchFlyoutPopup::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == Tarvo::CObjID("Kelvra/BrowserWindow/QuickSearchFlyout")) {
    OpenMenu();
    return true;
  }
  return Tarvo::CFramePane::HandleCommand(msg);
}

// The menu ------------------------------------------------------------------------------------

QuickSearchMenu::QuickSearchMenu()
    : Tarvo::CMenu(CString(), Tarvo::CMenuID("Kelvra/QuickSearchMenu"), CItemFlags(16)) {}

QuickSearchMenu::~QuickSearchMenu() { DetachAndDisposeAll(); }

void QuickSearchMenu::Rebuild(const std::vector<CString>& names, const std::vector<CString>& labels,
                              const std::vector<CString>& recent) {
  // Removes the earlier items first, so repeated calls don't pile up entries.
  DetachAndDisposeAll();
  // Stops at the shorter list: three names with two labels give two items. The label is shown,
  // while the name travels in the command.
  for (size_t i = 0; i < names.size() && i < labels.size(); ++i)
    new Tarvo::CCheckItem(
        this, labels[i],
        MakeCommandID(Tarvo::CObjID("QuickSearch"), {{CString(kCriterionParameter), names[i]}}),
        CItemFlags(0));
  if (!recent.empty()) {
    new Tarvo::CSeparatorItem(this);
    // The text is both label and command parameter. The flag keeps an ampersand visible, as in
    // "R&D".
    for (const CString& text : recent)
      new Tarvo::CCommandItem(
          this, text,
          MakeCommandID(Tarvo::CObjID("QuickSearchRecent"), {{CString(kTextParameter), text}}),
          CItemFlags(Tarvo::kItemFlag_KeepAmpersands));
  }
  // No separator when the clearing item is the only one.
  if (ItemCount() != 0)
    new Tarvo::CSeparatorItem(this);
  new Tarvo::CCommandItem(
      this,
      CString("$$$/Kelvra/QuickSearchFlyoutPopup/ClearRecentSearches=Clear Recent Search Menu"),
      CItemID("Kelvra/Menu/QuickSearch/ClearRecent"), CItemFlags(0));
}

} // namespace KelvraUI
