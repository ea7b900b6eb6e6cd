// JpegCompare.cpp - times our JPEG decoder beside libjpeg-turbo, full size, 1/2, 1/4 and 1/8, and compares their samples.
//
// Usage: jpeg-compare [file.jpg ...]
// Without files it generates its corpus deterministically: the layouts
// cameras and other encoders write (4:2:0 at quality 75, 90 and 100, 2x1 and
// 1x2 luma sampling, 4:4:4 with restart markers, grey, CMYK with inverted
// values and the colour-transform segment saying "none" or YCCK, progressive
// 4:2:0 and 4:4:4), each large and at about 1000x667, and the small pictures
// a browser decodes by the thousand, where per-image set-up costs show:
// embedded thumbnails of 160x120 and previews of 320x240 (4:2:0 and 4:2:2,
// bare or behind an EXIF segment) and a 640x480 camera file (JFIF and a 7 KB
// EXIF segment). Both decoders run single-threaded into the same interleaved layout
// (RGB, grey or CMYK); the reference uses its fast integer transform and
// plain up-sampling. Prints, per file and case, the median times (processor
// time of the decoding thread unless JPEG_COMPARE_CLOCK=wall), ours
// divided by the reference's, the largest sample difference against the
// reference's fast and accurate transforms, and each decoder's minor page
// faults per decode. Files of under 2 and 0.4 megapixels, given or generated,
// take 5 and 40 times as many runs. With JPEG_COMPARE_RUNS=1 each decoder's
// first decode of the process is timed (one scale a process, with
// JPEG_COMPARE_SCALES, for fresh-process times); JPEG_COMPARE_FIRST=turbo
// runs the reference's decode before ours each time.
#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/testing/JpegTesting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <jpeglib.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

using jpegtest::Image;

// A photo-like test picture: smooth shading, edges, texture and sensor noise.
std::vector<uint8_t> MakePicture(int width, int height, int channels) {
  std::vector<uint8_t> out(size_t(width) * height * channels);
  uint32_t state = 12345;
  std::vector<float> wave(size_t(width) + height);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = float(std::sin(double(i) / 57.0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = int((state >> 24) & 15) - 8;
      const bool edge = ((x / 301) + (y / 207)) % 3 == 0;
      for (int c = 0; c < channels; ++c) {
        float v = 110.0f + 70.0f * wave[size_t(x + y * (c + 1) / 2) % wave.size()] + float(x % 97) * 0.4f +
                  float(c) * 20.0f;
        if (edge) v = 250.0f - v * 0.8f;
        out[(size_t(y) * width + x) * channels + c] = uint8_t(std::clamp(int(v) + noise, 0, 255));
      }
    }
  }
  return out;
}

// An APP1 EXIF payload of about `size` bytes: a little-endian TIFF header,
// one IFD and filler where a camera keeps its maker notes and thumbnail.
std::vector<uint8_t> ExifPayload(size_t size) {
  std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                               0x0F, 0x01, 2, 0, 6, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0};
  const char make[] = "Maker";
  exif.insert(exif.end(), make, make + sizeof(make));
  uint32_t state = 777;
  while (exif.size() < size) {
    state = state * 1664525u + 1013904223u;
    exif.push_back(uint8_t(state >> 24));
  }
  return exif;
}

struct EncodeSpec {
  int width, height, components, hSampling, vSampling, quality, restartRows;
  bool progressive;
  size_t exifBytes = 0;  // an APP1 EXIF segment of this size after the JFIF one; 0 for none
  bool ycck = false;  // four components stored as YCCK (colour-transform segment saying so)
};

std::vector<uint8_t> Encode(const EncodeSpec& spec) {
  const int width = spec.width, height = spec.height, components = spec.components;
  std::vector<uint8_t> pixels = MakePicture(width, height, components);
  // CMYK as photo editors write it: inverted values.
  if (components == 4) {
    for (uint8_t& v : pixels) v = uint8_t(255 - v);
  }
  jpeg_compress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    std::fprintf(stderr, "encoding the corpus failed\n");
    std::exit(1);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_defaults(&info);
  if (components == 4 && spec.ycck) jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, spec.quality, TRUE);
  if (components == 3) {
    info.comp_info[0].h_samp_factor = spec.hSampling;
    info.comp_info[0].v_samp_factor = spec.vSampling;
  }
  info.restart_in_rows = spec.restartRows;
  if (spec.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (spec.exifBytes) {
    const std::vector<uint8_t> exif = ExifPayload(spec.exifBytes);
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

bool ReferenceDecode(const std::vector<uint8_t>& jpeg, int scale, bool accurate, Image* out) {
  jpegtest::ReferenceOptions options;
  options.scale = scale;
  options.accurate = accurate;
  return jpegtest::ReferenceDecode(jpeg, options, out);
}

bool OurDecode(const std::vector<uint8_t>& jpeg, int scale, Image* out) {
  jpegtest::MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecodeOptions options{uint8_t(scale), uint8_t(scale)};
  DexJPEGDecoder* decoder = nullptr;
  if (DexJPEGDecoderCreate(source.Reader(), options, 0, nullptr, &decoder) != 0) return false;
  DexJPEGHeader header{};
  bool ok = DexJPEGDecoderReadHeader(decoder, nullptr, &header) == 0;
  if (ok) {
    const int channels = header.componentCount == 1 ? 1 : (header.componentCount == 4 ? 4 : 3);
    const DexJPEGColorSpace space =
        channels == 1 ? DexJPEGColorSpaceGray : (channels == 4 ? DexJPEGColorSpaceCMYK : DexJPEGColorSpaceRGB);
    out->width = header.width;
    out->height = header.height;
    out->channels = channels;
    out->pixels.resize(size_t(out->width) * out->height * channels);
    DexJPEGImageContent content{};
    for (int i = 0; i < channels; ++i) content.channels[i] = out->pixels.data() + i;
    content.pixelStride = channels;
    content.rowStride = out->width * channels;
    content.channelCount = uint8_t(channels);
    ok = DexJPEGDecoderReadContent(decoder, space, content) == 0;
  }
  DexJPEGDecoderRelease(decoder);
  return ok;
}

int MaxDifference(const Image& a, const Image& b) {
  if (a.channels != b.channels) return -1;
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* pa = a.pixels.data() + size_t(y) * a.width * a.channels;
    const uint8_t* pb = b.pixels.data() + size_t(y) * b.width * b.channels;
    for (int x = 0; x < w * a.channels; ++x) worst = std::max(worst, std::abs(int(pa[x]) - int(pb[x])));
  }
  return worst;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Times are the calling thread's processor time, so that a machine shared
// with other work, which takes the core away in the middle of a decode, does
// not count against whichever decoder it hit; JPEG_COMPARE_CLOCK=wall times
// by the wall clock instead.
bool WallClock() {
  static const bool wall = [] {
    const char* clock = std::getenv("JPEG_COMPARE_CLOCK");
    return clock && std::strcmp(clock, "wall") == 0;
  }();
  return wall;
}

bool ReferenceFirst() {
  static const bool first = [] {
    const char* order = std::getenv("JPEG_COMPARE_FIRST");
    return order && std::strcmp(order, "turbo") == 0;
  }();
  return first;
}

double NowMs() {
  if (WallClock()) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Minor page faults of the calling thread so far.
long ThreadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Times one decode; adds the page faults it took to *faults.
template <typename F>
double TimeMs(F&& decode, long* faults) {
  const long faultsBefore = ThreadFaults();
  const double start = NowMs();
  if (!decode()) return -1;
  const double ms = NowMs() - start;
  *faults += ThreadFaults() - faultsBefore;
  return ms;
}

void Compare(const std::string& name, const std::vector<uint8_t>& jpeg, int runs) {
  static const char* kScaleNames[9] = {"", "full", "1/2", "", "1/4", "", "", "", "1/8"};
  // JPEG_COMPARE_SCALES=digits (say "24") runs only those of 1, 2, 4 and 8.
  const char* scales = std::getenv("JPEG_COMPARE_SCALES");
  for (int scale : {1, 2, 4, 8}) {
    if (scales && !std::strchr(scales, '0' + scale)) continue;
    Image ours, fast, accurate;
    // Runs alternate so that a change in the machine's load hits both sides.
    std::vector<double> oursTimes, refTimes;
    long oursFaults = 0, refFaults = 0;
    auto reference = [&] {
      refTimes.push_back(TimeMs([&] { return ReferenceDecode(jpeg, scale, false, &fast); }, &refFaults));
    };
    for (int i = 0; i < runs; ++i) {
      if (ReferenceFirst()) reference();
      oursTimes.push_back(TimeMs([&] { return OurDecode(jpeg, scale, &ours); }, &oursFaults));
      if (!ReferenceFirst()) reference();
    }
    const double oursMs = *std::min_element(oursTimes.begin(), oursTimes.end()) < 0 ? -1 : Median(oursTimes);
    const double refMs = *std::min_element(refTimes.begin(), refTimes.end()) < 0 ? -1 : Median(refTimes);
    ReferenceDecode(jpeg, scale, true, &accurate);
    if (oursMs < 0 || refMs < 0) {
      std::printf("%-28s %-5s decode failed (ours %s)\n", name.c_str(), kScaleNames[scale],
                  oursMs < 0 ? "failed" : "ok");
      continue;
    }
    std::printf("%-28s %-5s ours %8.3f ms  turbo %8.3f ms  ratio %5.3f  maxdiff fast %3d  accurate %3d"
                "  faults %.1f %.1f\n",
                name.c_str(), kScaleNames[scale], oursMs, refMs, oursMs / refMs, MaxDifference(ours, fast),
                MaxDifference(ours, accurate), double(oursFaults) / runs, double(refFaults) / runs);
    std::fflush(stdout);
  }
}

// Small images take many more runs, so that their medians are as steady;
// a single run (first decodes of a process) stays one.
int RunsFor(int64_t pixels, int runs) {
  if (runs == 1) return 1;
  return pixels < 2000000 ? (pixels < 400000 ? runs * 40 : runs * 5) : runs;
}

// The frame's pixels as its header gives them; 0 when it cannot be read.
int64_t FramePixels(const std::vector<uint8_t>& jpeg) {
  jpegtest::MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecoder* decoder = nullptr;
  if (DexJPEGDecoderCreate(source.Reader(), DexJPEGDecodeOptions{1, 1}, 0, nullptr, &decoder) != 0) return 0;
  DexJPEGHeader header{};
  const bool ok = DexJPEGDecoderReadHeader(decoder, nullptr, &header) == 0;
  DexJPEGDecoderRelease(decoder);
  return ok ? int64_t(header.width) * header.height : 0;
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  int runs = 7;
  if (const char* r = std::getenv("JPEG_COMPARE_RUNS")) runs = std::max(1, std::atoi(r));
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      const std::vector<uint8_t> jpeg = ReadFile(argv[i]);
      if (jpeg.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[i]);
        continue;
      }
      // A fresh process's first decodes must be the timed ones: no header read before.
      Compare(argv[i], jpeg, runs == 1 ? 1 : RunsFor(FramePixels(jpeg), runs));
    }
  } else {
    // JPEG_COMPARE_SAVE=folder also writes the generated files there.
    const char* save = std::getenv("JPEG_COMPARE_SAVE");
    std::printf("generating the corpus...\n");
    const struct {
      const char* name;
      const char* file;
      EncodeSpec spec;
    } kCorpus[] = {
        {"6000x4000 4:2:0 q90", "420-q90.jpg", {6000, 4000, 3, 2, 2, 90, 0, false}},
        {"6000x4000 4:2:0 q75", "420-q75.jpg", {6000, 4000, 3, 2, 2, 75, 0, false}},
        {"6000x4000 4:2:0 q100", "420-q100.jpg", {6000, 4000, 3, 2, 2, 100, 0, false}},
        {"6000x4000 2x1 q90", "422-q90.jpg", {6000, 4000, 3, 2, 1, 90, 0, false}},
        {"6000x4000 1x2 q90", "440-q90.jpg", {6000, 4000, 3, 1, 2, 90, 0, false}},
        {"4000x3000 4:4:4 q95 restart", "444-q95-restart.jpg", {4000, 3000, 3, 1, 1, 95, 1, false}},
        {"3000x2000 grey q90", "grey-q90.jpg", {3000, 2000, 1, 1, 1, 90, 0, false}},
        {"3000x2000 CMYK q90", "cmyk-q90.jpg", {3000, 2000, 4, 1, 1, 90, 0, false}},
        {"6000x4000 4:2:0 q90 prog", "420-q90-progressive.jpg", {6000, 4000, 3, 2, 2, 90, 0, true}},
        {"3000x2000 4:4:4 q95 prog", "444-q95-progressive.jpg", {3000, 2000, 3, 1, 1, 95, 0, true}},
        {"1000x667 4:2:0 q90", "small-420-q90.jpg", {1000, 667, 3, 2, 2, 90, 0, false}},
        {"1000x667 4:2:0 q75", "small-420-q75.jpg", {1000, 667, 3, 2, 2, 75, 0, false}},
        {"1000x667 4:2:0 q100", "small-420-q100.jpg", {1000, 667, 3, 2, 2, 100, 0, false}},
        {"1000x667 2x1 q90", "small-422-q90.jpg", {1000, 667, 3, 2, 1, 90, 0, false}},
        {"1000x667 1x2 q90", "small-440-q90.jpg", {1000, 667, 3, 1, 2, 90, 0, false}},
        {"1000x667 4:4:4 q95", "small-444-q95.jpg", {1000, 667, 3, 1, 1, 95, 0, false}},
        {"1000x667 grey q90", "small-grey-q90.jpg", {1000, 667, 1, 1, 1, 90, 0, false}},
        {"1000x667 CMYK q90", "small-cmyk-q90.jpg", {1000, 667, 4, 1, 1, 90, 0, false}},
        {"1000x667 4:2:0 q90 prog", "small-420-q90-progressive.jpg", {1000, 667, 3, 2, 2, 90, 0, true}},
        {"1001x667 4:2:2 q90", "odd-422-q90.jpg", {1001, 667, 3, 2, 1, 90, 0, false}},
        {"1001x667 CMYK q90", "odd-cmyk-q90.jpg", {1001, 667, 4, 1, 1, 90, 0, false}},
        {"1001x667 YCCK q90", "odd-ycck-q90.jpg", {1001, 667, 4, 1, 1, 90, 0, false, 0, true}},
        {"640x480 camera 4:2:0 q90", "camera-640x480.jpg", {640, 480, 3, 2, 2, 90, 0, false, 7168}},
        {"320x240 4:2:0 q90", "preview-420.jpg", {320, 240, 3, 2, 2, 90, 0, false}},
        {"320x240 4:2:0 q90 exif", "preview-420-exif.jpg", {320, 240, 3, 2, 2, 90, 0, false, 7168}},
        {"320x240 4:2:2 q90", "preview-422.jpg", {320, 240, 3, 2, 1, 90, 0, false}},
        {"320x240 4:2:2 q90 exif", "preview-422-exif.jpg", {320, 240, 3, 2, 1, 90, 0, false, 7168}},
        {"160x120 4:2:0 q90", "thumb-420.jpg", {160, 120, 3, 2, 2, 90, 0, false}},
        {"160x120 4:2:0 q90 exif", "thumb-420-exif.jpg", {160, 120, 3, 2, 2, 90, 0, false, 7168}},
        {"160x120 4:2:2 q90", "thumb-422.jpg", {160, 120, 3, 2, 1, 90, 0, false}},
        {"160x120 4:2:2 q90 exif", "thumb-422-exif.jpg", {160, 120, 3, 2, 1, 90, 0, false, 7168}},
        {"160x120 CMYK q90", "thumb-cmyk.jpg", {160, 120, 4, 1, 1, 90, 0, false}},
        {"160x120 YCCK q90", "thumb-ycck.jpg", {160, 120, 4, 1, 1, 90, 0, false, 0, true}},
    };
    // JPEG_COMPARE_ONLY=text runs the cases whose name holds it, or one of
    // several texts between '|'.
    const char* only = std::getenv("JPEG_COMPARE_ONLY");
    auto chosen = [only](const char* name) {
      if (!only) return true;
      for (const char* p = only;;) {
        const char* bar = std::strchr(p, '|');
        const std::string text(p, bar ? size_t(bar - p) : std::strlen(p));
        if (!text.empty() && std::strstr(name, text.c_str())) return true;
        if (!bar) return false;
        p = bar + 1;
      }
    };
    for (const auto& c : kCorpus) {
      if (!chosen(c.name)) continue;
      const std::vector<uint8_t> jpeg = Encode(c.spec);
      if (save) {
        std::ofstream(std::string(save) + "/" + c.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
      }
      Compare(c.name, jpeg, RunsFor(int64_t(c.spec.width) * c.spec.height, runs));
    }
  }
  DexJPEGLibTerminate();
  return 0;
}
