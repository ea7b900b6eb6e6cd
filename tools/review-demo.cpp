//===- tools/review-demo.cpp - Review mode full screen, for a look ---------===//
//
// Opens review mode full screen on the main monitor over three generated
// pictures, shows its help overlay and keeps the loop running for the
// given number of seconds (default 4) so that tools/screenshot.sh can take
// a picture.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "application/preview/CinemaReview.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"

using namespace Tarvo;
using namespace KelvraUI;

namespace {

/// Gradients with a disc, one colour each, named like camera files.
struct GeneratedReviewSource : CinemaBrowserSource {
  int next = 0;
  bool Fetch(const CinemaNodeRef&, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) override {
    const int index = next++;
    const int32_t w = std::min(maxWidth / 2, 900), h = std::min(maxHeight / 2, 600);
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double dx = x - w * 0.5, dy = y - h * 0.5;
        const bool disc = dx * dx + dy * dy < (h * 0.25) * (h * 0.25);
        const uint32_t r = disc ? 240 : static_cast<uint32_t>(std::min(255.0, 60 + 120.0 * x / w + index * 40));
        const uint32_t g = disc ? 200 - index * 60 : static_cast<uint32_t>(50 + 90.0 * y / h);
        const uint32_t b = disc ? 60 + index * 80 : static_cast<uint32_t>(190 - 100.0 * x / w);
        out.pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
      }
    out.name = CString(("IMG_010" + std::to_string(index + 1) + ".JPG").c_str());
    return true;
  }
  boost::shared_ptr<Velmira::Pixels> FullSize(const CinemaNodeRef&) override { return nullptr; }
  bool IsDynamicMedia(const CinemaNodeRef&) override { return false; }
};

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  CProcess process;
  process.InstallEventHooks();
  PPreferences prefs("com.tovik.Kelvra.ReviewDemo");

  auto* document = new CinemaPreviewDocument(UnsetServices(), nullptr, nullptr, 0);
  // Three items of review, without a source window.
  CinemaNodeList items(3);
  auto* window = new CinemaPreviewWindow(*document, nullptr, items, {0, 0, 0, 0},
                                         std::make_shared<GeneratedReviewSource>());
  window->Open();
  CinemaBrowser* browser = window->GetBrowser();
  browser->SetBackgroundColor(0x20, 0x20, 0x20);
  browser->ToggleHelp();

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
  delete document;
  return 0;
}
