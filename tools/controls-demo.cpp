//===- tools/controls-demo.cpp - Every control in one window, for a look ---===//
//
// Opens one window holding every kind of control the framework has so far,
// in their usual states (push buttons with the default one, check boxes off,
// on, mixed and disabled, radio buttons, system scroll bars and self-drawn
// ones in the two styles panels use (the flat-coloured styles 0 and 1 show
// a base class's part colours, not a look), a self-drawn button, a system pane hosting an embedded check
// box, size bars splitting coloured panes, a tabbed frame whose selected page
// has a flyout menu, and the size box; a second window shows tab docks in
// two enclosures), and runs the process's loop for the given number
// of seconds (default 4) or until the window is closed, so that
// tools/controls-shot.sh can take a picture and a person can click, drag and
// type into the controls. New controls join the gallery here.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>

#include "framework/controls/CButton.h"
#include "framework/controls/CComboBox.h"
#include "framework/controls/CCustomButton.h"
#include "framework/controls/CCustomScrollbar.h"
#include "framework/controls/CMenuBarPane.h"
#include "framework/controls/CMenuPopup.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CToolButton.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CSystemPane.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabEnclosurePane.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/docking/CTabbedFrame.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CDocumentWindow.h"
#include "framework/windows/CPopup.h"
#include "platform/loop/PlatLoop.h"

using namespace Tarvo;

namespace {

const CFont& UIFont() { return *CDrawTools::Get(true)->GetFont(kFont_UI); }

/// A caption above a group of controls.
class Label : public CPane {
public:
  Label(CView& parent, int32_t x, int32_t y, const char* text, int32_t width = 260)
      : CPane(parent, CRectL(x, y, x + width, y + 16), kView_NoOptions, kBind_Fixed, CObjID()),
        fText(text) {}
  void Draw(const CRegion&) override {
    GetPort()->DrawString(fText, Bounds(), UIFont(), kAlign_Left, kAlign_Top, 0);
  }

private:
  CString fText;
};

/// A self-drawn button whose face shows its button state.
class FaceButton : public CCustomButton {
public:
  FaceButton(CView& parent, const CRectL& frame, const char* title)
      : CCustomButton(parent, frame, kView_NoOptions, kBind_Fixed, CObjID(), kPushButton, kOff),
        fTitle(title) {}
  void Draw(const CRegion&) override {
    CSystemPort& port = *GetPort();
    const CRectL b = Bounds();
    const uint32_t faces[] = {0xDCE6F2, 0x7FA7D9, 0xBFD4EE, 0xEEEEEE, 0xE4E4E4, 0xEEEEEE};
    const int state = static_cast<int>(ButtonState());
    port.FillRect(b, CBrush(CColor(0x5B7DB1)));
    port.FillRect(CRectL(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1),
                  CBrush(CColor(faces[state >= 0 && state < 6 ? state : 0])));
    port.DrawString(fTitle, CRectL(b.left, b.top + 3, b.right, b.bottom), UIFont(), kAlign_Center,
                    kAlign_Top, 0);
  }

private:
  CString fTitle;
};

void Build(CWindow& w) {
  const CFont& push = w.PushButtonFont();
  const CFont& control = w.ControlFont();

  // Buttons.
  new Label(w, 20, 14, "Push buttons");
  new CPushButton(w, CRectL(20, 36, 100, 56), kView_NoOptions, kBind_Fixed, kAlert_OK.ID(), push,
                  CString("OK"), true, false);
  new CPushButton(w, CRectL(112, 36, 192, 56), kView_NoOptions, kBind_Fixed, kAlert_Cancel.ID(),
                  push, CString("Cancel"), false, true);
  auto* dim = new CPushButton(w, CRectL(204, 36, 284, 56), kView_NoOptions, kBind_Fixed, CObjID(),
                              push, CString("Disabled"), false, false);
  dim->Disable();

  new Label(w, 20, 74, "Check boxes");
  new CCheckButton(w, CRectL(20, 94, 140, 112), kView_NoOptions, kBind_Fixed, CObjID(), control,
                   CString("Off"), kOff, false);
  new CCheckButton(w, CRectL(20, 116, 140, 134), kView_NoOptions, kBind_Fixed, CObjID(), control,
                   CString("On"), kOn, false);
  new CCheckButton(w, CRectL(150, 94, 280, 112), kView_NoOptions, kBind_Fixed, CObjID(), control,
                   CString("Mixed"), kNeutral, true);
  auto* off = new CCheckButton(w, CRectL(150, 116, 280, 134), kView_NoOptions, kBind_Fixed,
                               CObjID(), control, CString("Disabled"), kOn, false);
  off->Disable();

  new Label(w, 20, 152, "Radio buttons");
  CExpressView radio;
  radio.SetString("button_label", CString("Chosen"));
  radio.SetLong("button_value", kOn);
  radio.Metrics().left = 20;
  radio.Metrics().top = 172;
  radio.MeasuredWidth() = 120;
  radio.MeasuredHeight() = 18;
  new CRadioButton(w, radio);
  CExpressView other;
  other.SetString("button_label", CString("Other"));
  other.Metrics().left = 150;
  other.Metrics().top = 172;
  other.MeasuredWidth() = 120;
  other.MeasuredHeight() = 18;
  new CRadioButton(w, other);

  new Label(w, 20, 208, "Self-drawn button");
  new FaceButton(w, CRectL(20, 228, 120, 250), "Press me");

  new Label(w, 20, 268, "System pane with an embedded control");
  auto* pane = new CSystemPane(w, CRectL(20, 288, 280, 330), kView_NoOptions, kBind_Fixed,
                               CObjID());
  pane->ConstructDefault();
  if (plat::ControlRef host = pane->GetOSView()) {
    const CPointL at = pane->LocalToPortOffset() + CPointL(pane->Bounds().left, pane->Bounds().top);
    plat::ControlRef box = plat::NewControl(
        w.GetOSWindow(), plat::CtlRect{at.y + 12, at.x + 10, at.y + 30, at.x + 200},
        "Embedded check box", true, 1, 0, 1, plat::kControlCheckBoxProc, 0);
    if (box != nullptr)
      plat::EmbedControl(box, host);
  }

  // Scroll bars.
  new Label(w, 320, 14, "System scroll bars", 200);
  new CScrollBar(w, CRectL(320, 36, 520, 51), kView_NoOptions, kBind_Fixed, CObjID(),
                 kSlider_Horizontal, 30, 0, 100, 20);
  new CScrollBar(w, CRectL(560, 36, 575, 236), kView_NoOptions, kBind_Fixed, CObjID(),
                 kSlider_Vertical, 70, 0, 100, 40);

  new Label(w, 320, 66, "Self-drawn scroll bars", 200);
  const EScrollbarStyle styles[] = {kScrollbarStyle_Kelvra, kScrollbarStyle_KelvraMini};
  const char* const names[] = {"2", "3"};
  int32_t y = 90;
  for (EScrollbarStyle style : styles) {
    const int32_t t = CCustomScrollbar::DefaultThickness(style);
    new Label(w, 320, y + (t - 16) / 2, names[style - kScrollbarStyle_Kelvra], 12);
    new CCustomScrollbar(w, CRectL(336, y, 520, y + t), kView_NoOptions, kBind_Fixed, CObjID(),
                         style, kSlider_Horizontal, 40, 0, 100, 25, true);
    y += t + 12;
  }
  new Label(w, 600, 14, "2   3", 100);
  int32_t x = 600;
  for (EScrollbarStyle style : styles) {
    const int32_t t = CCustomScrollbar::DefaultThickness(style);
    auto* bar = new CCustomScrollbar(w, CRectL(x, 36, x + t, 236), kView_NoOptions, kBind_Fixed,
                                     CObjID(), style, kSlider_Vertical, 60, 0, 100, 30, true);
    if (style == kScrollbarStyle_Kelvra)
      bar->SetPartState(kScrollbarPart_ArrowForward, kScrollbarPart_None, false); // rollover
    x += 24;
  }

  new Label(w, 320, 268, "Size box (bottom right)");
  const CRectL view = w.View();
  new CSizeBox(w, CRectL(view.right - 15, view.bottom - 15, view.right, view.bottom),
               kView_NoOptions, kBind_FixedBottomRight, CObjID(), false);
}

/// A pane filled with one colour, for the size bars to divide.
class Swatch : public CPane {
public:
  Swatch(CView& parent, const CRectL& frame, uint32_t id, uint32_t colour)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID(id)), fColour(colour) {}
  void Draw(const CRegion&) override { GetPort()->FillRect(Bounds(), CBrush(CColor(fColour))); }

private:
  uint32_t fColour;
};

// Size bars: a vertical bar between a left pane and a right one that a
// horizontal bar divides again; double-clicking the vertical bar snaps the
// left pane shut (animated) and opens it again.
void BuildSizeBars(CWindow& w) {
  new Label(w, 590, 250, "Size bars", 100);
  new Swatch(w, CRectL(590, 270, 628, 340), 16501, 0xBFD4EE);
  CSizeBar::Settings vertical;
  vertical.leftID = CObjID(16501);
  vertical.rightID = CObjID(16502);
  vertical.snapDirection = CSizeBar::kSizeBar_SnapLeft;
  vertical.limitKind = CSizeBar::kSizeBar_LimitSoft;
  vertical.leftMinimum = 20;
  vertical.animated = true;
  new CSizeBar(w, CRectL(628, 270, 635, 340), kView_InvalidOnActivate, kBind_Fixed, CObjID(),
               vertical);
  auto* right = new CPane(w, CRectL(635, 270, 690, 340), kView_NoOptions, kBind_Fixed,
                          CObjID(16502));
  new Swatch(*right, CRectL(0, 0, 55, 30), 16503, 0xDCE6F2);
  CSizeBar::Settings horizontal;
  horizontal.orientation = CSizeBar::kSizeBar_Horizontal;
  horizontal.leftID = CObjID(16503);
  horizontal.rightID = CObjID(16504);
  new CSizeBar(*right, CRectL(0, 30, 55, 37), kView_InvalidOnActivate, kBind_Fixed, CObjID(),
               horizontal);
  new Swatch(*right, CRectL(0, 37, 55, 70), 16504, 0xE8D9B5);
}

// Menus, pop-ups and buttons: a row below the others.
CMenuBar* gBar = nullptr;

CMenu* DemoMenu(const char* title, int16_t id) {
  auto* menu = new CMenu(CString(title), CMenuID(id),
                         CItemFlags(kItemFlag_NoUpdate | kItemFlag_Enabled |
                                    kItemFlag_EnabledByDefault));
  new CCommandItem(menu, CString("First"), CItemID(id * 10 + 1), CItemFlags(kOn));
  new CCommandItem(menu, CString("Second"), CItemID(id * 10 + 2), CItemFlags(kOn));
  return menu;
}

void BuildMenus(CWindow& w) {
  new Label(w, 20, 350, "Menu bar pane");
  gBar = new CMenuBar;
  gBar->Append(DemoMenu("File", 16401));
  gBar->Append(DemoMenu("Edit", 16402));
  auto* bar = new CMenuBarPane(w, CRectL(20, 370, 280, 393), kView_NoOptions, kBind_Fixed,
                               CObjID());
  bar->SetMenuBar(gBar, false);

  new Label(w, 20, 404, "Icon buttons, drop-down and fly-out", 300);
  new CIconButton(w, CRectL(20, 424, 44, 446), kView_NoOptions, kBind_Fixed, CObjID(),
                  CDrawTools::IconSet(IconSet_Plus), CPointL(), kButtonStyle_Bevel, kPushButton,
                  kOff);
  new CIconButton(w, CRectL(52, 424, 76, 446), kView_NoOptions, kBind_Fixed, CObjID(),
                  CDrawTools::IconSet(IconSet_Minus), CPointL(), kButtonStyle_Bevel,
                  kCheckButton, kOn);
  CExpressView drop;
  drop.Metrics().left = 84;
  drop.Metrics().top = 424;
  drop.MeasuredWidth() = 40;
  drop.MeasuredHeight() = 22;
  drop.SetLong("button_style", kButtonStyle_Bevel);
  if (const char* icon = CDrawTools::IconSetFileName(IconSet_New, false))
    drop.SetString("icon", CString(icon));
  new CIconButtonDropDown(w, drop);
  CExpressView fly;
  fly.Metrics().left = 132;
  fly.Metrics().top = 428;
  fly.MeasuredWidth() = 15;
  fly.MeasuredHeight() = 15;
  auto* flyout = new CFlyoutPopup(w, fly);
  flyout->SetMenu(gBar->MenuAt(0));

  new Label(w, 320, 350, "Radio pop-up and tool grid", 240);
  auto* radio = new CRadioPopup(w, CRectL(320, 370, 480, 392), kView_NoOptions, kBind_Fixed,
                                CObjID(16403), kRadio_NoOptions, w.ControlFont(), 0);
  for (const char* text : {"Small", "Medium", "Large"})
    radio->AppendItem(CString(text), true, false);
  radio->SetStation(2, false);
  CExpressView grid;
  grid.Metrics().left = 320;
  grid.Metrics().top = 404;
  grid.SetLong("cell_count_x", 3);
  grid.SetLong("cell_count_y", 2);
  if (auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CToolGrid"))) {
    builder->Measure(*w.GetContext(), grid);
    builder->Build(w, grid);
  }

  // Combo boxes: a fixed list and an editable one, built from layouts.
  new Label(w, 560, 350, "Combo boxes", 130);
  for (int editable = 0; editable < 2; ++editable) {
    CExpressView combo;
    combo.Metrics().left = 560;
    combo.Metrics().top = 370 + 30 * editable;
    combo.SetLong("view_id", 16404 + editable);
    combo.SetLong("combo_editable", editable);
    combo.MeasuredWidth() = 130;
    auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CComboBox"));
    if (builder == nullptr)
      break;
    builder->Measure(*w.GetContext(), combo);
    auto* box = dynamic_cast<CComboBox*>(builder->Build(w, combo));
    if (box == nullptr)
      break;
    for (const char* text : {"Name", "Date taken", "Size", "-", "Rating"})
      box->AppendItem(new CComboItem(CString(text), text[0] == '-' ? CComboItem::kDivider : 0,
                                     nullptr),
                      false, false);
    box->SetStation(editable ? 3 : 2, false);
  }
}

/// A page of the tabbed frame; the one given a menu shows the flyout button
/// while it is selected.
class DemoTabPage : public CTabbedPane {
public:
  DemoTabPage(CTabbedFrame& frame, CObjID id, const char* title, CMenu* menu)
      : CTabbedPane(frame, frame.Interior(0), kView_NoOptions, kBind_Fixed, id, CString(title)),
        fMenu(menu) {
    const CRectL r = Bounds();
    new Label(*this, r.left + 8, r.top + 10, title, 200);
  }
  CMenu* GetFlyoutMenu() override { return fMenu; }

private:
  CMenu* fMenu;
};

// A tabbed frame of three pages, the second selected with its flyout menu.
void BuildTabbedFrame(CWindow& w) {
  new Label(w, 320, 132, "Tabbed frame", 200);
  auto* frame = new CTabbedFrame(w, CRectL(320, 150, 550, 264), kView_NoOptions, kBind_Fixed,
                                 CObjID(), CObjID(16602));
  new DemoTabPage(*frame, CObjID(16601), "Info", nullptr);
  new DemoTabPage(*frame, CObjID(16602), "Metadata", gBar->MenuAt(0));
  new DemoTabPage(*frame, CObjID(16603), "Tags", nullptr);
}

// Sliders and the zoom panel: the lowest row, each built from a layout as
// the program's panels build them.
void BuildByName(CWindow& w, const char* className, CExpressView& view, int32_t left, int32_t top) {
  view.Metrics().left = left;
  view.Metrics().top = top;
  if (auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder(className))) {
    builder->Measure(*w.GetContext(), view);
    builder->Build(w, view);
  }
}

void BuildSliders(CWindow& w) {
  new Label(w, 20, 478, "Styled slider, edit slider, pop-up slider and angle slider", 360);
  CExpressView styled;
  styled.SetLong("number_value", 40);
  styled.SetLong("slider_maximum", 100);
  styled.MeasuredWidth() = 140;
  BuildByName(w, "CTovikSlider", styled, 20, 500);
  CExpressView edit;
  edit.SetLong("number_value", 25);
  edit.SetLong("number_maximum", 100);
  edit.MeasuredWidth() = 110;
  BuildByName(w, "CEditSlider", edit, 180, 498);
  // The pop-up slider's button shows the icon its layout names; without one
  // it would be an empty face.
  CExpressView popup;
  popup.SetLong("number_value", 60);
  popup.SetLong("number_maximum", 100);
  if (const char* icon = CDrawTools::IconSetFileName(IconSet_PopupDnArrowMd, false))
    popup.SetString("icon", CString(icon));
  BuildByName(w, "CPopupSlider", popup, 300, 500);
  CExpressView angle;
  angle.SetLong("number_maximum", 100);
  BuildByName(w, "CAngleSlider", angle, 340, 496);

  new Label(w, 420, 478, "Zoom panel and progress", 260);
  CExpressView zoom;
  zoom.MeasuredWidth() = 240;
  BuildByName(w, "CZoomProgressCombo", zoom, 420, 500);
}

// Docks -----------------------------------------------------------------------------------------

/// A caption on a panel, drawn on the panel's own background.
class PanelLabel : public Label {
public:
  using Label::Label;
  void Draw(const CRegion& region) override {
    GetPort()->FillRect(Bounds(), GetEraser(nullptr));
    Label::Draw(region);
  }
};

/// A panel whose pane shows its title; one may carry a flyout menu.
class DemoPanel : public CTabPanel {
public:
  DemoPanel(CTabHub& hub, const char* title, unsigned long enclosure, unsigned long dock,
            unsigned long tab, bool selected, int32_t height, CMenu* menu = nullptr)
      : CTabPanel(hub, CString(title), CPointL(206, height), CPointL(100, 40),
                  CPointL(2000, 2000), enclosure, dock, tab, selected),
        fMenu(menu), fTitle(title) {}
  CMenu* GetFlyoutMenu() override { return fMenu; }
  CTabPane* MakePane(CTabDock& dock) override {
    CTabPane* pane = CTabPanel::MakePane(dock);
    const CRectL r = pane->Bounds();
    new PanelLabel(*pane, r.left + 8, r.top + 8, fTitle, 180);
    return pane;
  }

private:
  CMenu* fMenu;
  const char* fTitle;
};

/// An enclosure of the docks window holding the stack of its enclosure
/// number.
class DemoDockArea : public CTabEnclosurePane {
public:
  DemoDockArea(CView& parent, const CRectL& frame, CTabHub& hub, long index)
      : CTabEnclosurePane(parent, frame, kView_Target, kBind_FixedTopLeft | kBind_YSizeable,
                          CObjID(), index) {
    SetHub(&hub);
    try {
      SetStack(new CTabStack(*this, Bounds(), CFlags<unsigned long>(kView_Target),
                             static_cast<unsigned long>(index)));
      const unsigned long n = hub.DockCount(static_cast<unsigned long>(index));
      for (unsigned long i = 0; i < (n == 0 ? 1 : n); ++i)
        GetStack()->AppendDock();
      GetStack()->ArrangeDocks();
      SnapToStack();
    } catch (...) {
      SetStack(nullptr);
      throw;
    }
  }
};

CTabHub gDockHub;

// Two enclosures of docks: on the left three docks, the middle one collapsed;
// on the right two docks, the first with crowded tabs and a flyout menu.
void BuildDocks(CWindow& w) {
  new DemoPanel(gDockHub, "Favorites", 0, 0, 0, true, 120);
  new DemoPanel(gDockHub, "Folders", 0, 0, 1, false, 120);
  new DemoPanel(gDockHub, "Filter", 0, 1, 0, true, 100);
  new DemoPanel(gDockHub, "Collections", 0, 2, 0, false, 150);
  new DemoPanel(gDockHub, "Export", 0, 2, 1, true, 150);
  new DemoPanel(gDockHub, "Preview", 1, 0, 0, false, 180);
  new DemoPanel(gDockHub, "Metadata", 1, 0, 1, true, 180, gBar->MenuAt(0));
  new DemoPanel(gDockHub, "Keywords", 1, 0, 2, false, 180);
  new DemoPanel(gDockHub, "Inspector", 1, 0, 3, false, 180);
  new DemoPanel(gDockHub, "Content", 1, 1, 0, true, 200);
  auto* left = new DemoDockArea(w, CRectL(8, 8, 214, 492), gDockHub, 0);
  new DemoDockArea(w, CRectL(222, 8, 428, 492), gDockHub, 1);
  left->GetStack()->GetDock(1)->Collapse();
}

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  // The process turns the window system's events into clicks, drags and
  // keys for the views.
  CProcess process;
  process.InstallEventHooks();

  CDocumentWindow window(nullptr,
                         CFlags<unsigned long>(kWin_CanClose | kWin_CanSize | kWin_CanTarget),
                         CWindowState(kWinState_Normal, CRectL(40, 40, 740, 590)), CObjID());
  window.BuildWindow();
  window.SetTitle(CString("Controls"));
  Build(window);
  BuildSizeBars(window);
  BuildMenus(window);
  BuildTabbedFrame(window);
  BuildSliders(window);
  window.Open();
  window.Move(CPointL(40, 40));

  // The docks: tabs to click, double-click, drag between docks and areas,
  // and drag bars between the docks.
  CDocumentWindow docks(nullptr, CFlags<unsigned long>(kWin_CanClose | kWin_CanTarget | kWin_DropFiles),
                        CWindowState(kWinState_Normal, CRectL(760, 40, 1196, 540)), CObjID());
  docks.BuildWindow();
  docks.SetTitle(CString("Docks"));
  BuildDocks(docks);
  docks.Open();
  docks.Move(CPointL(760, 40));

  // The window's loop runs until it is closed: by its close box, or when
  // the time is up.
  CTimer deadline(
      CSystemTime(seconds),
      [](CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<CWindow*>(data)->SetClosing(true);
      },
      &window);
  deadline.StartTicking();
  window.RunExecute();
  deadline.StopTicking();
  CPopup::CloseAllPopups(false);
  window.Hide();
  docks.Hide();
  return 0;
}
