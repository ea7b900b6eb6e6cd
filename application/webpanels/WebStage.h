//===- application/webpanels/WebStage.h - Movie panes' stage on the web engine =//
//
// The stage of a movie pane over the embedded web engine (plat::Stage): a
// component folder loads its index.html, a movie file does not load (no
// player of the animation movies exists here), calls into the movie run
// the page's invoke function, and the page's requests (properties,
// resize, close, calls, new stages, trace) are answered for the pane by
// HandleStageEvent; a click in the stage is the stage window's
// mouse-down.
//
// The "HTMLHarness" component of the resources is the web pane's: its
// "setURL" shows the page of its string argument in the stage as a plain
// web page (no channel, no windows, no plug-ins), and its
// "setScaleOnResize" zooms the page with the stage's width.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_WEBSTAGE_H
#define APPLICATION_WEBPANELS_WEBSTAGE_H

#include <memory>
#include <string>

#include "application/webpanels/MoviePanes.h"
#include "platform/stage/PlatStage.h"

namespace KelvraUI {

/// The status of a harness call it cannot carry out.
inline constexpr int32_t kHarnessCallFailed = -1;

class WebStage : public MovieStage, private plat::StageHost {
public:
  /// A stage over window for pane; null when none can be made (no GUI).
  static std::unique_ptr<WebStage> Make(VimblePane& pane, plat::WindowRef window);
  ~WebStage() override;

  // MovieStage
  int32_t CallExternalInterface(const std::string& request, std::string& answer) override;
  bool LoadMovieFile(const std::string& path) override;
  bool LoadComponent(const std::string& folder) override;
  void SetVisible(bool visible) override;
  void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void FocusStage(bool nextPart) override;
  bool SendEditCommand(int32_t command) override;

  plat::Stage& GetStage() { return *fStage; }

private:
  WebStage(VimblePane& pane, plat::WindowRef window);
  int32_t HandleStageRequest(const plat::StageRequest& request, plat::StageAnswer& answer) override;
  void StageMouseDown() override;
  bool IsHarness() const;

  VimblePane& fPane;
  std::unique_ptr<plat::Stage> fStage;
  /// The component loaded last is the web pane's harness.
  bool fHarness = false;
};

/// A pane's stage maker for panes in the window that window() answers at
/// the time (null: no stage yet).
VimblePane::StageMaker WebStageMaker(std::function<plat::WindowRef()> window);

} // namespace KelvraUI

#endif
