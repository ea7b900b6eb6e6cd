//===- application/preview/CinemaImage.cpp - Presented items and animations ===//
#include "application/preview/CinemaImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "application/preview/CinemaView.h"

namespace KelvraUI {

// Holds the state changes, geometry and timed animations shared by presented items. An Animate
// call turns its target into a delta, stores a new animation that takes the item's present value
// as its start, and starts the view's timer. Each tick then goes through AnimateStep and
// CinemaAnimations::Step to Apply, which writes start plus eased delta through the item's virtual
// setter. A value set directly while an animation of the same kind runs is therefore overwritten
// at the next tick. StandardEasing maps 0, 0.25, 0.5 and 1 to about 0, 0.15, 0.5 and 1.
float StandardEasing(float t) {
  return 0.5f - 0.5f * std::cos(static_cast<float>(std::numbers::pi) * t);
}

// Animations -----------------------------------------------------------------------

CinemaAnimation::CinemaAnimation(CinemaImage& item, float seconds, CinemaEasing easing)
    : fItem(item), fStart(Tarvo::CSystemTime::Now().Seconds()), fSeconds(seconds),
      fEasing(easing != nullptr ? easing : StandardEasing) {}

// A duration of zero or less finishes at the first step. For 0.4 seconds with 0.1 elapsed, t is
// 0.25.
bool CinemaAnimation::Step(const Tarvo::CSystemTime& time) {
  float t = 1.0f;
  if (fSeconds > 0)
    t = static_cast<float>(std::clamp((time.Seconds() - fStart) / fSeconds, 0.0, 1.0));
  // The end skips the easing function, so the item lands on start plus delta even if the easing
  // does not return exactly 1.
  Apply(t >= 1.0f ? 1.0f : fEasing(t));
  return t < 1.0f;
}

MoveAnimation::MoveAnimation(CinemaImage& item, float seconds, const CinemaVector& delta,
                             CinemaEasing easing)
    : CinemaAnimation(item, seconds, easing), fFrom(item.GetPosition()), fDelta(delta) {}

void MoveAnimation::Apply(float e) {
  Item().SetPosition({fFrom.x + fDelta.x * e, fFrom.y + fDelta.y * e, fFrom.z + fDelta.z * e});
}

FadeAnimation::FadeAnimation(CinemaImage& item, float seconds, float delta, CinemaEasing easing)
    : CinemaAnimation(item, seconds, easing), fFrom(item.GetOpacity()), fDelta(delta) {}

// SetOpacity clamps, so a fade from 0.5 by 1 is already opaque when eased progress reaches 0.5.
void FadeAnimation::Apply(float e) { Item().SetOpacity(fFrom + fDelta * e); }

RotateAnimation::RotateAnimation(CinemaImage& item, float seconds, const CinemaRotation& delta,
                                 CinemaEasing easing)
    : CinemaAnimation(item, seconds, easing), fFrom(item.GetRotation()), fDelta(delta) {}

void RotateAnimation::Apply(float e) {
  Item().SetRotation({fFrom.x + fDelta.x * e, fFrom.y + fDelta.y * e, fFrom.z + fDelta.z * e});
}

ScaleAnimation::ScaleAnimation(CinemaImage& item, float seconds, const CinemaSize& delta,
                               CinemaEasing easing)
    : CinemaAnimation(item, seconds, easing), fFrom(item.GetSize()), fDelta(delta) {}

void ScaleAnimation::Apply(float e) {
  Item().SetSize({fFrom.width + fDelta.width * e, fFrom.height + fDelta.height * e});
}

void CinemaAnimations::MoveBy(const CinemaVector& delta, float seconds) {
  fMove = std::make_unique<MoveAnimation>(fItem, seconds, delta);
}

void CinemaAnimations::RotateBy(const CinemaRotation& delta, float seconds) {
  fRotate = std::make_unique<RotateAnimation>(fItem, seconds, delta);
}

// Angles of 730 now and 350 as target: 730 reduces to 10, the difference is 340, and in z that
// becomes -20. The target is not reduced, and x and y keep their plain difference.
CinemaRotation CinemaAnimations::RotateToDelta(const CinemaRotation& current,
                                               const CinemaRotation& target) {
  // Whole turns off, keeping the angle's sign.
  const auto reduce = [](float a) { return a - 360.0f * std::trunc(a / 360.0f); };
  CinemaRotation delta{target.x - reduce(current.x), target.y - reduce(current.y),
                       target.z - reduce(current.z)};
  if (delta.z > 180.0f)
    delta.z -= 360.0f;
  return delta;
}

void CinemaAnimations::OpacityBy(float delta, float seconds, CinemaEasing easing) {
  fFade = std::make_unique<FadeAnimation>(fItem, seconds, delta, easing);
}

void CinemaAnimations::SizeBy(const CinemaSize& delta, float seconds) {
  fScale = std::make_unique<ScaleAnimation>(fItem, seconds, delta);
}

bool CinemaAnimations::Step(const Tarvo::CSystemTime& time) {
  // Taken before stepping, so the tick that finishes the last animation still returns false and
  // the next one returns true.
  const bool none = !fMove && !fFade && !fRotate && !fScale;
  // Each is stepped through a moved-out pointer so that a setter which
  // starts a new animation of the same kind keeps the new one.
  const auto step = [&time](auto& slot) {
    if (!slot)
      return;
    auto* running = slot.get();
    if (!running->Step(time) && slot.get() == running)
      slot.reset();
  };
  step(fMove);
  step(fFade);
  step(fRotate);
  step(fScale);
  return none;
}

// The item base ---------------------------------------------------------------------

CinemaImageBase::CinemaImageBase(CinemaView* view, float sceneWidth, float sceneHeight)
    : fView(view), fSize{sceneWidth, sceneHeight}, fAnimations(*this) {}

CinemaImageBase::CinemaImageBase(CinemaView* view, int32_t pixelWidth, int32_t pixelHeight)
    : fView(view), fAnimations(*this) {
  // 3000 x 2000 pixels give a scene size of 1 x 0.67; without a positive side the size stays 0 x
  // 0.
  const float larger = static_cast<float>(std::max(pixelWidth, pixelHeight));
  if (larger > 0)
    fSize = {pixelWidth / larger, pixelHeight / larger};
}

CinemaImageBase::~CinemaImageBase() = default;

// Goes through the setters, so overrides see the values. The texture transform is not copied, and
// animations already running on this item go on.
void CinemaImageBase::CopyPlacementFrom(const CinemaImage& other) {
  SetPosition(other.GetPosition());
  SetSize(other.GetSize());
  SetRotation(other.GetRotation());
  SetOffset(other.GetOffset());
  SetOpacity(other.GetOpacity());
  SetVisible(other.IsVisible());
}

// Rewrites the whole origin through SetTextureOrigin, so a class overriding that setter also sees
// changes to one coordinate.
void CinemaImageBase::SetTextureOriginX(float x) {
  CinemaVector o = GetTextureOrigin();
  o.x = x;
  SetTextureOrigin(o);
}

void CinemaImageBase::SetTextureOriginY(float y) {
  CinemaVector o = GetTextureOrigin();
  o.y = y;
  SetTextureOrigin(o);
}

void CinemaImageBase::SetRotation(const CinemaRotation& rotation) {
  fRotation = rotation;
  fChanged = true;
}

// Without a view the animation is still stored, but it advances only when AnimateStep is called by
// other means.
void CinemaImageBase::StartViewTimer() const {
  if (fView != nullptr)
    fView->StartAnimationTimer();
}

void CinemaImageBase::AnimateRotateBy(const CinemaRotation& delta, float seconds) {
  fAnimations.RotateBy(delta, seconds);
  StartViewTimer();
}

void CinemaImageBase::AnimateRotateTo(const CinemaRotation& target, float seconds) {
  AnimateRotateBy(CinemaAnimations::RotateToDelta(GetRotation(), target), seconds);
}

void CinemaImageBase::SetPosition(const CinemaVector& position) {
  fPosition = position;
  fChanged = true;
}

// Relative to where the item is now, not to where a running move was heading: a second move by 4,
// halfway through a first by 4, ends at 6 instead of 8.
void CinemaImageBase::AnimateMoveBy(const CinemaVector& delta, float seconds) {
  fAnimations.MoveBy(delta, seconds);
  StartViewTimer();
}

void CinemaImageBase::AnimateMoveTo(const CinemaVector& target, float seconds) {
  const CinemaVector p = GetPosition();
  AnimateMoveBy({target.x - p.x, target.y - p.y, target.z - p.z}, seconds);
}

// Unlike the position, size and rotation setters, this leaves fChanged alone.
void CinemaImageBase::SetOpacity(float opacity) { fOpacity = std::clamp(opacity, 0.0f, 1.0f); }

void CinemaImageBase::AnimateOpacityBy(float delta, float seconds) {
  AnimateOpacityByEased(delta, seconds, StandardEasing);
}

void CinemaImageBase::AnimateOpacityByEased(float delta, float seconds, CinemaEasing easing) {
  fAnimations.OpacityBy(delta, seconds, easing);
  StartViewTimer();
}

// A target equal to the present opacity still starts a fade, with delta 0, and IsFading stays true
// until its time has run out.
void CinemaImageBase::AnimateOpacityTo(float target, float seconds) {
  AnimateOpacityBy(target - GetOpacity(), seconds);
}

void CinemaImageBase::AnimateOpacityToEased(float target, float seconds, CinemaEasing easing) {
  AnimateOpacityByEased(target - GetOpacity(), seconds, easing);
}

CinemaSize CinemaImageBase::GetRotatedSize() const {
  const CinemaSize s = GetSize();
  const double a = GetRotation().z * std::numbers::pi / 180.0;
  // Absolute values make the box independent of the turn's direction: 4 x 3 becomes 3 x 4 at both
  // 90 and -90 degrees.
  const double c = std::fabs(std::cos(a)), n = std::fabs(std::sin(a));
  return {static_cast<float>(s.width * c + s.height * n),
          static_cast<float>(s.width * n + s.height * c)};
}

void CinemaImageBase::SetSize(const CinemaSize& size) {
  fSize = size;
  fChanged = true;
}

void CinemaImageBase::SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) {
  SetSize(size);
  SetPosition(position);
}

void CinemaImageBase::ScaleBy(float factor) {
  const CinemaSize s = GetSize();
  SetSize({s.width * factor, s.height * factor});
}

void CinemaImageBase::AnimateScaleBy(float factor, float seconds) {
  const CinemaSize s = GetSize();
  // A negative factor counts as 0 and shrinks the item to nothing; ScaleBy applies its factor
  // unclamped.
  const float f = std::max(0.0f, factor);
  AnimateSizeTo({s.width * f, s.height * f}, seconds);
}

void CinemaImageBase::AnimateSizeBy(const CinemaSize& delta, float seconds) {
  fAnimations.SizeBy(delta, seconds);
  StartViewTimer();
}

void CinemaImageBase::AnimateSizeTo(const CinemaSize& size, float seconds) {
  const CinemaSize s = GetSize();
  AnimateSizeBy({size.width - s.width, size.height - s.height}, seconds);
}

// The position is the centre: a 2 x 1 item at the origin spans -1 to 1 across, with top 0.5 and
// bottom -0.5. Rotation and offset are not counted.
CinemaRect CinemaImageBase::GetBounds() const {
  const CinemaVector p = GetPosition();
  const CinemaSize s = GetSize();
  return {p.x - s.width / 2, p.y + s.height / 2, p.x + s.width / 2, p.y - s.height / 2};
}

// Discards the present scale: a 2048 x 1024 texture gives 1 x 0.5 whatever the size was. With no
// texture size set, the item keeps its size.
void CinemaImageBase::ResetSizeToTextureAspect() {
  const CinemaPixelSize t = GetTextureSize();
  const float larger = static_cast<float>(std::max(t.width, t.height));
  if (larger > 0)
    SetSize({t.width / larger, t.height / larger});
}

// Texture pixels per scene unit across: 1024 over a width of 2 gives 512. An item without width
// answers 1, which avoids the division by zero.
float CinemaImageBase::GetTextureDensity() const {
  const float w = GetSize().width;
  return w > 0 ? GetTextureSize().width / w : 1.0f;
}

// The same ratio taken from the pixel size, which is stored apart from the texture size.
float CinemaImageBase::GetPixelDensity() const {
  const float w = GetSize().width;
  return w > 0 ? GetPixelSize().width / w : 1.0f;
}

// Without a texture height the answer is 1, as for a square.
float CinemaImageBase::GetTextureAspect() const {
  const CinemaPixelSize t = GetTextureSize();
  return t.height > 0 ? static_cast<float>(t.width) / static_cast<float>(t.height) : 1.0f;
}

} // namespace KelvraUI
