// KernelsFileCodecs.cpp - feeds any bytes to the file codec kernels' decoders and float forms.
//
// Byte 0 picks the rows (1..8), bytes 1-2 the width (1..512); the rest is the
// code, copied into a buffer of exactly its size so that any read past it is
// caught. The same bytes, taken as an image, must survive encode then decode,
// and the count kernel must agree with what the encoder wrote.
#include "formats/kernels/file/BNFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// The function type comes from the reference kernel named at the call, while the slot is a plain
// int. Nothing here ties the two together, so each call must name the same kernel twice or go
// through the wrong signature.
template <typename Fn>
Fn K(int slot) {
  return BNSlot<Fn>(BNFile, slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t rows = 1 + data[0] % 8;
  // The two bytes are read low byte first: 0xFF 0x01 is 511 and gives width 512, while 0x00 0x02
  // is 512, wraps to 0 and gives width 1. With at most 8 rows the total stays within 4096, so
  // total / 2 fits the int16_t casts below.
  const int32_t width = 1 + ((data[1] | data[2] << 8) % 512);
  const size_t n = size - 3;
  const int32_t total = rows * width;
  std::vector<uint8_t> dst(size_t(total) + 16, 0);

  if (n > 0) {
    std::unique_ptr<uint8_t[]> code(new uint8_t[n]);
    memcpy(code.get(), data + 3, n);
    const uint8_t* last = code.get() + n - 1;
    std::vector<const uint8_t*> starts(static_cast<size_t>(rows));
    // Row r starts at n * r / rows, below n because r is below rows. Five bytes over 4 rows give
    // starts 0, 1, 2, 3; a single byte puts every row at 0.
    for (int32_t r = 0; r < rows; ++r) starts[size_t(r)] = code.get() + (n * size_t(r)) / size_t(rows);
    K<decltype(&RefBNDecodeRLE)>(kBNDecodeRLE)(starts.data(), dst.data(), rows, width, width, last);
    K<decltype(&RefBNDecodePackBits)>(kBNDecodePackBits)(code.get(), dst.data(), int32_t(n), total);
    const uint8_t* s = code.get();
    uint8_t* d = dst.data();
    K<decltype(&RefBNUnpackWords)>(kBNUnpackWords)(&s, &d, int16_t(total / 2), last);
    // Arbitrary code may be malformed, so the decoders' results are ignored and only the pointers
    // are checked. last is the final byte itself, hence s may reach last + 1.
    Check(s <= last + 1 && d <= dst.data() + total);
  }

  // Round trips over the same bytes taken as an image.
  std::vector<uint8_t> image(static_cast<size_t>(total));
  for (int32_t i = 0; i < total; ++i) image[size_t(i)] = n ? data[3 + size_t(i) % n] : 0;
  std::vector<int32_t> counts(size_t(rows), 0);
  K<decltype(&RefBNCountRLE)>(kBNCountRLE)(image.data(), counts.data(), rows, width, width);
  std::vector<uint8_t> coded(size_t(total) * 2 + 16);
  std::vector<uint8_t*> outs(static_cast<size_t>(rows));
  std::vector<const uint8_t*> ins(static_cast<size_t>(rows));
  uint8_t* cursor = coded.data();
  for (int32_t r = 0; r < rows; ++r) {
    outs[size_t(r)] = cursor;
    ins[size_t(r)] = cursor;
    // Rows lie back to back: counts 3 and 5 start them at 0 and 3 and leave cursor at 8. ins keeps
    // the starts because the encoder advances the pointers in outs.
    cursor += counts[size_t(r)];
  }
  K<decltype(&RefBNEncodeRLE)>(kBNEncodeRLE)(image.data(), outs.data(), rows, width, width);
  for (int32_t r = 0; r < rows; ++r)
    Check(outs[size_t(r)] - ins[size_t(r)] == counts[size_t(r)]);
  std::vector<uint8_t> back(static_cast<size_t>(total), 0);
  Check(K<decltype(&RefBNDecodeRLE)>(kBNDecodeRLE)(ins.data(), back.data(), rows, width, width, cursor - 1) == 1);
  Check(back == image);
  std::vector<uint8_t> packed(static_cast<size_t>(total), 0);
  // With no gaps between rows, the coded bytes must also read as one PackBits stream holding the
  // whole image.
  Check(K<decltype(&RefBNDecodePackBits)>(kBNDecodePackBits)(coded.data(), packed.data(),
                                                             int32_t(cursor - coded.data()), total) == 1);
  Check(packed == image);

  const int32_t words = total / 2;
  if (words > 0) {
    std::vector<uint8_t> wcode(size_t(words) * 3 + 8);
    const uint8_t* ws = image.data();
    uint8_t* wd = wcode.data();
    K<decltype(&RefBNPackWords)>(kBNPackWords)(&ws, &wd, int16_t(words));
    std::vector<uint8_t> wback(size_t(words) * 2, 0);
    const uint8_t* us = wcode.data();
    uint8_t* ud = wback.data();
    Check(K<decltype(&RefBNUnpackWords)>(kBNUnpackWords)(&us, &ud, int16_t(words), wd - 1) == 1);
    Check(us == wd);
    // An odd last image byte belongs to no word, so only words * 2 bytes are compared.
    Check(memcmp(wback.data(), image.data(), wback.size()) == 0);
  }

  // Float forms on arbitrary bit patterns.
  const int32_t f32 = int32_t(n / 4), f64 = int32_t(n / 8), f16 = int32_t(n / 2), f24 = int32_t(n / 3);
  std::vector<uint8_t> raw(data + 3, data + size);
  // Room for n / 2 floats, the largest count of the three conversions that share this buffer.
  // Half-to-float must run last, as its output is what goes back to halves.
  std::vector<float> fl(size_t(f16) + 1);
  std::vector<uint16_t> halves(size_t(f32) + 1);
  std::vector<uint8_t> fp24(size_t(f32) * 3 + 3);
  K<decltype(&RefBNStepCompDoubleToFloat)>(kBNStepCompDoubleToFloat)(raw.data(), fl.data(), 1, f64, 0, 0, 8, 4);
  K<decltype(&RefBNStepCompFloatToHalf)>(kBNStepCompFloatToHalf)(raw.data(), halves.data(), 1, f32, 0, 0, 4, 2);
  K<decltype(&RefBNStepCompFloatToFP24)>(kBNStepCompFloatToFP24)(raw.data(), fp24.data(), 1, f32, 0, 0, 4, 3);
  K<decltype(&RefBNStepCompFP24ToFloat)>(kBNStepCompFP24ToFloat)(raw.data(), fl.data(), 1, f24, 0, 0, 3, 4);
  K<decltype(&RefBNStepCompHalfToFloat)>(kBNStepCompHalfToFloat)(raw.data(), fl.data(), 1, f16, 0, 0, 2, 4);
  std::vector<uint16_t> again(size_t(f16) + 1);
  K<decltype(&RefBNStepCompFloatToHalf)>(kBNStepCompFloatToHalf)(fl.data(), again.data(), 1, f16, 0, 0, 4, 2);
  for (int32_t i = 0; i < f16; ++i) {
    uint16_t h;
    memcpy(&h, raw.data() + 2 * i, 2);
    // Every 16-bit pattern, NaNs included, must return unchanged, except negative zero (0x8000),
    // which must come back as 0.
    Check(again[size_t(i)] == (h == 0x8000 ? 0 : h));
  }
  return 0;
}
