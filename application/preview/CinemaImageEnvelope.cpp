//===- application/preview/CinemaImageEnvelope.cpp - Items with behaviour --===//
#include "application/preview/CinemaImageEnvelope.h"

#include <algorithm>

#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaView.h"
#include "application/preview/CinemaView2D.h"

namespace KelvraUI {

// Runs the move, rotate, fade and size animations for an item that hands its state to fInner.
// Absolute and scaling requests are first turned into a difference from the current value, the
// difference is queued in fAnimations, and the view's timer is started. The timer's ticks come
// back through AnimateStep, which steps fAnimations on this envelope. Without an inner item there
// is no view, so no timer is started.
CinemaImageEnvelope::CinemaImageEnvelope(CinemaView* view, float width, float height)
    : fInner(NewInnerItem(view, width, height)), fAnimations(*this) {}

CinemaImageEnvelope::CinemaImageEnvelope() : fAnimations(*this) {}

CinemaImageEnvelope::~CinemaImageEnvelope() = default;

CinemaImage* CinemaImageEnvelope::NewInnerItem(CinemaView* view, float width, float height) {
  // Only the software kind is built here: every view is a software view.
  return new CinemaImage2D(view, width, height);
}

const CinemaTiles& CinemaImageEnvelope::GetTiles() const {
  // The result is a reference, so the empty case needs an object that outlives the call.
  static const CinemaTiles kNone;
  return fInner ? fInner->GetTiles() : kNone;
}

void CinemaImageEnvelope::StartViewTimer() const {
  if (CinemaView* view = GetView())
    view->StartAnimationTimer();
}

void CinemaImageEnvelope::AnimateMoveBy(const CinemaVector& delta, float seconds) {
  fAnimations.MoveBy(delta, seconds);
  StartViewTimer();
}

void CinemaImageEnvelope::AnimateMoveTo(const CinemaVector& target, float seconds) {
  // The distance is taken from the position at the time of the call: from x = 2 to a target of x =
  // 5 queues a move by 3.
  const CinemaVector p = GetPosition();
  AnimateMoveBy({target.x - p.x, target.y - p.y, target.z - p.z}, seconds);
}

void CinemaImageEnvelope::AnimateRotateBy(const CinemaRotation& delta, float seconds) {
  fAnimations.RotateBy(delta, seconds);
  StartViewTimer();
}

void CinemaImageEnvelope::AnimateRotateTo(const CinemaRotation& target, float seconds) {
  AnimateRotateBy(CinemaAnimations::RotateToDelta(GetRotation(), target), seconds);
}

void CinemaImageEnvelope::AnimateOpacityByEased(float delta, float seconds, CinemaEasing easing) {
  fAnimations.OpacityBy(delta, seconds, easing);
  StartViewTimer();
}

void CinemaImageEnvelope::AnimateOpacityBy(float delta, float seconds) {
  AnimateOpacityByEased(delta, seconds, StandardEasing);
}

void CinemaImageEnvelope::AnimateOpacityTo(float target, float seconds) {
  // A fade to 0 from an opacity of 0.25 queues -0.25, so it starts from what is shown now.
  AnimateOpacityBy(target - GetOpacity(), seconds);
}

void CinemaImageEnvelope::AnimateOpacityToEased(float target, float seconds, CinemaEasing easing) {
  AnimateOpacityByEased(target - GetOpacity(), seconds, easing);
}

void CinemaImageEnvelope::AnimateSizeBy(const CinemaSize& delta, float seconds) {
  fAnimations.SizeBy(delta, seconds);
  StartViewTimer();
}

void CinemaImageEnvelope::AnimateSizeTo(const CinemaSize& size, float seconds) {
  const CinemaSize s = GetSize();
  AnimateSizeBy({size.width - s.width, size.height - s.height}, seconds);
}

void CinemaImageEnvelope::AnimateScaleBy(float factor, float seconds) {
  const CinemaSize s = GetSize();
  // A negative factor counts as 0 and shrinks the item to nothing instead of giving it a negative
  // size. A 2 x 1 item scaled by 1.5 goes to 3 x 1.5, queued as a change of 1 x 0.5.
  const float f = std::max(0.0f, factor);
  AnimateSizeTo({s.width * f, s.height * f}, seconds);
}

} // namespace KelvraUI
