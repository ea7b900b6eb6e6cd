//===- application/webpanels/MoviePaneViews.h - Movie panes in framework views =//
//
// The framework's side of a movie pane: a pane of the view tree whose
// movie pane (MoviePanes.h) keeps its web stage (WebStage.h) over the
// pane. The stage is placed again after every layout change and at every
// draw, is shown and hidden with the pane, and belongs to the pane's
// window, which the stage's requests reach through FrameworkStageWindow.
// Inside a browser window the stage leaves the window alone and takes the
// keyboard only on a click; the edit commands go to the page.
//
//   VimblePaneView     "VimblePane": a movie pane
//   HTMLPaneView       "HTMLPane": a web pane (the HTMLHarness component
//                      of the resources showing a page)
//   VimbleTabPane,     the tab panes of a browser window's movie and web
//   HTMLTabPane        panels: their child pane fills them
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_MOVIEPANEVIEWS_H
#define APPLICATION_WEBPANELS_MOVIEPANEVIEWS_H

#include <memory>
#include <string>

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/ScriptPanels.h"
#include "application/webpanels/MoviePanes.h"
#include "application/webpanels/PublishPanes.h"
#include "framework/views/CPane.h"

namespace Tarvo {
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

/// The framework window of a view, as a stage sees it.
class FrameworkStageWindow : public StageHostWindow {
public:
  explicit FrameworkStageWindow(const Tarvo::CView& view) : fView(view) {}
  bool HasSystemWindow() const override;
  bool IsActive() const override;
  bool IsModal() const override;
  bool IsVisible() const override;
  void GetBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override;
  std::string GetTitle() const override;
  void SetTitle(const std::string& title) override;
  void SetVisible(bool visible) override;
  void MoveTo(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SizeTo(int32_t width, int32_t height) override;
  void AutoPosition(int32_t mode) override;
  void CloseAndDelete() override;

private:
  Tarvo::CWindow* Window() const;
  const Tarvo::CView& fView;
};

/// The application's resources folder.
std::string ResourcesFolder();

class VimblePaneView : public Tarvo::CPane, public PublishMovieHost {
public:
  VimblePaneView(Tarvo::CView& parent, Tarvo::CExpressView& view);
  VimblePaneView(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
                 Tarvo::CObjID id);
  ~VimblePaneView() override;
  /// "VimblePane".
  static Tarvo::CViewBuilderBase* GetBuilder();

  VimblePane& GetMovie() { return *fMovie; }

  // PublishMovieHost
  MoviePlayer* GetPlayer() override { return fMovie->GetPlayer(); }
  bool LoadMovie(const std::string& path) override;
  void PlaceStageAndRedraw() override;

  // The view
  void AdjustView(const Tarvo::CRectL& delta) override;
  void Draw(const Tarvo::CRegion& region) override;
  void DoShow() override;
  void DoHide() override;
  void Activate() override;
  void Click(const Tarvo::CMouseClick& click) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

protected:
  /// html: the movie side is a web pane.
  VimblePaneView(Tarvo::CView& parent, Tarvo::CExpressView& view, bool html);
  VimblePaneView(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
                 Tarvo::CObjID id, bool html);
  void PlaceStage();

private:
  void MakeMovie(bool html);

  FrameworkStageWindow fStageWindow;
  std::unique_ptr<VimblePane> fMovie;
};

class HTMLPaneView : public VimblePaneView {
public:
  HTMLPaneView(Tarvo::CView& parent, Tarvo::CExpressView& view);
  HTMLPaneView(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
               Tarvo::CObjID id);
  /// "HTMLPane".
  static Tarvo::CViewBuilderBase* GetBuilder();
  HTMLPane& GetHTMLPane();
  /// Throws KelvraCore::URL::InvalidPath as HTMLPane::SetURL does.
  bool SetURL(const std::string& text);
  bool SetScaleOnResize(bool scale);
};

/// The tab pane of a web panel: its HTMLPaneView fills it.
class HTMLTabPane : public PBrowserTabPane, public WebTabPaneAccess {
public:
  HTMLTabPane(PBrowserTabPanel& panel, Tarvo::CTabDock& dock);
  ~HTMLTabPane() override;
  void InitializeView() override;

  HTMLPaneView* GetHTMLPane() const { return fHtmlPane; }
  /// An empty text answers false; otherwise the text is kept, the page
  /// shown and the stage placed at the next draw. Throws as SetURL does.
  bool SetURL(const std::string& text) override;
  bool SetScaleOnResize(bool scale) override;
  const std::string& GetURL() const { return fURL; }

private:
  HTMLPaneView* fHtmlPane = nullptr;
  std::string fURL;
};

/// Installs the builders and the web panels' pane maker.
void InstallMoviePaneViews();
/// A web panel's pane in the dock, its web view ready (the remote-panel
/// services make the web panels' panes with it).
Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel& panel, Tarvo::CTabDock& dock);

} // namespace KelvraUI

#endif
