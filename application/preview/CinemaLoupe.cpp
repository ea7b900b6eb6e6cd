//===- application/preview/CinemaLoupe.cpp - The magnifying lens ----------===//
#include "application/preview/CinemaLoupe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaPixels.h"
#include "application/preview/CinemaView.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CRect.h"

namespace KelvraUI {

namespace {

// Turns the place, size and turn of the lens into a texture transform over the target. Choosing a
// target, zooming or resizing recomputes the scale and then the offset; moving the lens finds its
// centre in the target's axes and either shifts the texture origin or cuts a new pixel window.
// Each tick picks up movie frames and target moves before the envelope's own animations run. The
// magnification from UpdateScale is shared state that UpdateOffset divides by, so that order has
// to hold.
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kHalf = CinemaLoupe::kWindowSide / 2;

} // namespace

CinemaLoupe::CinemaLoupe(CinemaView* view, float width, float height)
    : CinemaImageEnvelope(view, width, height) {}

CinemaLoupe::~CinemaLoupe() {
  // Borrowed textures are the target's: they are dropped, never freed.
  if (fMode == kTextureMode)
    CinemaImageEnvelope::ReleaseTextures();
  fSource.reset();
}

float CinemaLoupe::ZoomFactor(int32_t level) {
  // The range check also keeps the shift defined for negative or very large levels. Level 3 gives
  // 1 << 3 = 8.
  return level >= 0 && level <= 3 ? static_cast<float>(1 << level) : 1.0f;
}

// Targets ---------------------------------------------------------------------------------

bool CinemaLoupe::SetTarget(CinemaImage* item) {
  if (item == nullptr)
    return false;
  fTarget = item;
  // Mode and target are set before the updates below, which branch on both.
  fMode = kTextureMode;
  fSource.reset();
  CopyTexturesFrom(item);
  fLastTargetPosition = item->GetPosition();
  UpdateScale();
  // Has to follow UpdateScale, because it divides by the magnification computed there.
  UpdateOffset();
  return true;
}

bool CinemaLoupe::SetTargetWithPixels(CinemaImage* item, const boost::shared_ptr<Velmira::Pixels>& pixels) {
  // An item without pixels falls back to texture mode; a null item makes SetTarget return false
  // and leaves the present target alone.
  if (item == nullptr || !pixels)
    return SetTarget(item);
  // Textures borrowed from the former target are dropped before the inner item is given pixels of
  // its own.
  if (fMode == kTextureMode)
    CinemaImageEnvelope::ReleaseTextures();
  fSource = pixels;
  fTarget = item;
  fMode = kPixelMode;
  // No window is cut here. Since the target's present position is recorded as already seen, the
  // next tick finds no move either, so the first window comes with the next SetPosition.
  fLastTargetPosition = item->GetPosition();
  UpdateScale();
  UpdateOffset();
  return true;
}

void CinemaLoupe::ClearTarget() {
  // UpdateScale and CopyWindow read fSource unchecked once there is a target, so pixel mode and a
  // non-null fSource have to go together.
  fMode = kTextureMode;
  fTarget = nullptr;
  fSource.reset();
}

// Zoom and orientation --------------------------------------------------------------------

void CinemaLoupe::SetZoomLevel(int32_t level) {
  fZoomLevel = level;
  UpdateScale();
  UpdateOffset();
  if (CinemaView* view = GetView())
    view->RedrawView(true);
}

namespace {
CinemaRotation TurnRecord(int32_t quarterTurns) {
  // Turns outside 1 to 3 are not wrapped: 3 gives 270 degrees, while 5 gives 0, not 90.
  const int32_t turns = quarterTurns >= 1 && quarterTurns <= 3 ? quarterTurns : 0;
  return {0, 0, 90.0f * static_cast<float>(turns)};
}
} // namespace

void CinemaLoupe::SetOrientation(int32_t quarterTurns) {
  // The number is kept as passed, so GetOrientation returns 5 for 5 although the lens then stands
  // at 0 degrees.
  fOrientation = quarterTurns;
  SetRotation(TurnRecord(quarterTurns));
}

void CinemaLoupe::AnimateOrientation(int32_t quarterTurns, float seconds) {
  if (quarterTurns == fOrientation)
    return;
  // Stored before the animation ends, so a second request for the same orientation during the turn
  // returns early and does not queue another turn.
  fOrientation = quarterTurns;
  AnimateRotateTo(TurnRecord(quarterTurns), seconds);
}

// Item operations -------------------------------------------------------------------------

void CinemaLoupe::ReleasePixels() {
  if (fMode == kTextureMode)
    CinemaImageEnvelope::ReleaseTextures();
  CinemaImageEnvelope::ReleasePixels();
}

void CinemaLoupe::SetRotation(const CinemaRotation& rotation) {
  // The inner item turns first because both alignments read the new angle back through
  // GetRotation.
  CinemaImageEnvelope::SetRotation(rotation);
  AlignTextureRotation();
  AlignTextureOrigin();
}

void CinemaLoupe::SetSize(const CinemaSize& size) {
  CinemaImageEnvelope::SetSize(size);
  UpdateScale();
  UpdateOffset();
}

void CinemaLoupe::SetPosition(const CinemaVector& point) {
  // The lens moves even without a target; only the texture work below needs one.
  CinemaImageEnvelope::SetPosition(point);
  if (fTarget == nullptr)
    return;
  const CinemaVector t = fTarget->GetPosition();
  fLastTargetPosition = t;
  // The lens centre in the picture's own axes.
  const float a = fTarget->GetRotation().z * kPi / 180.0f;
  // The offset is turned by the target's angle. With the target at 90 degrees, a lens 1 unit to
  // its right (rx = 1, ry = 0) gives dx = 0, dy = 1.
  const float rx = point.x - t.x, ry = point.y - t.y;
  const float dx = rx * std::cos(a) - ry * std::sin(a);
  const float dy = rx * std::sin(a) + ry * std::cos(a);
  fTargetOffset = {dx, dy, 0};
  if (fMode == kPixelMode) {
    // The cut comes before the alignment, which reads the pixel size of the inner item that the
    // cut has just filled.
    CopyWindow(dx, dy);
    AlignTextureOrigin();
  } else {
    const CinemaPixelSize p = fTarget->GetPixelSize();
    const float d = fTarget->GetPixelDensity();
    // Scene y grows upward and texture rows grow downward, hence the minus. On an 800 x 600 target
    // with 100 pixels a unit, a lens 1.5 right of and 1 above the centre gets the origin (400 +
    // 150, 300 - 100) = (550, 200). Truncation keeps it on whole pixels.
    SetTextureOrigin({static_cast<float>(p.width / 2) + std::trunc(dx * d),
                      static_cast<float>(p.height / 2) - std::trunc(dy * d), 0});
  }
  AlignTextureRotation();
}

bool CinemaLoupe::AnimateStep(const Tarvo::CSystemTime& time) {
  // Each new movie frame is picked up.
  if (fMode == kTextureMode)
    if (const auto* movie = dynamic_cast<const CinemaMovie*>(fTarget))
      CopyTexturesFrom(movie->GetInnerItem());
  // Setting the lens to its own position again recomputes the offset and the texture for the
  // target's new place.
  if (fTarget != nullptr && !(fTarget->GetPosition() == fLastTargetPosition))
    SetPosition(GetPosition());
  return CinemaImageEnvelope::AnimateStep(time);
}

// Transform -------------------------------------------------------------------------------

void CinemaLoupe::UpdateScale() {
  if (fTarget == nullptr) {
    SetTextureScaleX(1.0f);
    SetTextureScaleY(1.0f);
    return;
  }
  CinemaView* view = GetView();
  const float ppu = view != nullptr ? view->GetPixelsPerUnitAtDepth(fTarget->GetZ()) : 1.0f;
  const float s = ppu / GetPixelDensity();
  const CinemaPixelSize texture = fTarget->GetTextureSize();
  float pixels = 0;
  if (fMode == kTextureMode) {
    const CinemaPixelSize p = fTarget->GetPixelSize();
    pixels = static_cast<float>(std::min(p.width, p.height));
  } else {
    pixels = static_cast<float>(std::min(fSource->width, fSource->height));
  }
  // A target without pixels yet counts as one texture pixel a pixel.
  const float textureSide = static_cast<float>(std::min(texture.width, texture.height));
  // Relates the texture on screen to the full picture: a 512 texture for 1024 pixels gives 0.5, so
  // level 2 (4 times) ends up as a magnification of 2.
  const float r = pixels > 0 && textureSide > 0 ? textureSide / pixels : 1.0f;
  fMagnification = ZoomFactor(fZoomLevel) * r;
  SetTextureScaleX(s / fMagnification);
  SetTextureScaleY(s / fMagnification * GetTextureAspect());
}

void CinemaLoupe::UpdateOffset() {
  const CinemaSize size = GetSize();
  // Shifts the item by half its size, which needs no view; the texture offset below does.
  SetOffset({-size.width / 2, size.height / 2, 0});
  CinemaView* view = GetView();
  if (view == nullptr)
    return;
  const float m = fMagnification;
  if (fMode == kTextureMode) {
    const float p = view->GetPixelsPerUnitAtDepth(GetZ());
    // Half the lens in magnified texture pixels: a lens 400 pixels wide at magnification 2 gets
    // -100, which keeps the texture origin under the lens centre.
    SetTextureOffset({-(size.width * p) / (2 * m), -(size.height * p) / (2 * m), 0});
  } else {
    const uint32_t pw = view->UnitsToPixels(size.width, GetZ()) / 2;
    const uint32_t ph = view->UnitsToPixels(size.height, GetZ()) / 2;
    // Keeps the middle of the window, 128, under the lens centre: a lens 400 pixels wide at
    // magnification 2 starts at 128 - 200 / 2 = 28.
    SetTextureOffset({kHalf - static_cast<float>(pw) / m, kHalf - static_cast<float>(ph) / m, 0});
  }
}

CinemaRotation CinemaLoupe::AlignedTextureRotation(const CinemaRotation& loupe,
                                                   const CinemaRotation* target) {
  CinemaRotation r = loupe;
  // The texture turns against the lens so the picture stays in line with the target: a loupe at 90
  // over a target at 0 gives -90, over a target at 90 it gives 0.
  r.z = -r.z;
  if (target != nullptr)
    r.z += target->z;
  return r;
}

CinemaVector CinemaLoupe::AlignedTextureOrigin(float loupeZ, float targetZ, int32_t w, int32_t h) {
  const float d = loupeZ - targetZ;
  // Adding 360 brings a turn of -90 to 270, so a lens turned less than its target still finds its
  // corner.
  const auto a = static_cast<int32_t>(std::trunc(360.0f + d));
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  switch (a % 360) {
  case 90: return {fw, 0, 0};
  case 180: return {fw, fh, 0};
  case 270: return {0, fh, 0};
  default: return {0, 0, 0};
  }
}

void CinemaLoupe::AlignTextureRotation() {
  const CinemaRotation target = fTarget != nullptr ? fTarget->GetRotation() : CinemaRotation{};
  SetTextureRotation(AlignedTextureRotation(GetRotation(), fTarget != nullptr ? &target : nullptr));
}

void CinemaLoupe::AlignTextureOrigin() {
  if (fMode != kPixelMode)
    return;
  const CinemaPixelSize p = GetPixelSize();
  SetTextureOrigin(AlignedTextureOrigin(GetRotation().z,
                                        fTarget != nullptr ? fTarget->GetRotation().z : 0.0f,
                                        p.width, p.height));
}

// Pixel mode ------------------------------------------------------------------------------

CinemaLoupe::Cut CinemaLoupe::CutWindow(int32_t c, int32_t r, int32_t width, int32_t height) {
  Cut cut;
  // 64-bit arithmetic keeps the subtractions below from overflowing for centres near the int32
  // limits.
  int64_t left = int64_t(c) - kHalf, top = int64_t(r) - kHalf;
  int64_t w = kWindowSide, h = kWindowSide, x = 0, y = 0;
  // What sticks out on the left or top becomes a gap in the window. A 100 x 100 picture around
  // (50, 50) has left = -78, so its 100 columns go to window column 78.
  if (left < 0) {
    x = -left;
    w -= x;
    left = 0;
  }
  if (top < 0) {
    y = -top;
    h -= y;
    top = 0;
  }
  // Cuts the right side: at column 900 of 1000, left is 772 and 228 columns remain. A centre far
  // outside the picture gives a width of 0, not a negative one.
  w = std::clamp<int64_t>(std::min<int64_t>(w, int64_t(width) - left), 0, width);
  h = std::clamp<int64_t>(std::min<int64_t>(h, int64_t(height) - top), 0, height);
  cut.sourceLeft = static_cast<int32_t>(std::clamp<int64_t>(left, 0, width));
  cut.sourceTop = static_cast<int32_t>(std::clamp<int64_t>(top, 0, height));
  cut.width = static_cast<int32_t>(w);
  cut.height = static_cast<int32_t>(h);
  cut.windowX = static_cast<int32_t>(std::clamp<int64_t>(x, 0, kWindowSide));
  cut.windowY = static_cast<int32_t>(std::clamp<int64_t>(y, 0, kWindowSide));
  return cut;
}

void CinemaLoupe::CopyWindow(float dx, float dy) {
  const int32_t W = static_cast<int32_t>(std::min<uint32_t>(fSource->width, INT32_MAX));
  const int32_t H = static_cast<int32_t>(std::min<uint32_t>(fSource->height, INT32_MAX));
  const CinemaSize ts = fTarget->GetSize();
  // Guards the divisions below; the previous window and cut stay as they were.
  if (ts.width <= 0 || ts.height <= 0 || W <= 0 || H <= 0)
    return;
  // Scales scene units to source pixels from the picture's centre. With 4000 pixels over 2 units,
  // dx = 0.5 gives column 1000 + 2000 = 3000.
  const int32_t c = static_cast<int32_t>(std::trunc(W / ts.width * dx)) + W / 2;
  const int32_t r = H / 2 - static_cast<int32_t>(std::trunc(H / ts.height * dy));
  fCut = CutWindow(c, r, W, H);
  const size_t words = size_t(kWindowSide) * kWindowSide;
  if (fWindow.size() != words)
    fWindow.assign(words, 0);
  const bool cutShort = fCut.windowX > 0 || fCut.windowY > 0 || fCut.width < kWindowSide ||
                        fCut.height < kWindowSide;
  // A full cut overwrites all 256 x 256 words, so only a short one needs the background painted
  // first.
  if (cutShort) {
    // The view's colour (red, green, blue, 0xff) as an opaque word.
    const uint32_t background = GetView() != nullptr ? GetView()->GetBackgroundColor() : 0xFF;
    // Moves the colour down over its last byte and sets alpha on top: 0x336699FF becomes
    // 0xFF336699.
    std::fill(fWindow.begin(), fWindow.end(), 0xFF000000u | (background >> 8));
  }
  if (fCut.width > 0 && fCut.height > 0) {
    uint32_t* at = fWindow.data() + size_t(fCut.windowY) * kWindowSide + fCut.windowX;
    const Tarvo::CRectL source(fCut.sourceLeft, fCut.sourceTop, fCut.sourceLeft + fCut.width,
                               fCut.sourceTop + fCut.height);
    fSource->GetPixelsRect(at, kWindowSide * 4, source, Tarvo::CRectL(), false);
    // The buffer writes bytes A, R, G, B; the items take native words.
    for (int32_t y = 0; y < fCut.height; ++y)
      cinemapixels::ArgbBytesToWords(at + size_t(y) * kWindowSide, size_t(fCut.width));
  }
  // The whole window is handed over even when the cut is empty, so a lens wholly off the picture
  // shows plain background.
  CinemaImageEnvelope::SetPixelsFromRect(reinterpret_cast<const uint8_t*>(fWindow.data()), kWindowSide * 4,
                                         kWindowSide, 0, 0, kWindowSide, kWindowSide, true);
}

} // namespace KelvraUI
