//===- application/preview/CinemaView2D.cpp - The software presentation view ===//
#include "application/preview/CinemaView2D.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>

#include "application/content/Draw2DContext.h"
#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaImageEnvelope.h"
#include "framework/drawing/CRegion.h"
#include "platform/rgn/PlatRgn.h"

namespace KelvraUI {

// Draws a presentation view in software through a 2D context opened on the window's port. Each
// Draw first places the visible scene items from the camera, storing the result in their placement
// records, then fills the background where no opaque picture covers it, and last paints the layers
// from back to front. Scene items are painted from those records, so placing has to come before
// painting; overlay items are positioned directly in view pixels. The New... operations hand their
// items to the base class, which owns them.
CinemaView2D::CinemaView2D(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options,
                           uint32_t binding, int32_t boundsWidth, int32_t boundsHeight,
                           Tarvo::CObjID id)
    : CinemaViewBase(parent, frame, options, binding, boundsWidth, boundsHeight, id) {
  SetDrawBuffer(true);
}

CinemaView2D::~CinemaView2D() = default;

// Runs the pane's own initialization first. The flag set here is what IsInitialized answers, and
// the envelope reads it to decide whether it must replace its inner view.
void CinemaView2D::InitializeView() {
  Tarvo::CView::InitializeView();
  fInitialized = true;
  fMaxTextureSize = 32000;
  fMaxViewport = {32000, 32000};
}

// Red 0x11, green 0x22 and blue 0x33 give 0x112233FF. The casts come before the shifts because a
// uint8_t promotes to a signed int, where a red of 128 or more shifted by 24 would reach the sign
// bit.
uint32_t CinemaView2D::GetBackgroundColor() const {
  return (static_cast<uint32_t>(fRed) << 24) | (static_cast<uint32_t>(fGreen) << 16) |
         (static_cast<uint32_t>(fBlue) << 8) | 0xFF;
}

void CinemaView2D::SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) {
  fRed = red;
  fGreen = green;
  fBlue = blue;
}

// The item has no size yet, so it starts hidden and painting passes over it until it is made
// visible.
CinemaImage* CinemaView2D::NewImage(int32_t layer) {
  auto* item = new CinemaImage2D(this, 0.0f, 0.0f);
  item->SetVisible(false);
  return Adopt(item, layer);
}

CinemaImage* CinemaView2D::NewImage(float width, float height, int32_t layer) {
  return Adopt(new CinemaImage2D(this, width, height), layer);
}

CinemaImage* CinemaView2D::NewPixelImage(int32_t width, int32_t height, int32_t layer) {
  return Adopt(new CinemaImage2D(this, width, height), layer);
}

CinemaVector CinemaView2D::ScreenToWorld(const Tarvo::CPointL& point, float depth) const {
  CinemaVector p = CinemaViewBase::ScreenToWorld(point, depth);
  // The densest picture of the scene sets the scale.
  float best = 0;
  // Lets the first item set the scale whatever its density, even zero. With an empty scene the
  // base class result keeps its x and y.
  bool found = false;
  for (const CinemaImage* item : GetLayer(kCinemaSceneLayer)) {
    const float ratio = item->GetTextureDensity();
    if (!found || ratio > best) {
      best = ratio;
      found = true;
    }
  }
  if (found) {
    // A density of 800 against 400 pixels per unit at distance 1 gives a factor of 2, so x and y
    // double.
    const float f = best / GetPixelsPerUnitAtDistance(1.0f);
    p.x *= f;
    p.y *= f;
  }
  p.z = depth;
  return p;
}

// Unwraps one level only: an envelope around anything but a CinemaImage2D gives null, as does a
// null item. Callers skip such items.
CinemaImage2D* CinemaView2D::SoftwareImageOf(CinemaImage* item) {
  if (auto* picture = dynamic_cast<CinemaImage2D*>(item))
    return picture;
  if (auto* envelope = dynamic_cast<CinemaImageEnvelope*>(item))
    return dynamic_cast<CinemaImage2D*>(envelope->GetInner());
  return nullptr;
}

void CinemaView2D::Draw(const Tarvo::CRegion& region) {
  if (GetPort() == nullptr)
    return;
  Draw2DContext context(*GetPort());
  if (!context.IsValid())
    return;
  Tarvo::CRectL view;
  GetView(view);
  // The scene is placed first: an opaque, unrotated picture drawn whole
  // hides everything under it, so the background is filled only around
  // such pictures.
  Tarvo::CRegion background(region.GetBounds());
  for (CinemaImage* item : GetLayer(kCinemaSceneLayer)) {
    if (!item->IsVisible() || item->GetOpacity() == 0.0f)
      continue;
    CinemaImage2D* picture = SoftwareImageOf(item);
    if (picture == nullptr)
      continue;
    // Runs for translucent and rotated items too, because DrawSceneItem later reads the placement
    // this call stores.
    const Tarvo::CRectL rect = PlaceSceneItem(*item, *picture, view);
    // All four conditions are needed: a translucent picture lets the background through, a rotated
    // one leaves the corners of its upright rectangle uncovered, and an empty rectangle hides
    // nothing.
    if (item->GetOpacity() >= 1.0f && item->GetRotation().z == 0.0f && picture->IsOpaque() && !rect.IsEmpty())
      Tarvo::CRegion::DifferenceF(background, Tarvo::CRegion(rect), background);
  }
  context.SetFillColor(fRed / 255.0f, fGreen / 255.0f, fBlue / 255.0f, 1.0f);
  // The area left after the subtractions need not be a rectangle, so it is filled piece by piece.
  // It began as the bounding box of the region to redraw, not its exact shape.
  plat::ForEachRect(*background.OSRgn(), [&context](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    context.FillRect(Tarvo::CRectL(left, top, right, bottom));
  });
  // There is no depth test, so painting order alone decides what covers what, between layers and
  // within the scene.
  for (int32_t layer : {kCinemaBackLayer, kCinemaSceneLayer, kCinemaFrontLayer})
    DrawLayer(context, layer, view);
}

// The list entry supplies visibility, opacity, position and rotation, while the picture behind it
// supplies the pixels; for an envelope these are two different objects.
void CinemaView2D::DrawLayer(Draw2DContext& context, int32_t layer, const Tarvo::CRectL& view) {
  // A copy: drawing must not be disturbed by changes to the layer.
  const std::vector<CinemaImage*> items = GetLayer(layer);
  for (CinemaImage* item : items) {
    if (!item->IsVisible() || item->GetOpacity() == 0.0f)
      continue;
    CinemaImage2D* picture = SoftwareImageOf(item);
    if (picture == nullptr)
      continue;
    if (layer == kCinemaSceneLayer)
      DrawSceneItem(context, *item, *picture, view);
    else
      DrawOverlayItem(context, *item, *picture, view);
  }
}

Tarvo::CRectL CinemaView2D::PlaceSceneItem(CinemaImage& item, CinemaImage2D& picture, const Tarvo::CRectL& view) {
  // Placement, from the camera, every frame.
  CinemaImage2D::Placement& place = picture.GetPlacement();
  const float z = item.GetZ();
  const CinemaSize visible = GetVisibleSizeAtDepth(z);
  const float viewW = static_cast<float>(view.Width()), viewH = static_cast<float>(view.Height());
  // The picture's own size: a caption answers the width it may use for its
  // box, but its bitmap is drawn one to one whatever that width.
  const CinemaSize size = picture.GetSize();
  // Negative, NaN and infinite sizes become 0, and large ones are capped at the uint32_t maximum,
  // since converting an out-of-range floating value to an integer is undefined.
  const auto pixels = [](double v) {
    return v > 0 && std::isfinite(v) ? static_cast<uint32_t>(std::min(v, 4294967295.0)) : 0u;
  };
  // In a view 800 pixels wide that shows 3 units at this depth, a picture 1 unit wide gets 266
  // pixels, the fraction being dropped.
  place.pixelWidth = visible.width > 0 ? pixels(static_cast<double>(viewW) * size.width / visible.width) : 0;
  place.pixelHeight =
      visible.height > 0 ? pixels(static_cast<double>(viewH) * size.height / visible.height) : 0;
  // Half the extent in scene units, worked back from the truncated pixel count so that both agree:
  // 266 / 800 * 3 * 0.5 is 0.49875, not 0.5.
  place.hw = viewW > 0 ? place.pixelWidth / viewW * visible.width * 0.5f : 0;
  place.hh = viewH > 0 ? place.pixelHeight / viewH * visible.height * 0.5f : 0;
  place.negHw = -place.hw;
  place.negHh = -place.hh;
  const CinemaVector offset = item.GetOffset();
  place.offsetX = static_cast<int32_t>(UnitsToPixels(offset.x, z));
  place.offsetY = static_cast<int32_t>(UnitsToPixels(offset.y, z));
  const Tarvo::CPointL at = WorldToScreenRounded(item.GetPosition());
  place.screenX = static_cast<float>(at.x);
  place.screenY = static_cast<float>(at.y);
  // Where it lands unrotated, in the view's drawing coordinates.
  const Tarvo::CRectL drawn = DrawnRect(item, place);
  // Summed in 64 bits and clamped afterwards, so an item far outside the view cannot overflow the
  // 32-bit coordinates.
  const int64_t x = int64_t(view.left) + at.x + place.offsetX, y = int64_t(view.top) + at.y + place.offsetY;
  const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return Tarvo::CRectL(clamp32(x + drawn.left), clamp32(y + drawn.top), clamp32(x + drawn.right),
                       clamp32(y + drawn.bottom));
}

Tarvo::CRectL CinemaView2D::DrawnRect(const CinemaImage& item, const CinemaImage2D::Placement& place) {
  const int32_t halfW = static_cast<int32_t>(std::min<uint32_t>(place.pixelWidth / 2, 1u << 30));
  const int32_t halfH = static_cast<int32_t>(std::min<uint32_t>(place.pixelHeight / 2, 1u << 30));
  // A picture placed within two pixels of its own size (the truncations
  // of the placement) is drawn at its own size: one to one, not resampled.
  const CinemaPixelSize own = item.GetPixelSize();
  // With an own size of 101 x 75 and a placement of 100 x 75, the halves are 50 and 37, the
  // differences are 1 and 1, and the result is (-50, -37, 51, 38), exactly 101 x 75. The odd pixel
  // goes to the right and bottom.
  if (own.width > 0 && own.height > 0 && std::abs(int64_t(own.width) - 2 * int64_t(halfW)) <= 2 &&
      std::abs(int64_t(own.height) - 2 * int64_t(halfH)) <= 2)
    return Tarvo::CRectL(-(own.width / 2), -(own.height / 2), own.width - own.width / 2, own.height - own.height / 2);
  return Tarvo::CRectL(-halfW, -halfH, halfW, halfH);
}

void CinemaView2D::DrawSceneItem(Draw2DContext& context, CinemaImage& item, CinemaImage2D& picture,
                                 const Tarvo::CRectL& view) {
  const Tarvo::CRectL rect = DrawnRect(item, picture.GetPlacement());
  const CinemaImage2D::Placement& place = picture.GetPlacement();
  context.SaveState();
  // The origin moves to the item's screen position before the rotation, so the item turns about
  // that point, and the offset applied afterwards turns with it. Unrotated, this lands where
  // PlaceSceneItem reported.
  context.Translate(static_cast<float>(view.left) + place.screenX,
                    static_cast<float>(view.top) + place.screenY);
  context.Rotate(item.GetRotation().z);
  context.Translate(static_cast<float>(place.offsetX), static_cast<float>(place.offsetY));
  picture.DrawInto(context, rect, item.GetOpacity());
  context.RestoreState();
}

void CinemaView2D::DrawOverlayItem(Draw2DContext& context, CinemaImage& item,
                                   CinemaImage2D& picture, const Tarvo::CRectL& view) {
  const CinemaPixelSize size = item.GetPixelSize();
  const CinemaVector p = item.GetPosition();
  const float x = p.x - size.width / 2.0f;
  const float y = p.y - size.height / 2.0f;
  // Turns the bottom-up position into a top-down one. In a view 600 high, an item 40 high centred
  // at y 30 has its lower edge at 10, so its top is drawn at 600 - 10 - 40 = 550.
  const float flippedY = static_cast<float>(view.Height()) - y - static_cast<float>(size.height);
  context.SaveState();
  context.Translate(static_cast<float>(view.left) + x, static_cast<float>(view.top) + flippedY);
  context.Rotate(item.GetRotation().z);
  picture.DrawInto(context, Tarvo::CRectL(0, 0, size.width, size.height), item.GetOpacity());
  context.RestoreState();
}

} // namespace KelvraUI
