//===- framework/controls/CSystemProgress.cpp - The theme's progress bar --===//
#include "framework/controls/CSystemProgress.h"

#include <algorithm>
#include <cmath>

#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

// Theme metrics of the progress track.
constexpr int32_t kMetricNormalProgressBarThickness = 58;
constexpr int32_t kMetricSmallProgressBarShadowOutset = 60;

constexpr int32_t kTrackMediumProgressBar = 3;
constexpr int32_t kTrackMediumIndeterminateBar = 4;
constexpr int32_t kTrackActive = 0;
constexpr int32_t kTrackInactive = 3;

// The track's fixed colours.
constexpr uint32_t kEdge = 0x8E8E8E;
constexpr uint32_t kEdgeInactive = 0xC6C6C6;
constexpr uint32_t kFill = 0x3875D7;
constexpr uint32_t kFillInactive = 0xB4B4B4;
constexpr uint32_t kEmpty = 0xF2F2F2;
constexpr uint32_t kShadow = 0xDDDDDD;

} // namespace

template <> class CPaneBuilder<CSystemProgress> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // Only sizes the layout left undefined are filled in, and before the base class measures, so
    // that it works with complete numbers. The values match GetDefaultSize.
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = 100;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = CSystemProgress::DefaultHeight();
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CSystemProgress(parent, view);
  }
};

CViewBuilderBase* CSystemProgress::GetBuilder() {
  static CPaneBuilder<CSystemProgress> builder("CSystemProgress");
  return &builder;
}

CSystemProgress::CSystemProgress(CView& parent, const CRectL& frame,
                                 CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding,
                                 CObjID id, bool autoHide)
    : CProgressBar(parent, frame, viewOptions, binding, id, autoHide) {}

CSystemProgress::CSystemProgress(CView& parent, CExpressView& layout)
    : CProgressBar(parent, layout) {}

CSystemProgress::~CSystemProgress() = default;

int32_t CSystemProgress::DefaultHeight() {
  return ThemeItemSize(kMetricNormalProgressBarThickness) +
         ThemeItemSize(kMetricSmallProgressBarShadowOutset);
}

// The height equals the default height, so only the width can shrink, from 100 down to 16.
CPointL CSystemProgress::GetMinSize() const { return {16, DefaultHeight()}; }

CPointL CSystemProgress::GetDefaultSize() const { return {100, DefaultHeight()}; }

// The track sits at the top of the bounds and never reaches below them. With top 10 and a
// thickness of 12, its bottom is 22, or 18 if the bounds end there. A negative thickness counts as
// zero and gives an empty track.
CRectL CSystemProgress::ThemeTrackBounds(const CRectL& bounds) {
  const int32_t thickness = ThemeItemSize(kMetricNormalProgressBarThickness);
  return {bounds.left, bounds.top, bounds.right,
          std::min(bounds.bottom, bounds.top + std::max(thickness, 0))};
}

void CSystemProgress::GetProgressRgn(CRegion& region) const {
  region = CRegion(ThemeTrackBounds(Bounds()));
}

CThemeTrack CSystemProgress::TrackDescription() const {
  CThemeTrack t;
  // Negative progress means the amount is unknown. Otherwise the fraction is scaled to 0..10000
  // and rounded, so 0.256 becomes 2560.
  const bool indeterminate = Progress() < 0;
  t.kind = indeterminate ? kTrackMediumIndeterminateBar : kTrackMediumProgressBar;
  t.bounds = Bounds();
  t.minimum = 0;
  t.maximum = 10000;
  t.value = indeterminate ? 0 : static_cast<int32_t>(std::lround(Progress() * 10000.0));
  t.attributes = 1;
  t.enableState = IsActive() && IsAble() ? kTrackActive : kTrackInactive;
  t.phase = AnimationStep();
  return t;
}

void CSystemProgress::DrawProgressOutside(const CRegion& region) { PaintBehind(region); }

void CSystemProgress::DrawProgress(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CThemeTrack track = TrackDescription();
  if (GAquaAppearance()) {
    PaintBehind(region);
  } else {
    // The track's interior is left out because DrawThemeTrack fills all of it. Only the one-pixel
    // edge and whatever lies outside the track need the background.
    CRegion inner(ThemeTrackBounds(track.bounds));
    inner.Inset(1, 1);
    CRegion behind;
    if (CRegion::DifferenceF(region, inner, behind))
      PaintBehind(behind);
  }
  port->DefaultDrawState();
  DrawThemeTrack(*port, track);
}

void CSystemProgress::DrawThemeTrack(CSystemPort& port, const CThemeTrack& track) {
  const CRectL r = ThemeTrackBounds(track.bounds);
  if (r.IsEmpty())
    return;
  const bool active = track.enableState == kTrackActive;
  port.StrokeRect(r, CPen(CColor(active ? kEdge : kEdgeInactive), 1, 1));
  // This one-pixel inset must match the one in DrawProgress, or a strip would be left unpainted.
  const CRectL in(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  if (!in.IsEmpty()) {
    if (track.kind == kTrackMediumIndeterminateBar) {
      // The two pattern rows are derived from the phase, which TrackDescription takes from the
      // animation step. The value plays no part for this kind.
      uint32_t first, second;
      CProgressBar::StripeRows(track.phase, first, second);
      CBrush stripes{CTexture(first, second)};
      stripes.SetForeground(CColor(active ? kFill : kFillInactive));
      port.FillRect(in, stripes);
    } else {
      // Widening to double before subtracting avoids integer overflow. An empty or inverted range
      // counts as no progress, and a value outside the range is clamped to its nearer end.
      const double range = static_cast<double>(track.maximum) - track.minimum;
      const double f =
          range > 0
              ? std::clamp((track.value - static_cast<double>(track.minimum)) / range, 0.0, 1.0)
              : 0.0;
      // An interior 98 wide at value 2500 gives 24.5, which rounds to 25 filled and leaves 73
      // empty. Both rectangles share that edge, so there is neither gap nor overlap.
      const int32_t filled = static_cast<int32_t>(std::lround(in.Width() * f));
      const CRectL done(in.left, in.top, in.left + filled, in.bottom);
      const CRectL rest(in.left + filled, in.top, in.right, in.bottom);
      if (!done.IsEmpty())
        port.FillRect(done, CBrush(CColor(active ? kFill : kFillInactive)));
      if (!rest.IsEmpty())
        port.FillRect(rest, CBrush(CColor(kEmpty)));
    }
  }
  // The shadow is a single row just under the track, drawn only if the bounds leave room: a track
  // ending at 12 in bounds ending at 16 gets it from 12 to 13.
  if (GAquaAppearance() && r.bottom < track.bounds.bottom)
    port.FillRect(CRectL(r.left + 1, r.bottom, r.right - 1, r.bottom + 1), CBrush(CColor(kShadow)));
}

} // namespace Tarvo
