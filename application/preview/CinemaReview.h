//===- application/preview/CinemaReview.h - Review mode --------------------===//
//
// Review mode shows a set of items full screen in the preview browser so
// that the user can step through them, rate, label and rotate them, drop
// the ones not wanted, look closer with a loupe, and finish by taking the
// remaining items as the source browser window's selection or by making a
// collection of them.
//
// CinemaReviewController is what review mode does with keys, gestures and
// its end, over a preview browser and the source window's node adapter;
// CinemaPreviewDocument and CinemaPreviewWindow are its full-screen
// document and window.
//
// Making the collection of the items left in review goes through the
// source window's commands (WindowCommandServices::MakeCollection: a new
// hand-made collection that the window then shows); when none is made
// review mode stays.
//
// The window's row of buttons lies in the browser's front layer: previous,
// next and remove on the left, loupe, exit to a collection and exit on the
// right, each group closed by a spacer. The same commands are on the keys.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAREVIEW_H
#define APPLICATION_PREVIEW_CINEMAREVIEW_H

#include <array>
#include <cstdint>
#include <functional>

#include "application/preview/CinemaBrowser.h"
#include "application/preview/FullscreenWindow.h"

namespace Tarvo {
class CKeyboardMessage;
class CMagnifyGesture;
class CRotateGesture;
class CSwipeGesture;
} // namespace Tarvo

namespace KelvraUI {

class BrowserNodeAdapter;

/// The items review mode shows for a window's adapter: every shown item
/// when fewer than two are selected, else the selection.
CinemaNodeList ReviewItems(BrowserNodeAdapter* adapter);

/// The help overlay's key table (shortcut, description; a null
/// description is a section), ending with two nulls.
const char* const* ReviewHelpTable();

class CinemaReviewController {
public:
  /// ending: asked to end review mode (the window's document closes).
  using EndCallback = std::function<void()>;
  CinemaReviewController(CinemaBrowser& browser, BrowserNodeAdapter* adapter, ShellDocument* sourceDocument);

  void SetEndCallback(EndCallback callback) { fEnd = std::move(callback); }
  /// The keys of review mode; true when handled.
  bool HandleKey(const Tarvo::CKeyboardMessage& message);
  void Swipe(const Tarvo::CSwipeGesture& gesture);
  void Rotate(const Tarvo::CRotateGesture& gesture);
  void Magnify(const Tarvo::CMagnifyGesture& gesture);
  /// Ends review mode; with apply the items left become the selection.
  void End(bool apply);
  /// The selection is applied as review mode closes (once).
  void Close();
  /// Makes the collection and ends when it was made.
  void NewCollection();

  bool GetApplyOnExit() const { return fApplyOnExit; }
  bool WasKeyHandled() const { return fKeyHandled; }
  float GetAccumulatedRotation() const { return fRotation; }
  CinemaBrowser& GetBrowser() const { return fBrowser; }

private:
  bool Act(const Tarvo::CKeyboardMessage& message);

  CinemaBrowser& fBrowser;
  BrowserNodeAdapter* fAdapter;
  ShellDocument* fSource;
  EndCallback fEnd;
  bool fKeyHandled = false;
  bool fApplyOnExit = true;
  bool fBusy = false;
  bool fClosed = false;
  float fRotation = 0;
};

class CinemaPreviewDocument : public FullscreenDocument {
public:
  CinemaPreviewDocument(const ApplicationServices& services, Tarvo::CExecutable* application,
                        ShellDocument* sourceDocument, uint8_t option);
};

class CinemaPreviewWindow : public FullscreenWindow {
public:
  CinemaPreviewWindow(CinemaPreviewDocument& owner, BrowserNodeAdapter* adapter, CinemaNodeList items,
                      const std::array<uint8_t, 4>& options,
                      std::shared_ptr<CinemaBrowserSource> source = nullptr);
  ~CinemaPreviewWindow() override;

  void DoOpen() override;
  void DoClose() override;
  /// Nothing: the browser covers the window whole.
  void Draw(const Tarvo::CRegion&) override {}
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  void GestureSwipe(const Tarvo::CSwipeGesture& gesture) override;
  void GestureRotate(const Tarvo::CRotateGesture& gesture) override;
  void GestureMagnify(const Tarvo::CMagnifyGesture& gesture) override;
  /// The framework's, then the buttons are laid out again.
  void AdjustView(const Tarvo::CRectL& delta) override;

  /// The buttons, in the order they are kept.
  enum : int32_t {
    kButtonNext,
    kButtonPrevious,
    kButtonLeftSpacer,
    kButtonRemove,
    kButtonLoupe,
    kButtonRightSpacer,
    kButtonExitToCollection,
    kButtonExit,
    kButtonCount
  };
  /// Null before the first layout, or when its icon could not be read.
  CinemaImage* GetButton(int32_t which) const {
    return which >= 0 && which < kButtonCount ? fButtons[static_cast<size_t>(which)] : nullptr;
  }
  /// A click at the view point: the button under it gives its feedback and
  /// acts; false when no button but a spacer or nothing is there.
  bool ClickButton(const Tarvo::CPointL& where);

  CinemaBrowser* GetBrowser() const { return fBrowser; }
  CinemaReviewController* GetController() const { return fController.get(); }

private:
  void LayOutButtons();

  BrowserNodeAdapter* fAdapter;
  std::array<CinemaImage*, kButtonCount> fButtons{}; // owned by the browser's front layer
  CinemaNodeList fItems;
  std::shared_ptr<CinemaBrowserSource> fSource;
  CinemaBrowser* fBrowser = nullptr;
  std::unique_ptr<CinemaReviewController> fController;
};

/// Opens review mode over the source document's window and adapter.
CinemaPreviewWindow* LaunchReviewMode(ShellDocument* sourceDocument, BrowserNodeAdapter* adapter,
                                      const std::array<uint8_t, 4>& options);

} // namespace KelvraUI

#endif
