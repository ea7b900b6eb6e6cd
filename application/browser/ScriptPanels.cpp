//===- application/browser/ScriptPanels.cpp -------------------------------===//
#include "application/browser/ScriptPanels.h"

#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/RemotePanelServices.h"
#include "framework/docking/CTabDock.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFont.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CString;

namespace {

// 2^31 - 1, the largest 32-bit signed value, given for both coordinates so that the panels have no
// practical upper size.
constexpr long kScriptPanelUnbounded = 2147483647;
// GetScriptTabPane finds the pane by this identifier, so the pane in "ScriptTab.yvo" must carry
// the same one.
constexpr const char kScriptTabPaneID[] = "Kelvra/ScriptTab/ScriptTabPane";

class ScriptTabFrameBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ScriptTabFrameBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("ScriptTabFrame") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    // The panel handed to the build by ScriptTabPanel::MakePane.
    auto* panel = static_cast<PBrowserTabPanel*>(view.ClientPointer());
    // The frame's constructor takes the panel by reference, so without a panel there is nothing to
    // build.
    if (panel == nullptr)
      return nullptr;
    return new ScriptTabFrame(parent, view, *panel);
  }
};

// Needs no client pointer, unlike the frame's builder: the pane learns its panel from nowhere here
// and is reached through the frame.
class ScriptTabPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ScriptTabPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("ScriptTabPane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new ScriptTabPane(parent, view);
  }
};

class NavbarPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  NavbarPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PNavbarPane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PNavbarPane(parent, view);
  }
};

class PalettePaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  PalettePaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PalettePane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PalettePane(parent, view);
  }
};

// Returns a temporary. In the panel constructors its c_str() is valid only until the base class
// initializer ends.
std::string TitleKey(const CString& title) { return title.UTF8String(); }

// The result is dereferenced unchecked, so both small fonts must exist in the drawing tools.
const Tarvo::CFont& SmallFont(bool bold) {
  return *Tarvo::CDrawTools::Get(true)->GetFont(bold ? Tarvo::kFont_UISmallBold : Tarvo::kFont_UISmall);
}

} // namespace

// Panels ----------------------------------------------------------------------------------------

ScriptTabPanel::ScriptTabPanel(PBrowserTabHub& hub, const CString& title, const CString& name,
                               unsigned long enclosure, unsigned long dock, unsigned long tab,
                               bool selected)
    : PBrowserTabPanel(hub, TitleKey(title).c_str(), name, CPointL(206, 96), CPointL(206, 96),
                       CPointL(kScriptPanelUnbounded, kScriptPanelUnbounded), enclosure, dock, tab, selected, 1) {}

ScriptTabPanel::~ScriptTabPanel() = default;

Tarvo::CTabPane* ScriptTabPanel::MakePane(Tarvo::CTabDock& dock) {
  // The results are dropped on purpose: the calls make sure both static builders exist before the
  // layout that names them is built.
  ScriptTabFrame::GetBuilder();
  ScriptTabPane::GetBuilder();
  // The cast fixes the pointer type that ScriptTabFrameBuilder casts back to. Handing over a
  // pointer of another type would break that cast once the two addresses differ.
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName(
      "ScriptTab.yvo", dock, static_cast<PBrowserTabPanel*>(this));
  // A layout whose top pane is no tab pane is deleted here, since nobody else receives it; when
  // nothing was built, the delete does nothing.
  if (auto* pane = dynamic_cast<Tarvo::CTabPane*>(built))
    return pane;
  delete built;
  return nullptr;
}

void ScriptTabPanel::ActivatePanel(BrowserWindow&) {}

// Null both before a pane exists and when the pane is of another class.
ScriptTabFrame* ScriptTabPanel::GetFrame() const { return dynamic_cast<ScriptTabFrame*>(Pane()); }

ScriptTabPane* ScriptTabPanel::GetScriptTabPane() const {
  ScriptTabFrame* frame = GetFrame();
  return frame != nullptr ? frame->GetScriptTabPane() : nullptr;
}

HTMLTabPanel::HTMLTabPanel(PBrowserTabHub& hub, const CString& title, const CString& name,
                           unsigned long enclosure, unsigned long dock, unsigned long tab,
                           bool selected)
    : PBrowserTabPanel(hub, TitleKey(title).c_str(), name, CPointL(0, 0), CPointL(0, 0),
                       CPointL(kScriptPanelUnbounded, kScriptPanelUnbounded), enclosure, dock, tab, selected, 0) {}

HTMLTabPanel::~HTMLTabPanel() = default;

// The services are asked first. With the base class's pane as fallback, GetHTMLPane finds no web
// view and SetURL only records the address.
Tarvo::CTabPane* HTMLTabPanel::MakePane(Tarvo::CTabDock& dock) {
  if (Tarvo::CTabPane* pane = ServicesOf(GetDocument()).RemotePanels().MakeWebTabPane(*this, dock))
    return pane;
  return PBrowserTabPanel::MakePane(dock);
}

// A cast across the class tree: it succeeds only when the pane's class derives from
// WebTabPaneAccess as well as from the tab pane.
WebTabPaneAccess* HTMLTabPanel::GetHTMLPane() const { return dynamic_cast<WebTabPaneAccess*>(Pane()); }

void HTMLTabPanel::SetURL(const CString& address) {
  if (address.Bytes() == 0 || Pane() == nullptr)
    return;
  // Recorded before the view is asked, so GetLoadedURL also answers an address that made the view
  // throw, or one set on a pane without a web view.
  fLoaded = address;
  if (WebTabPaneAccess* web = GetHTMLPane()) {
    // An exception stops here and becomes a log line, so callers never see it.
    try {
      web->SetURL(address.UTF8String());
    } catch (...) {
      KelvraCommon::LogString("A web panel refused the address %s", address.UTF8String().c_str());
    }
  }
}

bool HTMLTabPanel::SetScaleOnResize(bool scale) {
  WebTabPaneAccess* web = GetHTMLPane();
  return web != nullptr && web->SetScaleOnResize(scale);
}

// Panes -----------------------------------------------------------------------------------------

ScriptTabFrame::ScriptTabFrame(Tarvo::CView& parent, Tarvo::CExpressView& view,
                               PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

ScriptTabFrame::~ScriptTabFrame() = default;

Tarvo::CViewBuilderBase* ScriptTabFrame::GetBuilder() {
  static ScriptTabFrameBuilder builder;
  return &builder;
}

// Null when no child has the identifier or when that child is of another class.
ScriptTabPane* ScriptTabFrame::GetScriptTabPane() const {
  return dynamic_cast<ScriptTabPane*>(FindChildPane(Tarvo::CObjID(kScriptTabPaneID), true));
}

// The base class is built first, so Bounds() is usable here. The two sizes are taken once and
// don't follow later resizing.
ScriptTabPane::ScriptTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : KelvraWendlinPane(parent, view), fInitialWidth(static_cast<int32_t>(Bounds().Width())),
      fInitialHeight(static_cast<int32_t>(Bounds().Height())) {}

ScriptTabPane::~ScriptTabPane() = default;

Tarvo::CViewBuilderBase* ScriptTabPane::GetBuilder() {
  static ScriptTabPaneBuilder builder;
  return &builder;
}

// Height comes before width to match the order in which the header declares the members, which is
// the order C++ initializes them in.
PNavbarPane::PNavbarPane(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : KelvraWendlinPane(parent, view), fInitialHeight(static_cast<int32_t>(Bounds().Height())),
      fInitialWidth(static_cast<int32_t>(Bounds().Width())) {}

PNavbarPane::~PNavbarPane() = default;

Tarvo::CViewBuilderBase* PNavbarPane::GetBuilder() {
  static NavbarPaneBuilder builder;
  return &builder;
}

// Labels, controls and push buttons share the plain small font; only BoldLabelFont differs.
const Tarvo::CFont& PNavbarPane::LabelFont() const { return SmallFont(false); }
const Tarvo::CFont& PNavbarPane::BoldLabelFont() const { return SmallFont(true); }
const Tarvo::CFont& PNavbarPane::ControlFont() const { return SmallFont(false); }
const Tarvo::CFont& PNavbarPane::PushButtonFont() const { return SmallFont(false); }

PalettePane::PalettePane(Tarvo::CView& parent, Tarvo::CExpressView& view) : Tarvo::CFramePane(parent, view) {}

Tarvo::CViewBuilderBase* PalettePane::GetBuilder() {
  static PalettePaneBuilder builder;
  return &builder;
}

// The same choices as in PNavbarPane, repeated because this class derives from CFramePane and not
// from KelvraWendlinPane.
const Tarvo::CFont& PalettePane::LabelFont() const { return SmallFont(false); }
const Tarvo::CFont& PalettePane::BoldLabelFont() const { return SmallFont(true); }
const Tarvo::CFont& PalettePane::ControlFont() const { return SmallFont(false); }
const Tarvo::CFont& PalettePane::PushButtonFont() const { return SmallFont(false); }

// Hub operations --------------------------------------------------------------------------------

ScriptTabPanel* MakeScriptPanel(PBrowserTabHub& hub, const CString& title, const CString& name,
                                unsigned long enclosure, unsigned long dock, unsigned long tab,
                                bool selected) {
  // The caller must not delete the result, because the hub owns it. No lookup is made first, so a
  // second call with the same name makes a second panel.
  return new ScriptTabPanel(hub, title, name, enclosure, dock, tab, selected);
}

HTMLTabPanel* FindOrMakeWebPanel(PBrowserTabHub& hub, const CString& title, const CString& name,
                                 unsigned long enclosure, unsigned long dock, unsigned long tab,
                                 bool selected) {
  // A panel found is returned as it is: the title, the placement and the selected flag of this
  // call are ignored. A panel of that name but another class doesn't count, and a new web panel is
  // made.
  if (auto* found = dynamic_cast<HTMLTabPanel*>(hub.FindPanel(name)))
    return found;
  return new HTMLTabPanel(hub, title, name, enclosure, dock, tab, selected);
}

} // namespace KelvraUI
