// Test helpers: synthetic images, reference JPEG coding through libjpeg, and
// running the codec's filters over byte vectors with messages captured.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "fetchora/dct/DCTErrorStop.h"
#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

using Bytes = std::vector<uint8_t>;

struct Image {
  int width = 0, height = 0, colors = 0;
  Bytes pixels;
  uint8_t At(int x, int y, int c) const { return pixels[(static_cast<size_t>(y) * width + x) * colors + c]; }
};

// A smooth picture with texture, kept away from 0 and 255 so that no
// colour conversion clamps.
inline Image MakeImage(int w, int h, int colors) {
  Image im{w, h, colors, Bytes(static_cast<size_t>(w) * h * colors)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < colors; ++c) {
        int v = 128 + static_cast<int>(60 * std::sin((x + 3 * c) / 7.0) + 25 * std::cos((y - 2 * c) / 4.0) +
                                       15 * std::sin((x + y) / 3.0));
        im.pixels[(static_cast<size_t>(y) * w + x) * colors + c] = static_cast<uint8_t>(v < 30 ? 30 : v > 225 ? 225 : v);
      }
  return im;
}

// Reference coding through libjpeg --------------------------------------------------------------

struct RefOptions {
  int quality = 90;
  int h[4] = {1, 1, 1, 1};
  int v[4] = {1, 1, 1, 1};
  bool progressive = false;
  int restartRows = 0;
  int restartBlocks = 0;
  bool optimize = false;
  bool ycck = false;  // four colours: CMYK in, YCCK stored
  std::vector<std::pair<int, Bytes>> markers;
};

inline Bytes RefEncode(const Image& im, const RefOptions& o = {}) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(im.width);
  c.image_height = static_cast<JDIMENSION>(im.height);
  c.input_components = im.colors;
  c.in_color_space = im.colors == 1 ? JCS_GRAYSCALE : im.colors == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  if (o.ycck) jpeg_set_colorspace(&c, JCS_YCCK);
  jpeg_set_quality(&c, o.quality, TRUE);
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = o.h[i];
    c.comp_info[i].v_samp_factor = o.v[i];
  }
  if (o.progressive) jpeg_simple_progression(&c);
  c.restart_in_rows = o.restartRows;
  c.restart_interval = static_cast<unsigned>(o.restartBlocks);
  c.optimize_coding = o.optimize ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  for (const auto& m : o.markers)
    jpeg_write_marker(&c, m.first, m.second.data(), static_cast<unsigned>(m.second.size()));
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&im.pixels[static_cast<size_t>(c.next_scanline) * im.width * im.colors]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes result(out, out + size);
  free(out);
  return result;
}

// Decodes with libjpeg's float transform and without fancy upsampling; the
// colour space is libjpeg's default for the file unless `stored` names it
// (libjpeg knows YCCK only from another maker's marker).
inline Image RefDecode(const Bytes& jpeg, J_COLOR_SPACE stored = JCS_UNKNOWN) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  if (stored != JCS_UNKNOWN) {
    d.jpeg_color_space = stored;
    d.out_color_space = stored == JCS_YCCK ? JCS_CMYK : d.out_color_space;
  }
  d.dct_method = JDCT_FLOAT;
  d.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&d);
  Image im{static_cast<int>(d.output_width), static_cast<int>(d.output_height), d.output_components, {}};
  im.pixels.resize(static_cast<size_t>(im.width) * im.height * im.colors);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &im.pixels[static_cast<size_t>(d.output_scanline) * im.width * im.colors];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return im;
}

// The quantised coefficients of a file as libjpeg reads them (natural order),
// with the frame's facts.
struct Coefficients {
  int width = 0, height = 0;
  bool progressive = false;
  std::vector<int> h, v;
  std::vector<std::vector<int16_t>> blocks;  // per component, 64 per block, row-major blocks
  std::vector<std::vector<uint16_t>> quant;  // per component, natural order
  std::vector<int> blocksWide;
};

inline Coefficients RefCoefficients(const Bytes& jpeg) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  Coefficients out;
  out.width = static_cast<int>(d.image_width);
  out.height = static_cast<int>(d.image_height);
  out.progressive = d.progressive_mode != 0;
  for (int c = 0; c < d.num_components; ++c) {
    jpeg_component_info* ci = &d.comp_info[c];
    out.h.push_back(ci->h_samp_factor);
    out.v.push_back(ci->v_samp_factor);
    out.blocksWide.push_back(static_cast<int>(ci->width_in_blocks));
    std::vector<int16_t> all;
    for (JDIMENSION by = 0; by < ci->height_in_blocks; ++by) {
      JBLOCKARRAY rows = d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), arrays[c], by, 1, FALSE);
      for (JDIMENSION bx = 0; bx < ci->width_in_blocks; ++bx)
        for (int k = 0; k < 64; ++k) all.push_back(rows[0][bx][k]);
    }
    out.blocks.push_back(std::move(all));
    std::vector<uint16_t> q(64);
    for (int k = 0; k < 64; ++k) q[k] = ci->quant_table->quantval[k];
    out.quant.push_back(q);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

inline int MaxDifference(const Image& a, const Image& b) {
  if (a.pixels.size() != b.pixels.size()) return 1000;
  int m = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    int d = std::abs(a.pixels[i] - b.pixels[i]);
    if (d > m) m = d;
  }
  return m;
}

inline double MeanDifference(const Image& a, const Image& b) {
  double s = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) s += std::abs(a.pixels[i] - b.pixels[i]);
  return a.pixels.empty() ? 0 : s / static_cast<double>(a.pixels.size());
}

// Our codec ----------------------------------------------------------------------------------------

// The last message reported through CapturingErrorProc.
struct Reported {
  int32_t errorClass = -1;
  std::string text;
  int count = 0;
};
inline Reported gReported;

inline void CapturingErrorProc(int32_t errorClass, void*, const char* prefix, const char* message) {
  gReported.errorClass = errorClass;
  gReported.text = std::string(prefix) + message;
  ++gReported.count;
  FDefaultErrorStop(errorClass, nullptr, prefix, message);
}

class DCTTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZQZoneInitialize(PtZQHeapZone());
    gReported = Reported{};
  }
};

struct Decoded {
  bool opened = false;
  bool failed = false;  // a read ended with the stream's error flag
  DCTDecodeResults results{};
  Image image;
  int rows = 0;
};

inline DCTDecodeParams DecodeParams(uint16_t colorTransform = 1, int16_t upsampling = 0) {
  DCTDecodeParams p{};
  p.ColorTransform = colorTransform;
  p.ChromaUpsampling = upsampling;
  p.ErrorProc = CapturingErrorProc;
  return p;
}

// Opens with a results record and reads every row it can.
inline Decoded Decode(const Bytes& jpeg, DCTDecodeParams params = DecodeParams(), bool withResults = true) {
  Decoded d;
  Bytes copy = jpeg;
  _t_ZQStmRec* src = CharVecZQStmOpen(copy.data(), static_cast<long>(copy.size()), true);
  _t_ZQStmRec* f = ZQDCTDOpen(src, &params, withResults ? &d.results : nullptr, nullptr, nullptr);
  if (f == nullptr) {
    src->procs->fClose(src);
    return d;
  }
  d.opened = true;
  const DCTCommonOptions& o = d.results.comOpt;
  if (withResults) d.image = Image{o.Columns, o.Rows, o.Colors, {}};
  size_t rowBytes = withResults ? static_cast<size_t>(o.Columns) * o.Colors : 0;
  Bytes row(rowBytes == 0 ? 1 : rowBytes);
  if (rowBytes != 0) {
    while (f->procs->fRead(row.data(), 1, rowBytes, f) == rowBytes) {
      d.image.pixels.insert(d.image.pixels.end(), row.begin(), row.end());
      ++d.rows;
    }
  } else {
    while (ZQfgetc(f) != -1) {
    }
  }
  d.failed = (f->flags & kZQStmError) != 0;
  f->procs->fClose(f);
  src->procs->fClose(src);
  for (DCTRawMarker* m = d.results.comOpt.Markers; m != nullptr;) {
    DCTRawMarker* next = m->next;
    free(m);
    m = next;
  }
  d.results.comOpt.Markers = nullptr;
  free(d.results.comOpt.Caption);
  d.results.comOpt.Caption = nullptr;
  return d;
}

inline DCTEncodeParams EncodeParams(const Image& im, float qfactor = 1.0f) {
  DCTEncodeParams p{};
  p.ErrorProc = CapturingErrorProc;
  p.comOpt.QFactor = qfactor;
  p.comOpt.Columns = static_cast<uint16_t>(im.width);
  p.comOpt.Rows = static_cast<uint16_t>(im.height);
  p.comOpt.Colors = static_cast<uint8_t>(im.colors);
  p.comOpt.ColorTransform = im.colors >= 3 ? 1 : 0;
  p.progressiveScanOption = 1;
  return p;
}

struct Encoded {
  bool opened = false;
  int closeResult = 0;
  Bytes jpeg;
};

// Writes the rows `passes` times (two for sequential images with optimal tables).
inline Encoded Encode(const Image& im, DCTEncodeParams p, int rowsToWrite = -1) {
  Encoded e;
  Bytes out(static_cast<size_t>(im.width) * im.height * im.colors * 2 + 200000);
  _t_ZQStmRec* target = CharVecZQStmOpen(out.data(), static_cast<long>(out.size()), false);
  _t_ZQStmRec* f = ZQDCTEOpen(target, &p, nullptr, nullptr);
  if (f == nullptr) {
    target->procs->fClose(target);
    return e;
  }
  e.opened = true;
  const int passes = (p.comOpt.Encoding != 2 && p.Optimized != 0) ? 2 : 1;
  const size_t rowBytes = static_cast<size_t>(im.width) * im.colors;
  const int rows = rowsToWrite < 0 ? im.height : rowsToWrite;
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < rows; ++y) f->procs->fWrite(&im.pixels[y * rowBytes], 1, rowBytes, f);
  e.closeResult = f->procs->fClose(f);
  e.jpeg.assign(out.begin(), out.begin() + (static_cast<long>(out.size()) - target->cnt));
  target->procs->fClose(target);
  return e;
}

// The bytes of a file with the segment of `marker` removed (the first one).
inline Bytes WithoutSegment(const Bytes& jpeg, int marker) {
  for (size_t i = 2; i + 3 < jpeg.size();) {
    if (jpeg[i] != 0xFF) break;
    const size_t len = (static_cast<size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3];
    if (jpeg[i + 1] == marker) {
      Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(i));
      out.insert(out.end(), jpeg.begin() + static_cast<long>(i + 2 + len), jpeg.end());
      return out;
    }
    if (jpeg[i + 1] == 0xDA) break;
    i += 2 + len;
  }
  return jpeg;
}

// Offset of the first segment with `marker` (its 0xFF byte), or 0.
inline size_t FindSegment(const Bytes& jpeg, int marker, size_t from = 2) {
  for (size_t i = from; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
  return 0;
}

// A segment put right after SOI.
inline Bytes WithSegment(const Bytes& jpeg, int marker, const Bytes& data) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.push_back(0xFF);
  out.push_back(static_cast<uint8_t>(marker));
  out.push_back(static_cast<uint8_t>((data.size() + 2) >> 8));
  out.push_back(static_cast<uint8_t>(data.size() + 2));
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}
