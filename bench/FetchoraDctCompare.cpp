// FetchoraDctCompare.cpp - the download program's JPEG codec beside libjpeg-turbo:
// full-size decode to RGB rows (djpeg's work) and lossless quarter-turn rotation
// with optimal Huffman tables (jpegtran -rotate 90 -optimize).
//
// The picture is a 4000 x 3008 photograph-like synthetic image (gradients,
// edges and grain; whole MCUs, so no edge is trimmed), written 4:2:0 at
// quality 90 by libjpeg. Everything runs in-process on bytes in memory. The
// reference rotation does what jpegtran does for this image: read the
// coefficients, transpose and mirror each block into the rotated arrays, and
// write them with optimal Huffman tables. The full-size decode is also timed
// on a camera's 160 x 120 embedded thumbnail, where the decoder's set-up
// counts as much as its loops.
#include "CompareMain.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Each picture is generated and compressed once in memory, and both sides of a pair then work on
// those same bytes. A decode case passes only a width, which selects the cached JPEG and, on our
// side, the number of rows to expect. Set-up that belongs to a codec, such as opening, closing,
// creating and destroying, is inside the timed loop on both sides; making the pictures is not. Our
// side reports a wrong result through SkipWithError, while the reference leaves errors to
// libjpeg's standard handler, which ends the process.
constexpr int kWidth = 4000;
// At 4:2:0 an MCU covers 16 x 16 pixels, so this is 250 x 188 whole MCUs. Keep both sizes
// multiples of 16.
constexpr int kHeight = 3008;
// A camera's embedded thumbnail.
constexpr int kThumbWidth = 160;
// 120 rows are 7.5 MCUs, which is fine here because the thumbnail is decoded but not rotated.
constexpr int kThumbHeight = 120;

// grain false: the gradients and edges alone, as a picture scaled down to a
// thumbnail keeps little of a photograph's grain.
std::vector<uint8_t> MakePicture(int width, int height, bool grain) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height * 3);
  uint32_t seed = 12345;
  auto noise = [&seed]() {
    // The unsigned product wraps, as intended. The value comes from high bits, because the low
    // bits of such a generator repeat quickly; it lies in -8..7.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 24) & 15) - 8;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // 97 and 61 are not multiples of 8, so the edges fall at changing places inside the 8 x 8
      // blocks.
      const bool edge = ((x / 97) + (y / 61)) % 5 == 0;
      int base[3] = {60 + x * 120 / width + (edge ? 50 : 0), 80 + y * 100 / height, 140 - (x + y) * 60 / (width + height)};
      for (int c = 0; c < 3; ++c) {
        // Grain adds -19..18 to bases of 60..229, so values stay within 41..247 and the clamp
        // matters only if these constants change.
        int v = base[c] + (grain ? noise() + ((x * 7 + y * 3 + c * 11) % 23) - 11 : 0);
        p[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  return p;
}

std::vector<uint8_t> MakeJpeg(int width, int height, bool grain) {
  std::vector<uint8_t> pixels = MakePicture(width, height, grain);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error handler must be in place before the create call, which may already report through
  // it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 the library allocates and grows the output itself. Pointer and
  // size are valid only after jpeg_finish_compress.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; for RGB input they choose YCbCr
  // at 4:2:0. They also set a quality, so ours has to follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(c.next_scanline) * width * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Destroying the compressor does not release the output buffer; it is copied here and then freed
  // by hand.
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

// Both pictures are built on the first call, whichever width is asked for. Callers fetch theirs
// before the timed loop. Any width other than kWidth gets the thumbnail.
const std::vector<uint8_t>& Jpeg(int width = kWidth) {
  static const std::vector<uint8_t> full = MakeJpeg(kWidth, kHeight, true);
  static const std::vector<uint8_t> thumbnail = MakeJpeg(kThumbWidth, kThumbHeight, false);
  return width == kWidth ? full : thumbnail;
}

void DecodeOurs(benchmark::State& state, int width) {
  ZQZoneInitialize(PtZQHeapZone());
  const long height = width == kWidth ? kHeight : kThumbHeight;
  std::vector<uint8_t> jpeg = Jpeg(width);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (auto _ : state) {
    _t_ZQStmRec* src = CharVecZQStmOpen(jpeg.data(), static_cast<long>(jpeg.size()), true);
    DCTDecodeParams params{};
    params.ColorTransform = 1;
    _t_ZQStmRec* f = ZQDCTDOpen(src, &params, nullptr, nullptr, nullptr);
    // Counts complete rows; the first short read ends the loop, whether it is the end of the
    // picture or a failure.
    long rows = 0;
    while (f->procs->fRead(row.data(), 1, row.size(), f) == row.size()) ++rows;
    // The decoder reads from src, so it is closed first.
    f->procs->fClose(f);
    src->procs->fClose(src);
    // Without this check a decoder that stopped early would look fast.
    if (rows != height) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(row.data());
  }
}

void DecodeReference(benchmark::State& state, int width) {
  const std::vector<uint8_t>& jpeg = Jpeg(width);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW r = row.data();
      jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(row.data());
  }
}

void RotateOurs(benchmark::State& state) {
  ZQZoneInitialize(PtZQHeapZone());
  std::vector<uint8_t> jpeg = Jpeg();
  // The output stream works on a fixed buffer, so it gets 1 MiB more than the input, allocated
  // outside the timing.
  std::vector<uint8_t> out(jpeg.size() + (1 << 20));
  for (auto _ : state) {
    _t_ZQStmRec* src = CharVecZQStmOpen(jpeg.data(), static_cast<long>(jpeg.size()), true);
    DCTEncodeParams params{};
    _t_ZQStmRec* record = ZQDCTConvert1(src, nullptr, kDCTColorTransformByColors, &params, nullptr, nullptr);
    src->procs->fClose(src);
    int result = record != nullptr ? ZQDCTRotate(record, &params, kDCTRotate90Clockwise, nullptr, nullptr) : -1;
    _t_ZQStmRec* target = CharVecZQStmOpen(out.data(), static_cast<long>(out.size()), false);
    // The |= keeps an earlier failure: -1 from a missing record or a failed rotation stays nonzero
    // even if this call returns 0.
    if (record != nullptr) result |= ZQDCTConvert2(record, target, &params, nullptr, nullptr);
    target->procs->fClose(target);
    if (result != 0) state.SkipWithError("rotation failed");
    benchmark::DoNotOptimize(out.data());
  }
}

void RotateReference(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = Jpeg();
  for (auto _ : state) {
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    jpeg_error_mgr srcErr, dstErr;
    src.err = jpeg_std_error(&srcErr);
    dst.err = jpeg_std_error(&dstErr);
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    jpeg_mem_src(&src, jpeg.data(), jpeg.size());
    jpeg_read_header(&src, TRUE);
    // This only undoes the Huffman coding; no pixels are computed, which is what keeps the
    // rotation lossless.
    jvirt_barray_ptr* in = jpeg_read_coefficients(&src);
    jpeg_copy_critical_parameters(&src, &dst);
    std::swap(dst.image_width, dst.image_height);
    for (int c = 0; c < dst.num_components; ++c)
      std::swap(dst.comp_info[c].h_samp_factor, dst.comp_info[c].v_samp_factor);
    // Coefficient (r, c) moves to (c, r), so its quantiser step must move too. Starting at c = r +
    // 1 swaps each pair once; a full loop would swap everything back.
    for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
      JQUANT_TBL* q = dst.quant_tbl_ptrs[t];
      if (q == nullptr) continue;
      for (int r = 0; r < 8; ++r)
        for (int c = r + 1; c < 8; ++c) std::swap(q->quantval[r * 8 + c], q->quantval[c * 8 + r]);
    }
    dst.optimize_coding = TRUE;
    jvirt_barray_ptr out[MAX_COMPONENTS];
    for (int c = 0; c < src.num_components; ++c) {
      jpeg_component_info* ci = &src.comp_info[c];
      const JDIMENSION w = ci->height_in_blocks, h = ci->width_in_blocks;
      // The arrays live in src's image pool, so src must outlast the writing of dst. The last
      // argument is the row count the writer needs at once: src's horizontal factor is dst's
      // vertical one.
      out[c] = src.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&src), JPOOL_IMAGE, TRUE, w, h,
                                            static_cast<JDIMENSION>(ci->h_samp_factor));
    }
    // Must follow all the requests and precede the first access to the new arrays.
    src.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&src));
    for (int c = 0; c < src.num_components; ++c) {
      jpeg_component_info* ci = &src.comp_info[c];
      const JDIMENSION srcRows = ci->height_in_blocks;
      for (JDIMENSION dy = 0; dy < ci->width_in_blocks; ++dy) {
        JBLOCKARRAY drow = src.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&src), out[c], dy, 1, TRUE);
        for (JDIMENSION dx = 0; dx < srcRows; ++dx) {
          // Destination (row dy, column dx) comes from source (row srcRows - 1 - dx, column dy).
          JBLOCKARRAY srow = src.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&src), in[c], srcRows - 1 - dx, 1, FALSE);
          const JCOEF* s = srow[0][dy];
          JCOEF* d = drow[0][dx];
          // Transposing swaps the indices, and mirroring left to right negates odd horizontal
          // frequencies: d[1] = -s[8], but d[8] = s[1].
          for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k) d[r * 8 + k] = (k & 1) ? -s[k * 8 + r] : s[k * 8 + r];
        }
      }
    }
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&dst, &bytes, &size);
    jpeg_write_coefficients(&dst, out);
    // The coefficients are encoded here, not in jpeg_write_coefficients, so src and its arrays are
    // released only afterwards.
    jpeg_finish_compress(&dst);
    jpeg_destroy_compress(&dst);
    jpeg_finish_decompress(&src);
    jpeg_destroy_decompress(&src);
    benchmark::DoNotOptimize(bytes);
    free(bytes);
  }
}

}  // namespace

BENCHMARK_CAPTURE(DecodeOurs, full, kWidth)->Name("FullSizeDecode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeReference, full, kWidth)->Name("FullSizeDecode/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOurs, thumbnail, kThumbWidth)->Name("ThumbnailDecode/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecodeReference, thumbnail, kThumbWidth)
    ->Name("ThumbnailDecode/reference")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RotateOurs)->Name("LosslessRotate90/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RotateReference)->Name("LosslessRotate90/reference")->Unit(benchmark::kMillisecond);
