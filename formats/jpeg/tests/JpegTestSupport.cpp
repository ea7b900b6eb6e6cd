// JpegTestSupport.cpp - test images, the reference library and our decoder over memory.
#include "JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace jpegtest {

// Builds synthetic pixels, compresses them with libjpeg, decodes streams from memory and measures
// how far two images differ. Pixels are interleaved rows without padding both into the encoder and
// out of the decoder, so a test can compare buffers directly. A libjpeg error while encoding jumps
// back into the encoder instead of returning. Encoder and reference decoder failures are recorded
// as test failures, while the decoder under test hands its result code to the caller, since some
// tests expect an error.
std::vector<uint8_t> MakeImage(int width, int height, int channels, uint32_t seed) {
  std::vector<uint8_t> out(size_t(width) * height * channels);
  uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top four bits give -8 to 7, one value shared by all channels of the pixel.
      const int noise = int(state >> 28) - 8;
      for (int c = 0; c < channels; ++c) {
        double v = 128 + 90 * std::sin((x * (c + 1) + y * 0.7) / 23.0) + 30 * std::cos((x - y * (c + 2)) / 9.0);
        // Tiles of 37 x 29 pixels are inverted where the sum divides by 5: tile (4, 1) in channel
        // 0, tile (3, 1) in channel 1.
        if (((x / 37) + (y / 29) + c) % 5 == 0) v = 255 - v;  // hard edges
        // The waves stay within 8 to 248, but an inverted 248 is 7, and noise of -8 takes it to
        // -1, hence the clamp.
        out[(size_t(y) * width + x) * channels + c] = uint8_t(std::clamp(int(v) + noise, 0, 255));
      }
    }
  }
  return out;
}

namespace {

struct ErrorManager {
  // Must stay the first member: OnError casts the libjpeg pointer to it back to the whole struct.
  jpeg_error_mgr base;
  jmp_buf jump;
};

// libjpeg requires that error_exit not return, so control goes to the setjmp in Encode.
void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

}  // namespace

std::vector<uint8_t> Encode(const EncodeSpec& spec, const std::vector<uint8_t>& pixels) {
  jpeg_compress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  // Set after jpeg_std_error, which fills in every handler, including one that exits the process.
  err.base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    free(buffer);
    ADD_FAILURE() << "reference encoder failed";
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(spec.width);
  info.image_height = JDIMENSION(spec.height);
  info.input_components = spec.components;
  info.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : (spec.components == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_defaults(&info);
  // Has to precede the sampling factors and the Adobe marker switch below, because it resets both.
  if (spec.components == 4 && spec.ycck) jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, spec.quality, TRUE);
  info.comp_info[0].h_samp_factor = spec.components == 1 ? 1 : spec.hSampling;
  info.comp_info[0].v_samp_factor = spec.components == 1 ? 1 : spec.vSampling;
  for (int c = 1; c < spec.components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  if (spec.components == 4 && spec.ycck) {
    // K is sampled like Y. With 2 x 2 an MCU holds 4 + 1 + 1 + 4 = 10 blocks, the most the format
    // allows.
    info.comp_info[3].h_samp_factor = spec.hSampling;
    info.comp_info[3].v_samp_factor = spec.vSampling;
  }
  if (spec.noTransformSegment) info.write_Adobe_marker = FALSE;
  info.restart_interval = unsigned(spec.restartMCUs);
  if (spec.optimizeTables) info.optimize_coding = TRUE;
  std::vector<jpeg_scan_info> scans;
  if (spec.oneScanPerComponent) {
    for (int c = 0; c < spec.components; ++c) {
      jpeg_scan_info s{};
      s.comps_in_scan = 1;
      s.component_index[0] = c;
      s.Ss = 0;
      s.Se = 63;
      scans.push_back(s);
    }
    // Taken once the vector is full, as push_back may move its storage; libjpeg keeps this pointer
    // while compressing.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
  }
  if (spec.progressive) jpeg_simple_progression(&info);
  if (!spec.script.empty()) {
    for (const ScriptScan& script : spec.script) {
      jpeg_scan_info s{};
      s.comps_in_scan = script.components;
      for (int i = 0; i < script.components; ++i) s.component_index[i] = script.index[i];
      s.Ss = script.ss;
      s.Se = script.se;
      s.Ah = script.ah;
      s.Al = script.al;
      scans.push_back(s);
    }
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    info.progressive_mode = TRUE;
  }
  jpeg_start_compress(&info, TRUE);
  const int stride = spec.width * spec.components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The size is final only after jpeg_finish_compress. The buffer belongs to the caller, so it is
  // copied and then freed.
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

Image ReferenceDecode(const std::vector<uint8_t>& jpeg, int scale, bool accurate, bool components) {
  ReferenceOptions options;
  options.scale = scale;
  options.accurate = accurate;
  options.components = components;
  Image out;
  if (!ReferenceDecode(jpeg, options, &out)) ADD_FAILURE() << "reference decoder failed";
  return out;
}

Image Decode(const std::vector<uint8_t>& jpeg, DexJPEGColorSpace space, int channels, bool reduced,
             DexJPEGResult* result, bool lenient) {
  // Scale 8 gives one pixel per block, on a grid padded to whole MCUs.
  return DecodeAtScale(jpeg, space, channels, reduced ? 8 : 1, result, lenient);
}

Image DecodeAtScale(const std::vector<uint8_t>& jpeg, DexJPEGColorSpace space, int channels, int scale,
                    DexJPEGResult* result, bool lenient) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  const DexJPEGDecodeOptions options{uint8_t(scale), uint8_t(scale)};
  DexJPEGDecoder* decoder = nullptr;
  Image out;
  *result = DexJPEGDecoderCreate(source.Reader(), options, lenient ? 1 : 0, nullptr, &decoder);
  if (*result != 0) return out;
  DexJPEGHeader header{};
  *result = DexJPEGDecoderReadHeader(decoder, nullptr, &header);
  if (*result == 0) {
    // The header reports the scaled size: a 101 x 67 4:2:0 image at scale 8 gives 14 x 10.
    out.width = header.width;
    out.height = header.height;
    out.channels = channels;
    // The fill value lets a test see that a failed decode wrote nothing.
    out.pixels.assign(size_t(out.width) * out.height * channels, 0xA5);
    DexJPEGImageContent content{};
    for (int i = 0; i < channels; ++i) content.channels[i] = out.pixels.data() + i;
    content.pixelStride = channels;
    content.rowStride = out.width * channels;
    content.channelCount = uint8_t(channels);
    *result = DexJPEGDecoderReadContent(decoder, space, content);
  }
  DexJPEGDecoderRelease(decoder);
  return out;
}

int MaxDifference(const Image& a, const Image& b, int channels) {
  // Beyond any 8-bit difference, so a channel mismatch fails every tolerance.
  if (a.channels != b.channels) return 1000;
  // Differing sizes go unnoticed here, and an empty overlap returns 0, so callers check dimensions
  // themselves.
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w * a.channels; ++x) {
      if (x % a.channels >= channels) continue;
      worst = std::max(worst, std::abs(int(a.pixels[(size_t(y) * a.width) * a.channels + x]) -
                                       int(b.pixels[(size_t(y) * b.width) * b.channels + x])));
    }
  }
  return worst;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened yields an empty vector, not an error.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace jpegtest
