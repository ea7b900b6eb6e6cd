//===- tools/slideshow-demo.cpp - A slideshow full screen, for a look -------===//
//
// Runs a slideshow full screen on the main monitor: the JPEG files named on
// the command line (after the seconds), or, without any, four generated
// pictures, each with its name in the caption, a rated and labelled
// caption over the first, and a small item in the front overlay that
// rotates and fades. Steps to the next slide every second; the loop runs
// for the given number of seconds (default 4) so that tools/screenshot.sh
// can take a picture.
//
//===----------------------------------------------------------------------===//
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/preview/CinemaCaption.h"
#include "application/preview/CinemaShow.h"
#include "application/preview/FullscreenWindow.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"

using namespace Tarvo;
using namespace KelvraUI;

namespace {

/// Warm and cool gradients with a disc, named like camera files.
struct GeneratedSource : CinemaShowSource {
  int32_t Count() const override { return 4; }
  bool Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) override {
    const int32_t w = std::min(maxWidth, 1500), h = std::min(maxHeight * 9 / 10, 1000);
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double dx = x - w * (0.3 + 0.15 * index), dy = y - h * 0.45;
        const bool disc = dx * dx + dy * dy < (h * 0.18) * (h * 0.18);
        const uint32_t r = disc ? 250 : static_cast<uint32_t>(40 + 150.0 * x / w + index * 15);
        const uint32_t g = disc ? 220 : static_cast<uint32_t>(40 + 100.0 * y / h);
        const uint32_t b = disc ? 90 : static_cast<uint32_t>(200 - 120.0 * x / w);
        out.pixels[static_cast<size_t>(y) * w + x] =
            0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
      }
    out.name = CString(("IMG_000" + std::to_string(index + 1) + ".JPG").c_str());
    return true;
  }
};

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  CProcess process;
  process.InstallEventHooks();
  PPreferences prefs("com.tovik.Kelvra.SlideshowDemo");

  std::shared_ptr<CinemaShowSource> source;
  if (argc > 2) {
    std::vector<CString> paths;
    for (int i = 2; i < argc; ++i)
      paths.emplace_back(argv[i]);
    source = std::make_shared<JpegFileShowSource>(std::move(paths));
  } else {
    source = std::make_shared<GeneratedSource>();
  }
  SlideshowOptions options;
  options.captionMode = kCaptionFull;
  options.slideDuration = kDurationManual;
  auto* document = new FullscreenDocument(UnsetServices(), nullptr, nullptr, CObjID(), false, 1, 0);
  auto* window = new CinemaShowWindow(*document, source, options, 0, false);
  window->Open();

  CinemaShow* show = window->GetShow();
  show->SetBackgroundColor(0x18, 0x18, 0x18);
  // A rated, labelled caption above the picture, and a turning overlay.
  CinemaCaption* rated = show->NewCaption(kCinemaSceneLayer);
  const CinemaSize visible = show->GetVisibleSizeAtDepth(0);
  rated->SetText(CString("Rated and labelled"));
  rated->SetLabel(prefs.GetLabelName(3));
  rated->SetRating(4);
  rated->SetPosition({0, visible.height / 2 - show->PixelsToUnits(40, 0), CinemaShow::kCaptionDepth});
  rated->SetSize({visible.width, 1});
  rated->SetOpacity(1);
  rated->RenderNow();
  show->SortImages();
  std::vector<uint32_t> square(64 * 64, 0xFFE04040u);
  CinemaImage* spinner = show->NewImageFromPixels(reinterpret_cast<const uint8_t*>(square.data()),
                                                  64, 64, true, kCinemaFrontLayer);
  spinner->SetPosition({80, 80, 0});
  spinner->SetRotation({0, 0, 15});
  spinner->AnimateRotateBy({0, 0, 30}, static_cast<float>(seconds));
  spinner->SetOpacity(0.4f);
  spinner->FadeIn(static_cast<float>(seconds) / 2);

  CTimer step(
      CSystemTime(1.0),
      [](CTimer&, const CSystemTime&, const CSystemTime&, void* data) {
        static_cast<CinemaShow*>(data)->SelectNext();
      },
      show);
  if (seconds > 2.5)
    step.StartTicking();
  CTimer deadline(
      CSystemTime(seconds),
      [](CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<CWindow*>(data)->SetClosing(true);
      },
      window);
  deadline.StartTicking();
  window->RunExecute();
  deadline.StopTicking();
  step.StopTicking();
  delete document;
  return 0;
}
