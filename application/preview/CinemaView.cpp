//===- application/preview/CinemaView.cpp - Presentation views -------------===//
#include "application/preview/CinemaView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "application/preview/CinemaCaption.h"
#include "application/preview/CinemaLoupe.h"
#include "application/preview/CinemaMovie.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

namespace {
/// tan(half the field of view).
const float kHalfFieldTan = std::tan(kCinemaFieldOfView / 2 * static_cast<float>(std::numbers::pi) / 180);

// The timer's plain callback: data must be the CinemaView pointer that MakeAnimationTimer stored,
// since the cast back from void* is unchecked.
void AnimationTick(Tarvo::CTimer&, const Tarvo::CSystemTime& now, const Tarvo::CSystemTime&,
                   void* data) {
  static_cast<CinemaView*>(data)->AnimateStep(now);
}
} // namespace

CinemaView::~CinemaView() = default;

CinemaViewBase::CinemaViewBase(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options,
                               uint32_t binding, int32_t boundsWidth, int32_t boundsHeight,
                               Tarvo::CObjID id)
    : CinemaView(parent, frame, options, binding, boundsWidth, boundsHeight, id) {}

CinemaViewBase::~CinemaViewBase() {
  // Ticking stops before the items are deleted, so no tick can step an item that is gone.
  if (fTimer)
    fTimer->StopTicking();
  ClearAllLayers();
}

// Geometry --------------------------------------------------------------------------------

CinemaPixelSize CinemaViewBase::GetViewSizeInPixels() const {
  Tarvo::CRectL view;
  GetView(view);
  return {view.Width(), view.Height()};
}

float CinemaViewBase::GetAspectRatio() const {
  const CinemaPixelSize s = GetViewSizeInPixels();
  // A view without height gives 0 instead of dividing by zero; widths computed from it then become
  // 0 too.
  return s.height == 0 ? 0.0f : static_cast<float>(s.width) / static_cast<float>(s.height);
}

CinemaSize CinemaViewBase::GetVisibleSizeAtDistance(float distance) const {
  // Half the visible height is the distance times the tangent of half the field of view, so the
  // visible size grows linearly with distance. If 10 units are visible in height and the view is
  // 1600 by 1000 pixels, the width is 16 units.
  const float h = 2 * distance * kHalfFieldTan;
  return {h * GetAspectRatio(), h};
}

CinemaSize CinemaViewBase::GetVisibleSizeAtDepth(float z) const {
  return GetVisibleSizeAtDistance(std::fabs(fCamera.z - z));
}

CinemaRect CinemaViewBase::GetVisibleRectAtDepth(float z) const {
  const CinemaSize s = GetVisibleSizeAtDepth(z);
  // World y grows upwards, so top is the larger value. With the camera at x 0, y 0 and 16 by 10
  // units visible, the result is left -8, top 5, right 8, bottom -5.
  return {fCamera.x - s.width / 2, fCamera.y + s.height / 2, fCamera.x + s.width / 2,
          fCamera.y - s.height / 2};
}

float CinemaViewBase::GetPixelsPerUnitAtDistance(float distance) const {
  const float width = GetVisibleSizeAtDistance(distance).width;
  // A visible width of 0, from an empty view or a zero distance, gives a scale of 1 so that
  // callers can divide by it. Otherwise 1600 pixels across 16 units give 100 pixels per unit.
  return width == 0 ? 1.0f : static_cast<float>(GetViewSizeInPixels().width) / width;
}

float CinemaViewBase::GetPixelsPerUnitAtDepth(float z) const {
  return GetPixelsPerUnitAtDistance(fCamera.z - z);
}

CinemaSize CinemaViewBase::GetVisiblePixelSizeAtDepth(float z) const {
  const CinemaSize s = GetVisibleSizeAtDepth(z);
  const float ppu = GetPixelsPerUnitAtDepth(z);
  return {s.width * ppu, s.height * ppu};
}

CinemaSize CinemaViewBase::GetVisiblePixelSizeAtDistance(float distance) const {
  const CinemaSize s = GetVisibleSizeAtDistance(distance);
  const float ppu = GetPixelsPerUnitAtDistance(distance);
  return {s.width * ppu, s.height * ppu};
}

float CinemaViewBase::PixelsToUnits(float pixels, float depth) const {
  return pixels / GetPixelsPerUnitAtDepth(depth);
}

uint32_t CinemaViewBase::UnitsToPixels(float length, float depth) const {
  // The sign of the length is dropped, and the added half makes the final cast round to nearest:
  // 2.006 units at 100 pixels per unit is 201.1 here and returns 201.
  const double v = std::fabs(static_cast<double>(length)) * GetPixelsPerUnitAtDepth(depth) + 0.5;
  // Written as a negated comparison so that NaN also returns 0; casting NaN or a value too large
  // for the type would be undefined.
  if (!(v > 0))
    return 0;
  if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

void CinemaViewBase::WorldToScreen(const CinemaVector& p, float& x, float& y, bool) const {
  const CinemaRect r = GetVisibleRectAtDepth(p.z);
  const float ppu = GetPixelsPerUnitAtDepth(p.z);
  // Screen y grows downwards from the top edge, so y is subtracted from top. With left -8, top 5
  // and 100 pixels per unit, the world origin lands at pixel 800, 500.
  x = (p.x - r.left) * ppu;
  y = (r.top - p.y) * ppu;
}

Tarvo::CPointL CinemaViewBase::WorldToScreenRounded(const CinemaVector& p) const {
  float x = 0, y = 0;
  WorldToScreen(p, x, y, true);
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

CinemaVector CinemaViewBase::ScreenToWorld(const Tarvo::CPointL& point, float depth) const {
  const CinemaRect r = GetVisibleRectAtDepth(depth);
  // The inverse of WorldToScreen for one depth: pixel 800, 500 with left -8, top 5 and 100 pixels
  // per unit gives x 0, y 0. The depth must be supplied, as a pixel alone does not fix it.
  return {r.left + PixelsToUnits(static_cast<float>(point.x), depth),
          r.top - PixelsToUnits(static_cast<float>(point.y), depth), depth};
}

CinemaImage* CinemaViewBase::HitTestLayer(const Tarvo::CPointL& point, CinemaVector* out,
                                          int32_t layer) const {
  const std::vector<CinemaImage*>& items = GetLayer(layer);
  const CinemaPixelSize view = GetViewSizeInPixels();
  // Searched from the end, so where items overlap the later one wins; in the scene layer
  // SortImages puts the larger z last.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CinemaImage* item = *it;
    if (!item->IsVisible())
      continue;
    float cx = 0, cy = 0, w = 0, h = 0;
    // Scene items are placed in world units and need projecting. Items of the other layers are
    // placed in pixels with y counted from the bottom, so y is flipped: 100 in a view 1000 high
    // becomes 900.
    if (layer == kCinemaSceneLayer) {
      WorldToScreen(item->GetPosition(), cx, cy, false);
      const float ppu = GetPixelsPerUnitAtDepth(item->GetZ());
      w = item->GetSize().width * ppu;
      h = item->GetSize().height * ppu;
    } else {
      const CinemaPixelSize s = item->GetPixelSize();
      cx = item->GetPosition().x;
      cy = static_cast<float>(view.height) - item->GetPosition().y;
      w = static_cast<float>(s.width);
      h = static_cast<float>(s.height);
    }
    const float px = static_cast<float>(point.x), py = static_cast<float>(point.y);
    // Positions are centres, and the right and bottom edges are excluded: centre 100 with width 50
    // covers 75 up to but not including 125, so items that touch do not both claim the shared
    // edge.
    if (px < cx - w / 2 || px >= cx + w / 2 || py < cy - h / 2 || py >= cy + h / 2)
      continue;
    // Written only on a hit: a world point at the item's depth for the scene layer, otherwise
    // pixels counted from the bottom with z 0.
    if (out != nullptr)
      *out = layer == kCinemaSceneLayer ? ScreenToWorld(point, item->GetZ())
                                        : CinemaVector{px, static_cast<float>(view.height) - py, 0};
    return item;
  }
  return nullptr;
}

CinemaImage* CinemaViewBase::HitTest(const Tarvo::CPointL& point, CinemaVector* out) const {
  // The front layer is asked first and the back layer last, so a front item hides scene items from
  // the test.
  for (int32_t layer : {kCinemaFrontLayer, kCinemaSceneLayer, kCinemaBackLayer})
    if (CinemaImage* hit = HitTestLayer(point, out, layer))
      return hit;
  return nullptr;
}

// Camera ----------------------------------------------------------------------------------

void CinemaViewBase::AnimateCameraTo(const CinemaVector& position, float seconds) {
  // Starts from where the camera is now, so a call during a move continues from that point without
  // a jump.
  fCameraFrom = fCamera;
  fCameraTo = position;
  fCameraStart = Tarvo::CSystemTime::Now().Seconds();
  // Negative times become 0, because a negative fCameraSeconds is the mark for no move in
  // progress.
  fCameraSeconds = std::max(0.0f, seconds);
  StartAnimationTimer();
}

bool CinemaViewBase::StepCamera(const Tarvo::CSystemTime& time) {
  // True means the camera is at rest.
  if (fCameraSeconds < 0)
    return true;
  // A zero duration goes straight to the end and avoids the division. A 2 second move begun at 10
  // s has t 0.25 at 10.5 s; the clamp holds late ticks at 1.
  const double t = fCameraSeconds > 0
                       ? std::clamp((time.Seconds() - fCameraStart) / fCameraSeconds, 0.0, 1.0)
                       : 1.0;
  const float e = t >= 1 ? 1.0f : StandardEasing(static_cast<float>(t));
  fCamera = {fCameraFrom.x + (fCameraTo.x - fCameraFrom.x) * e,
             fCameraFrom.y + (fCameraTo.y - fCameraFrom.y) * e,
             fCameraFrom.z + (fCameraTo.z - fCameraFrom.z) * e};
  if (t >= 1)
    fCameraSeconds = -1;
  // The step that reaches the target still reports unfinished, so AnimateStep draws that last
  // position; the next step returns true.
  return false;
}

// Layers ----------------------------------------------------------------------------------

std::vector<CinemaImage*>& CinemaViewBase::LayerList(int32_t layer) {
  // Layer numbers out of range are clamped, not refused: -1 means layer 0 and 5 means layer 2.
  return fLayers[std::clamp(layer, 0, 2)];
}

const std::vector<CinemaImage*>& CinemaViewBase::GetLayer(int32_t layer) const {
  return fLayers[std::clamp(layer, 0, 2)];
}

// From here the layer's list owns the item, and DeleteImage or ClearLayer deletes it. Null is
// passed through without being stored.
CinemaImage* CinemaViewBase::Adopt(CinemaImage* item, int32_t layer) {
  if (item != nullptr)
    LayerList(layer).push_back(item);
  return item;
}

CinemaImage* CinemaViewBase::NewImageFromPixels(const uint8_t* pixels, int32_t width,
                                                int32_t height, bool hasAlpha, int32_t layer) {
  CinemaImage* item = NewPixelImage(width, height, layer);
  // The item is already in its layer here, so a failed fill must go through DeleteImage, which
  // removes it from the list as well.
  if (item != nullptr && !item->SetPixels(pixels, width, height, hasAlpha)) {
    DeleteImage(item);
    return nullptr;
  }
  return item;
}

CinemaLoupe* CinemaViewBase::NewLoupe(int32_t layer) {
  return static_cast<CinemaLoupe*>(Adopt(new CinemaLoupe(this, 1.0f, 1.0f), layer));
}

CinemaMovie* CinemaViewBase::NewMovie(const boost::shared_ptr<KelvraCore::KelvraNode>& node, int32_t layer) {
  return NewMovieFromSource(MakeNodeMovieSource(node), layer);
}

CinemaMovie* CinemaViewBase::NewMovieFromSource(std::unique_ptr<CinemaMovieSource> source, int32_t layer) {
  auto* movie = new CinemaMovie(this, std::move(source));
  movie->SetSmoothScaling(false);
  return static_cast<CinemaMovie*>(Adopt(movie, layer));
}

CinemaCaption* CinemaViewBase::NewCaption(int32_t layer) {
  auto caption = std::make_unique<CinemaCaption>(this);
  caption->SetOpacity(0);
  // The unique_ptr owns the caption until release hands it to the layer, so an exception from
  // SetOpacity would not leak it.
  return static_cast<CinemaCaption*>(Adopt(caption.release(), layer));
}

void CinemaViewBase::SortImages() {
  // The stable sort keeps items of equal depth in their existing order, so they do not change
  // places from frame to frame.
  std::stable_sort(fLayers[kCinemaSceneLayer].begin(), fLayers[kCinemaSceneLayer].end(),
                   [](const CinemaImage* a, const CinemaImage* b) { return a->GetZ() < b->GetZ(); });
}

void CinemaViewBase::DeleteImageFromLayer(CinemaImage* item, int32_t layer) {
  std::vector<CinemaImage*>& list = LayerList(layer);
  auto it = std::find(list.begin(), list.end(), item);
  // An item that is not in this layer is neither removed nor deleted.
  if (it == list.end())
    return;
  list.erase(it);
  // Loupes let go of the item while it still exists; the delete follows.
  ReleaseLoupeTargets(item);
  delete item;
}

void CinemaViewBase::DeleteImage(CinemaImage* item) {
  for (int32_t layer = 0; layer < 3; ++layer) {
    std::vector<CinemaImage*>& list = fLayers[layer];
    if (std::find(list.begin(), list.end(), item) != list.end()) {
      DeleteImageFromLayer(item, layer);
      return;
    }
  }
}

void CinemaViewBase::ReleaseLoupeTargets(const CinemaImage* item) {
  // A loupe never keeps a deleted picture as its target.
  for (const std::vector<CinemaImage*>& list : fLayers)
    for (CinemaImage* each : list)
      if (auto* loupe = dynamic_cast<CinemaLoupe*>(each); loupe != nullptr && loupe->IsTarget(item))
        loupe->ClearTarget();
}

void CinemaViewBase::ClearLayer(int32_t layer) {
  std::vector<CinemaImage*> items;
  // The layer is emptied first, so its list no longer shows these items while their destructors
  // run.
  items.swap(LayerList(layer));
  // Loupes still in the layers drop all of these targets before the first item is deleted.
  for (CinemaImage* item : items)
    ReleaseLoupeTargets(item);
  for (CinemaImage* item : items)
    delete item;
}

void CinemaViewBase::ClearAllLayers() {
  for (int32_t layer = 0; layer < 3; ++layer)
    ClearLayer(layer);
}

// Animation -------------------------------------------------------------------------------

Tarvo::CTimer& CinemaViewBase::MakeAnimationTimer() {
  // Made on first use with a period of a sixtieth of a second. The pointer is converted to
  // CinemaView* before it becomes void*, because AnimationTick casts back to exactly that type.
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(1.0 / 60.0), &AnimationTick,
                                             static_cast<CinemaView*>(this), GetWindow());
  return *fTimer;
}

void CinemaViewBase::StartAnimationTimer() {
  Tarvo::CTimer& timer = MakeAnimationTimer();
  // A timer already ticking is left alone, so starting a second animation does not disturb the
  // first.
  if (!timer.IsTicking())
    timer.StartTicking();
}

void CinemaViewBase::StopAnimationTimer() {
  if (fTimer)
    fTimer->StopTicking();
}

void CinemaViewBase::AnimateStep(const Tarvo::CSystemTime& time) {
  bool done = true;
  for (int32_t layer = 0; layer < 3; ++layer) {
    // A copy: an item's step may change the layer.
    const std::vector<CinemaImage*> items = fLayers[layer];
    // The item's step stands before the && so that it runs even when an earlier item was
    // unfinished; the other order would skip it.
    for (CinemaImage* item : items)
      done = item->AnimateStep(time) && done;
  }
  done = StepCamera(time) && done;
  // When no item and not the camera has anything left to do, the timer stops without another
  // redraw; StartAnimationTimer sets it going again.
  if (done) {
    StopAnimationTimer();
    return;
  }
  // Steps may have changed depths, so the scene is put back in order before the redraw and the
  // next hit test.
  SortImages();
  InvalidateAll();
}

} // namespace KelvraUI
