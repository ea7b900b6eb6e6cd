//===- application/preview/CinemaShow.h - The slideshow ---------------------===//
//
// The slideshow view shows the slides of a source one at a time, fitted to
// the view (the border option: fitted inside, filled to cover, matted
// inside a margin), with the slide's name in a caption unless the caption
// mode is Off. The arrows step (wrapping), Space pauses and plays, and
// while it plays a timed slide duration steps on by itself (at the end
// without repeat it pauses). The next slide is kept decoded ahead: after
// each step the slide after it is fetched when the loop is next idle, so a
// step to it only moves pixels already in their item.
//
// A slide may be a movie or a sound, shown by a movie item: a shown movie
// plays at once when its item's auto play says so, plays and pauses with
// the show (Space), and while the show plays it is updated at every draw
// as long as it asks for it.
//
// Options are kept through their setters, and read from their stored
// names by the conversions below (comparisons exact; unknown names read as
// stated there). Transitions are kept as options; a step cuts.
//
// CinemaShowWindow runs a show full screen on the monitor of its
// source window; Escape leaves it (its document closes). With more than one
// display it can black out the others behind it (its backdrop). It keeps what it
// was made from, and the show it saved when it closes itself to restart
// (its re-open mark), for its document (CinemaShowDocument.h).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMASHOW_H
#define APPLICATION_PREVIEW_CINEMASHOW_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "application/preview/CinemaViewEnvelope.h"
#include "application/preview/FullscreenWindow.h"
#include "application/shell/DocumentHost.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CTimer.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class CinemaCaption;
class CinemaMovie;
class CinemaMovieSource;
class PPreferences;

/// One slide's picture: words 0xAARRGGBB, rows of width words.
struct CinemaSlide {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  Tarvo::CString name;
};

/// Where a show's slides come from.
class CinemaShowSource {
public:
  virtual ~CinemaShowSource() = default;
  virtual int32_t Count() const = 0;
  /// The slide's picture fitted within maxWidth x maxHeight (never
  /// enlarged); false when it cannot be had.
  virtual bool Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) = 0;
  /// The slide's movie or sound, shown by a movie item in place of a
  /// picture; null for a picture.
  virtual std::unique_ptr<CinemaMovieSource> MovieAt(int32_t index);
};

/// Slides from JPEG files, decoded by the program's codec and resized.
class JpegFileShowSource : public CinemaShowSource {
public:
  explicit JpegFileShowSource(std::vector<Tarvo::CString> paths) : fPaths(std::move(paths)) {}
  int32_t Count() const override { return static_cast<int32_t>(fPaths.size()); }
  bool Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) override;

private:
  std::vector<Tarvo::CString> fPaths;
};

/// A JPEG in memory to a picture within maxWidth x maxHeight: the codec's
/// scaled decode to at least that size, then a resize; false when it
/// cannot be decoded.
bool DecodeFittedJpeg(const uint8_t* data, size_t size, int32_t maxWidth, int32_t maxHeight,
                      CinemaSlide& out);

// The options and their stored names ----------------------------------------------------
enum : int32_t { kCaptionOff, kCaptionPageNumbers, kCaptionCompact, kCaptionFull };
enum : int32_t { kBorderMatted, kBorderFitted, kBorderFilled };
enum : int32_t { kDurationManual, kDuration1, kDuration2, kDuration5, kDuration10 };

struct SlideshowOptions {
  bool repeat = false;
  bool kenBurns = false;
  int32_t captionMode = kCaptionOff;
  int32_t reviewZoom = 0;
  int32_t border = kBorderFitted;
  int32_t transition = 6; // Dissolve
  float transitionSpeed = 0.6f;
  int32_t slideDuration = kDuration5;
};

/// Unknown: 3 (Slide); a value outside the table gives "MoveIn".
int32_t TransitionFromName(const Tarvo::CString& name);
Tarvo::CString TransitionName(int32_t transition);
/// Unknown: 3 (5sec). The names of the values below give "Unknown" for a
/// value outside their table.
int32_t DisplayDurationFromName(const Tarvo::CString& name);
Tarvo::CString DisplayDurationName(int32_t duration);
/// Seconds of a duration; 0 for Manual.
double DurationSeconds(int32_t duration);
/// Unknown: 0 (1x).
int32_t ZoomFromName(const Tarvo::CString& name);
Tarvo::CString ZoomName(int32_t zoom);
/// "Matted" 0, "Filled" 2, anything else 1.
int32_t BorderFromName(const Tarvo::CString& name);
Tarvo::CString BorderName(int32_t border);
/// Also the older "1", "4", "3", "2"; anything else 3 (Full).
int32_t CaptionModeFromName(const Tarvo::CString& name);
Tarvo::CString CaptionModeName(int32_t mode);
/// The stored options ("SlideShow..." keys; missing keys give the defaults).
SlideshowOptions ReadSlideshowOptions(const PPreferences& prefs);

class CinemaShow : public CinemaViewEnvelope {
public:
  /// Pictures lie at depth 0; captions just in front of them.
  static constexpr float kCaptionDepth = 0.001f;

  CinemaShow(const ApplicationServices& services, Tarvo::CView& parent, const Tarvo::CRectL& frame,
             uint32_t options, uint32_t binding, Tarvo::CObjID id);
  ~CinemaShow() override;

  /// The slides; shows index (clamped) and plays when play is set.
  void Start(std::shared_ptr<CinemaShowSource> source, int32_t index, bool play);

  // Moving through the show
  void SelectNext();
  void SelectPrevious();
  /// Fetches the slide after the shown one into its hidden item when it
  /// is not there yet (the idle step after each move).
  void PrefetchAhead();
  void Play();
  void Pause();
  bool IsPlaying() const { return fPlaying; }
  int32_t CurrentIndex() const { return fIndex; }
  int32_t SlideCount() const;
  /// The item showing the current slide; null when none could be had.
  CinemaImage* CurrentItem() const { return fCurrent; }
  /// The shown slide's movie item; null when the slide is a picture.
  CinemaMovie* CurrentMovie() const;
  /// The item holding the slide after it, fetched ahead; null when none.
  CinemaImage* AheadItem() const { return fAhead; }
  int32_t AheadIndex() const { return fAheadIndex; }
  int32_t FetchCount() const { return fFetches; }

  // Options
  void SetRepeat(bool on) { fOptions.repeat = on; }
  void SetKenBurns(bool on) { fOptions.kenBurns = on; }
  void SetCaptionMode(int32_t mode);
  void SetReviewZoom(int32_t zoom) { fOptions.reviewZoom = zoom; }
  void SetBorder(int32_t border);
  void SetTransition(int32_t transition) { fOptions.transition = transition; }
  void SetTransitionSpeed(float seconds) { fOptions.transitionSpeed = seconds; }
  void SetSlideDuration(int32_t duration);
  const SlideshowOptions& GetOptions() const { return fOptions; }
  void SetOptions(const SlideshowOptions& options);

  /// A text over the slides (an alert while the show runs); it stays until
  /// the next one replaces it or the show starts again.
  void ShowMessage(const Tarvo::CString& text);
  CinemaImage* GetMessageItem() const { return fMessage; }

  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  /// Updates a playing show's movie first, when it asks for it.
  void Draw(const Tarvo::CRegion& region) override;
  /// The shown slide is fitted again and redrawn.
  void MovieReady() override;

  /// Called with the show when Escape is pressed.
  using LeaveCallback = std::function<void(CinemaShow& show)>;
  void SetLeaveCallback(LeaveCallback callback) { fLeave = std::move(callback); }

private:
  /// An item for the slide (hidden), or null.
  CinemaImage* MakeSlideItem(int32_t index);
  void Fit(CinemaImage& item) const;
  void ShowItem(CinemaImage* item, int32_t index);
  int32_t Wrap(int32_t index) const;
  void StepTo(int32_t index);
  void ArmTimers();
  static void SlideTick(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                        const Tarvo::CSystemTime& elapsed, void* data);
  static void PrefetchTick(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                           const Tarvo::CSystemTime& elapsed, void* data);

  std::shared_ptr<CinemaShowSource> fSource;
  SlideshowOptions fOptions;
  int32_t fIndex = 0;
  CinemaImage* fCurrent = nullptr;
  CinemaImage* fAhead = nullptr;
  int32_t fAheadIndex = -1;
  CinemaCaption* fCaption = nullptr;
  CinemaImage* fMessage = nullptr;
  bool fPlaying = false;
  int32_t fFetches = 0;
  Tarvo::CTimer fSlideTimer;
  Tarvo::CTimer fPrefetchTimer;
  LeaveCallback fLeave;
};

/// A black window behind the slideshow that blanks every display, so that
/// only the show is seen ("SlideShowShowBackdrop").
class BackdropWindow : public Tarvo::CWindow {
public:
  explicit BackdropWindow(Tarvo::CExecutable* owner);
  /// Opens it over the bounds of all displays.
  void DoOpen() override;
  /// Black.
  const Tarvo::CBrush& GetEraser(Tarvo::CPointL* alignment) const override;
};

/// The slideshow's full-screen window: one show filling the chosen monitor.
class CinemaShowWindow : public FullscreenWindow {
public:
  /// What a slideshow window is made from: its document's start flag and
  /// option bytes, or the show the window before it saved.
  struct Setup {
    bool fullScreen = true;
    KelvraCore::NodeList nodes;
    KelvraCore::KelvraNodeRef first;
    KelvraCore::KelvraNodeRef shown;
    int32_t index = 0;
    ShowOptions options{};
    bool finalOption = false;
    bool start = false;
  };
  /// What the window saved when it closed to restart the show.
  struct SavedShow {
    KelvraCore::NodeList nodes;
    KelvraCore::KelvraNodeRef first;
    KelvraCore::KelvraNodeRef shown;
    int32_t index = 0;
    bool playing = false;
  };

  CinemaShowWindow(FullscreenDocument& owner, std::shared_ptr<CinemaShowSource> source,
                             const SlideshowOptions& options, int32_t index, bool play);
  ~CinemaShowWindow() override;

  void DoOpen() override;
  /// Nothing: the show covers the window whole.
  void Draw(const Tarvo::CRegion&) override {}
  /// Keys the show did not take go to the show.
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  CinemaShow* GetShow() const { return fShow; }

  const Setup& GetSetup() const { return fSetup; }
  void SetSetup(const Setup& setup) { fSetup = setup; }
  bool HasReopenMark() const { return fReopen; }
  /// The window closes itself to restart the show with this state.
  void MarkForReopen(const SavedShow& saved) {
    fReopen = true;
    fSaved = saved;
  }
  const SavedShow& GetSavedShow() const { return fSaved; }

  // The show (nothing before the window is open)
  void Play();
  void Pause();
  bool IsPlaying() const;
  /// The texts over the slides, the explanation under the text.
  void ShowText(const Tarvo::CString& text, const Tarvo::CString& explanation);

  /// With more than one display, blanks them all behind the show (the
  /// backdrop is made on first use); nothing with one.
  void ShowBackdrop();
  /// Closes and deletes the backdrop when there is one, and selects the
  /// show again.
  void HideBackdrop();
  /// Null while no backdrop is shown.
  BackdropWindow* GetBackdrop() const { return fBackdrop.get(); }

private:
  Setup fSetup;
  bool fReopen = false;
  SavedShow fSaved;
  std::shared_ptr<CinemaShowSource> fSource;
  SlideshowOptions fOptions;
  int32_t fIndex;
  bool fPlay;
  CinemaShow* fShow = nullptr;
  std::unique_ptr<BackdropWindow> fBackdrop;
};

} // namespace KelvraUI

#endif
