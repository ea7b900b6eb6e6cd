//===- application/preview/CinemaMovieDMP.cpp - Movies in the software view ===//
#include "application/preview/CinemaMovieDMP.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "application/preview/CinemaPixels.h"
#include "application/preview/CinemaView.h"

namespace KelvraUI {

CinemaMovieDMP::CinemaMovieDMP(CinemaView* view) : CinemaImage2D(view, 1.0f, 1.0f) {
  if (view != nullptr)
    fPlayer.SetBackgroundColor(view->GetBackgroundColor());
}

CinemaMovieDMP::~CinemaMovieDMP() {
  fPlayer.Pause();
  fPlayer.Unload();
}

void CinemaMovieDMP::SetPosition(const CinemaVector& position) {
  CinemaImage2D::SetPosition(position);
  PositionPlayer();
}

void CinemaMovieDMP::SetSize(const CinemaSize& size) {
  CinemaImage2D::SetSize(size);
  PositionPlayer();
}

void CinemaMovieDMP::SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) {
  CinemaImage2D::SetSizeAndPosition(size, position);
  PositionPlayer();
}

bool CinemaMovieDMP::Load(const std::string& path, uint32_t /*type*/) {
  fPlayer.SetWindowBounds(Tarvo::CRectL(0, 0, 1, 1), false);
  if (path.empty())
    return false;
  const bool opened = fPlayer.Open(path, DMPlayer::kQuickTimeKind, false, false, false);
  const Tarvo::CRectL natural = fPlayer.GetNaturalBounds();
  SetTextureSize({natural.Width(), natural.Height()});
  return opened;
}

void CinemaMovieDMP::PositionPlayer() {
  // The first two placements come while the item is being set up.
  if (++fPositionCalls <= 2)
    return;
  CinemaView* view = GetView();
  if (view == nullptr)
    return;
  const float ppu = view->GetPixelsPerUnitAtDepth(GetZ());
  const CinemaSize size = GetSize();
  const uint32_t width = cinemapixels::PixelLength(ppu * size.width);
  const uint32_t height = cinemapixels::PixelLength(ppu * size.height);
  const Tarvo::CPointL centre = view->WorldToScreenRounded(GetPosition());
  const Tarvo::CPointL offset = view->LocalToPortOffset();
  const int64_t x = int64_t(centre.x) + offset.x, y = int64_t(centre.y) + offset.y;
  const int64_t hw = width / 2, hh = height / 2;
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  };
  fPlayer.SetWindowBounds(Tarvo::CRectL(clamp32(x - hw), clamp32(y - hh), clamp32(x + hw), clamp32(y + hh)), true);
  fPlayer.Activate();
}

bool CinemaMovieDMP::ShowDueFrame() {
  if (!fPlayer.TakeFrame(fFrame))
    return false;
  // The picture's own upload: the item's overrides ignore pixels. The
  // frame is drawn when the item is, straight into the view's port where
  // it can be.
  const std::shared_ptr<const plat::movie::Picture> picture = fFrame.picture;
  if (!picture)
    return false;
  const int32_t width = fFrame.width, height = fFrame.height;
  return CinemaImage2D::SetPixelsLater(width, height, [this, picture, width, height](uint8_t* pixels, size_t rowBytes) {
    return fDrawer.Draw(*picture, width, height, pixels, rowBytes);
  });
}

bool CinemaMovieDMP::AnimateStep(const Tarvo::CSystemTime& time) {
  const bool done = CinemaImage2D::AnimateStep(time);
  fPlayer.Poll();
  // A paused movie moved to another place ticks on until its frame shows,
  // and once more to have the view draw it.
  const bool shown = ShowDueFrame();
  return done && !shown && !fPlayer.IsPlaying() && !fPlayer.AwaitsFrame();
}

} // namespace KelvraUI
