// JpegTesting.h - what the codec's tests, benchmarks and fuzz target share: a reader over memory and the reference library's decode.
//
// Header only, so that a target that does not call the reference library
// (the fuzz target) needs only its header, not the library.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace jpegtest {

// Interleaved 8-bit samples.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;
};

// A reader record over memory; counts its reads and can deliver fewer bytes
// per read than asked, as a slow source does.
struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint32_t maxChunk = 0xFFFFFFFF;  // largest count one read delivers
  int reads = 0;

  DexJPEGReader Reader() { return {this, &Skip, &Read, &Close}; }

 private:
  static uint8_t Read(void* user, uint8_t* buffer, uint32_t count, uint32_t* got) {
    MemorySource& s = *static_cast<MemorySource*>(user);
    ++s.reads;
    const size_t n = std::min<size_t>({s.size - s.pos, count, s.maxChunk});
    if (n) std::memcpy(buffer, s.data + s.pos, n);
    s.pos += n;
    *got = uint32_t(n);
    return n > 0;
  }
  static uint8_t Skip(void* user, uint32_t count) {
    MemorySource& s = *static_cast<MemorySource*>(user);
    s.pos = s.size - s.pos < count ? s.size : s.pos + count;
    return 1;
  }
  static void Close(void*) {}
};

// How the reference library decodes: always with plain up-sampling.
struct ReferenceOptions {
  int scale = 1;          // 1 or 8
  bool accurate = true;   // its accurate integer transform, else its fast one
  bool components = false;  // the stored components, unconverted
  bool ycck = false;      // four components read as YCCK (as our encoder stores CMYK)
};

// Decodes with the reference library into RGB, grey or CMYK (or the stored
// components). Answers false when it rejects the stream.
inline bool ReferenceDecode(const std::vector<uint8_t>& jpeg, const ReferenceOptions& options, Image* out) {
  struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
  };
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = [](j_common_ptr i) { longjmp(reinterpret_cast<ErrorManager*>(i->err)->jump, 1); };
  err.base.emit_message = [](j_common_ptr, int) {};
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    *out = {};
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.dct_method = options.accurate ? JDCT_ISLOW : JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  info.scale_num = 1;
  info.scale_denom = unsigned(options.scale);
  if (info.num_components == 4) {
    if (options.ycck) info.jpeg_color_space = JCS_YCCK;
    info.out_color_space = JCS_CMYK;
  }
  if (options.components) info.out_color_space = info.jpeg_color_space;
  jpeg_start_decompress(&info);
  out->width = int(info.output_width);
  out->height = int(info.output_height);
  out->channels = info.output_components;
  out->pixels.resize(size_t(out->width) * out->height * out->channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->pixels.data() + size_t(info.output_scanline) * out->width * out->channels;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace jpegtest
