// EncoderCodingTest.cpp - colour conversion, forward DCT, quantisation and Huffman coding of the encoder.
#include "formats/jpeg/source/JPEGEncoderColor.h"
#include "formats/jpeg/source/JPEGEncoderDCT.h"
#include "formats/jpeg/source/JPEGEncoderHuffman.h"

#include "formats/jpeg/DexJPEG.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace DexJPEG::Impl;

namespace {

// Converts a whole one-band image and answers the planes.
struct Converted {
  // Samples are stored block by block, 64 in a row for each 8 x 8 block, and not as image rows.
  std::vector<int16_t> planes[4];
  uint32_t blocksPerRow[4] = {};
  // Finds the block first, then the sample in it. With 2 blocks per row, (9, 10) lies in block 1 *
  // 2 + 1 = 3 at row 2, column 1, which is index 3 * 64 + 17 = 209.
  int16_t At(int c, uint32_t x, uint32_t y) const {
    return planes[c][((y / 8) * blocksPerRow[c] + x / 8) * 64 + (y % 8) * 8 + x % 8];
  }
};

Converted ConvertContent(EncoderColorModel model, const DexJPEGImageContent& band, uint16_t width, uint16_t height,
                         int components, const uint8_t* h, const uint8_t* v) {
  // Repeating this for every conversion is fine, since an init on a library already set up keeps
  // the first records and succeeds.
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  ConverterLayout layout;
  layout.width = width;
  layout.height = height;
  layout.components = uint8_t(components);
  for (int c = 0; c < components; ++c) {
    layout.h[c] = h[c];
    layout.v[c] = v[c];
    layout.maxH = std::max(layout.maxH, h[c]);
    layout.maxV = std::max(layout.maxV, v[c]);
  }
  // Rounds the width up to whole MCUs: 9 pixels with maxH 2 give (9 + 15) / 16 = 1, and 53 pixels
  // with maxH 1 give 60 / 8 = 7.
  layout.mcusPerRow = (width + 8u * layout.maxH - 1) / (8u * layout.maxH);
  // One MCU row is converted whatever the height, so the planes have room for 8 * maxV rows and a
  // taller image is covered only that far.
  layout.mcuRows = 1;
  std::unique_ptr<ColorConverter> converter(ColorConverter::Create(model, layout));
  Converted out;
  BandPlanes planes;
  for (int c = 0; c < components; ++c) {
    out.blocksPerRow[c] = layout.mcusPerRow * h[c];
    // The filler makes a sample that the converter leaves unwritten stand out. Zero would not do,
    // as it is the expected chroma of white, black and grey.
    out.planes[c].assign(size_t(out.blocksPerRow[c]) * v[c] * 64, 0x5555);
    // The converter writes through raw pointers into these vectors, so they must not be resized
    // between here and the end of ConvertBand.
    planes.planes[c] = out.planes[c].data();
    planes.blocksPerRow[c] = out.blocksPerRow[c];
  }
  converter->ConvertBand(band, height, 0, 0, planes);
  return out;
}

Converted Convert(EncoderColorModel model, const std::vector<uint8_t>& pixels, uint16_t width, uint16_t height,
                  int components, const uint8_t* h, const uint8_t* v) {
  DexJPEGImageContent band{};
  // Channel c starts at byte c of the interleaved pixels. The cast is needed because the content
  // record has writable pointers, the decoder using the same record for its output.
  for (int c = 0; c < components; ++c) band.channels[c] = const_cast<uint8_t*>(pixels.data()) + c;
  band.pixelStride = components;
  band.rowStride = width * components;
  band.channelCount = uint8_t(components);
  return ConvertContent(model, band, width, height, components, h, v);
}

const uint8_t kOnes[4] = {1, 1, 1, 1};

TEST(EncoderColor, PixelValues) {
  struct Case {
    uint8_t r, g, b;
    int16_t y, cb, cr;
  };
  // Samples are level-shifted and scaled by 256: white is (255 - 128) * 256 = 32512 and black is
  // -128 * 256 = -32768. The chroma peak 32640 is 127.5 * 256.
  const Case kCases[] = {
      {255, 255, 255, 32512, 0, 0},
      {0, 0, 0, -32768, 0, 0},
      {255, 0, 0, -13133, -10965, 32640},
      {0, 0, 255, -25373, 32640, -5355},
  };
  for (const Case& c : kCases) {
    const std::vector<uint8_t> pixel(8 * 8 * 3, 0);
    std::vector<uint8_t> image(pixel);
    for (size_t i = 0; i < image.size(); i += 3) {
      image[i] = c.r;
      image[i + 1] = c.g;
      image[i + 2] = c.b;
    }
    // The image is one flat colour, so any position would do; (3, 5) also shows that samples away
    // from the block's corner are filled.
    const Converted out = Convert(EncoderColorModel::RGB, image, 8, 8, 3, kOnes, kOnes);
    EXPECT_EQ(out.At(0, 3, 5), c.y);
    EXPECT_EQ(out.At(1, 3, 5), c.cb);
    EXPECT_EQ(out.At(2, 3, 5), c.cr);
  }
  // CMYK 0,0,0,0 is white with a K sample of (0 - 128) x 256.
  const Converted cmyk = Convert(EncoderColorModel::CMYK, std::vector<uint8_t>(8 * 8 * 4, 0), 8, 8, 4, kOnes, kOnes);
  EXPECT_EQ(cmyk.At(0, 0, 0), 32512);
  EXPECT_EQ(cmyk.At(1, 0, 0), 0);
  EXPECT_EQ(cmyk.At(2, 0, 0), 0);
  EXPECT_EQ(cmyk.At(3, 0, 0), -32768);
  const Converted grey = Convert(EncoderColorModel::Grey, std::vector<uint8_t>(64, 200), 8, 8, 1, kOnes, kOnes);
  EXPECT_EQ(grey.At(0, 7, 7), (200 - 128) * 256);
}

// 9 x 3 pixels at 4:2:0 fill a 16 x 16 MCU: columns 9..15 repeat column 8 and
// rows 3..15 repeat row 2; chroma averages 2x2 windows, truncating.
TEST(EncoderColor, PaddingAndTruncatingAverages) {
  const uint8_t h[3] = {2, 1, 1}, v[3] = {2, 1, 1};
  std::vector<uint8_t> image(9 * 3 * 3);
  // The largest value is 10 * 8 + 50 * 2 + 2 = 182, so nothing wraps in the byte and neighbouring
  // pixels stay distinct.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x)
      for (int c = 0; c < 3; ++c) image[size_t(y * 9 + x) * 3 + c] = uint8_t(10 * x + 50 * y + c);
  // The window at columns 0..1, rows 0..1 of blue: 2, 12, 52, 63 -> sum 129 -> 32.
  image[(1 * 9 + 1) * 3 + 2] = 63;
  const Converted out = Convert(EncoderColorModel::RGB, image, 9, 3, 3, h, v);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      const uint32_t sx = std::min(x, 8u), sy = std::min(y, 2u);
      const uint8_t* p = &image[(sy * 9 + sx) * 3];
      ASSERT_EQ(out.At(0, x, y), EncoderLuma(p[0], p[1], p[2])) << x << "," << y;
    }
  EXPECT_EQ(out.At(1, 0, 0), EncoderCb((0 + 10 + 50 + 60) / 4, (1 + 11 + 51 + 61) / 4, 32));
  // Window at columns 8..9 (both column 8), rows 2..3 (both row 2).
  const uint8_t* last = &image[(2 * 9 + 8) * 3];
  // Chroma sample (4, 1) covers a window whose four positions all fall on the last pixel, so its
  // average is that pixel's own 180, 181, 182.
  EXPECT_EQ(out.At(2, 4, 1), EncoderCr(last[0], last[1], last[2]));
}

TEST(EncoderColor, AverageTruncates) {
  // Averages of 1, 1, 1, 2 are 1 for every channel.
  const uint8_t h[3] = {2, 1, 1}, v[3] = {2, 1, 1};
  std::vector<uint8_t> image(16 * 16 * 3, 1);
  // Raises only pixel (1, 1), the last of the first 2 x 2 window: 1 + 1 + 1 + 2 = 5, and 5 / 4
  // truncates to 1.
  for (int c = 0; c < 3; ++c) image[(1 * 16 + 1) * 3 + size_t(c)] = 2;
  const Converted out = Convert(EncoderColorModel::RGB, image, 16, 16, 3, h, v);
  EXPECT_EQ(out.At(1, 0, 0), EncoderCb(1, 1, 1));
  EXPECT_EQ(out.At(2, 0, 0), EncoderCr(1, 1, 1));
}

// Interleaved layouts (read 16 pixels at a time where the processor can)
// give exactly the planes that separate planes give, edges included.
void ExpectPixelLayoutsAgree(uint16_t w) {
  // Sixteen rows fill the band at luma factor 2. At factor 1 the band holds the first eight of
  // them.
  const uint16_t h = 16;
  std::vector<uint8_t> planar[4];
  uint32_t state = 9;
  for (auto& plane : planar) {
    plane.resize(size_t(w) * h);
    // A fixed seed makes the bytes the same in every run. The unsigned state wraps at 32 bits, and
    // its top byte is used because the low bits of such a generator repeat after short periods.
    for (uint8_t& b : plane) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
  }
  // The factors are passed for both directions, so `luma` halves components 1 and 2 in width and
  // height and keeps 0 and 3 at full size. RGB reads just the first three entries.
  const uint8_t full[4] = {1, 1, 1, 1}, luma[4] = {2, 1, 1, 2};
  {
    // The same grey samples with a zero byte after each one. If the converter ignored the pixel
    // stride of 2, those zeros would end up in the plane.
    std::vector<uint8_t> spaced(planar[0].size() * 2);
    for (size_t i = 0; i < planar[0].size(); ++i) spaced[2 * i] = planar[0][i];
    DexJPEGImageContent bytes{{planar[0].data()}, 1, w, 1}, every2nd{{spaced.data()}, 2, 2 * w, 1};
    EXPECT_EQ(ConvertContent(EncoderColorModel::Grey, bytes, w, h, 1, full, full).planes[0],
              ConvertContent(EncoderColorModel::Grey, every2nd, w, h, 1, full, full).planes[0]);
  }
  for (const auto model : {EncoderColorModel::RGB, EncoderColorModel::CMYK}) {
    const int channels = model == EncoderColorModel::RGB ? 3 : 4;
    DexJPEGImageContent separate{};
    for (int c = 0; c < channels; ++c) separate.channels[c] = planar[c].data();
    separate.pixelStride = 1;
    separate.rowStride = w;
    separate.channelCount = uint8_t(channels);
    {
      // Separate planes at full resolution (read 16 samples at a time where
      // the processor can) give the equations' values in the band's eight
      // rows, the last column replicated.
      const Converted planes = ConvertContent(model, separate, w, h, channels, full, full);
      // Flipping all bits of a byte turns x into 255 - x, so C, M and Y become the R, G and B of
      // the equations. K is not flipped, just shifted and scaled as in the check of component 3.
      const int flip = model == EncoderColorModel::CMYK ? 255 : 0;
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < (w + 7u) / 8u * 8u; ++x) {
          // Clamps the column to the last real one: at width 53 the loop runs to column 55, and
          // columns 53 to 55 read column 52.
          const size_t i = size_t(y) * w + std::min<uint32_t>(x, w - 1u);
          const int r = planar[0][i] ^ flip, g = planar[1][i] ^ flip, b = planar[2][i] ^ flip;
          ASSERT_EQ(planes.At(0, x, y), EncoderLuma(r, g, b)) << channels << " channels at " << x << "," << y;
          ASSERT_EQ(planes.At(1, x, y), EncoderCb(r, g, b)) << channels << " channels at " << x << "," << y;
          ASSERT_EQ(planes.At(2, x, y), EncoderCr(r, g, b)) << channels << " channels at " << x << "," << y;
          if (channels == 4) ASSERT_EQ(planes.At(3, x, y), (planar[3][i] - 128) * 256) << x << "," << y;
        }
    }
    // Channel c at byte offsets[c] of a pixel of `stride` bytes.
    struct Layout {
      int stride;
      int offsets[4];
    };
    // Pixels of three and four bytes, in forward and reversed channel order, and with channel 0
    // starting at byte 1. For RGB the fourth offset is not read.
    const Layout kLayouts[] = {{3, {0, 1, 2, 0}}, {3, {2, 1, 0, 0}}, {4, {1, 2, 3, 0}}, {4, {0, 1, 2, 3}}, {4, {3, 2, 1, 0}}};
    for (const Layout& l : kLayouts) {
      // Four channels do not fit a three-byte pixel, so CMYK runs with the three layouts of stride
      // 4 and RGB with all five.
      if (l.stride < channels) continue;
      // The filler stays in the byte of a four-byte RGB pixel that belongs to no channel. Were it
      // read as a colour, the planes would differ from those of the separate layout.
      std::vector<uint8_t> interleaved(size_t(w) * h * l.stride, 0xEE);
      DexJPEGImageContent band{};
      for (int c = 0; c < channels; ++c) {
        // With stride 4 and offsets 3, 2, 1, 0, channel 0 of pixel 2 goes to byte 2 * 4 + 3 = 11.
        for (size_t i = 0; i < planar[c].size(); ++i) interleaved[i * l.stride + l.offsets[c]] = planar[c][i];
        band.channels[c] = interleaved.data() + l.offsets[c];
      }
      band.pixelStride = l.stride;
      band.rowStride = w * l.stride;
      band.channelCount = uint8_t(channels);
      for (const uint8_t* factors : {full, luma}) {
        SCOPED_TRACE(testing::Message() << channels << " channels, stride " << l.stride << ", offset "
                                        << l.offsets[0] << ", factor " << int(factors[0]));
        const Converted a = ConvertContent(model, band, w, h, channels, factors, factors);
        const Converted b = ConvertContent(model, separate, w, h, channels, factors, factors);
        for (int c = 0; c < channels; ++c) EXPECT_EQ(a.planes[c], b.planes[c]) << "component " << c;
      }
    }
  }
}

// Also where a row ends with a whole group of 16, whose loads may end at the
// buffer's end.
TEST(EncoderColor, PixelLayoutsAgree) {
  // 53 is three groups of 16 and a rest of 5, which also needs edge replication; 64 is exactly
  // four groups.
  for (const uint16_t w : {uint16_t(53), uint16_t(64)}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    ExpectPixelLayoutsAgree(w);
  }
}

// Windows other than 1 and 2 wide or high go through the floating-point equations.
TEST(EncoderColor, WideWindowsUseFloatingPoint) {
  // The MCU is 24 x 8 pixels: luma is kept at full size while each chroma sample averages a window
  // 3 wide and 1 high.
  const uint8_t h[3] = {3, 1, 1}, v[3] = {1, 1, 1};
  std::vector<uint8_t> image(24 * 8 * 3);
  for (size_t i = 0; i < image.size(); i += 3) {
    image[i] = 200;
    image[i + 1] = 30;
    image[i + 2] = 90;
  }
  const Converted rgb = Convert(EncoderColorModel::RGB, image, 24, 8, 3, h, v);
  // Gives 88.17. Cb is then 1.83 / 1.772 = 1.03, rounded to 1 and stored as 256; Cr is 111.83 /
  // 1.402 = 79.76, rounded to 80 and stored as 20480. Rounding comes before the scaling, so the
  // results are whole multiples of 256.
  const double luma = 0.299 * 200 + 0.587 * 30 + 0.114 * 90 + 0.5;
  EXPECT_EQ(rgb.At(0, 0, 0), EncoderLuma(200, 30, 90));  // luma keeps its 1x1 window
  EXPECT_EQ(rgb.At(1, 0, 0), int16_t(std::round((90 - luma) / 1.772) * 256));
  EXPECT_EQ(rgb.At(2, 0, 0), int16_t(std::round((200 - luma) / 1.402) * 256));
}

EncoderQuantSlot Slot(uint16_t value) {
  EncoderQuantSlot slot;
  slot.present = true;
  for (float& q : slot.table) q = value;
  // Has to follow the filling of the table, because the reciprocals are derived from its values.
  PrepareQuantSlot(&slot);
  return slot;
}

TEST(EncoderDCT, FlatBlocksAndReciprocals) {
  const EncoderQuantSlot one = Slot(1);
  EXPECT_EQ(one.reciprocals[0], 8192);
  for (int form = 0; form <= BestForwardDCTForm(); ++form) {
    SCOPED_TRACE(form);
    SetForwardDCTForm(form);
    int16_t block[64];
    std::fill(block, block + 64, 0);
    // Input and output are the same array, so this also checks that a form does not overwrite
    // samples it still has to read.
    ForwardDCTQuantize(block, one, block);
    for (int16_t c : block) EXPECT_EQ(c, 0);
    std::fill(block, block + 64, int16_t(32512));
    ForwardDCTQuantize(block, one, block);
    // The samples stand for 127, and the DC coefficient of a flat block is 8 times its level: 8 *
    // 127 = 1016.
    EXPECT_EQ(block[0], 1016);
    for (int k = 1; k < 64; ++k) EXPECT_EQ(block[k], 0) << k;
  }
  // The chosen form is shared state that outlives the test, so the last one forced by the loop is
  // not left in place for later tests.
  SetForwardDCTForm(-1);
}

// The vector forms give exactly the plain form's coefficients, and all agree
// with the DCT's definition to within the precision of its constants.
TEST(EncoderDCT, FormsAgreeWithPlainAndWithDefinition) {
  // The engine's sequence is fixed by the C++ standard, and the plain remainders below keep it so,
  // unlike the library's distributions. A failing trial number can therefore be reproduced
  // elsewhere.
  std::mt19937 random(5);
  const EncoderQuantSlot slots[] = {Slot(1), Slot(3), Slot(1), Slot(1)};
  EncoderQuantSlot varied;
  // Divisors from 1 to 40 that differ between neighbours, such as 1, 8, 15 for j = 0, 1, 2, so a
  // divisor applied at the wrong position shows up.
  for (int j = 0; j < 64; ++j) varied.table[j] = float(1 + (j * 7) % 40);
  PrepareQuantSlot(&varied);
  for (int trial = 0; trial < 400; ++trial) {
    int16_t samples[64];
    // Four kinds of block: random levels, a checkerboard of 0 and 255, random extremes, and
    // near-grey levels from 124 to 132. The extremes push the intermediate sums of the 16-bit
    // arithmetic furthest.
    const int kind = trial % 4;
    for (int i = 0; i < 64; ++i) {
      int v;
      if (kind == 0) {
        v = int(random() % 256);
      } else if (kind == 1) {
        v = (i + (i / 8)) % 2 ? 255 : 0;
      } else if (kind == 2) {
        v = int(random() % 2) * 255;
      } else {
        v = 128 + int(random() % 9) - 4;
      }
      samples[i] = int16_t((v - 128) * 256);
    }
    // Every fifth trial takes the varied table; the others alternate between divisors 1 and 3 by
    // parity.
    const EncoderQuantSlot& slot = trial % 5 == 0 ? varied : slots[trial % 2];
    int16_t plain[64];
    ForwardDCTQuantizePlain(samples, slot, plain);
    for (int form = 1; form <= BestForwardDCTForm(); ++form) {
      SetForwardDCTForm(form);
      int16_t vector[64];
      ForwardDCTQuantize(samples, slot, vector);
      for (int k = 0; k < 64; ++k) ASSERT_EQ(vector[k], plain[k]) << "form " << form << " trial " << trial << " k " << k;
    }
    // The definition is compared only where the divisors are 1, as the coefficients are then not
    // scaled down. The slot is recognised by its address: trial 6 goes on from here, while trial 7
    // used divisor 3 and ends.
    if (&slot != &slots[0]) continue;
    double exact[64], largest = 0;
    for (int k = 0; k < 64; ++k) {
      // Output k is in zig-zag order, so it is mapped to its row-by-row position j first. Here u
      // is the vertical frequency, paired with y, and v the horizontal one, paired with x.
      const int j = kEncoderZigZag[k], u = j / 8, v = j % 8;
      double sum = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          sum += samples[y * 8 + x] / 256.0 * std::cos((2 * y + 1) * u * M_PI / 16) * std::cos((2 * x + 1) * v * M_PI / 16);
      // Scales the sum as the JPEG transform does. A flat block of 127 gives 64 * 127 / 2 / 4 =
      // 1016, the value expected in the flat-block test.
      exact[k] = sum * (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2) / 4;
      // The tolerance grows with the block's largest coefficient: at 1000 it is 1.5 + 20 = 21.5.
      largest = std::max(largest, std::abs(exact[k]));
    }
    // The 8-bit transform constants err by up to 2% of the largest coefficient.
    for (int k = 0; k < 64; ++k) ASSERT_NEAR(plain[k], exact[k], 1.5 + 0.02 * largest) << "trial " << trial << " k " << k;
  }
  SetForwardDCTForm(-1);
}

// Huffman codes: a table with a code for each symbol of a sampled table, and
// block coding that is checked bit by bit.
EncoderHuffmanTable Sampled(bool ac) {
  EncoderHuffmanTable t;
  t.ResetCounts();
  AddSampledFloor(&t, ac);
  // Index 0 for both kinds of table. The extra count makes the frequencies uneven before the table
  // is built from them; the codes can be generated only after that.
  t.freq[ac ? 0x00 : 0] += 1000;
  BuildOptimalTable(&t);
  GenerateCodes(&t);
  return t;
}

std::string Bits(uint32_t code, int n) {
  std::string s;
  // Most significant bit first, padded to n digits: Bits(5, 4) is "0101". A length of 0 gives an
  // empty string.
  for (int i = n - 1; i >= 0; --i) s += (code >> i) & 1 ? '1' : '0';
  return s;
}

// The bit string a sink produced, without the stuffed zero bytes.
std::string SinkBits(const uint8_t* begin, const uint8_t* end) {
  std::string s;
  for (const uint8_t* p = begin; p < end; ++p) {
    s += Bits(*p, 8);
    // The encoder puts a zero byte after each 0xFF, which carries no data, so the loop steps over
    // it.
    if (*p == 0xFF) ++p;
  }
  return s;
}

TEST(EncoderHuffman, SampledTablesCodeEverySymbol) {
  const EncoderHuffmanTable dc = Sampled(false), ac = Sampled(true);
  int dcCodes = 0, acCodes = 0;
  for (int s = 0; s < 256; ++s) {
    dcCodes += dc.size[s] ? 1 : 0;
    acCodes += ac.size[s] ? 1 : 0;
    EXPECT_LE(ac.size[s], 16);
  }
  // Twelve DC symbols are the bit sizes 0 to 11. The 162 AC symbols are 16 run lengths times 10
  // sizes, plus end of block (0x00) and the run of 16 zeros (0xF0).
  EXPECT_EQ(dcCodes, 12);
  EXPECT_EQ(acCodes, 162);
  EXPECT_EQ(dc.valueCount, 12);
  // No code is all ones.
  for (int s = 0; s < 256; ++s) {
    if (ac.size[s]) {
      // For a code of 4 bits the forbidden value is 15. Symbols of size 0 have no code and are
      // left out.
      EXPECT_NE(ac.code[s], (1u << ac.size[s]) - 1);
    }
  }
}

TEST(EncoderHuffman, BlockCoding) {
  const EncoderHuffmanTable dc = Sampled(false), ac = Sampled(true);
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> coefficients;  // (zig-zag index, value)
    // DC value of the preceding block. The difference is what gets coded: DC 8 after predictor 7
    // is coded as +1.
    int16_t predictor;
    std::string expected;
  };
  auto code = [](const EncoderHuffmanTable& t, int symbol) { return Bits(t.code[symbol], t.size[symbol]); };
  // Each value is a symbol giving its bit size, then that many bits; a negative one is stored as
  // value - 1, so -3 becomes 00 in two bits. The 62 zeros before coefficient 63 are three runs of
  // 16 and a run of 14, hence 0xE2. No end-of-block code follows, as the block is full.
  const Case kCases[] = {
      {"DC only", {{0, 5}}, 0, code(dc, 3) + "101" + code(ac, 0x00)},
      {"DC -1", {{0, -1}}, 0, code(dc, 1) + "0" + code(ac, 0x00)},
      {"DC +1", {{0, 8}}, 7, code(dc, 1) + "1" + code(ac, 0x00)},
      {"coefficient 63 after 62 zeros", {{63, -3}}, 0,
       code(dc, 0) + code(ac, 0xF0) + code(ac, 0xF0) + code(ac, 0xF0) + code(ac, 0xE2) + "00"},
      {"run of 16 before a coefficient", {{17, 1}}, 0, code(dc, 0) + code(ac, 0xF0) + code(ac, 0x01) + "1" + code(ac, 0x00)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int16_t block[64] = {};
    for (auto [k, value] : c.coefficients) block[k] = int16_t(value);
    uint8_t buffer[1024];
    BitSink sink;
    sink.next = buffer;
    int16_t predictor = c.predictor;
    CodeSequentialBlock(sink, block, &predictor, dc, ac);
    EXPECT_EQ(predictor, block[0]);
    sink.Flush();
    // The outer remainder covers a length that is already a multiple of 8, which needs no padding;
    // 13 bits get three ones.
    const std::string padding((8 - c.expected.size() % 8) % 8, '1');
    EXPECT_EQ(SinkBits(buffer, sink.next), c.expected + padding);
  }
}

TEST(EncoderHuffman, BitOutputStuffsAndPadsWithOnes) {
  uint8_t buffer[64];
  BitSink sink;
  sink.next = buffer;
  // These 31 bits are seven zeros and 24 ones, which gives 0x01 and then 23 ones. The leading 1 of
  // 0xABCD completes the third 0xFF, and its other 15 bits with the final 0 make 0x57 0x9A. The 48
  // bits end on a byte boundary, so Flush adds no padding.
  sink.Put(0x00FFFFFF, 31);
  sink.Put(0xABCD, 16);
  sink.Put(0, 1);
  sink.Flush();
  EXPECT_EQ(std::vector<uint8_t>(buffer, sink.next),
            (std::vector<uint8_t>{0x01, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x57, 0x9A}));
  // Whole words of ones, and codes that straddle a word.
  sink.next = buffer;
  // Only the output pointer was reset, so this relies on Flush having left no pending bits in the
  // sink. The 96 ones become twelve stuffed 0xFF bytes.
  for (int i = 0; i < 3; ++i) sink.Put(0xFFFFFFFF, 32);
  sink.Put(0x5, 3);
  sink.Flush();
  std::vector<uint8_t> expected;
  for (int i = 0; i < 12; ++i) expected.insert(expected.end(), {0xFF, 0x00});
  // The bits 101 and five padding ones: 10111111.
  expected.push_back(0xBF);
  EXPECT_EQ(std::vector<uint8_t>(buffer, sink.next), expected);
  // A last partial byte of ones becomes FF 00.
  BitSink ones;
  ones.next = buffer;
  ones.Put(0x7, 3);
  ones.Flush();
  EXPECT_EQ(std::vector<uint8_t>(buffer, ones.next), (std::vector<uint8_t>{0xFF, 0x00}));
}

// Counts shaped like the Fibonacci numbers would need codes over 32 bits; the
// table still comes out as a complete prefix code of at most 16 bits.
TEST(EncoderHuffman, SkewedCountsStayWithinSixteenBits) {
  EncoderHuffmanTable t;
  t.ResetCounts();
  uint64_t a = 1, b = 1;
  for (int s = 0; s < 40; ++s) {
    // The 40th count is 102334155, so it fits; the limit matters if the loop is extended past 47
    // symbols.
    t.freq[s] = uint32_t(std::min<uint64_t>(a, 0xFFFFFFFFu));
    const uint64_t next = a + b;
    a = b;
    b = next;
  }
  BuildOptimalTable(&t);
  GenerateCodes(&t);
  EXPECT_EQ(t.valueCount, 40);
  double kraft = 0;
  for (int s = 0; s < 40; ++s) {
    ASSERT_GE(t.size[s], 1);
    ASSERT_LE(t.size[s], 16);
    // Adds up the share of the code space each code takes, exactly, since the sizes are at most
    // 16. The sum has to stay below 1 and not just reach it, because the all-ones code is kept
    // free.
    kraft += std::ldexp(1.0, -t.size[s]);
  }
  EXPECT_LT(kraft, 1.0);
}

}  // namespace
