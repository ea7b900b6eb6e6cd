// JpegEncodeCompare.cpp - our JPEG encoder beside libjpeg-turbo with the same tables and sampling: time and bytes.
//
// Cases: a 256x256 thumbnail at levels 12 and 7 and a 1024-pixel preview at
// level 8, each with optimised Huffman tables (ours sampled and exact, the
// reference's two-pass optimisation) and with fixed tables (our pre-built
// tables, handed to the reference too). Prints, per case, the best time per
// encode of each side, their ratio, and the sizes with their ratio. Freed
// memory stays in the process, so that neither side's times are those of
// the page faults of fresh memory for its whole-image buffers.
#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/source/JPEGEncoderDCT.h"
#include "formats/jpeg/source/JPEGEncoderHuffman.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

// A photo-like picture: soft gradients, a few hard edges, fine texture and noise.
std::vector<uint8_t> MakePhoto(int width, int height) {
  std::vector<uint8_t> out(size_t(width) * height * 3);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const double fx = double(x) / width, fy = double(y) / height;
      const bool inside = std::hypot(fx - 0.55, fy - 0.45) < 0.25;
      for (int c = 0; c < 3; ++c) {
        double v = 60 + 120 * fy + 40 * std::sin(6.0 * fx + c) + 12 * std::sin((x * 0.9 + y * 0.4) * (0.3 + 0.1 * c));
        if (inside) v = 200 - 50 * fx + 20 * c + 8 * std::cos(y * 0.7);
        v += int(state >> 29) - 4;
        out[(size_t(y) * width + x) * 3 + c] = uint8_t(std::clamp(int(v), 0, 255));
      }
    }
  }
  return out;
}

struct Sink {
  std::vector<uint8_t> bytes;
  DexJPEGWriter Writer() {
    return {this,
            [](void* self, uint8_t* data, uint32_t size, uint32_t*) -> uint8_t {
              auto& b = static_cast<Sink*>(self)->bytes;
              b.insert(b.end(), data, data + size);
              return 1;
            },
            [](void*) {}};
  }
};

size_t EncodeOurs(const std::vector<uint8_t>& pixels, int width, int height, int level, int entropyMode, Sink& sink) {
  sink.bytes.clear();
  DexJPEGEncodeOptions options;
  std::memset(&options, 0, sizeof options);
  DexJPEGEncodeOptionsInitDefault(&options);
  options.quality = level;
  options.frameMode = 1;
  options.entropyMode = entropyMode;
  DexJPEGEncoder* encoder = nullptr;
  if (DexJPEGEncoderCreate(sink.Writer(), options, &encoder) != 0) std::abort();
  DexJPEGImageContent content{};
  for (int i = 0; i < 3; ++i) content.channels[i] = const_cast<uint8_t*>(pixels.data()) + i;
  content.pixelStride = 3;
  content.rowStride = width * 3;
  content.channelCount = 3;
  const DexJPEGHeader header{uint16_t(width), uint16_t(height), 3, DexJPEGColorSpaceRGB};
  if (DexJPEGEncoderWriteContent(encoder, header, content) != 0) std::abort();
  DexJPEGEncoderRelease(encoder);
  return sink.bytes.size();
}

void InstallTable(j_compress_ptr info, JHUFF_TBL** slot, bool ac, int index) {
  DexJPEG::Impl::EncoderHuffmanTable table;
  DexJPEG::Impl::LoadPrebuiltTable(&table, ac, index);
  if (!*slot) *slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(info));
  std::memset((*slot)->bits, 0, sizeof((*slot)->bits));
  for (int n = 1; n <= 16; ++n) (*slot)->bits[n] = table.bits[n];
  std::memcpy((*slot)->huffval, table.values, table.valueCount);
  (*slot)->sent_table = FALSE;
}

size_t EncodeReference(const std::vector<uint8_t>& pixels, int width, int height, int level, bool optimize,
                       std::vector<uint8_t>& buffer) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = buffer.data();
  unsigned long size = buffer.size();
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.optimize_coding = optimize ? TRUE : FALSE;
  unsigned int luma[64], chroma[64];
  for (int j = 0; j < 64; ++j) {
    luma[j] = DexJPEG::Impl::kQualityLuminance[level][j];
    chroma[j] = DexJPEG::Impl::kQualityChrominance[level][j];
  }
  jpeg_add_quant_table(&info, 0, luma, 100, TRUE);
  jpeg_add_quant_table(&info, 1, chroma, 100, TRUE);
  const int factor = DexJPEG::Impl::QualitySubsampled(level) ? 2 : 1;
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = factor;
  for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  if (!optimize) {
    for (int i = 0; i < 2; ++i) {
      InstallTable(&info, &info.dc_huff_tbl_ptrs[i], false, i);
      InstallTable(&info, &info.ac_huff_tbl_ptrs[i], true, i);
    }
  }
  jpeg_start_compress(&info, TRUE);
  const int stride = width * 3;
  JSAMPROW rows[16];
  while (info.next_scanline < info.image_height) {
    const int n = std::min<int>(16, int(info.image_height - info.next_scanline));
    for (int i = 0; i < n; ++i)
      rows[i] = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline + i) * stride);
    jpeg_write_scanlines(&info, rows, JDIMENSION(n));
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (out != buffer.data()) {  // outgrew the buffer: keep the larger one next time
    buffer.assign(out, out + size);
    buffer.resize(size * 2);
    std::free(out);
  }
  return size;
}

// Best times per call of `ours` and `reference` in seconds, over rounds of
// about 40 ms each that alternate between the two, so that both meet the
// same load on a shared machine.
template <typename A, typename B>
std::pair<double, double> BestTimes(A&& ours, B&& reference, int rounds = 15) {
  auto perRound = [](auto& fn) {
    fn();
    const auto start = Clock::now();
    int calls = 0;
    while (Clock::now() - start < std::chrono::milliseconds(20)) {
      fn();
      ++calls;
    }
    return std::max(1, calls * 2);
  };
  const int n1 = perRound(ours), n2 = perRound(reference);
  auto time = [](auto& fn, int n) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) fn();
    return std::chrono::duration<double>(Clock::now() - t0).count() / n;
  };
  double best1 = 1e9, best2 = 1e9;
  for (int r = 0; r < rounds; ++r) {
    best1 = std::min(best1, time(ours, n1));
    best2 = std::min(best2, time(reference, n2));
  }
  return {best1, best2};
}

struct Case {
  const char* name;
  int width, height, level;
};

}  // namespace

int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : nullptr;
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  const Case kCases[] = {
      {"thumb256_level12", 256, 256, 12},
      {"thumb256_level7", 256, 256, 7},
      {"preview1024_level8", 1024, 683, 8},
      {"preview1024_level4", 1024, 683, 4},
  };
  struct Mode {
    const char* name;
    int ours;
    bool optimize;
  };
  const Mode kModes[] = {
      {"optimised/sampled", 0, true},
      {"optimised/exact", 2, true},
      {"fixed tables", 3, false},
  };
  std::printf("%-20s %-18s %10s %10s %8s %9s %9s %7s\n", "case", "Huffman", "ours us", "turbo us", "time", "ours B",
              "turbo B", "size");
  Sink sink;
  sink.bytes.reserve(4 << 20);
  std::vector<uint8_t> buffer(4 << 20);
  for (const Case& c : kCases) {
    if (only && std::string(c.name).find(only) == std::string::npos) continue;
    const auto pixels = MakePhoto(c.width, c.height);
    for (const Mode& m : kModes) {
      const size_t ourBytes = EncodeOurs(pixels, c.width, c.height, c.level, m.ours, sink);
      const size_t refBytes = EncodeReference(pixels, c.width, c.height, c.level, m.optimize, buffer);
      const auto [ours, ref] =
          BestTimes([&] { EncodeOurs(pixels, c.width, c.height, c.level, m.ours, sink); },
                    [&] { EncodeReference(pixels, c.width, c.height, c.level, m.optimize, buffer); });
      std::printf("%-20s %-18s %10.1f %10.1f %8.3f %9zu %9zu %7.3f\n", c.name, m.name, ours * 1e6, ref * 1e6,
                  ours / ref, ourBytes, refBytes, double(ourBytes) / double(refBytes));
    }
  }
  DexJPEGLibTerminate();
  return 0;
}
