// SlideshowCompare.cpp - the slideshow's step and fetch beside pixman and
// libjpeg-turbo, on a corpus it makes: camera-like JPEGs of 6000 x 4000 and
// 4000 x 3000 (grainy gradients, quality 90), shown in a 1920 x 1080 view.
//
//   Step: from SelectNext to the flushed frame, the next picture's pixels
//   already in their item (fetched ahead, as the show does when idle),
//   beside pixman compositing the same screen-fitted picture over the
//   background into a 1920 x 1080 buffer with the bilinear filter. Our
//   frame is the show's own window (full screen, its port flushed to the
//   window's backing image); the frame time is printed beside the 16.7 ms
//   of one frame at 60 Hz.
//
//   Fetch: a JPEG to its screen-fitted picture through our codec's scaled
//   decode and our resize, beside libjpeg-turbo's scaled decode (the
//   smallest M/8 that still covers the fit) and pixman's bilinear scale.
//
//   Movie1080: a 1080p H.264 clip (made with the ffmpeg tool) decoded,
//   converted to the view's words and drawn full screen by our software
//   movie path (the platform's sequential playback handing out undrawn
//   pictures, the picture item drawing them where the software view draws
//   it), beside libavcodec's decode alone. Goal: at most
//   1.3 times the reference and under 33 ms a frame.
//
// Process CPU time on both sides. Run with QT_QPA_PLATFORM=offscreen.
#include <pixman.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "CompareMain.h"
#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaReview.h"
#include "application/preview/CinemaShow.h"
#include "application/preview/CinemaView2D.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "application/preview/FullscreenWindow.h"
#include "application/shell/ApplicationServices.h"
#include "framework/drawing/CImagePort.h"
#include "framework/drawing/CRegion.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/views/CContext.h"
#include "framework/windows/CDesktop.h"
#include "platform/loop/PlatLoop.h"
#include "platform/movie/PlatMovie.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;

struct Photo {
  int width, height;
  std::vector<uint8_t> jpeg;
};

/// A grainy camera-like picture, encoded at quality 90 with 2x2 chroma.
std::vector<uint8_t> EncodePhoto(int width, int height, unsigned seed) {
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  unsigned noise = seed * 2654435761u + 1;
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>((noise >> 24) & 31) - 16;
      const int r = 90 + 120 * x / width + grain, g = 60 + 140 * y / height + grain,
                b = 180 - 100 * x / width + ((x / 97 + y / 61) % 5) * 8 + grain;
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

const std::vector<Photo>& Corpus() {
  static const std::vector<Photo> photos = [] {
    std::vector<Photo> p;
    p.push_back({6000, 4000, EncodePhoto(6000, 4000, 1)});
    p.push_back({4000, 3000, EncodePhoto(4000, 3000, 2)});
    return p;
  }();
  return photos;
}

void Fit(int w, int h, int& fw, int& fh) {
  const double s = std::min({1.0, double(kViewWidth) / w, double(kViewHeight) / h});
  fw = std::max(1, int(w * s + 0.5));
  fh = std::max(1, int(h * s + 0.5));
}

/// The corpus's screen-fitted pictures, as the show would have fetched them.
const std::vector<KelvraUI::CinemaSlide>& FittedSlides() {
  static const std::vector<KelvraUI::CinemaSlide> slides = [] {
    std::vector<KelvraUI::CinemaSlide> s;
    for (const Photo& p : Corpus()) {
      KelvraUI::CinemaSlide slide;
      if (!KelvraUI::DecodeFittedJpeg(p.jpeg.data(), p.jpeg.size(), kViewWidth, kViewHeight, slide))
        std::abort();
      s.push_back(std::move(slide));
    }
    return s;
  }();
  return slides;
}

struct FittedSource : KelvraUI::CinemaShowSource {
  int32_t Count() const override { return static_cast<int32_t>(FittedSlides().size()); }
  bool Fetch(int32_t index, int32_t, int32_t, KelvraUI::CinemaSlide& out) override {
    out = FittedSlides()[static_cast<size_t>(index)];
    return true;
  }
};

double gBestFrameMs = 0;

void PrintFrameTime() {
  if (gBestFrameMs > 0)
    std::printf("\nSlideshowCompare/Step: our frame %.2f ms (one frame at 60 Hz: 16.7 ms)%s\n",
                gBestFrameMs, gBestFrameMs <= 16.7 ? "" : "  OVER BUDGET");
}

/// The program's loop and process, made once.
void StartProgram() {
  static std::unique_ptr<Tarvo::CProcess> process = [] {
    plat::InitEventLoop(0, nullptr, true);
    return std::make_unique<Tarvo::CProcess>();
  }();
}

void StepOurs(benchmark::State& state) {
  StartProgram();
  plat::MonitorInfo monitor;
  monitor.bounds = monitor.work = plat::Rect{0, 0, kViewHeight, kViewWidth};
  monitor.main = true;
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor});
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
  FittedSlides();
  auto* document = new KelvraUI::FullscreenDocument(KelvraUI::UnsetServices(), nullptr, nullptr, Tarvo::CObjID(), false, 1, 0);
  KelvraUI::SlideshowOptions options;
  options.slideDuration = KelvraUI::kDurationManual;
  auto* window = new KelvraUI::CinemaShowWindow(*document, std::make_shared<FittedSource>(),
                                                          options, 0, false);
  window->Open();
  KelvraUI::CinemaShow* show = window->GetShow();
  window->UpdateAll();
  // The window's update draws what is invalid and flushes it to the
  // window's backing image.
  const auto step = [&] {
    show->SelectNext();
    window->UpdateAll();
  };
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    show->PrefetchAhead(); // the idle step between frames
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    step();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  const double ms = frames > 0 ? total / frames : 0;
  state.counters["frame_ms"] = ms;
  if (gBestFrameMs == 0 || ms < gBestFrameMs)
    gBestFrameMs = ms;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(&PrintFrameTime);
  }
  delete document;
}

void StepReference(benchmark::State& state) {
  std::vector<uint32_t> screen(size_t(kViewWidth) * kViewHeight);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kViewWidth, kViewHeight, screen.data(), kViewWidth * 4);
  std::vector<pixman_image_t*> pictures;
  for (const KelvraUI::CinemaSlide& s : FittedSlides()) {
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width, s.height,
                                                   const_cast<uint32_t*>(s.pixels.data()), s.width * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pictures.push_back(src);
  }
  const pixman_color_t background{0, 0, 0, 0xFFFF};
  const pixman_rectangle16_t all{0, 0, kViewWidth, kViewHeight};
  size_t next = 0;
  for (auto _ : state) {
    const KelvraUI::CinemaSlide& s = FittedSlides()[next];
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &background, 1, &all);
    pixman_image_composite32(PIXMAN_OP_OVER, pictures[next], nullptr, dst, 0, 0, 0, 0,
                             (kViewWidth - s.width) / 2, (kViewHeight - s.height) / 2, s.width, s.height);
    benchmark::DoNotOptimize(screen[size_t(kViewHeight / 2) * kViewWidth + kViewWidth / 2]);
    next = (next + 1) % pictures.size();
  }
  for (pixman_image_t* p : pictures)
    pixman_image_unref(p);
  pixman_image_unref(dst);
}

void FetchOurs(benchmark::State& state) {
  const Photo& photo = Corpus()[size_t(state.range(0))];
  for (auto _ : state) {
    KelvraUI::CinemaSlide slide;
    if (!KelvraUI::DecodeFittedJpeg(photo.jpeg.data(), photo.jpeg.size(), kViewWidth, kViewHeight, slide))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(slide.pixels.data());
  }
}

void FetchReference(benchmark::State& state) {
  const Photo& photo = Corpus()[size_t(state.range(0))];
  int fw = 0, fh = 0;
  Fit(photo.width, photo.height, fw, fh);
  // The smallest M/8 whose output still covers the fitted size.
  int num = 8;
  for (int m = 1; m <= 8; ++m)
    if ((photo.width * m + 7) / 8 >= fw && (photo.height * m + 7) / 8 >= fh) {
      num = m;
      break;
    }
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, photo.jpeg.data(), static_cast<unsigned long>(photo.jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = static_cast<unsigned>(num);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const int dw = static_cast<int>(info.output_width), dh = static_cast<int>(info.output_height);
    std::vector<uint32_t> decoded(size_t(dw) * dh);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(decoded.data() + size_t(info.output_scanline) * dw);
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::vector<uint32_t> fitted(size_t(fw) * fh);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, dw, dh, decoded.data(), dw * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, fw, fh, fitted.data(), fw * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(dw) / fw),
                                pixman_double_to_fixed(double(dh) / fh));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, fw, fh);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(fitted.data());
  }
}


// The carousel: a step in twenty items, the next picture already in its
// item, from the carousel at rest (the last step's transition over and
// drawn, as on the screen between steps) to the step's first frame, against
// pixman compositing the three pictures the carousel shows, each item's
// picture in memory of its own on both sides.
constexpr int kCarouselItems = 20;

struct CarouselSource : KelvraUI::CinemaBrowserSource {
  size_t next = 0;
  bool Fetch(const KelvraUI::CinemaNodeRef&, int32_t, int32_t, KelvraUI::CinemaSlide& out) override {
    out = FittedSlides()[next++ % FittedSlides().size()];
    return true;
  }
  boost::shared_ptr<Velmira::Pixels> FullSize(const KelvraUI::CinemaNodeRef&) override { return {}; }
  bool IsDynamicMedia(const KelvraUI::CinemaNodeRef&) override { return false; }
};

void CarouselOurs(benchmark::State& state) {
  StartProgram();
  plat::MonitorInfo monitor;
  monitor.bounds = monitor.work = plat::Rect{0, 0, kViewHeight, kViewWidth};
  monitor.main = true;
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor});
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
  FittedSlides();
  auto* document = new KelvraUI::CinemaPreviewDocument(KelvraUI::UnsetServices(), nullptr, nullptr, 0);
  auto* window = new KelvraUI::CinemaPreviewWindow(*document, nullptr, KelvraUI::CinemaNodeList(kCarouselItems),
                                                   {0, 0, 0, 0}, std::make_shared<CarouselSource>());
  window->Open();
  KelvraUI::CinemaBrowser* browser = window->GetBrowser();
  window->UpdateAll();
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    browser->AnimateStep(Tarvo::CSystemTime::Now() + Tarvo::CSystemTime(1));
    window->UpdateAll();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    browser->SelectNext();
    window->UpdateAll();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  state.counters["frame_ms"] = frames > 0 ? total / frames : 0;
  delete document;
}

void CarouselReference(benchmark::State& state) {
  std::vector<uint32_t> screen(size_t(kViewWidth) * kViewHeight);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kViewWidth, kViewHeight, screen.data(), kViewWidth * 4);
  // A picture of its own for each item, as the carousel's items hold.
  std::vector<KelvraUI::CinemaSlide> slides;
  for (int i = 0; i < kCarouselItems; ++i)
    slides.push_back(FittedSlides()[size_t(i) % FittedSlides().size()]);
  std::vector<pixman_image_t*> pictures;
  for (KelvraUI::CinemaSlide& s : slides) {
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width, s.height, s.pixels.data(), s.width * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pictures.push_back(src);
  }
  const pixman_color_t background{0, 0, 0, 0xFFFF};
  const pixman_rectangle16_t all{0, 0, kViewWidth, kViewHeight};
  const size_t n = pictures.size();
  size_t next = 0;
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &background, 1, &all);
    for (int k = -1; k <= 1; ++k) {
      const size_t i = (next + n + size_t(k + 1) - 1) % n;
      const KelvraUI::CinemaSlide& s = slides[i];
      const double boxW = k == 0 ? 0.56 * kViewWidth : 0.2 * kViewWidth;
      const double boxH = k == 0 ? kViewHeight : 0.6 * kViewHeight;
      const double scale = std::min(boxW / s.width, boxH / s.height);
      const int w = std::max(1, int(s.width * scale)), h = std::max(1, int(s.height * scale));
      pixman_transform_t t;
      pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / scale), pixman_double_to_fixed(1 / scale));
      pixman_image_set_transform(pictures[i], &t);
      const int cx = kViewWidth / 2 + int(k * 0.39 * kViewWidth);
      pixman_image_composite32(PIXMAN_OP_OVER, pictures[i], nullptr, dst, 0, 0, 0, 0, cx - w / 2,
                               (kViewHeight - h) / 2, w, h);
    }
    benchmark::DoNotOptimize(screen[size_t(kViewHeight / 2) * kViewWidth + kViewWidth / 2]);
    next = (next + 1) % n;
  }
  for (pixman_image_t* p : pictures)
    pixman_image_unref(p);
  pixman_image_unref(dst);
}

// The movie: two seconds of 1080p H.264 at 30 frames a second, made once
// in a private folder of the temporary folder ($TMPDIR, else /tmp) and
// removed with it when the benchmarks end.
class TempClip {
public:
  TempClip() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/slideshow-compare-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      return;
    fFolder = pattern;
    const std::string clip = fFolder + "/clip1080.mp4";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 2 "
                                "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + clip + "'";
    if (std::system(command.c_str()) == 0)
      fPath = clip;
  }
  ~TempClip() {
    if (fFolder.empty())
      return;
    std::remove((fFolder + "/clip1080.mp4").c_str());
    ::rmdir(fFolder.c_str());
  }
  TempClip(const TempClip&) = delete;
  TempClip& operator=(const TempClip&) = delete;
  const std::string& Path() const { return fPath; }

private:
  std::string fFolder;
  std::string fPath;
};

const std::string& Clip1080() {
  static const TempClip clip;
  return clip.Path();
}

void MovieOurs(benchmark::State& state) {
  StartProgram();
  const std::string& clip = Clip1080();
  if (clip.empty()) {
    state.SkipWithError("no ffmpeg tool to make the clip");
    return;
  }
  plat::movie::EnterMovies();
  // The software view full screen over an offscreen port.
  Tarvo::CImage image(Tarvo::kRGBImage, 32, kViewWidth, kViewHeight);
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context(&supervisor, image, Tarvo::CRectL(0, 0, kViewWidth, kViewHeight), 0, Tarvo::CObjID());
  KelvraUI::CinemaViewEnvelope view(KelvraUI::UnsetServices(), context, Tarvo::CRectL(0, 0, kViewWidth, kViewHeight), 0, 0, 0, 0,
                                    Tarvo::CObjID());
  view.InitializeHierarchy();
  const KelvraUI::CinemaSize visible = view.GetVisibleSizeAtDepth(0);
  KelvraUI::CinemaImage* item = view.NewImage(visible.width, visible.height, KelvraUI::kCinemaSceneLayer);
  KelvraUI::CinemaImage2D* picture = KelvraUI::CinemaView2D::SoftwareImageOf(item);
  // As the movie item shows its player's frames: each decoded frame is
  // handed to the item undrawn and drawn where the view draws the item.
  plat::movie::PictureDrawer drawer;
  int64_t frames = 0;
  for (auto _ : state) {
    std::unique_ptr<plat::movie::Movie> movie;
    if (picture == nullptr ||
        plat::movie::Movie::OpenFile(clip, plat::movie::OpenOptions(), movie) != 0) {
      state.SkipWithError("the clip does not open");
      return;
    }
    int64_t time = 0;
    std::unique_ptr<plat::movie::Picture> next;
    while (movie->NextPicture(next, time) == 0) {
      const std::shared_ptr<const plat::movie::Picture> shown(std::move(next));
      picture->SetPixelsLater(kViewWidth, kViewHeight, [&drawer, shown](uint8_t* pixels, size_t rowBytes) {
        return drawer.Draw(*shown, kViewWidth, kViewHeight, pixels, rowBytes);
      });
      view.GetInnerView()->Draw(Tarvo::CRegion(Tarvo::CRectL(0, 0, kViewWidth, kViewHeight)));
      ++frames;
    }
  }
  if (picture != nullptr && picture->DirectDrawCount() == 0)
    state.SkipWithError("the frames were not drawn straight into the port");
  state.counters["frames"] = double(frames);
  state.counters["ms_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MovieReference(benchmark::State& state) {
  const std::string& clip = Clip1080();
  if (clip.empty()) {
    state.SkipWithError("no ffmpeg tool to make the clip");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, clip.c_str(), nullptr, nullptr) != 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
      state.SkipWithError("the clip does not open");
      return;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto drain = [&] {
      while (avcodec_receive_frame(decoder, frame) == 0) {
        benchmark::DoNotOptimize(frame->data[0][0]);
        ++frames;
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0)
        drain();
      av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
  state.counters["frames"] = double(frames);
  state.counters["ms_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(MovieOurs)
    ->Name("SlideshowCompare/Movie1080/ours")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MovieReference)
    ->Name("SlideshowCompare/Movie1080/reference")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StepOurs)->Name("SlideshowCompare/Step/ours")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StepReference)
    ->Name("SlideshowCompare/Step/reference")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FetchOurs)
    ->Name("SlideshowCompare/Fetch6000x4000/ours")
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FetchReference)
    ->Name("SlideshowCompare/Fetch6000x4000/reference")
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FetchOurs)
    ->Name("SlideshowCompare/Fetch4000x3000/ours")
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FetchReference)
    ->Name("SlideshowCompare/Fetch4000x3000/reference")
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CarouselOurs)
    ->Name("SlideshowCompare/Carousel20/ours")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CarouselReference)
    ->Name("SlideshowCompare/Carousel20/reference")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
