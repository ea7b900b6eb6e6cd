//===- framework/controls/CProgressBar.cpp - Determinate and striped bars -===//
#include "framework/controls/CProgressBar.h"

#include <cmath>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

// Draws a bar that is either filled to a fraction or, when the fraction is negative, covered with
// moving stripes. SetComplete and DoSetProgress store the value and ask for a redraw only if
// something visible changed; Draw then splits the region into the bar and what lies around it. The
// stripes have no timer of their own and move only as DoSetProgress is called. The clock they are
// timed by is shared by all bars.
CProgressBar::Clock gClock = nullptr;

// The stripe rows of phase 0, top to bottom; phase k starts k rows later.
constexpr uint8_t kStripes[8] = {0x87, 0xC3, 0xE1, 0xF0, 0x78, 0x3C, 0x1E, 0x0F};

// The seconds between two moves of the stripes.
constexpr double kStepInterval = 0.05;

} // namespace

template <> class CPaneBuilder<CProgressBar> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CProgressBar(parent, view);
  }
};

CViewBuilderBase* CProgressBar::GetBuilder() {
  static CPaneBuilder<CProgressBar> builder("CProgressBar");
  return &builder;
}

CProgressBar::CProgressBar(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
                           CFlags<unsigned long> binding, CObjID id, bool autoHide)
    : CPane(parent, frame, static_cast<uint32_t>(viewOptions.Get() | kView_InvalidOnActivate),
            static_cast<uint32_t>(binding.Get()), id),
      fAutoHide(autoHide), fLastStepTime(Now()) {}

CProgressBar::CProgressBar(CView& parent, CExpressView& layout)
    : CPane(parent, layout), fAutoHide(YvoProgressAutoHide(layout, false)),
      fLastStepTime(Now()) {}

CProgressBar::~CProgressBar() = default;

// Null goes back to the system time.
void CProgressBar::SetClock(Clock clock) { gClock = clock; }

CSystemTime CProgressBar::Now() { return gClock != nullptr ? gClock() : CSystemTime::Now(); }

void CProgressBar::StripeRows(long phase, uint32_t& first, uint32_t& second) {
  // Brings any phase into 0 to 7, negative ones too: -1 becomes 7. The rows wrap around, so phase
  // 6 puts rows 6, 7, 0, 1 in first and 2 to 5 in second.
  const long k = ((phase % 8) + 8) % 8;
  first = second = 0;
  for (long row = 0; row < 4; ++row) {
    first = (first << 8) | kStripes[(k + row) % 8];
    second = (second << 8) | kStripes[(k + row + 4) % 8];
  }
}

// Progress -------------------------------------------------------------------------

void CProgressBar::SetComplete(double done, double total, bool redrawNow) {
  // A total of zero counts as finished, which also avoids the division.
  DoSetProgress(total == 0 ? 1.0 : done / total, redrawNow);
}

void CProgressBar::DoSetProgress(double fraction, bool redrawNow) {
  const double oldFraction = fProgress;
  // NaN needs its own test, since it compares false with everything and would never equal the old
  // value.
  const double newFraction = (fraction > 1.0 || std::isnan(fraction)) ? 1.0 : fraction;
  bool stepped = false;
  if (oldFraction < 0 && newFraction < 0) {
    const CSystemTime now = Now();
    // One step at most per call, however long the pause was, so the stripes never jump.
    if ((now - fLastStepTime).Seconds() > kStepInterval) {
      ++fAnimationStep;
      fLastStepTime = now;
      stepped = true;
    }
  }
  // Stored before the redraw, which may draw at once and reads this field.
  fProgress = newFraction;
  if (newFraction != oldFraction || stepped)
    DoChangeProgress(oldFraction, newFraction, redrawNow);
}

void CProgressBar::DoChangeProgress(double oldFraction, double newFraction, bool redrawNow) {
  // The whole bar appears or vanishes here, so the progress region alone would not do.
  if (fAutoHide && (oldFraction >= 1.0 || newFraction >= 1.0)) {
    RedrawContent(redrawNow);
    return;
  }
  CRegion region;
  GetProgressRgn(region);
  RedrawContent(region, redrawNow);
}

void CProgressBar::GetProgressRgn(CRegion& region) const { region = CRegion(Bounds()); }

// Drawing ----------------------------------------------------------------------------

void CProgressBar::Draw(const CRegion& region) {
  if (fAutoHide && fProgress >= 1.0) {
    PaintBehind(region);
    return;
  }
  CRegion progress;
  GetProgressRgn(progress);
  CRegion part;
  if (CRegion::DifferenceF(region, progress, part))
    DrawProgressOutside(part);
  if (CRegion::IntersectF(region, progress, part))
    DrawProgress(part);
}

void CProgressBar::DrawProgressOutside(const CRegion& region) { PaintBehind(region); }

void CProgressBar::DrawProgress(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL r = Bounds();
  if (fProgress < 0) {
    uint32_t first, second;
    StripeRows(fAnimationStep, first, second);
    CBrush stripes{CTexture(first, second)};
    stripes.SetForeground(*CDrawTools::Get(true)->Color(Color_3DSelect));
    port->FillRect(r, stripes);
    return;
  }
  // Rounded to the nearest pixel: a third of 200 fills 67. The rest starts at the same edge, so
  // the two parts neither overlap nor leave a gap.
  const int32_t filled = static_cast<int32_t>(std::lround(r.Width() * fProgress));
  const CRectL done(r.left, r.top, r.left + filled, r.bottom);
  const CRectL rest(r.left + filled, r.top, r.right, r.bottom);
  if (!done.IsEmpty())
    port->FillRect(done, CDrawTools::Brush(Brush_3DSelect));
  if (!rest.IsEmpty())
    port->FillRect(rest, CDrawTools::Brush(Brush_WindowContent));
}

} // namespace Tarvo
