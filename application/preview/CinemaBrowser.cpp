//===- application/preview/CinemaBrowser.cpp - The preview browser ---------===//
#include "application/preview/CinemaBrowser.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <boost/make_shared.hpp>

#include "application/content/Draw2DContext.h"
#include "application/preview/CinemaCaption.h"
#include "application/preview/CinemaLoupe.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaPixels.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewItemActions.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/Resize.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/runtime/CMouseState.h"

namespace KelvraUI {

namespace {

// Used for the loupe's fade-in as well as for its fade-out and shrink, so a change here alters
// both directions.
constexpr float kLoupeHideSeconds = 0.2f;
constexpr int32_t kLoupePixels = 256;
constexpr int32_t kMessageSide = 256;
// The help panel is drawn at this pixel width and shown at the same number of units in the front
// layer. The column positions in RenderHelp are fixed numbers that assume it.
constexpr int32_t kHelpWidth = 560;
constexpr int32_t kHelpRow = 18;

// Falls back to a default-constructed font when the drawing tools have none to give, so text
// drawing gets a font object in either case.
Tarvo::CFont BrowserFont() {
  const Tarvo::CFont* f = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmallBold);
  return f != nullptr ? *f : Tarvo::CFont();
}

/// What waits for a node's preview: called with the node's notices, it
/// hands over to the main thread once the preview is made or cannot be.
struct PreviewWait {
  CinemaNodeRef node;
  std::function<void()> arrived;
  // Set by whichever notice first finds the preview settled. Notices can race each other and the
  // extra check in AwaitPicture, and this flag lets just one of them schedule the hand-over.
  std::atomic<bool> settled{false};
  KelvraCore::CallbackRef listener; // until settled
};

// A node without a cache element, or without a preview infoset, counts as status unknown and so as
// not settled.
bool PreviewSettled(const CinemaNodeRef& node) {
  const KelvraCore::InfosetRef preview =
      node->GetCacheElement() ? node->GetCacheElement()->GetInfoset(KelvraCore::kPreviewInfoset, Tarvo::CString(),
                                                                    Tarvo::CString())
                              : KelvraCore::InfosetRef();
  const int32_t status = preview ? preview->GetStatus() : KelvraCore::kStatusUnknown;
  // A bad preview settles the wait too. The cell is then rebuilt once, fails to fetch again, and
  // AwaitPicture returns false for it, so a picture that cannot be made does not cause endless
  // reloads.
  return status == KelvraCore::kStatusGood || status == KelvraCore::kStatusBad;
}

void OnPreviewNotice(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef& data) {
  auto wait = boost::static_pointer_cast<PreviewWait>(data);
  // The order of the tests matters: a notice that comes before the preview is settled must not use
  // up the flag, or the later one that counts would be dropped.
  if (!wait || !PreviewSettled(wait->node) || wait->settled.exchange(true))
    return;
  // The lambda holds the wait record by shared pointer, so the record outlives the removal of its
  // own listener and is still there when arrived is called.
  KelvraCore::RunOnMainThread([wait] {
    wait->node->RemoveInfosetCallback(wait->listener);
    // The callback was made with this record as its data, and the record holds the callback.
    // Dropping it here ends that mutual hold once the wait is over.
    wait->listener.reset();
    wait->arrived();
  });
}

} // namespace

// These defaults describe a source that has only pixels to offer. False here means there is
// nothing to wait for, and the cell then tries one more fetch by itself.
bool CinemaBrowserSource::AwaitPicture(const CinemaNodeRef&, std::function<void()>) { return false; }
bool CinemaBrowserSource::RatingAndLabel(const CinemaNodeRef&, int32_t&, Tarvo::CString&) { return false; }
int32_t CinemaBrowserSource::Orientation(const CinemaNodeRef&) { return 1; }
// An empty mark switches off the cell's check for a picture made anew, since that check runs only
// when a mark was recorded.
Tarvo::CString CinemaBrowserSource::PictureMark(const CinemaNodeRef&) { return Tarvo::CString(); }
void CinemaBrowserSource::RenewPicture(const CinemaNodeRef&) {}
// A null token is a valid answer: the cell just holds it and gets no calls about changes.
std::shared_ptr<void> CinemaBrowserSource::Follow(const CinemaNodeRef&, std::function<void()>) { return nullptr; }

namespace {

/// What follows a shown node: its notices, from any thread, become one
/// call on the main thread at a time while the token lives.
struct NodeFollower {
  std::function<void()> changed;
  // True from the moment a notice schedules a call until that call starts. A burst of ten notices
  // in between gives one call, not ten.
  std::atomic<bool> queued{false};
  // Not atomic, because it is read and written on the main thread only. The token that clears it
  // must therefore be destroyed there.
  bool alive = true; // main thread
};

void OnFollowedNotice(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef& data) {
  auto follower = boost::static_pointer_cast<NodeFollower>(data);
  if (!follower || follower->queued.exchange(true))
    return;
  // The follower is held by the queued call itself. The changed function may reload the cell and
  // so destroy its token while it is still running, and its captured values stay valid until it
  // returns.
  KelvraCore::RunOnMainThread([follower] {
    // Cleared before the call, not after it: a notice that comes while changed is running then
    // queues another round instead of being lost.
    follower->queued = false;
    if (follower->alive)
      follower->changed();
  });
}

/// Listens while it lives; its end stops the calls, also those on their
/// way to the main thread.
class FollowToken {
public:
  // The node must not be null here; Follow checks that before it makes a token.
  FollowToken(CinemaNodeRef node, boost::shared_ptr<NodeFollower> follower)
      : fNode(std::move(node)), fFollower(std::move(follower)),
        fListener(KelvraCore::MakeCallback(&OnFollowedNotice, fFollower)) {
    fNode->AddInfosetCallback(fListener);
    // Changed meanwhile: what the cell read before it listened (its turn,
    // its picture) is looked at once more on the main thread.
    OnFollowedNotice(0, 0, KelvraCore::NoticeRef(), fFollower);
  }
  ~FollowToken() {
    // Removing the listener stops new notices, but a call already queued still runs. It finds
    // alive false and does nothing.
    fFollower->alive = false;
    fNode->RemoveInfosetCallback(fListener);
  }
  FollowToken(const FollowToken&) = delete;
  FollowToken& operator=(const FollowToken&) = delete;

private:
  CinemaNodeRef fNode;
  // Must stay declared before fListener. Members are initialised in declaration order, and the
  // listener is made from this member, the constructor's argument having been moved from by then.
  boost::shared_ptr<NodeFollower> fFollower;
  KelvraCore::CallbackRef fListener;
};

} // namespace

namespace {

/// Asks for NODE's preview at once, at the level the thumbnail quality
/// setting allows.
void RequestPreview(const CinemaNodeRef& node) {
  PPreferences* prefs = GetPreferences();
  // Without preferences the preview is asked for without a limit on its level.
  const bool draft = prefs != nullptr && prefs->GetThumbnailQuality() == Tarvo::CString("draft");
  node->RequestInfoset(KelvraCore::kPreviewInfoset, KelvraCore::kPriorityHigh,
                       draft ? KelvraCore::kLevelLowEvenIfLowQuality : KelvraCore::kLevelUnlimited);
}

/// Node previews; full-size pixels; movies by their dynamic media type.
class NodeBrowserSource : public CinemaBrowserSource {
public:
  // Returns true only if arrived will be called later, on the main thread. False means there is
  // nothing to listen to or the preview is settled already, and the caller should look for itself.
  bool AwaitPicture(const CinemaNodeRef& node, std::function<void()> arrived) override {
    if (!node || !node->GetCacheElement() || PreviewSettled(node))
      return false;
    auto wait = boost::make_shared<PreviewWait>();
    // The record is filled in completely before the listener is added, since a notice may come
    // from another thread as soon as it is.
    wait->node = node;
    wait->arrived = std::move(arrived);
    wait->listener = KelvraCore::MakeCallback(&OnPreviewNotice, wait);
    node->AddInfosetCallback(wait->listener);
    RequestPreview(node);
    // Made meanwhile: the notice may have come before the listener.
    OnPreviewNotice(0, 0, KelvraCore::NoticeRef(), wait);
    return true;
  }
  bool RatingAndLabel(const CinemaNodeRef& node, int32_t& rating, Tarvo::CString& label) override {
    if (!node)
      return false;
    // Both results are cleared first, so an item with no label does not keep the one the caller
    // passed in.
    rating = 0;
    label = Tarvo::CString();
    // Asks for the metadata as well as reading what is there now. The values returned below are
    // those known at this moment.
    node->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    node->GetLabel(&label, KelvraCore::CallbackRef());
    return node->GetRating(&rating, KelvraCore::CallbackRef());
  }
  bool Fetch(const CinemaNodeRef& node, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) override {
    if (!node)
      return false;
    boost::shared_ptr<Velmira::Pixels> pixels;
    if (!node->GetImage(2, &pixels, 0, KelvraCore::CallbackRef(), 0, 0, false) || !pixels)
      return false;
    // The long side fitted, then turned as the grid's cell turns it.
    boost::shared_ptr<Velmira::Pixels> fitted = pixels->Resize(uint32_t(std::max(maxWidth, maxHeight)), Velmira::kBilinear);
    // When resizing gives nothing, the unscaled pixels are used. Turning comes after resizing, so
    // the smaller picture is the one that gets turned.
    const boost::shared_ptr<Velmira::Pixels> use = cinemapixels::Oriented(fitted ? fitted : pixels, Orientation(node));
    // Checked on the turned picture, whose sides may have changed places. The limit keeps the
    // casts to int32_t and the row length of four bytes a pixel within range: 16384 * 4 is 65536.
    if (use->width == 0 || use->height == 0 || use->width > 16384 || use->height > 16384)
      return false;
    out.width = int32_t(use->width);
    out.height = int32_t(use->height);
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    use->GetPixelsRect(out.pixels.data(), out.width * 4, Tarvo::CRectL(0, 0, out.width, out.height), Tarvo::CRectL(),
                       false);
    // Converts in place from bytes in ARGB order to 32-bit words, the form in which a slide
    // carries its pixels.
    cinemapixels::ArgbBytesToWords(out.pixels.data(), out.pixels.size());
    out.name = node->GetName();
    return true;
  }
  // Tries the full-size image first, then the preview, and returns null when neither is usable.
  // The result may thus be the smaller picture, and a later call can return the larger one.
  boost::shared_ptr<Velmira::Pixels> FullSize(const CinemaNodeRef& node) override {
    // A pixel object can exist and still carry an error or have no size, so a non-null pointer
    // alone is not enough.
    const auto usable = [](const boost::shared_ptr<Velmira::Pixels>& p) {
      return p && p->error == 0 && p->width > 0 && p->height > 0;
    };
    boost::shared_ptr<Velmira::Pixels> pixels;
    if (!node)
      return pixels;
    // Turned as the picture the loupe magnifies.
    const int32_t orientation = Orientation(node);
    node->GetImage(3, &pixels, 0, KelvraCore::CallbackRef(), 0, 0, false);
    if (usable(pixels))
      return cinemapixels::Oriented(pixels, orientation);
    // Not made yet: asked for, and the preview the cell shows is what the
    // loupe magnifies meanwhile.
    node->RequestInfoset(KelvraCore::kFullsizeInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
    // Dropped before the second attempt, so that an unusable first result cannot be taken for the
    // preview.
    pixels.reset();
    node->GetImage(2, &pixels, 0, KelvraCore::CallbackRef(), 0, 0, false);
    return usable(pixels) ? cinemapixels::Oriented(pixels, orientation) : boost::shared_ptr<Velmira::Pixels>();
  }
  // The mark is the cookie of a good preview, and it is empty while the preview is in any other
  // state. Cells compare it with the one they recorded to find out that their picture is out of
  // date.
  Tarvo::CString PictureMark(const CinemaNodeRef& node) override {
    const KelvraCore::InfosetRef preview =
        node && node->GetCacheElement()
            ? node->GetCacheElement()->GetInfoset(KelvraCore::kPreviewInfoset, Tarvo::CString(), Tarvo::CString())
            : KelvraCore::InfosetRef();
    return preview && preview->GetStatus() == KelvraCore::kStatusGood ? preview->GetCookie() : Tarvo::CString();
  }
  void RenewPicture(const CinemaNodeRef& node) override {
    if (node)
      RequestPreview(node);
  }
  // Anything that cannot be read, or lies outside 1 to 8, becomes 1, so callers can pass the
  // result on to Oriented without checking it.
  int32_t Orientation(const CinemaNodeRef& node) override {
    int32_t orientation = 1;
    if (!node || !node->GetRotation(&orientation, KelvraCore::CallbackRef()) || orientation < 1 || orientation > 8)
      return 1;
    return orientation;
  }
  // The returned token is the subscription: the caller keeps it as long as it wants calls and
  // drops it to end them.
  std::shared_ptr<void> Follow(const CinemaNodeRef& node, std::function<void()> changed) override {
    if (!node || !node->GetCacheElement())
      return nullptr;
    auto follower = boost::make_shared<NodeFollower>();
    follower->changed = std::move(changed);
    return std::make_shared<FollowToken>(node, follower);
  }
  bool IsDynamicMedia(const CinemaNodeRef& node) override {
    uint32_t type = 0;
    // 1 is a still picture; time-based media are 2 and up.
    if (!node || !node->GetDynamicMediaType(&type, KelvraCore::CallbackRef()) || type < 2)
      return false;
    // A 3D model plays the movie the render server made of it; without one
    // it shows as the server's still picture.
    if (type == CinemaMovie::k3DType) {
      // The path alone does not prove there is a movie. It must name a regular file with something
      // in it; an empty file counts as no movie, and the item is then shown as a still.
      const std::string movie = MakeNodeMovieSource(node)->GetRenderedMoviePath();
      struct stat info {};
      return !movie.empty() && ::stat(movie.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    }
    return true;
  }
};

} // namespace

std::shared_ptr<CinemaBrowserSource> MakeNodeBrowserSource() { return std::make_shared<NodeBrowserSource>(); }

// Cells -------------------------------------------------------------------------------------

CinemaBrowserCell::CinemaBrowserCell(CinemaBrowser& browser, CinemaNodeRef node)
    : fBrowser(browser), fNode(std::move(node)) {
  // Builds the cell's items and starts to follow the node, but places nothing. The browser calls
  // Layout and ActivateCurrent once the cell is in its list.
  CinemaBrowserSource& source = browser.GetSource();
  if (source.IsDynamicMedia(fNode)) {
    fMovie = browser.NewMovie(fNode, kCinemaSceneLayer);
    fItem = fMovie;
  } else {
    fOrientation = source.Orientation(fNode);
    if (!FetchPicture()) {
      // Shown once its picture is made. It may be made on another thread
      // after the fetch above: before the wait begins (nothing is awaited
      // then), or while it is set up, when the call back comes before this
      // cell is among the browser's cells and finds none to reload. Either
      // way the picture is fetched again here.
      std::weak_ptr<CinemaBrowser*> shown = browser.fSelf;
      // The lambda captures copies of the node and a weak pointer to the browser, never the cell:
      // the cell may be gone or replaced when the picture arrives.
      CinemaNodeRef node = fNode;
      auto settingUp = std::make_shared<bool>(true);
      auto arrivedEarly = std::make_shared<bool>(false);
      const bool waiting = source.AwaitPicture(fNode, [shown, node, settingUp, arrivedEarly] {
        if (*settingUp) {
          *arrivedEarly = true;
          // During set-up the cell is not yet in the browser's list, so a reload could not find
          // it. The early arrival is only noted, and the fetch after the wait deals with it.
          return;
        }
        // Does nothing when the browser has gone in the meantime.
        if (std::shared_ptr<CinemaBrowser*> alive = shown.lock())
          (*alive)->ReloadCellWithoutPicture(node);
      });
      *settingUp = false;
      if (!waiting || *arrivedEarly)
        FetchPicture();
    }
  }
  // Made after the picture or movie, as it takes its text from the item's name. A cell still
  // waiting for its picture has a caption without text until it is rebuilt.
  fCaption = browser.NewCaption(kCinemaSceneLayer);
  if (fCaption != nullptr && fItem != nullptr)
    fCaption->SetText(fItem->GetName());
  // A turn of the item (its file rotated) shows the picture turned anew, and
  // so does a picture made anew (another program saved a new one under the
  // file's name): one out of date is asked for again, once. A rating or
  // label set while it shows (by its key in review mode, or elsewhere)
  // reaches its caption.
  std::weak_ptr<CinemaBrowser*> shown = browser.fSelf;
  CinemaNodeRef followed = fNode;
  // Zero marks a movie, as stills have 1 to 8. It switches off both picture checks below, and a
  // movie's notices then reach only the rating and label.
  const int32_t orientation = fMovie == nullptr ? fOrientation : 0;
  const Tarvo::CString mark = fPictureMark;
  // Shared by all calls of this one lambda, so a cell asks for a new picture once at most. A
  // rebuilt cell starts with a fresh flag.
  auto renewed = std::make_shared<bool>(false);
  fFollowing = source.Follow(fNode, [shown, followed, orientation, mark, renewed] {
    std::shared_ptr<CinemaBrowser*> alive = shown.lock();
    if (!alive)
      return;
    CinemaBrowserSource& from = (*alive)->GetSource();
    if (orientation != 0 && from.Orientation(followed) != orientation) {
      (*alive)->ReloadCell(followed);
      return;
    }
    // Three cases for a still that had a mark: a different mark means a new picture, so the cell
    // is rebuilt; an empty one means the preview is no longer good, so it is asked for; the same
    // mark falls through to the caption.
    if (orientation != 0 && mark.NotEmpty()) {
      const Tarvo::CString now = from.PictureMark(followed);
      if (now.NotEmpty() && now.UTF8String() != mark.UTF8String()) {
        (*alive)->ReloadCell(followed);
        return;
      }
      if (now.IsEmpty() && !*renewed) {
        *renewed = true;
        from.RenewPicture(followed);
      }
    }
    // The cells are searched by node since the lambda holds no cell. Each one showing this node is
    // updated, should the list contain it twice.
    for (const std::unique_ptr<CinemaBrowserCell>& cell : (*alive)->fCells)
      if (cell->GetNode() == followed)
        cell->ShowRatingAndLabel();
  });
  // Read once it is followed: a rating written between a read and the
  // listening would reach neither.
  ShowRatingAndLabel();
}

// Returns false when the source has no picture yet, and leaves fItem as it was. The constructor
// relies on that to decide whether to wait.
bool CinemaBrowserCell::FetchPicture() {
  CinemaSlide slide;
  // A view that has no size yet would ask for a picture of zero pixels, hence the lower bound of
  // 64 on each side.
  const CinemaPixelSize view = fBrowser.GetViewSizeInPixels();
  if (!fBrowser.GetSource().Fetch(fNode, std::max(view.width, 64), std::max(view.height, 64), slide) ||
      slide.width <= 0 || slide.height <= 0)
    return false;
  fPictureMark = fBrowser.GetSource().PictureMark(fNode);
  fItem = fBrowser.NewImageFromPixels(reinterpret_cast<const uint8_t*>(slide.pixels.data()), slide.width,
                                      slide.height, false, kCinemaSceneLayer);
  if (fItem != nullptr)
    fItem->SetName(slide.name);
  return true;
}

void CinemaBrowserCell::ShowRatingAndLabel() {
  int32_t rating = 0;
  Tarvo::CString label;
  // When the source cannot tell the rating, the caption keeps what it shows.
  if (fCaption == nullptr || !fBrowser.GetSource().RatingAndLabel(fNode, rating, label))
    return;
  fCaption->SetRating(rating);
  fCaption->SetLabel(label);
  // Drawn now, and the view with it: its ticks draw only while something
  // moves.
  if (fCaption->IsDirty()) {
    // Done only when something really changed, so notices that leave rating and label alone cost
    // no drawing.
    fCaption->RenderNow();
    fBrowser.InvalidateAll();
  }
}

CinemaBrowserCell::~CinemaBrowserCell() {
  // The subscription ends first, so no call about this node comes from it while the images are
  // being deleted.
  fFollowing.reset();
  if (fLoupe != nullptr)
    fBrowser.DeleteImage(fLoupe);
  if (fCaption != nullptr)
    fBrowser.DeleteImage(fCaption);
  if (fItem != nullptr)
    fBrowser.DeleteImage(fItem);
}

// Moves the cell into or out of the current role: the caption fades, the loupe is put away and a
// movie pauses or starts. ActivateCurrent calls it only on a change of state.
void CinemaBrowserCell::Activate(bool on) {
  fActive = on;
  if (fCaption != nullptr)
    on ? fCaption->FadeIn(CinemaBrowser::kFadeSeconds) : fCaption->FadeOut(CinemaBrowser::kFadeSeconds);
  if (!on && fLoupeShown)
    HideLoupe(false);
  if (fMovie != nullptr) {
    if (!on)
      fMovie->Pause();
    else if (fMovie->GetAutoPlay())
      fMovie->Play();
    // Its frames come on the view's ticks.
    fBrowser.StartAnimationTimer();
  }
}

// Fits the item into the area and puts the caption under it. With seconds above zero the item
// glides to its place, while the caption goes there at once.
void CinemaBrowserCell::Place(const CinemaRect& area, float seconds) {
  if (fItem == nullptr)
    return;
  fItem->SetVisible(true);
  const float w = area.right - area.left, h = area.top - area.bottom;
  // The width is tried first, then the height limits it. In an area 2 wide and 1 high with an
  // aspect of 1.5, a width of 1.84 gives a height of about 1.23; that exceeds 0.85, so the picture
  // becomes 1.275 by 0.85. The lower bound on the aspect prevents a division by zero.
  const float aspect = fItem->GetTextureAspect();
  // Fitted into the area above the caption's line.
  float width = w * 0.92f, height = width / std::max(aspect, 0.0001f);
  const float room = h * 0.85f;
  if (height > room) {
    height = room;
    width = height * aspect;
  }
  // The middle lies a little above that of the area, to leave room below. In an area of height 1,
  // a picture 0.85 high reaches from 0.125 to 0.975, and the caption is placed at 0.085.
  const CinemaVector at{(area.left + area.right) / 2, area.bottom + h * 0.55f, 0};
  if (seconds > 0) {
    fItem->AnimateMoveTo(at, seconds);
    fItem->AnimateSizeTo({width, height}, seconds);
  } else {
    fItem->SetSizeAndPosition({width, height}, at);
  }
  if (fCaption != nullptr) {
    fCaption->SetVisible(true);
    fCaption->SetPosition({at.x, at.y - height / 2 - 0.04f, CinemaShow::kCaptionDepth});
    fCaption->SetSize({width, 0.1f});
  }
  if (fLoupeShown)
    PlaceLoupe(fLoupe->GetPosition());
}

// Clears the active state without pausing a movie; a caller that needs it stopped calls Suspend as
// well. As the cell is inactive afterwards, ActivateCurrent activates it in full when it becomes
// current again.
void CinemaBrowserCell::Hide() {
  if (fItem != nullptr)
    fItem->SetVisible(false);
  if (fCaption != nullptr)
    fCaption->SetVisible(false);
  if (fLoupe != nullptr)
    fLoupe->SetVisible(false);
  fLoupeShown = false;
  fActive = false;
}

// Returns false for movies, for cells still without a picture and when no loupe can be made. The
// loupe is created on first use and then kept for the cell's life.
bool CinemaBrowserCell::ShowLoupe(bool animated) {
  if (fItem == nullptr || fMovie != nullptr)
    return false;
  if (fLoupe == nullptr) {
    fLoupe = fBrowser.NewLoupe(kCinemaSceneLayer);
    if (fLoupe == nullptr)
      return false;
  }
  // Pictures lie at depth 0 and the loupe slightly off it. Its size in units is worked out for
  // that same depth, so that it covers the intended number of pixels.
  const float z = 0.01f;
  const float side = fBrowser.PixelsToUnits(kLoupePixels, z);
  fLoupe->SetSize({side, side});
  // Asked for at each showing, so a full-size picture finished since the last time is picked up.
  fLoupe->SetTargetWithPixels(fItem, fBrowser.GetSource().FullSize(fNode));
  fLoupe->SetVisible(true);
  fLoupeShown = true;
  PlaceLoupe({fItem->GetPosition().x, fItem->GetPosition().y, z});
  if (animated) {
    fLoupe->SetOpacity(0);
    fLoupe->FadeIn(kLoupeHideSeconds);
  } else {
    fLoupe->SetOpacity(1);
  }
  return true;
}

// The shown flag drops at once, even when the fade still runs, so the loupe already counts as
// hidden to the rest of the browser.
void CinemaBrowserCell::HideLoupe(bool animated) {
  if (fLoupe == nullptr || !fLoupeShown)
    return;
  fLoupeShown = false;
  if (animated) {
    fLoupe->FadeOut(kLoupeHideSeconds);
    fLoupe->AnimateScaleBy(0.5f, kLoupeHideSeconds);
  } else {
    fLoupe->SetOpacity(0);
    fLoupe->SetVisible(false);
  }
}

void CinemaBrowserCell::PlaceLoupe(const CinemaVector& position) {
  if (fLoupe != nullptr)
    fLoupe->SetPosition(position);
}

void CinemaBrowserCell::Suspend() {
  if (fMovie != nullptr)
    fMovie->Pause();
}

// The browser -------------------------------------------------------------------------------

CinemaBrowser::CinemaBrowser(const ApplicationServices& services, Tarvo::CView& parent,
                             const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
                             Tarvo::CObjID id, std::shared_ptr<CinemaBrowserSource> source)
    : CinemaViewEnvelope(services, parent, frame, options, binding, 0, 0, id),
      fSource(source ? std::move(source) : MakeNodeBrowserSource()) {}

// Cells delete their images through the browser, so they are destroyed here, while it is still
// whole.
CinemaBrowser::~CinemaBrowser() {
  fRemoved.clear();
  fCells.clear();
}

void CinemaBrowser::SetHelpTexts(const Tarvo::CString& title, const Tarvo::CString& subtitle,
                                 const char* const* table) {
  fHelpTitle = title;
  fHelpSubtitle = subtitle;
  fHelpRows.clear();
  // The table holds pairs. A null in the first place of a pair ends it, and a null in the second
  // makes the row a heading, which RenderHelp draws across the full width. A null table gives no
  // rows.
  for (size_t i = 0; table != nullptr && table[i] != nullptr; i += 2)
    fHelpRows.emplace_back(Tarvo::CString(table[i]).ConvertZString(),
                           table[i + 1] != nullptr ? Tarvo::CString(table[i + 1]).ConvertZString() : Tarvo::CString());
}

// Replaces the whole content. Removed cells go too, so an undo cannot bring back an item from the
// previous list.
void CinemaBrowser::SetItems(const CinemaNodeList& nodes, bool /*flag1*/, bool /*flag2*/) {
  fRemoved.clear();
  fCells.clear();
  fCurrent = 0;
  // More items than fit side by side turn the carousel on, and a single item turns it off. For
  // numbers in between, and for an empty list, the mode stays as it was.
  if (fCarouselAllowed) {
    if (nodes.size() > size_t(kMaxSideBySide))
      fCarousel = true;
    else if (nodes.size() == 1)
      fCarousel = false;
  }
  for (const CinemaNodeRef& node : nodes) {
    // Without the carousel, nodes beyond the limit get no cell, so Nodes() returns fewer than were
    // passed in.
    if (!fCarousel && fCells.size() >= size_t(kMaxWithoutCarousel))
      break;
    fCells.push_back(std::make_unique<CinemaBrowserCell>(*this, node));
  }
  Layout(0, 0);
  ActivateCurrent();
}

// Follows the order of the cells and includes those the carousel hides, but not the removed ones.
CinemaNodeList CinemaBrowser::Nodes() const {
  CinemaNodeList nodes;
  for (const auto& cell : fCells)
    nodes.push_back(cell->GetNode());
  return nodes;
}

// Null when there are no cells; fCurrent is then 0 and matches none.
CinemaBrowserCell* CinemaBrowser::CurrentCell() const {
  return fCurrent >= 0 && size_t(fCurrent) < fCells.size() ? fCells[size_t(fCurrent)].get() : nullptr;
}

CinemaNodeRef CinemaBrowser::CurrentNode() const {
  CinemaBrowserCell* cell = CurrentCell();
  return cell != nullptr ? cell->GetNode() : CinemaNodeRef();
}

void CinemaBrowser::ActivateCurrent() {
  for (size_t i = 0; i < fCells.size(); ++i) {
    const bool current = int32_t(i) == fCurrent;
    // Cells already in the right state are left alone. Otherwise each new layout would start the
    // fades again and restart a movie the user had paused.
    if (fCells[i]->IsActive() != current)
      fCells[i]->Activate(current);
  }
  if (fMovieHook != nullptr)
    fMovieHook();
}

void CinemaBrowser::SelectNext() {
  if (fCells.empty())
    return;
  CinemaBrowserCell* before = CurrentCell();
  // Read before the change, as deactivating the old cell hides its loupe. The new cell's loupe
  // then opens at the same place, which lets the same spot be compared from picture to picture.
  const bool loupe = before != nullptr && before->IsLoupeShown();
  const CinemaVector at = loupe ? before->GetLoupe()->GetPosition() : CinemaVector();
  fCurrent = (fCurrent + 1) % int32_t(fCells.size());
  // Only the carousel moves its cells when the current one changes; the grid keeps them where they
  // are, so there is nothing to animate.
  Layout(fCarousel ? 0.3f : 0.0f, 0);
  ActivateCurrent();
  if (loupe && CurrentCell()->ShowLoupe(false))
    CurrentCell()->PlaceLoupe(at);
}

void CinemaBrowser::SelectPrevious() {
  if (fCells.empty())
    return;
  CinemaBrowserCell* before = CurrentCell();
  const bool loupe = before != nullptr && before->IsLoupeShown();
  const CinemaVector at = loupe ? before->GetLoupe()->GetPosition() : CinemaVector();
  // The size is added before one is taken off, so the sum never goes below zero: from 0 with four
  // cells, (0 + 4 - 1) % 4 gives 3.
  fCurrent = (fCurrent + int32_t(fCells.size()) - 1) % int32_t(fCells.size());
  Layout(fCarousel ? 0.3f : 0.0f, 0);
  ActivateCurrent();
  if (loupe && CurrentCell()->ShowLoupe(false))
    CurrentCell()->PlaceLoupe(at);
}

void CinemaBrowser::RemoveCurrent() {
  if (CurrentCell() == nullptr)
    return;
  const size_t index = size_t(fCurrent);
  // Hide leaves a movie running, so Suspend follows. The cell lives on in fRemoved with its
  // images, and an undo needs no new fetch.
  fCells[index]->Hide();
  fCells[index]->Suspend();
  fRemoved.push_back({std::move(fCells[index]), index});
  fCells.erase(fCells.begin() + std::ptrdiff_t(index));
  // The next cell moves up into the gap and becomes current. After removing the last of four,
  // fCurrent goes from 3 to 2; after removing the only cell it is 0 and CurrentCell returns null.
  if (fCurrent >= int32_t(fCells.size()))
    fCurrent = std::max(0, int32_t(fCells.size()) - 1);
  Layout(0, 0);
  ActivateCurrent();
}

// Takes back the latest removal first and makes that item the current one.
void CinemaBrowser::UndoRemove() {
  if (fRemoved.empty())
    return;
  Removed last = std::move(fRemoved.back());
  fRemoved.pop_back();
  // Limited to the present length, because inserting beyond the end of the vector is not allowed.
  const size_t index = std::min(last.index, fCells.size());
  fCells.insert(fCells.begin() + std::ptrdiff_t(index), std::move(last.cell));
  fCurrent = int32_t(index);
  Layout(0, 0);
  ActivateCurrent();
}

void CinemaBrowser::Layout(float seconds, int32_t mode) {
  PlaceCells(seconds, mode);
  // Placements move items without invalidating the view.
  RedrawView(false);
}

void CinemaBrowser::PlaceCells(float seconds, int32_t /*mode*/) {
  const CinemaRect visible = GetVisibleRectAtDepth(0);
  const float width = visible.right - visible.left, height = visible.top - visible.bottom;
  // A view without a size shows nothing to place into. AdjustView lays the cells out again when
  // the size changes.
  if (fCells.empty() || width <= 0 || height <= 0)
    return;
  const int32_t n = int32_t(fCells.size());
  if (fCarousel) {
    // The current item in the middle, its neighbours at the sides.
    for (int32_t i = 0; i < n; ++i) {
      // The distance forward from the current cell, counted round the end. With five cells and the
      // current one at 3, cell 2 gives (2 - 3 + 5) % 5 = 4, which is n - 1 and so the left
      // neighbour. With two cells the other one has distance 1 and goes to the right.
      const int32_t d = (i - fCurrent + n) % n;
      const int32_t offset = d == 0 ? 0 : d == 1 ? 1 : d == n - 1 ? -1 : 2;
      if (offset == 2) {
        fCells[size_t(i)]->Hide();
        continue;
      }
      // As parts of the visible width, the left cell covers 0.01 to 0.21, the middle one 0.22 to
      // 0.78 and the right one 0.79 to 0.99, so they do not overlap. A change to one factor needs
      // the others adjusted.
      const float w = offset == 0 ? width * 0.56f : width * 0.2f;
      const float cx = visible.left + width / 2 + float(offset) * width * 0.39f;
      const float h = offset == 0 ? height : height * 0.6f;
      const float bottom = visible.bottom + (height - h) / 2;
      fCells[size_t(i)]->Place({cx - w / 2, bottom + h, cx + w / 2, bottom}, seconds);
    }
    return;
  }
  // Rows are rounded up: seven cells in four columns would give (7 + 3) / 4 = 2 rows, the second
  // one partly empty.
  const int32_t columns = std::min(n, kMaxSideBySide);
  const int32_t rows = (n + columns - 1) / columns;
  const float w = width / float(columns), h = height / float(rows);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = i % columns, r = i / columns;
    const float left = visible.left + float(c) * w, top = visible.top - float(r) * h;
    fCells[size_t(i)]->Place({left, top, left + w, top - h}, seconds);
  }
}

// The hook is asked first, and when it returns true the click ends there. Otherwise the loupe may
// move, and the click is passed on to the base class in either case.
void CinemaBrowser::ClickView(const Tarvo::CMouseClick& click) {
  if (fClickHook != nullptr && fClickHook(click.Where()))
    return;
  // A click on the current picture brings the loupe to that place: the
  // scene point under it at the pictures' depth.
  CinemaBrowserCell* cell = CellAt(click.Where(), nullptr);
  const CinemaPixelSize view = GetViewSizeInPixels();
  // Only the active cell reacts. If its loupe is hidden the click opens it, and ShowLoupe refuses
  // for movies, which leaves the click to the base class alone.
  if (cell != nullptr && cell->IsActive() && view.width > 0 && view.height > 0 &&
      (cell->IsLoupeShown() || cell->ShowLoupe(true))) {
    // Turns view coordinates into scene coordinates. With a view 800 wide and a visible range from
    // -1 to 1, a click at 600 gives x = 0.5. The vertical axis is reversed, as view points count
    // downwards and the scene counts upwards.
    const CinemaRect visible = GetVisibleRectAtDepth(0);
    const float x = visible.left + (visible.right - visible.left) * float(click.Where().x) / float(view.width);
    const float y = visible.top - (visible.top - visible.bottom) * float(click.Where().y) / float(view.height);
    cell->PlaceLoupe({x, y, cell->GetLoupe()->GetZ()});
    RedrawView(false);
  }
  CinemaViewEnvelope::ClickView(click);
}

void CinemaBrowser::AdjustView(const Tarvo::CRectL& rect) {
  CinemaViewEnvelope::AdjustView(rect);
  Layout(0, 0);
}

void CinemaBrowser::Draw(const Tarvo::CRegion& region) {
  // Playing movies take their new frame before the base class draws, so the frame appears in this
  // same pass.
  for (const auto& cell : fCells)
    if (CinemaMovie* movie = cell->GetMovie())
      if (movie->IsPlaying() && movie->NeedsUpdate())
        movie->Update();
  CinemaViewEnvelope::Draw(region);
}

// Lays out anew, because Place reads the item's aspect each time and a movie's may have changed by
// now. The hook tells whoever shows the playback state.
void CinemaBrowser::MovieReady() {
  Layout(0, 0);
  InvalidateAll();
  if (fMovieHook != nullptr)
    fMovieHook();
}

// The loupe and the caption count as part of their cell, so a click on the loupe still finds the
// picture below it. An image in the layer that belongs to no cell gives null.
CinemaBrowserCell* CinemaBrowser::CellAt(const Tarvo::CPointL& point, CinemaVector* position) const {
  CinemaImage* hit = HitTestLayer(point, position, kCinemaSceneLayer);
  if (hit == nullptr)
    return nullptr;
  for (const auto& cell : fCells)
    if (cell->GetItem() == hit || static_cast<CinemaImage*>(cell->GetLoupe()) == hit ||
        static_cast<CinemaImage*>(cell->GetCaption()) == hit)
      return cell.get();
  return nullptr;
}

// Rebuilds each cell that shows this node or another one with the same URI, and tells whether
// there was any. The new cells keep their places, so fCurrent stays valid.
bool CinemaBrowser::ReloadCell(const CinemaNodeRef& node) {
  if (!node)
    return false;
  const Tarvo::CString uri = node->GetURI();
  bool reloaded = false;
  for (std::unique_ptr<CinemaBrowserCell>& cell : fCells) {
    const CinemaNodeRef& shown = cell->GetNode();
    if (shown != node && (!shown || shown->GetURI() != uri))
      continue;
    cell->Suspend();
    // The new cell is complete before the assignment destroys the old one, so the node reference
    // taken from the old cell is still valid while it is used. The new cell is inactive until
    // ActivateCurrent runs.
    cell = std::make_unique<CinemaBrowserCell>(*this, shown);
    reloaded = true;
  }
  if (reloaded) {
    Layout(0, 0);
    ActivateCurrent();
  }
  return reloaded;
}

// For a picture that arrives late: a cell that has got its picture in the meantime is left alone,
// and so keeps its loupe. Returning straight after the reload matters, as that replaces elements
// of the list being walked.
bool CinemaBrowser::ReloadCellWithoutPicture(const CinemaNodeRef& node) {
  for (const std::unique_ptr<CinemaBrowserCell>& cell : fCells)
    if (cell->GetNode() == node && cell->GetItem() == nullptr)
      return ReloadCell(node);
  return false;
}

// Rebuilds the cells whatever their nodes, while the current position is kept. Open loupes go with
// the old cells.
void CinemaBrowser::RefreshAfterWrite() {
  if (fCells.empty())
    return;
  for (std::unique_ptr<CinemaBrowserCell>& cell : fCells) {
    cell->Suspend();
    cell = std::make_unique<CinemaBrowserCell>(*this, cell->GetNode());
  }
  Layout(0, 0);
  ActivateCurrent();
}

// Pauses the movies of matching cells and leaves the cells in place. Still pictures match too, so
// true means that the node is shown here, not that a movie was stopped.
bool CinemaBrowser::ReleaseMediaForNode(const CinemaNodeRef& node) {
  if (!node)
    return false;
  const Tarvo::CString uri = node->GetURI();
  bool released = false;
  for (const auto& cell : fCells) {
    const CinemaNodeRef& shown = cell->GetNode();
    if (shown == node || (shown && shown->GetURI() == uri)) {
      cell->Suspend();
      released = true;
    }
  }
  return released;
}

void CinemaBrowser::Suspend() {
  for (const auto& cell : fCells)
    cell->Suspend();
}

// Overlays ----------------------------------------------------------------------------------

void CinemaBrowser::RenderHelp() {
  const int32_t rows = int32_t(fHelpRows.size());
  // The rows start at 60, below the two title lines. Ten rows end at 240 in a panel 260 high,
  // which leaves a margin at the bottom.
  const int32_t height = 64 + rows * kHelpRow + 16;
  Draw2DContext c(Draw2DContext::kBitmapARGB, kHelpWidth, height);
  if (!c.IsValid())
    return;
  c.ClearBitmap();
  c.SetFillGray(0.1f, 0.85f);
  c.FillRect(Tarvo::CRectL(0, 0, kHelpWidth, height));
  const Tarvo::CFont bold = BrowserFont();
  c.DrawText(fHelpTitle, Tarvo::CRectL(16, 10, kHelpWidth - 16, 30), bold, 1, 2, 1, 1, 1, 1, false, 2);
  c.DrawText(fHelpSubtitle, Tarvo::CRectL(16, 32, kHelpWidth - 16, 50), bold, 1, 2, 0.7f, 0.7f, 0.7f, 1, false, 2);
  int32_t y = 60;
  for (const auto& [shortcut, description] : fHelpRows) {
    if (description.IsEmpty()) {
      c.DrawText(shortcut, Tarvo::CRectL(16, y, kHelpWidth - 16, y + kHelpRow), bold, 0, 2, 1.0f, 0.8f, 0.3f, 1,
                 false, 2);
    } else {
      c.DrawText(shortcut, Tarvo::CRectL(32, y, 200, y + kHelpRow), bold, 0, 2, 1, 1, 1, 1, false, 2);
      c.DrawText(description, Tarvo::CRectL(210, y, kHelpWidth - 16, y + kHelpRow), bold, 0, 2, 0.9f, 0.9f, 0.9f, 1,
                 false, 2);
    }
    y += kHelpRow;
  }
  // The bitmap is premultiplied; items take straight alpha.
  std::vector<uint32_t> words(size_t(kHelpWidth) * size_t(height));
  cinemapixels::Unpremultiply(c.GetBitmapData(), c.GetBytesPerRow(), kHelpWidth, height, words.data());
  // The previous panel is deleted only after the new bitmap has been drawn. If no drawing context
  // can be had, the function has returned before this and the old panel stays.
  if (fHelp != nullptr)
    DeleteImage(fHelp);
  fHelp = NewImageFromPixels(reinterpret_cast<const uint8_t*>(words.data()), kHelpWidth, height, true,
                             kCinemaFrontLayer);
  if (fHelp != nullptr) {
    const CinemaPixelSize view = GetViewSizeInPixels();
    // Items in the front layer are placed in view pixels, so half the view's size is its middle.
    // The panel starts out transparent and ToggleHelp fades it in.
    fHelp->SetSizeAndPosition({float(kHelpWidth), float(height)}, {view.width / 2.0f, view.height / 2.0f, 0});
    fHelp->SetOpacity(0);
  }
}

void CinemaBrowser::ToggleHelp() {
  if (!fHelpShown) {
    // Drawn anew at each opening, so it uses the present texts and the present size of the view.
    RenderHelp();
    if (fHelp == nullptr)
      return;
    fHelpShown = true;
    fHelp->FadeIn(kFadeSeconds);
  } else {
    fHelpShown = false;
    if (fHelp != nullptr)
      fHelp->FadeOut(kFadeSeconds);
  }
}

// Draws the text on an opaque dark square and returns it centred in the view's front layer, or
// null when the drawing context or the item cannot be made. The caller keeps the pointer and
// deletes the item through the view.
CinemaImage* NewMessageItem(CinemaView& view, const Tarvo::CString& text) {
  Draw2DContext c(Draw2DContext::kBitmapARGB, kMessageSide, kMessageSide);
  if (!c.IsValid())
    return nullptr;
  c.ClearBitmap();
  c.SetFillGray(0.1f, 1.0f);
  c.FillRect(Tarvo::CRectL(0, 0, kMessageSide, kMessageSide));
  c.DrawText(text, Tarvo::CRectL(8, 8, kMessageSide - 8, kMessageSide - 8), BrowserFont(), 1, 1, 1, 1, 1, 1, false,
             2);
  std::vector<uint32_t> words(size_t(kMessageSide) * kMessageSide);
  cinemapixels::Unpremultiply(c.GetBitmapData(), c.GetBytesPerRow(), kMessageSide, kMessageSide, words.data());
  CinemaImage* item = view.NewImageFromPixels(reinterpret_cast<const uint8_t*>(words.data()), kMessageSide,
                                              kMessageSide, true, kCinemaFrontLayer);
  if (item != nullptr) {
    const CinemaPixelSize size = view.GetViewSizeInPixels();
    item->SetSizeAndPosition({float(kMessageSide), float(kMessageSide)}, {size.width / 2.0f, size.height / 2.0f, 0});
  }
  return item;
}

// An earlier message is deleted at once, without a fade, so at most one message item exists. If
// the new one cannot be made, the message counts as not shown.
void CinemaBrowser::ShowMessage(const Tarvo::CString& text) {
  if (fMessage != nullptr)
    DeleteImage(fMessage);
  fMessage = NewMessageItem(*this, text);
  fMessageShown = fMessage != nullptr;
}

void CinemaBrowser::HideMessage() {
  if (!fMessageShown || fMessage == nullptr)
    return;
  // The item is only faded, not deleted. It stays allocated until the next ShowMessage replaces
  // it.
  fMessageShown = false;
  fMessage->FadeOut(kFadeSeconds);
}

// Actions -----------------------------------------------------------------------------------

// Each action on the current item, when there is one.
template <class... Args>
void CinemaBrowser::OnCurrent(void (PreviewItemActions::*action)(const CinemaNodeRef&, Args...), Args... args) {
  // Does nothing when the browser is empty. The action gets its own reference to the node, which
  // stays valid even if the cells are rebuilt while it runs.
  if (CinemaNodeRef node = CurrentNode())
    (GetServices().PreviewItems().*action)(node, args...);
}

void CinemaBrowser::RotateCurrent(int32_t degrees) { OnCurrent(&PreviewItemActions::Rotate, degrees); }
void CinemaBrowser::LabelCurrent(int32_t label) { OnCurrent(&PreviewItemActions::Label, label); }
void CinemaBrowser::RateCurrent(int32_t rating) { OnCurrent(&PreviewItemActions::Rate, rating); }
void CinemaBrowser::AdjustCurrentRating(int32_t step) { OnCurrent(&PreviewItemActions::AdjustRating, step); }
void CinemaBrowser::ToggleCurrentRating() { OnCurrent(&PreviewItemActions::ToggleRating); }

void CinemaBrowser::OnItems(void (PreviewItemActions::*action)(const CinemaNodeList&), bool all) {
  // With no current cell the list holds one null node, so its first element is tested as well as
  // its size.
  const CinemaNodeList nodes = all ? Nodes() : CinemaNodeList{CurrentNode()};
  if (!nodes.empty() && nodes.front())
    (GetServices().PreviewItems().*action)(nodes);
}

void CinemaBrowser::OpenInRawConverter(bool all) { OnItems(&PreviewItemActions::OpenInRawConverter, all); }
void CinemaBrowser::OpenItems(bool all) { OnItems(&PreviewItemActions::Open, all); }

// Media -------------------------------------------------------------------------------------

bool CinemaBrowser::HasPlayableMedia() const {
  return std::any_of(fCells.begin(), fCells.end(), [](const auto& c) { return c->GetMovie() != nullptr; });
}

// Starts every movie when all is true, otherwise only that of the current or active cell.
// PauseMedia has no such choice and stops them all.
void CinemaBrowser::PlayMedia(bool all) {
  for (const auto& cell : fCells)
    if (cell->GetMovie() != nullptr && (all || cell.get() == CurrentCell() || cell->IsActive()))
      cell->GetMovie()->Play();
}

bool CinemaBrowser::IsMediaPlaying() const {
  return std::any_of(fCells.begin(), fCells.end(),
                     [](const auto& c) { return c->GetMovie() != nullptr && c->GetMovie()->IsPlaying(); });
}

void CinemaBrowser::PauseMedia() {
  for (const auto& cell : fCells)
    if (cell->GetMovie() != nullptr)
      cell->GetMovie()->Pause();
}

} // namespace KelvraUI
