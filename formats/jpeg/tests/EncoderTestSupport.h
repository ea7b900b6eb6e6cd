// EncoderTestSupport.h - helpers for the encoder tests: a memory writer, encoding, marker parsing, reference decoding.
#pragma once

#include "JpegTestSupport.h"
#include "formats/jpeg/DexJPEG.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace enctest {

// A writer into memory that counts its calls and can refuse from some call on.
struct MemorySink {
  std::vector<uint8_t> bytes;
  int writes = 0;
  int closes = 0;
  int refuseFrom = -1;  // index of the first write to refuse; -1 never

  DexJPEGWriter Writer() {
    return {this,
            [](void* self, uint8_t* data, uint32_t size, uint32_t* written) -> uint8_t {
              auto& s = *static_cast<MemorySink*>(self);
              if (written) return 0;  // the encoder never asks for the count
              if (s.refuseFrom >= 0 && s.writes >= s.refuseFrom) return 0;
              ++s.writes;
              s.bytes.insert(s.bytes.end(), data, data + size);
              return 1;
            },
            [](void* self) { ++static_cast<MemorySink*>(self)->closes; }};
  }
};

inline DexJPEGEncodeOptions Options(int quality, int frameMode = 1, int entropyMode = 0) {
  DexJPEGEncodeOptions o;
  std::memset(&o, 0, sizeof o);
  DexJPEGEncodeOptionsInitDefault(&o);
  o.quality = quality;
  o.frameMode = frameMode;
  o.entropyMode = entropyMode;
  return o;
}

// Interleaved pixels of `channels` bytes.
inline DexJPEGImageContent Content(const std::vector<uint8_t>& pixels, int width, int channels) {
  DexJPEGImageContent c{};
  for (int i = 0; i < channels; ++i) c.channels[i] = const_cast<uint8_t*>(pixels.data()) + i;
  c.pixelStride = channels;
  c.rowStride = width * channels;
  c.channelCount = uint8_t(channels);
  return c;
}

inline DexJPEGColorSpace SpaceFor(int channels) {
  return channels == 1 ? DexJPEGColorSpaceGray : (channels == 4 ? DexJPEGColorSpaceCMYK : DexJPEGColorSpaceRGB);
}

struct Encoded {
  DexJPEGResult result = 1;
  std::vector<uint8_t> bytes;
  int closes = 0;
};

// Encodes interleaved pixels through the flat interface, after `metadata`.
inline Encoded Encode(const DexJPEGEncodeOptions& options, const std::vector<uint8_t>& pixels, int width,
                      int height, int channels, const std::vector<DexJPEGMetaData>& metadata = {}) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySink sink;
  Encoded out;
  DexJPEGEncoder* encoder = nullptr;
  out.result = DexJPEGEncoderCreate(sink.Writer(), options, &encoder);
  if (out.result != 0) return out;
  for (const DexJPEGMetaData& m : metadata) {
    out.result = DexJPEGEncoderWriteMetaData(encoder, m);
    if (out.result != 0) break;
  }
  if (out.result == 0) {
    const DexJPEGHeader header{uint16_t(width), uint16_t(height), uint8_t(channels), SpaceFor(channels)};
    out.result = DexJPEGEncoderWriteContent(encoder, header, Content(pixels, width, channels));
  }
  DexJPEGEncoderRelease(encoder);
  out.bytes = sink.bytes;
  out.closes = sink.closes;
  return out;
}

// One marker segment: its marker byte and payload (after the length field).
struct Segment {
  uint8_t marker;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> scanData;  // for SOS: the entropy-coded bytes that follow
};

// Splits a stream into its segments; entropy-coded data is attached to its SOS.
inline std::vector<Segment> Segments(const std::vector<uint8_t>& s) {
  std::vector<Segment> out;
  size_t i = 0;
  while (i + 1 < s.size()) {
    if (s[i] != 0xFF) {
      ADD_FAILURE() << "no marker at " << i;
      break;
    }
    const uint8_t m = s[i + 1];
    i += 2;
    if (m == 0xD8 || m == 0xD9) {
      out.push_back({m, {}, {}});
      continue;
    }
    const size_t length = size_t(s[i]) << 8 | s[i + 1];
    Segment seg{m, std::vector<uint8_t>(s.begin() + long(i) + 2, s.begin() + long(i + length)), {}};
    i += length;
    if (m == 0xDA) {
      const size_t start = i;
      while (i + 1 < s.size() && !(s[i] == 0xFF && s[i + 1] != 0x00)) ++i;
      seg.scanData.assign(s.begin() + long(start), s.begin() + long(i));
    }
    out.push_back(std::move(seg));
  }
  return out;
}

inline std::vector<uint8_t> Markers(const std::vector<Segment>& segments) {
  std::vector<uint8_t> m;
  for (const Segment& s : segments) m.push_back(s.marker);
  return m;
}

struct TurboError {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// Decodes with the reference library (accurate transform, plain up-sampling);
// four components are read as YCCK, as the encoder stores CMYK. An empty
// image when the reference library rejects the stream.
inline jpegtest::Image TurboDecode(const std::vector<uint8_t>& jpeg) {
  jpegtest::ReferenceOptions options;
  options.ycck = true;
  jpegtest::Image out;
  jpegtest::ReferenceDecode(jpeg, options, &out);
  return out;
}

// Encodes with the reference library given the same quantiser tables
// (natural order, table i for component i's `tq`) and sampling factors; four
// channels are CMYK stored as YCCK.
struct ReferenceSpec {
  const uint16_t* tables[4] = {};
  uint8_t tq[4] = {0, 0, 0, 0};
  uint8_t h[4] = {1, 1, 1, 1};
  uint8_t v[4] = {1, 1, 1, 1};
  bool optimize = true;
};

inline std::vector<uint8_t> TurboEncode(const std::vector<uint8_t>& pixels, int width, int height, int channels,
                                        const ReferenceSpec& spec) {
  jpeg_compress_struct info;
  TurboError err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = [](j_common_ptr i) { longjmp(reinterpret_cast<TurboError*>(i->err)->jump, 1); };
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
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = channels;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : (channels == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_defaults(&info);
  if (channels == 4) jpeg_set_colorspace(&info, JCS_YCCK);
  info.optimize_coding = spec.optimize ? TRUE : FALSE;
  for (int c = 0; c < channels; ++c) {
    unsigned int table[64];
    for (int j = 0; j < 64; ++j) table[j] = spec.tables[spec.tq[c]][j];
    jpeg_add_quant_table(&info, spec.tq[c], table, 100, FALSE);
    info.comp_info[c].quant_tbl_no = spec.tq[c];
    info.comp_info[c].h_samp_factor = spec.h[c];
    info.comp_info[c].v_samp_factor = spec.v[c];
  }
  jpeg_start_compress(&info, TRUE);
  const int stride = width * channels;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

// Mean absolute difference over all samples of two images of one size.
inline double MeanDifference(const jpegtest::Image& a, const std::vector<uint8_t>& b) {
  if (a.pixels.size() != b.size() || b.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < b.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b[i]));
  return sum / double(b.size());
}

}  // namespace enctest
