//===- application/webpanels/MoviePaneViews.cpp - Movie panes in framework views =//

#include "application/webpanels/MoviePaneViews.h"

#include "application/browser/BrowserWindow.h"
#include "application/webpanels/WebStage.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/CMessage.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindow.h"
#include "platform/app/PlatBundle.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

using Tarvo::CRectL;

namespace {

// Hosts movies and web pages inside the framework's view tree. A VimblePaneView owns the movie
// object and lends it a FrameworkStageWindow, through which the movie reaches the window around
// the pane. Loading, layout, drawing and showing lead to PlaceStage, which tells the movie where
// it is and whether it can be seen; clicks, keys and edit commands are passed to the movie
// directly. HTMLPaneView is the same view built around an HTMLPane, and HTMLTabPane lays one over
// its whole area and forwards URLs to it.
constexpr const char kHTMLPaneID[] = "HTMLPane";

// Lets a layout create the pane by the name "VimblePane"; the one instance is the static in
// VimblePaneView::GetBuilder.
class VimblePaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  VimblePaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("VimblePane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new VimblePaneView(parent, view);
  }
};

class HTMLPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  HTMLPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("HTMLPane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new HTMLPaneView(parent, view);
  }
};

// Null both for a view outside any window and for a framework window that has no system window, so
// callers need a single test.
plat::WindowRef SystemWindowOf(const Tarvo::CView& view) {
  Tarvo::CWindow* window = view.GetWindow();
  return window != nullptr ? window->GetOSWindow() : nullptr;
}

constexpr const char kStageWindowID[] = "com.tovik.kelvra.VimblePane.Window";
constexpr const char kStagePaneID[] = "com.tovik.kelvra.VimblePane";
/// kWin_CanClose, kWin_CanMove, kWin_CanBullseye, kWin_OpenHidden and
/// kWin_AutoDelete.
constexpr unsigned long kStageWindowFeatures = 3331;
constexpr uint32_t kStagePaneBinding = 49155;

/// A stand-alone window for a movie's new stage: a 200 by 250 dialog whose
/// movie pane shows the requesting pane's movie.
StageClient* MakeStageWindowFor(const VimblePane& requesting) {
  auto* window = new Tarvo::CWindow(nullptr, Tarvo::kWin_Dialog, Tarvo::CFlags<unsigned long>(kStageWindowFeatures),
                                    Tarvo::CWindowState(Tarvo::kMonitor_Main, Tarvo::CPointL(200, 250),
                                                        Tarvo::CPointL(-50, -33)),
                                    Tarvo::CObjID(kStageWindowID), false);
  // An exception while opening the window or building the pane is swallowed and ends like a movie
  // that does not load: the window is closed and null is returned.
  try {
    window->Open();
    window->AutoPosition(2);
    auto* pane = new VimblePaneView(*window, CRectL(0, 0, 200, 250), Tarvo::kView_Bullseye, kStagePaneBinding,
                                    Tarvo::CObjID(kStagePaneID));
    pane->InitializeHierarchy();
    // A loaded movie is not enough; without a stage view there is nothing to hand back.
    if (pane->LoadMovie(requesting.GetMovieSpec()) && pane->GetMovie().HasStageView()) {
      // The empty delta moves nothing, but AdjustView also runs PlaceStage, so the new stage has
      // its bounds before it is returned.
      pane->AdjustView(CRectL());
      // Points at the movie owned by the new pane, so it is valid only as long as that pane lives.
      return &pane->GetMovie();
    }
  } catch (...) {
  }
  window->Close();
  delete window;
  return nullptr;
}

} // namespace

Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel& panel, Tarvo::CTabDock& dock) {
  auto* pane = new HTMLTabPane(panel, dock);
  // The child web pane is made here and not in the constructor; without this call the pane's
  // SetURL could only return false.
  pane->InitializeView();
  return pane;
}

std::string ResourcesFolder() { return plat::app::MainBundle().resources; }

// The window ------------------------------------------------------------------------------------

Tarvo::CWindow* FrameworkStageWindow::Window() const { return fView.GetWindow(); }

bool FrameworkStageWindow::HasSystemWindow() const {
  // A framework window can exist without a system window, so the methods that need the latter ask
  // this and not just Window().
  return Window() != nullptr && Window()->GetOSWindow() != nullptr;
}

bool FrameworkStageWindow::IsActive() const { return Window() != nullptr && Window()->IsActive(); }

bool FrameworkStageWindow::IsModal() const {
  return Window() != nullptr && (Window()->KindFlags() & Tarvo::CWindow::kStateModal) != 0;
}

bool FrameworkStageWindow::IsVisible() const {
  return HasSystemWindow() && plat::IsWindowVisible(Window()->GetOSWindow());
}

void FrameworkStageWindow::GetBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  // Zeroed first, so that a pane without a system window reports an empty rectangle and not
  // leftover values.
  left = top = right = bottom = 0;
  if (!HasSystemWindow())
    return;
  plat::Rect content{};
  plat::GetWindowBounds(Window()->GetOSWindow(), plat::kWindowContentRgn, &content);
  left = content.left, top = content.top, right = content.right, bottom = content.bottom;
}

std::string FrameworkStageWindow::GetTitle() const {
  Tarvo::CString title;
  if (Window() != nullptr)
    Window()->GetTitle(title);
  return title.UTF8String();
}

void FrameworkStageWindow::SetTitle(const std::string& title) {
  if (Window() != nullptr)
    Window()->SetTitle(Tarvo::CString::FromUTF8(title));
}

void FrameworkStageWindow::SetVisible(bool visible) {
  if (Tarvo::CWindow* window = Window())
    visible ? window->Show() : window->Hide();
}

void FrameworkStageWindow::MoveTo(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (Tarvo::CWindow* window = Window())
    window->Position(CRectL(left, top, right, bottom));
}

void FrameworkStageWindow::SizeTo(int32_t width, int32_t height) {
  if (Tarvo::CWindow* window = Window())
    window->Size(width, height);
}

void FrameworkStageWindow::AutoPosition(int32_t mode) {
  if (Tarvo::CWindow* window = Window())
    window->AutoPosition(mode);
}

void FrameworkStageWindow::CloseAndDelete() {
  if (Tarvo::CWindow* window = Window()) {
    // Nothing is deleted by this method itself. Auto delete is set before the window is marked
    // closing, so the flag is already there when the framework acts on the closing.
    window->SetAutoDelete(true);
    window->SetClosing(true);
  }
}

// The movie pane --------------------------------------------------------------------------------

VimblePaneView::VimblePaneView(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CPane(parent, view), fStageWindow(*this) {
  MakeMovie(false);
}

VimblePaneView::VimblePaneView(Tarvo::CView& parent, Tarvo::CExpressView& view, bool html)
    : Tarvo::CPane(parent, view), fStageWindow(*this) {
  // The kind of movie comes in as a flag because a virtual call from this constructor would not
  // reach the derived class.
  MakeMovie(html);
}

VimblePaneView::VimblePaneView(Tarvo::CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                               Tarvo::CObjID id)
    : Tarvo::CPane(parent, frame, options, binding, id), fStageWindow(*this) {
  MakeMovie(false);
}

VimblePaneView::VimblePaneView(Tarvo::CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                               Tarvo::CObjID id, bool html)
    : Tarvo::CPane(parent, frame, options, binding, id), fStageWindow(*this) {
  MakeMovie(html);
}

VimblePaneView::~VimblePaneView() = default;

void VimblePaneView::MakeMovie(bool html) {
  // The window is looked up when the stage is made, not now, since the pane may not have a system
  // window yet. Both lambdas capture this, which holds because the view owns the movie that keeps
  // them.
  VimblePane::StageMaker maker = WebStageMaker([this] { return SystemWindowOf(*this); });
  if (html)
    fMovie = std::make_unique<HTMLPane>(&fStageWindow, std::move(maker), ResourcesFolder());
  else
    fMovie = std::make_unique<VimblePane>(&fStageWindow, std::move(maker));
  // Set after fMovie exists; when called, it passes this pane's movie on, so the new window loads
  // the same movie spec.
  fMovie->SetStageWindowMaker([this] { return MakeStageWindowFor(*fMovie); });
}

Tarvo::CViewBuilderBase* VimblePaneView::GetBuilder() {
  // Built on the first call and shared by all panes of this class.
  static VimblePaneBuilder builder;
  return &builder;
}

bool VimblePaneView::LoadMovie(const std::string& path) {
  // Placed before loading so the movie starts with current bounds and visibility, and again
  // afterwards so that a stage the load brought in gets them too.
  PlaceStage();
  const bool loaded = fMovie->LoadMovie(path);
  PlaceStageAndRedraw();
  return loaded;
}

void VimblePaneView::PlaceStageAndRedraw() {
  PlaceStage();
  InvalidateAll();
}

// Works out where the movie appears and passes it on. Without a system window it returns early and
// leaves the movie's last bounds and visibility as they were.
void VimblePaneView::PlaceStage() {
  plat::WindowRef window = SystemWindowOf(*this);
  if (window == nullptr)
    return;
  // The part of the pane its enclosing views show.
  CRectL bounds = Bounds();
  LocalToPort(bounds);
  bool shown = true;
  // Cuts the pane's rectangle down by what each enclosing view shows, all in port coordinates, and
  // stops once nothing is left. A pane spanning 0 to 300 in a parent that shows 100 to 250 ends up
  // as 100 to 250.
  for (const Tarvo::CView* view = GetParent(); view != nullptr && shown; view = view->GetParent()) {
    CRectL seen = view->View();
    view->LocalToPort(seen);
    bounds = bounds & seen;
    shown = bounds.Width() > 0 && bounds.Height() > 0;
  }
  plat::Rect content{};
  plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
  fMovie->SetInBrowserWindow(dynamic_cast<BrowserWindow*>(GetWindow()) != nullptr);
  // Adding the content area's corner turns port coordinates into those of the window bounds: left
  // 10 in a window whose content starts at 200 gives 210.
  fMovie->SetPaneBounds(static_cast<int32_t>(bounds.left + content.left), static_cast<int32_t>(bounds.top + content.top),
                        static_cast<int32_t>(bounds.right + content.left),
                        static_cast<int32_t>(bounds.bottom + content.top));
  // A pane scrolled wholly out of its parents still counts as visible to the framework, so the
  // clipping result is needed as well.
  fMovie->SetVisible(IsVisible() && shown);
  // Comes last, so that it works with the bounds and visibility just set.
  fMovie->SyncStageWindow();
}

void VimblePaneView::AdjustView(const CRectL& delta) {
  // The base class goes first, because PlaceStage reads the pane's new bounds.
  Tarvo::CPane::AdjustView(delta);
  PlaceStage();
}

void VimblePaneView::Draw(const Tarvo::CRegion& region) {
  Tarvo::CPane::Draw(region);
  // Placing on each draw also picks up changes in the enclosing views that did not come through
  // AdjustView.
  PlaceStage();
  fMovie->Draw();
}

void VimblePaneView::DoShow() {
  Tarvo::CPane::DoShow();
  PlaceStage();
}

void VimblePaneView::DoHide() {
  Tarvo::CPane::DoHide();
  // Set directly and not through PlaceStage, which returns early without a system window and would
  // leave the movie marked visible.
  fMovie->SetVisible(false);
}

void VimblePaneView::Activate() {
  Tarvo::CPane::Activate();
  fMovie->Activate();
}

void VimblePaneView::Click(const Tarvo::CMouseClick&) { fMovie->ActivateStage(); }

bool VimblePaneView::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  // Only the tab key is passed by its code; any other key reaches the movie as 0. What the movie
  // does not take goes on to the base pane.
  if (fMovie->HandleKeyboard(message.MatchesChar('\t') ? kTabKeyCode : 0))
    return true;
  return Tarvo::CPane::HandleKeyboard(message);
}

bool VimblePaneView::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  // Stays at -1 for a command the movie has no counterpart for, which then skips the movie
  // altogether.
  int32_t command = -1;
  if (id == Tarvo::kCmnd_Cut)
    command = kStageCut;
  else if (id == Tarvo::kCmnd_Copy)
    command = kStageCopy;
  else if (id == Tarvo::kCmnd_Paste)
    command = kStagePaste;
  else if (id == Tarvo::kCmnd_Clear)
    command = kStageClear;
  else if (id == Tarvo::kCmnd_SelectAll)
    command = kStageSelectAll;
  // The movie gets the command only while it has the keyboard. If it has not, or declines, the
  // base pane handles it, so Copy still works for the rest of the window.
  if (command >= 0 && fMovie->HasKeyboard() && fMovie->HandleEditCommand(command))
    return true;
  return Tarvo::CPane::HandleCommand(message);
}

// The web pane ----------------------------------------------------------------------------------

HTMLPaneView::HTMLPaneView(Tarvo::CView& parent, Tarvo::CExpressView& view) : VimblePaneView(parent, view, true) {}

HTMLPaneView::HTMLPaneView(Tarvo::CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           Tarvo::CObjID id)
    : VimblePaneView(parent, frame, options, binding, id, true) {}

Tarvo::CViewBuilderBase* HTMLPaneView::GetBuilder() {
  static HTMLPaneBuilder builder;
  return &builder;
}

// The cast is unchecked. It holds because both HTMLPaneView constructors pass true for html, so
// MakeMovie has built an HTMLPane.
HTMLPane& HTMLPaneView::GetHTMLPane() { return static_cast<HTMLPane&>(GetMovie()); }

bool HTMLPaneView::SetURL(const std::string& text) {
  // The same order as in LoadMovie: place, load, then place again and redraw.
  PlaceStage();
  const bool shown = GetHTMLPane().SetURL(text);
  PlaceStageAndRedraw();
  return shown;
}

bool HTMLPaneView::SetScaleOnResize(bool scale) { return GetHTMLPane().SetScaleOnResize(scale); }

// The web panel's pane --------------------------------------------------------------------------

HTMLTabPane::HTMLTabPane(PBrowserTabPanel& panel, Tarvo::CTabDock& dock) : PBrowserTabPane(panel, dock) {}

HTMLTabPane::~HTMLTabPane() = default;

void HTMLTabPane::InitializeView() {
  PBrowserTabPane::InitializeView();
  // A repeated call keeps the existing child instead of laying a second one over it.
  if (fHtmlPane != nullptr)
    return;
  // Over the whole tab pane, sizing with it.
  auto* child = new HTMLPaneView(*this, Bounds(), 8, 3, Tarvo::CObjID(kHTMLPaneID));
  child->InitializeHierarchy();
  // Stored only after the child is set up, so the other methods do not use it half made.
  fHtmlPane = child;
}

bool HTMLTabPane::SetURL(const std::string& text) {
  if (text.empty())
    return false;
  // Kept before the attempt, so fURL holds the requested text even if there is no web pane or the
  // page is refused. An empty text leaves the previous one in place.
  fURL = text;
  if (fHtmlPane == nullptr || !fHtmlPane->SetURL(text))
    return false;
  // Moves nothing; it only has the web pane place its stage again.
  fHtmlPane->AdjustView(CRectL());
  return true;
}

bool HTMLTabPane::SetScaleOnResize(bool scale) { return fHtmlPane != nullptr && fHtmlPane->SetScaleOnResize(scale); }

void InstallMoviePaneViews() {
  // Called for the effect of constructing the static builders; the returned pointers are not
  // needed.
  VimblePaneView::GetBuilder();
  HTMLPaneView::GetBuilder();
}

} // namespace KelvraUI
