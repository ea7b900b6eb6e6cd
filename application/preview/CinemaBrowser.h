//===- application/preview/CinemaBrowser.h - The preview browser -----------===//
//
// The preview browser is the presentation view of the Preview panel and of
// review mode: it shows a set of items, up to four side by side (at most
// nine without the carousel), or more than four as a carousel around the
// current one. The current item moves with SelectNext and SelectPrevious
// (wrapping), can be taken out and put back in its old place, rated,
// labelled and rotated; each cell can show a loupe over its picture; a help
// overlay lists the commands; movies in the cells play and pause.
//
// Pictures come from a CinemaBrowserSource (the node's preview, by
// default); rating, label, rotation and opening go to the application's
// preview item actions (ApplicationServices.h).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMABROWSER_H
#define APPLICATION_PREVIEW_CINEMABROWSER_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "application/preview/CinemaShow.h"
#include "application/preview/CinemaViewEnvelope.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI {

class CinemaCaption;
class CinemaLoupe;
class CinemaMovie;
class PreviewItemActions;

using CinemaNodeRef = boost::shared_ptr<KelvraCore::KelvraNode>;
using CinemaNodeList = std::list<CinemaNodeRef>;

/// Where the browser's pictures come from.
class CinemaBrowserSource {
public:
  virtual ~CinemaBrowserSource() = default;
  /// The item's picture fitted within the size; false without one.
  virtual bool Fetch(const CinemaNodeRef& node, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) = 0;
  /// The item's full-size pixels for the loupe; empty without them.
  virtual boost::shared_ptr<Velmira::Pixels> FullSize(const CinemaNodeRef& node) = 0;
  /// The item is a movie or sound (shown by a movie item).
  virtual bool IsDynamicMedia(const CinemaNodeRef& node) = 0;
  /// For an item whose picture Fetch could not give: asks for the picture
  /// to be made and calls arrived on the main thread once it is made or
  /// cannot be, which may be before it returns; false (and no call) when
  /// nothing is on its way, also when the picture was made meanwhile.
  virtual bool AwaitPicture(const CinemaNodeRef& node, std::function<void()> arrived);
  /// The item's rating (-1 rejected, 0..5) and label text for its caption;
  /// false when the item has none to show.
  virtual bool RatingAndLabel(const CinemaNodeRef& node, int32_t& rating, Tarvo::CString& label);
  /// The EXIF orientation (1 to 8) the item's pictures are shown with:
  /// Fetch and FullSize answer them turned so. 1 by default.
  virtual int32_t Orientation(const CinemaNodeRef& node);
  /// A mark of the item's picture as it was last made (its preview's
  /// cookie): another mark once the picture was made anew (its file was
  /// replaced or rewritten by another program). Empty while the picture is
  /// out of date or being made, and when the source cannot tell.
  virtual Tarvo::CString PictureMark(const CinemaNodeRef& node);
  /// Asks for an out-of-date picture of the item to be made anew.
  virtual void RenewPicture(const CinemaNodeRef& node);
  /// Calls changed on the main thread whenever what is known of the item
  /// changes (its orientation, rating and label among it), until the
  /// answered token goes;
  /// null, and no calls, when the source does not follow its items.
  virtual std::shared_ptr<void> Follow(const CinemaNodeRef& node, std::function<void()> changed);
};
/// The node's preview image and full-size pixels.
std::shared_ptr<CinemaBrowserSource> MakeNodeBrowserSource();

class CinemaBrowser;

/// One shown item: its picture (or movie), caption and loupe.
class CinemaBrowserCell {
public:
  CinemaBrowserCell(CinemaBrowser& browser, CinemaNodeRef node);
  ~CinemaBrowserCell();
  CinemaBrowserCell(const CinemaBrowserCell&) = delete;
  CinemaBrowserCell& operator=(const CinemaBrowserCell&) = delete;

  const CinemaNodeRef& GetNode() const { return fNode; }
  /// The picture or movie item; null when none could be had.
  CinemaImage* GetItem() const { return fItem; }
  CinemaMovie* GetMovie() const { return fMovie; }
  CinemaCaption* GetCaption() const { return fCaption; }
  CinemaLoupe* GetLoupe() const { return fLoupe; }
  /// The caption faded in and the loupe placed.
  bool IsActive() const { return fActive; }
  /// Fades the caption in or out; an activated movie plays when its auto
  /// play says so, a deactivated one pauses.
  void Activate(bool on);
  /// Makes the loupe on first use, places it over the picture and shows
  /// it; false when the cell has no picture.
  bool ShowLoupe(bool animated);
  /// Fades the loupe out over 0.2 seconds and shrinks it.
  void HideLoupe(bool animated);
  void PlaceLoupe(const CinemaVector& position);
  bool IsLoupeShown() const { return fLoupeShown; }
  /// Places the picture fitted in the scene rectangle (y upwards).
  void Place(const CinemaRect& area, float seconds);
  /// Hides the cell's items (a removed or off-carousel cell).
  void Hide();
  /// Pauses its movie.
  void Suspend();
  /// Gives the caption the item's rating and label as they are now.
  void ShowRatingAndLabel();

private:
  /// The item's picture as the source gives it now, in a new picture item;
  /// false when the source has none.
  bool FetchPicture();

  CinemaBrowser& fBrowser;
  CinemaNodeRef fNode;
  CinemaImage* fItem = nullptr;
  CinemaMovie* fMovie = nullptr;
  CinemaCaption* fCaption = nullptr;
  CinemaLoupe* fLoupe = nullptr;
  bool fActive = false;
  bool fLoupeShown = false;
  /// The orientation the picture was fetched with; a picture shown anew
  /// when the item's turns (a rotation of the file).
  int32_t fOrientation = 1;
  /// The source's mark of the picture shown (empty: none shown).
  Tarvo::CString fPictureMark;
  std::shared_ptr<void> fFollowing;
};

/// A square picture of the text, light on dark, in the middle of the
/// view's front layer, for a message over a presentation; null when it
/// cannot be made.
CinemaImage* NewMessageItem(CinemaView& view, const Tarvo::CString& text);

class CinemaBrowser : public CinemaViewEnvelope {
public:
  static constexpr int32_t kMaxSideBySide = 4;
  static constexpr int32_t kMaxWithoutCarousel = 9;
  static constexpr float kFadeSeconds = 0.4f;

  /// Acts on its items through the services' preview item actions.
  CinemaBrowser(const ApplicationServices& services, Tarvo::CView& parent,
                const Tarvo::CRectL& frame, uint32_t options, uint32_t binding, Tarvo::CObjID id,
                std::shared_ptr<CinemaBrowserSource> source = nullptr);
  ~CinemaBrowser() override;

  /// Title, subtitle and the key table: shortcut and description pairs
  /// ending with two nulls, a null description marking a section.
  void SetHelpTexts(const Tarvo::CString& title, const Tarvo::CString& subtitle, const char* const* table);
  /// The items shown from now on; with the carousel allowed it is on for
  /// more than four items and off for one; without it nine at most.
  void SetItems(const CinemaNodeList& nodes, bool flag1, bool flag2);
  void AllowCarousel(bool on) { fCarouselAllowed = on; }
  void SetCarousel(bool on) { fCarousel = on; }
  bool IsCarousel() const { return fCarousel; }

  void SelectNext();
  void SelectPrevious();
  /// Takes the current cell out, keeping it for UndoRemove.
  void RemoveCurrent();
  /// Puts the last removed cell back at its old place.
  void UndoRemove();
  void ToggleHelp();
  bool IsHelpShown() const { return fHelpShown; }
  CinemaImage* GetHelpItem() const { return fHelp; }
  /// Shows a message overlay (a 256 x 256 picture of the text).
  void ShowMessage(const Tarvo::CString& text);
  /// Fades a shown message out over 0.4 seconds.
  void HideMessage();
  CinemaImage* GetMessageItem() const { return fMessage; }
  bool IsMessageShown() const { return fMessageShown; }

  void RotateCurrent(int32_t degrees);
  void LabelCurrent(int32_t label);
  void RateCurrent(int32_t rating);
  void AdjustCurrentRating(int32_t step);
  void ToggleCurrentRating();
  void OpenInRawConverter(bool all);
  void OpenItems(bool all);

  /// The cell whose item is under the view point (pixels, y downwards).
  CinemaBrowserCell* CellAt(const Tarvo::CPointL& point, CinemaVector* position) const;
  CinemaNodeRef CurrentNode() const;
  CinemaBrowserCell* CurrentCell() const;
  int32_t CurrentIndex() const { return fCurrent; }
  /// The shown cells, in order.
  const std::vector<std::unique_ptr<CinemaBrowserCell>>& Cells() const { return fCells; }
  /// The items still shown.
  CinemaNodeList Nodes() const;
  void Layout(float seconds, int32_t mode);
  /// Asks every cell to suspend itself.
  void Suspend();
  /// Makes the cells that show the node anew, so that they show its file
  /// as it is now; true when one did.
  bool ReloadCell(const CinemaNodeRef& node);
  /// ReloadCell for the cells of the node that show no picture yet.
  bool ReloadCellWithoutPicture(const CinemaNodeRef& node);
  /// The cells showing the node let go of their media (its file is about
  /// to change); false when none shows it.
  bool ReleaseMediaForNode(const CinemaNodeRef& node);
  /// Makes every cell anew (an operation or a metadata write on the items
  /// has ended), keeping the current one current.
  void RefreshAfterWrite();

  bool HasPlayableMedia() const;
  /// Plays the current cell's movie, or every cell's with all.
  void PlayMedia(bool all);
  bool IsMediaPlaying() const;
  void PauseMedia();

  void AdjustView(const Tarvo::CRectL& rect) override;
  /// Updates the playing movies that ask for it first.
  void Draw(const Tarvo::CRegion& region) override;
  /// The cells are laid out again and redrawn.
  void MovieReady() override;
  CinemaBrowserSource& GetSource() const { return *fSource; }
  /// Clicks go first to hook, with the view point (pixels, y downwards);
  /// it answers whether it took the click. Null: none.
  using ClickHook = std::function<bool(const Tarvo::CPointL& where)>;
  void SetClickHook(ClickHook hook) { fClickHook = std::move(hook); }
  /// Called when the current cell changes or a movie becomes ready: what
  /// a movie's controls show may have changed. Null: none.
  using MovieHook = std::function<void()>;
  void SetMovieHook(MovieHook hook) { fMovieHook = std::move(hook); }
  /// Then a click on an active cell's picture shows its loupe, or moves
  /// the shown one, to the place clicked.
  void ClickView(const Tarvo::CMouseClick& click) override;

private:
  friend class CinemaBrowserCell;
  void RenderHelp();
  void ActivateCurrent();
  void PlaceCells(float seconds, int32_t mode);
  template <class... Args>
  void OnCurrent(void (PreviewItemActions::*action)(const CinemaNodeRef&, Args...), Args... args);
  void OnItems(void (PreviewItemActions::*action)(const CinemaNodeList&), bool all);

  std::shared_ptr<CinemaBrowserSource> fSource;
  /// Lives as long as the browser: what waits for a picture holds it weakly.
  std::shared_ptr<CinemaBrowser*> fSelf = std::make_shared<CinemaBrowser*>(this);
  ClickHook fClickHook;
  MovieHook fMovieHook;
  std::vector<std::unique_ptr<CinemaBrowserCell>> fCells;
  struct Removed {
    std::unique_ptr<CinemaBrowserCell> cell;
    size_t index;
  };
  std::vector<Removed> fRemoved;
  int32_t fCurrent = 0;
  bool fCarouselAllowed = false;
  bool fCarousel = false;
  Tarvo::CString fHelpTitle, fHelpSubtitle;
  std::vector<std::pair<Tarvo::CString, Tarvo::CString>> fHelpRows; // empty description: a section
  CinemaImage* fHelp = nullptr;
  bool fHelpShown = false;
  CinemaImage* fMessage = nullptr;
  bool fMessageShown = false;
};

} // namespace KelvraUI

#endif
