//===- application/webpanels/MoviePanes.h - Movie and web panes -----------===//
//
// A movie pane shows a movie or a web component on a stage that stays over
// the pane: made on first load (CreateStage), placed again at the next
// draw after a layout change (SyncStageWindow), shown and hidden with the
// pane. A path ending ".vmf" (any letter case) is loaded as a movie, which
// no stage here can play (the load fails, and so does LoadMovie); any
// other path is a component: a folder whose index.html the stage shows.
// A pane whose player is already set loads nothing new but is laid out
// and redrawn again. Outside a browser window an activated pane (or a
// click in its stage) gives the stage the keyboard; while it has it, keys
// stay in the movie (Tab moves on inside it) and the edit commands go to
// the page's own edit actions.
//
// The web pane loads the "HTMLHarness" component from the resources and
// hands it the page: a text beginning "http://" (exact case) is read as a
// URL, anything else as an absolute path made a file URL, so that
// "https://x" or "HTTP://x" is rejected as a path (URL::InvalidPath leaves
// SetURL). Then "setURL" and "setScaleOnResize" are called on the harness.
//
// MovieStage is the stage's interface: WebStage.h puts it on the embedded
// web engine; the framework's views of the panes are in MoviePaneViews.h,
// which reach their window through StageHostWindow.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_MOVIEPANES_H
#define APPLICATION_WEBPANELS_MOVIEPANES_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "application/webpanels/MovieCalls.h"
#include "application/webpanels/StageEvents.h"

namespace KelvraUI {

/// The overlay stage of a pane and the player in it.
class MovieStage : public MoviePlayer {
public:
  virtual bool LoadMovieFile(const std::string& path) = 0;
  virtual bool LoadComponent(const std::string& folder) = 0;
  virtual void SetVisible(bool visible) = 0;
  /// Desktop coordinates.
  virtual void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  /// Gives the page the keyboard; nextPart moves it on to the next part.
  virtual void FocusStage(bool nextPart) = 0;
  /// Runs the page's own edit action; false when it has none.
  virtual bool SendEditCommand(int32_t command) = 0;
};

/// The edit commands a stage takes.
enum StageEditCommand : int32_t { kStageCut, kStageCopy, kStagePaste, kStageClear, kStageSelectAll };
/// The virtual key code of Tab.
inline constexpr int32_t kTabKeyCode = 48;

class VimblePane;
/// A mouse-down in a stage window: the pane takes the keyboard. Answers
/// kStageEventNotHandled so that the window's own handling goes on, and
/// kStageWindowEventNotHandled without a pane.
int32_t HandleStageWindowEvent(VimblePane* pane);

/// True for a path ending ".vmf" in any letter case.
bool IsMovieFilePath(const std::string& path);

class VimblePane : public StageClient {
public:
  using HostCallback = std::function<std::optional<std::string>(intptr_t, const std::string&)>;
  using StageMaker = std::function<std::unique_ptr<MovieStage>(VimblePane&)>;

  /// window: the pane's window (null while unplaced); makeStage makes the
  /// stage on first use.
  VimblePane(StageHostWindow* window, StageMaker makeStage);
  ~VimblePane() override;

  bool LoadMovie(const std::string& path);
  bool CreateStage();
  void DisposeStage();
  MoviePlayer* GetPlayer() const { return fPlayer; }
  const std::string& GetMovieSpec() const { return fMovieSpec; }
  void SetHostCallback(HostCallback callback) { fHostCallback = std::move(callback); }
  int32_t CallMovieFunction(const std::string& name, const std::string& text);
  int32_t CallMovieFunctionWithList(const std::string& name, const std::vector<std::string>& texts);

  /// The pane moved or changed size.
  void AdjustView() { fNeedsSync = true; }
  /// At each draw.
  void Draw();
  void SetVisible(bool visible);
  /// Desktop bounds of the pane.
  void SetPaneBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetInBrowserWindow(bool inside) { fInBrowserWindow = inside; }
  int RedrawCount() const { return fRedraws; }

  // Focus
  /// The stage takes the keyboard; the process-wide focus flag is set.
  void ActivateStage();
  void DeactivateStage();
  /// Outside a browser window the stage takes the keyboard; inside one
  /// nothing happens.
  void Activate();
  /// While the stage has the keyboard every key counts as handled and Tab
  /// moves on inside the movie; otherwise false (the pane's own handling).
  bool HandleKeyboard(int32_t keyCode);
  /// Cut, copy, paste and select all are enabled while the pane has the
  /// keyboard; other commands get no answer.
  std::optional<bool> EnableEditCommand(int32_t command) const;
  bool HandleEditCommand(int32_t command);
  bool HasKeyboard() const { return fHasKeyboard; }

  // StageClient
  bool IsOutsideBrowserWindow() const override { return fWindow == nullptr || !fInBrowserWindow; }
  StageHostWindow* GetStageHostWindow() override { return fWindow; }
  void SyncStageWindow() override;
  std::optional<std::string> HandleExternalCall(intptr_t context, const std::string& request) override;
  /// The maker's new stage window (MoviePaneViews.h), else none.
  StageClient* MakeStageWindow() override { return fStageWindowMaker ? fStageWindowMaker() : nullptr; }
  void SetStageWindowMaker(std::function<StageClient*()> maker) { fStageWindowMaker = std::move(maker); }
  bool HasStageView() const override { return fStage != nullptr; }

private:
  StageHostWindow* fWindow;
  StageMaker fMakeStage;
  std::unique_ptr<MovieStage> fStage;
  MoviePlayer* fPlayer = nullptr;
  std::string fMovieSpec;
  HostCallback fHostCallback;
  std::function<StageClient*()> fStageWindowMaker;
  bool fNeedsSync = false;
  bool fVisible = true;
  bool fInBrowserWindow = false;
  bool fHasKeyboard = false;
  int32_t fBounds[4] = {0, 0, 0, 0};
  int fRedraws = 0;
};

class HTMLPane : public VimblePane {
public:
  /// resources: the application's resources folder.
  HTMLPane(StageHostWindow* window, StageMaker makeStage, std::string resources);
  /// Throws KelvraCore::URL::InvalidPath for a text that is neither an
  /// "http://" URL nor an absolute path.
  bool SetURL(const std::string& text);
  bool SetScaleOnResize(bool scale);

private:
  std::string fResources;
  bool fScaleOnResize = false;
};

} // namespace KelvraUI

#endif
