// FileCodecTests.cpp - byte and word runs, differencing and float sample forms through the file table.
#include "formats/kernels/file/BNFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using FileCodecBytes = std::vector<uint8_t>;

// The type comes from the caller's decltype of the reference function, so it has to belong to the
// same operation as the slot index.
template <typename Fn>
Fn FileCodecSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNFile, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// Encodes one row and also checks the counting kernel against the encoder, so each test that
// encodes through here covers both.
FileCodecBytes EncodeRow(const FileCodecBytes& row) {
  // Twice the row plus 8 leaves ample room: the shortest row, one byte, already needs two bytes of
  // code.
  FileCodecBytes out(row.size() * 2 + 8, 0xEE);
  uint8_t* cursor = out.data();
  FileCodecSlot<decltype(&RefBNEncodeRLE)>(kBNEncodeRLE)(row.data(), &cursor, 1, int32_t(row.size()), int32_t(row.size()));
  // The encoder moves the cursor past its last byte, so the distance from the start is the code
  // length.
  out.resize(size_t(cursor - out.data()));
  // Starting from 5 instead of 0 shows that the kernel adds to the count and does not overwrite
  // it.
  int32_t count = 5;
  FileCodecSlot<decltype(&RefBNCountRLE)>(kBNCountRLE)(row.data(), &count, 1, int32_t(row.size()), int32_t(row.size()));
  EXPECT_EQ(count, 5 + int32_t(out.size()));
  return out;
}

// The plain model of a PackBits row decode, for round trips.
FileCodecBytes DecodeModel(const FileCodecBytes& code) {
  FileCodecBytes out;
  for (size_t i = 0; i < code.size();) {
    // The header is read as signed: h >= 0 means h + 1 literal bytes, a negative h means 1 - h
    // copies of the next byte. 0xFE is -2, so 3 copies. The value -128 is skipped without taking
    // data. Reads are not bounded, so the code must hold complete packets.
    const int h = int8_t(code[i++]);
    if (h >= 0) {
      out.insert(out.end(), code.begin() + long(i), code.begin() + long(i) + h + 1);
      i += size_t(h) + 1;
    } else if (h != -128) {
      out.insert(out.end(), size_t(1 - h), code[i++]);
    }
  }
  return out;
}

TEST(KernelsFileTest, TableIsFull) {
  for (int i = 0; i < 41; ++i) EXPECT_NE(BNFile[i], nullptr) << i;
  // Compares addresses: the lookup must return this very table, not an equal copy.
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("file"), 5), BNFile);
}

TEST(KernelsFileTest, ByteRunsEncode) {
  // The cases fix where runs begin. Two equal bytes at the start of a row make a run, but two
  // after a literal stay inside it, as in 41 42 42; three equal bytes do break the literal. A run
  // holds at most 128, so 130 equal bytes become runs of 128 (0x81) and 2 (0xFF).
  struct Case {
    FileCodecBytes row, code;
  } cases[] = {
      {{0x41, 0x41, 0x42}, {0xFF, 0x41, 0x00, 0x42}},
      {{0x41, 0x42, 0x42}, {0x02, 0x41, 0x42, 0x42}},
      {{0x41, 0x42, 0x42, 0x42, 0x43}, {0x00, 0x41, 0xFE, 0x42, 0x00, 0x43}},
      {FileCodecBytes(130, 0x41), {0x81, 0x41, 0xFF, 0x41}},
      {{7}, {0x00, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeRow(c.row), c.code);

  FileCodecBytes distinct(130);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = uint8_t(i);
  FileCodecBytes code = EncodeRow(distinct);
  // 1 + 128 bytes for the full literal and 1 + 2 for the rest make 132, with the second header at
  // index 129. ASSERT stops the test before those indexes are read from a shorter vector.
  ASSERT_EQ(code.size(), 132u);
  EXPECT_EQ(code[0], 0x7F);
  EXPECT_EQ(code[129], 0x01);
  EXPECT_EQ(DecodeModel(code), distinct);

  // Random rows with runs round-trip, and no packet crosses a 128-byte piece.
  std::mt19937 rng(7);
  for (int t = 0; t < 200; ++t) {
    FileCodecBytes row(1 + rng() % 400);
    // Two bytes in three are drawn from 0 to 2, so short runs are frequent among the literals.
    for (auto& b : row) b = uint8_t(rng() % 3 ? rng() % 3 : rng());
    EXPECT_EQ(DecodeModel(EncodeRow(row)), row);
  }
}

TEST(KernelsFileTest, ByteRunsDecode) {
  auto decode = FileCodecSlot<decltype(&RefBNDecodeRLE)>(kBNDecodeRLE);
  {
    const FileCodecBytes code = {0x80, 0xFF, 0x41};
    const uint8_t* in = code.data();
    FileCodecBytes dst(2, 0);
    // The last argument points at the final code byte itself, not one past it.
    EXPECT_EQ(decode(&in, dst.data(), 1, 2, 2, &code.back()), 1);
    EXPECT_EQ(dst, (FileCodecBytes{0x41, 0x41}));
    // The caller's row pointer must come back unchanged, unlike the encoder's cursor.
    EXPECT_EQ(in, code.data());
  }
  {
    const FileCodecBytes code = {0xFE, 0x41};  // a run of 3 for a width of 2
    const uint8_t* in = code.data();
    FileCodecBytes dst(2, 0);
    EXPECT_EQ(decode(&in, dst.data(), 1, 2, 2, &code.back()), 0);
  }
  // Truncated packets: the header is inside the code but its data is not.
  for (const FileCodecBytes& code : {FileCodecBytes{0x03, 1, 2}, FileCodecBytes{0xFD}, FileCodecBytes{0x00, 9, 0x05}}) {
    // 0x03 wants four bytes and finds two, 0xFD has no byte to repeat, and 0x00, 9 is a whole
    // packet followed by the header 0x05 with nothing behind it.
    const uint8_t* in = code.data();
    FileCodecBytes dst(4, 0);
    EXPECT_EQ(decode(&in, dst.data(), 1, 4, 4, &code.back()), 0);
  }
  // Two rows with pointers of their own, in one code block that the last byte bounds
  // (the second row first, so that the rows need not follow one another).
  const FileCodecBytes code = {0xFF, 9, 0x01, 5, 6};
  const uint8_t* rows[2] = {code.data() + 2, code.data()};
  // The rows are 2 wide but 3 bytes apart, so the third byte of each must keep its 0xAA.
  FileCodecBytes dst(6, 0xAA);
  EXPECT_EQ(decode(rows, dst.data(), 2, 2, 3, &code.back()), 1);
  EXPECT_EQ(dst, (FileCodecBytes{5, 6, 0xAA, 9, 9, 0xAA}));
}

TEST(KernelsFileTest, PackBitsDecode) {
  auto decode = FileCodecSlot<decltype(&RefBNDecodePackBits)>(kBNDecodePackBits);
  FileCodecBytes dst(129, 0);
  // Here 0x80 is a run of 129 and not a skipped byte as in the row decoder above, so the two
  // kernels can't stand in for each other.
  const FileCodecBytes code = {0x80, 0x41};
  EXPECT_EQ(decode(code.data(), dst.data(), 2, 129), 1);
  EXPECT_EQ(dst, FileCodecBytes(129, 0x41));
  // Leftover source bytes are ignored; a packet longer than the room fails; a short source fails.
  const FileCodecBytes two = {0x01, 1, 2, 0x00, 3};
  FileCodecBytes out(2, 0);
  EXPECT_EQ(decode(two.data(), out.data(), 5, 2), 1);
  EXPECT_EQ(out, (FileCodecBytes{1, 2}));
  // The first literal holds two bytes and the room is one.
  EXPECT_EQ(decode(two.data(), out.data(), 5, 1), 0);
  FileCodecBytes three(3, 0);
  // Three source bytes hold one complete packet, which fills only 2 of the 3 places.
  EXPECT_EQ(decode(two.data(), three.data(), 3, 3), 0);
  // Here the source ends inside the literal, after the first of its two bytes.
  EXPECT_EQ(decode(two.data(), three.data(), 2, 2), 0);
}

FileCodecBytes PackWords(const std::vector<uint16_t>& words) {
  // A word alone costs at most a header and two bytes, hence three bytes a word.
  FileCodecBytes out(words.size() * 3 + 4, 0);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(words.data());
  uint8_t* d = out.data();
  // Both pointers are passed by address and advanced. The count is 16-bit signed, so a test may
  // pass at most 32767 words.
  FileCodecSlot<decltype(&RefBNPackWords)>(kBNPackWords)(&s, &d, int16_t(words.size()));
  EXPECT_EQ(s, reinterpret_cast<const uint8_t*>(words.data() + words.size()));
  out.resize(size_t(d - out.data()));
  return out;
}

// The code must not be empty, because its last byte is passed as the bound. The kernel's result
// goes to ok, and words it does not reach keep 0xEEEE.
std::vector<uint16_t> UnpackWords(const FileCodecBytes& code, size_t count, int32_t* ok) {
  std::vector<uint16_t> out(count, 0xEEEE);
  const uint8_t* s = code.data();
  uint8_t* d = reinterpret_cast<uint8_t*>(out.data());
  *ok = FileCodecSlot<decltype(&RefBNUnpackWords)>(kBNUnpackWords)(&s, &d, int16_t(count), &code.back());
  return out;
}

TEST(KernelsFileTest, WordRuns) {
  // Two equal words stay a literal even at the start, unlike two equal bytes; a run needs three.
  // Headers count words, and the data keeps its order in memory, low byte first.
  EXPECT_EQ(PackWords({1, 1}), (FileCodecBytes{0x01, 1, 0, 1, 0}));
  EXPECT_EQ(PackWords({1, 1, 1}), (FileCodecBytes{0xFE, 1, 0}));
  EXPECT_EQ(PackWords({1, 2, 2, 2}), (FileCodecBytes{0x00, 1, 0, 0xFE, 2, 0}));
  EXPECT_EQ(PackWords(std::vector<uint16_t>(130, 0x0102)), (FileCodecBytes{0x81, 2, 1, 0x01, 2, 1, 2, 1}));

  std::mt19937 rng(3);
  for (int t = 0; t < 200; ++t) {
    std::vector<uint16_t> words(1 + rng() % 300);
    for (auto& w : words) w = uint16_t(rng() % 4 ? rng() % 2 : rng());
    int32_t ok = 0;
    EXPECT_EQ(UnpackWords(PackWords(words), words.size(), &ok), words);
    EXPECT_EQ(ok, 1);
  }
  // A run longer than the words still needed is cut to them.
  int32_t ok = 0;
  // 0xFC is a run of 5, of which only 2 are written, and the result is still success. The byte-run
  // decoder fails in this case.
  EXPECT_EQ(UnpackWords({0xFC, 7, 0}, 2, &ok), (std::vector<uint16_t>{7, 7}));
  EXPECT_EQ(ok, 1);
  // Truncated literal and run data fail.
  UnpackWords({0x02, 1, 0, 2}, 3, &ok);
  EXPECT_EQ(ok, 0);
  UnpackWords({0xFE, 1}, 3, &ok);
  EXPECT_EQ(ok, 0);
}

TEST(KernelsFileTest, ConstRowsAndBufferSize) {
  int32_t counts[2] = {1, 2};
  // 129 equal bytes take a run of 128 and a literal of 1, two bytes each. That 4 is returned and
  // also added to the counts, so 1 becomes 5.
  EXPECT_EQ(FileCodecSlot<decltype(&CCountConstRLE)>(kBNCountConstRLE)(counts, 2, 129), 4);
  EXPECT_EQ(counts[0], 5);
  FileCodecBytes out(8, 0);
  uint8_t* cursor = out.data();
  // Only the low byte of the value, 0x34, is stored.
  FileCodecSlot<decltype(&CEncodeConstRLE)>(kBNEncodeConstRLE)(0x1234, &cursor, 1, 129);
  EXPECT_EQ(cursor - out.data(), 4);
  EXPECT_EQ(FileCodecBytes(out.begin(), out.begin() + 4), (FileCodecBytes{0x81, 0x34, 0x00, 0x34}));

  auto size = FileCodecSlot<decltype(&CFileBufferSize)>(kBNFileBufferSize);
  // A negative size gives 32768, a small one is raised to 1024 and 40000 is held to 32768. With
  // the large second argument of the last case the result goes past that.
  EXPECT_EQ(size(-1, 0), 32768);
  EXPECT_EQ(size(100, 0), 1024);
  EXPECT_EQ(size(40000, 0), 32768);
  EXPECT_EQ(size(1 << 30, 1 << 20), 36864);
}

TEST(KernelsFileTest, SmallSamples) {
  FileCodecBytes out(4, 0xEE);
  FileCodecSlot<decltype(&RefBNMove8to2Row)>(kBNMove8to2Row)(FileCodecBytes{1, 2, 3}.data(), out.data(), 3);
  // Samples fill a byte from the top: 01 10 11 and two zero bits make 0x6C. The next byte must
  // stay untouched.
  EXPECT_EQ(out[0], 0x6C);
  EXPECT_EQ(out[1], 0xEE);
  FileCodecSlot<decltype(&RefBNMove8to2Row)>(kBNMove8to2Row)(FileCodecBytes{3, 3, 3, 3, 1}.data(), out.data(), 5);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0x40);
  FileCodecSlot<decltype(&RefBNMove8to4Row)>(kBNMove8to4Row)(FileCodecBytes{1, 2, 15}.data(), out.data(), 3);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0xF0);

  const FileCodecBytes packed = {0x12, 0x34, 0xE4};
  FileCodecBytes row(3);
  // The last argument is the first sample to read, so the leading 1 of 0x12 is passed over.
  FileCodecSlot<decltype(&RefBNMove4to8Row)>(kBNMove4to8Row)(packed.data(), row.data(), 3, 1);
  EXPECT_EQ(row, (FileCodecBytes{2, 3, 4}));
  FileCodecSlot<decltype(&RefBNMove2to8Row)>(kBNMove2to8Row)(packed.data() + 2, row.data(), 3, 1);
  EXPECT_EQ(row, (FileCodecBytes{2, 1, 0}));

  // Start 0 and step 2 pick the nibbles 1, 3 and 14. These kernels also stretch to the full range,
  // here times 17, so the 0xEE expected below is 14 * 17 and not filler.
  FileCodecSlot<decltype(&RefBNStepMove4to8)>(kBNStepMove4to8)(packed.data(), row.data(), 1, 3, 0, 2, 3, 3, 1);
  EXPECT_EQ(row, (FileCodecBytes{17, 51, 0xEE}));
  FileCodecSlot<decltype(&RefBNStepMove1to8)>(kBNStepMove1to8)(FileCodecBytes{0xA0}.data(), row.data(), 1, 3, 0, 1, 1, 3, 1);
  EXPECT_EQ(row, (FileCodecBytes{255, 0, 255}));
  // 0x1B holds 0, 1, 2, 3; reading starts at sample 1, and each value is multiplied by 85.
  FileCodecSlot<decltype(&RefBNStepMove2to8)>(kBNStepMove2to8)(FileCodecBytes{0x1B}.data(), row.data(), 1, 3, 1, 1, 1, 3, 1);
  EXPECT_EQ(row, (FileCodecBytes{85, 170, 255}));

  // 12-bit: 4095, 0 and 2048 packed as FFF 000 800.
  const FileCodecBytes twelve = {0xFF, 0xF0, 0x00, 0x80, 0x00};
  std::vector<uint16_t> deep(3);
  FileCodecSlot<decltype(&RefBNStepMove12to16)>(kBNStepMove12to16)(twelve.data(), deep.data(), 1, 3, 0, 1, 5, 6);
  // The scale is 32768 / 4095, so 2048 gives 16388 and not 16384.
  EXPECT_EQ(deep, (std::vector<uint16_t>{32768, 0, 16388}));

  // 5-5-5 words.
  const std::vector<uint16_t> words = {0x7FFF, 0x0421, 0x7C00};
  FileCodecBytes r(3), g(3), b(3);
  FileCodecSlot<decltype(&RefBNSplit16Row)>(kBNSplit16Row)(words.data(), r.data(), g.data(), b.data(), 3);
  EXPECT_EQ(r, (FileCodecBytes{255, 8, 255}));
  EXPECT_EQ(g, (FileCodecBytes{255, 8, 0}));
  std::vector<uint16_t> merged(3);
  FileCodecSlot<decltype(&RefBNMerge16Row)>(kBNMerge16Row)(r.data(), g.data(), b.data(), merged.data(), 3);
  EXPECT_EQ(merged, words);

  FileCodecBytes signs = {0, 1, 0x80, 3, 0xFF};
  // The arguments after the data are step 2 and count 3: bytes 0, 2 and 4 get their top bit
  // flipped, and those between stay.
  FileCodecSlot<decltype(&RefBNToggleSigns)>(kBNToggleSigns)(signs.data(), 2, 3);
  EXPECT_EQ(signs, (FileCodecBytes{0x80, 1, 0, 3, 0x7F}));
}

TEST(KernelsFileTest, Differencing) {
  FileCodecBytes buf = {10, 20, 15, 25, 5, 30, 1, 2, 3, 4, 5, 6};
  const FileCodecBytes orig = buf;
  FileCodecSlot<decltype(&RefBNEncodeDelta)>(kBNEncodeDelta)(buf.data(), 2, 3, 2);
  // Each value loses the one two places before it, its own channel in the previous pixel, modulo
  // 256: 5 - 15 gives 246. The second row starts afresh with 1, 2.
  EXPECT_EQ(buf, (FileCodecBytes{10, 20, 5, 5, 246, 5, 1, 2, 2, 2, 2, 2}));
  FileCodecSlot<decltype(&RefBNDecodeDelta)>(kBNDecodeDelta)(buf.data(), 2, 3, 2);
  EXPECT_EQ(buf, orig);

  std::vector<uint16_t> deep = {100, 50, 0, 65535};
  FileCodecSlot<decltype(&RefBNEncodeDelta16)>(kBNEncodeDelta16)(deep.data(), 1, 4, 1);
  // Wraps at 16 bits: 50 - 100 is stored as 65486.
  EXPECT_EQ(deep, (std::vector<uint16_t>{100, 65486, 65486, 65535}));
  FileCodecSlot<decltype(&RefBNDecodeDelta16)>(kBNDecodeDelta16)(deep.data(), 1, 4, 1);
  EXPECT_EQ(deep, (std::vector<uint16_t>{100, 50, 0, 65535}));

  // Float rows: planes most significant first, then an 8-bit difference across the planes.
  std::vector<float> f = {1.0f, -2.5f, 3.25f, 0.0f, 7.0f, 8.0f};
  std::vector<float> fo = f;
  // The scratch space holds one row: 3 floats of 4 bytes.
  FileCodecBytes scratch(12);
  auto* bytes = reinterpret_cast<uint8_t*>(f.data());
  FileCodecSlot<decltype(&RefBNEncodeFPDelta)>(kBNEncodeFPDelta)(bytes, 2, 3, 1, 4, scratch.data());
  // Model of row 0: planes then differences.
  FileCodecBytes model(12);
  for (int p = 0; p < 4; ++p)
    for (int j = 0; j < 3; ++j) model[size_t(p * 3 + j)] = reinterpret_cast<uint8_t*>(fo.data())[j * 4 + 3 - p];
  // Runs backwards so that each byte is reduced by its neighbour's original value. The difference
  // continues over plane borders: byte 3, the first of plane 1, loses byte 2.
  for (int i = 11; i >= 1; --i) model[size_t(i)] = uint8_t(model[size_t(i)] - model[size_t(i - 1)]);
  EXPECT_EQ(FileCodecBytes(bytes, bytes + 12), model);
  FileCodecSlot<decltype(&RefBNDecodeFPDelta)>(kBNDecodeFPDelta)(bytes, 2, 3, 1, 4, scratch.data());
  EXPECT_EQ(f, fo);
}

// Copying the bytes keeps the exact bit pattern, including NaN payloads, without breaking the
// aliasing rules.
float Bits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
uint32_t BitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

uint16_t ToHalf(float f) {
  uint16_t h = 0;
  FileCodecSlot<decltype(&RefBNStepCompFloatToHalf)>(kBNStepCompFloatToHalf)(&f, &h, 1, 1, 4, 2, 4, 2);
  return h;
}

TEST(KernelsFileTest, HalfFloats) {
  // 65520 lies halfway between the largest half, 65504, and 65536, and goes up to infinity; 65519
  // still rounds down to 65504.
  EXPECT_EQ(ToHalf(65520.0f), 0x7C00);
  EXPECT_EQ(ToHalf(65519.0f), 0x7BFF);
  // An exact tie between 0x3C00 and 0x3C01 goes up to the odd value, so ties are not rounded to
  // even here.
  EXPECT_EQ(ToHalf(1.0f + std::ldexp(1.0f, -11)), 0x3C01);
  // Too small for a half, so it becomes zero, and the sign is dropped with it.
  EXPECT_EQ(ToHalf(-std::ldexp(1.0f, -30)), 0x0000);
  EXPECT_EQ(ToHalf(-std::numeric_limits<float>::infinity()), 0xFC00);
  EXPECT_EQ(ToHalf(Bits(0x7F800001)), 0x7C00);  // a NaN with only low payload bits becomes infinity

  // Every half survives half -> float -> half; only -0 comes back as +0.
  std::vector<uint16_t> all(65536);
  for (uint32_t i = 0; i < 65536; ++i) all[i] = uint16_t(i);
  std::vector<float> floats(65536);
  // 256 rows of 256 with packed steps, so the row advance is exercised as well; the way back
  // treats the same data as a single row.
  FileCodecSlot<decltype(&RefBNStepCompHalfToFloat)>(kBNStepCompHalfToFloat)(all.data(), floats.data(), 256, 256, 512, 1024,
                                                                    2, 4);
  EXPECT_EQ(floats[1], std::ldexp(1.0f, -24));
  EXPECT_EQ(floats[0x3C00], 1.0f);
  std::vector<uint16_t> back(65536);
  FileCodecSlot<decltype(&RefBNStepCompFloatToHalf)>(kBNStepCompFloatToHalf)(floats.data(), back.data(), 1, 65536, 0, 0, 4,
                                                                    2);
  for (uint32_t i = 0; i < 65536; ++i) {
    if (i == 0x8000) {
      EXPECT_EQ(back[i], 0);
      continue;
    }
    // Bits are compared, not values, because a NaN would never equal itself.
    ASSERT_EQ(back[i], all[i]) << std::hex << i;
  }
}

FileCodecBytes ToFP24(float f) {
  FileCodecBytes b(3);
  FileCodecSlot<decltype(&RefBNStepCompFloatToFP24)>(kBNStepCompFloatToFP24)(&f, b.data(), 1, 1, 4, 3, 4, 3);
  return b;
}
float FromFP24(const FileCodecBytes& b) {
  float f;
  FileCodecSlot<decltype(&RefBNStepCompFP24ToFloat)>(kBNStepCompFP24ToFloat)(b.data(), &f, 1, 1, 3, 4, 3, 4);
  return f;
}

TEST(KernelsFileTest, FP24Floats) {
  const float inf = std::numeric_limits<float>::infinity();
  // The bytes are stored low first, so sign and exponent are in the last one.
  EXPECT_EQ(ToFP24(1.0f), (FileCodecBytes{0, 0, 0x3F}));
  EXPECT_EQ(ToFP24(inf), (FileCodecBytes{0, 0, 0x7F}));
  EXPECT_EQ(FromFP24(ToFP24(inf)), inf);
  EXPECT_EQ(ToFP24(std::ldexp(1.0f, 64)), (FileCodecBytes{0, 0, 0x7F}));
  // 2^64 already takes the infinity code, and 2^65 becomes a NaN, as the next check confirms.
  EXPECT_EQ(ToFP24(std::ldexp(1.0f, 65)), (FileCodecBytes{0xFF, 0xFF, 0x7F}));
  EXPECT_TRUE(std::isnan(FromFP24(ToFP24(std::ldexp(1.0f, 65)))));
  // Underflow gives zero but keeps the sign, unlike the half conversion.
  EXPECT_EQ(ToFP24(-std::ldexp(1.0f, -65)), (FileCodecBytes{0, 0, 0x80}));
  EXPECT_EQ(ToFP24(Bits(0x7FFFFF80)), (FileCodecBytes{0xFF, 0x7F, 0x7F}));
  EXPECT_EQ(FromFP24({0, 0x80, 0}), std::ldexp(1.0f, -63));  // denormal 0.5 x 2^-62
  // This comparison holds for either zero, so the sign bit needs the check that follows.
  EXPECT_EQ(FromFP24({0, 0, 0x80}), -0.0f);
  EXPECT_TRUE(std::signbit(FromFP24({0, 0, 0x80})));
  // Values in range keep 16 mantissa bits, truncated.
  const float v = Bits(0x40490FDB);  // pi
  // The low 7 of 23 mantissa bits are cut, turning 0FDB into 0F80; rounding would have given 1000.
  EXPECT_EQ(BitsOf(FromFP24(ToFP24(v))), 0x40490F80u);

  // Both values are exact ties between two floats and go to the even one: the first down to 1, the
  // second up to 1 + 2^-22.
  double d[2] = {1.0 + std::ldexp(1.0, -24), 1.0 + 3 * std::ldexp(1.0, -24)};
  float out[2];
  FileCodecSlot<decltype(&RefBNStepCompDoubleToFloat)>(kBNStepCompDoubleToFloat)(d, out, 1, 2, 16, 8, 8, 4);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f + std::ldexp(1.0f, -22));
}

TEST(KernelsFileTest, PictureTestsAndMask) {
  // Four bytes a pixel, alpha first. Gray needs the other three to be equal, and alpha counts as
  // present once a first byte is nonzero.
  FileCodecBytes px = {0, 5, 5, 5, 0, 255, 255, 255};
  EXPECT_EQ(FileCodecSlot<decltype(&RefBNIsPICTGray)>(kBNIsPICTGray)(px.data(), 1, 2, 8), 1);
  EXPECT_EQ(FileCodecSlot<decltype(&RefBNIsPICTBitmap)>(kBNIsPICTBitmap)(px.data(), 1, 2, 8), 0);
  EXPECT_EQ(FileCodecSlot<decltype(&RefBNPICTHasAlpha)>(kBNPICTHasAlpha)(px.data(), 1, 2, 8), 0);
  px[4] = 1;
  px[2] = 6;
  EXPECT_EQ(FileCodecSlot<decltype(&RefBNIsPICTGray)>(kBNIsPICTGray)(px.data(), 1, 2, 8), 0);
  EXPECT_EQ(FileCodecSlot<decltype(&RefBNPICTHasAlpha)>(kBNPICTHasAlpha)(px.data(), 1, 2, 8), 1);

  // Pixel 0 opaque (black rendering equals white rendering); pixel 1 half transparent black.
  const FileCodecBytes black = {0, 50, 50, 50, 0, 0, 0, 0};
  FileCodecBytes r = {50, 128}, g = {50, 128}, b = {50, 128}, mask(2);
  uint8_t transparent = 0, gray = 1, bitmap = 1;
  FileCodecSlot<decltype(&CFindPICTMask)>(kBNFindPICTMask)(black.data(), r.data(), g.data(), b.data(), mask.data(), 1, 2, 8,
                                                  2, &transparent, &gray, &bitmap);
  // The mask is 255 less the difference of the white and black renderings: 255 - (128 - 0) = 127
  // for pixel 1. Its colour is then replaced by the black it was blended from.
  EXPECT_EQ(mask, (FileCodecBytes{255, 127}));
  EXPECT_EQ(r, (FileCodecBytes{50, 0}));
  EXPECT_EQ(transparent, 1);
  EXPECT_EQ(gray, 1);
  EXPECT_EQ(bitmap, 0);

  FileCodecBytes plane = {1, 2}, acc = {3, 200};
  FileCodecSlot<decltype(&RefBNAddBitPlane)>(kBNAddBitPlane)(plane.data(), acc.data(), 1, 2, 2);
  // The accumulator is doubled and the plane added, modulo 256: 3 * 2 + 1 = 7, and 200 * 2 + 2 =
  // 402 leaves 146.
  EXPECT_EQ(acc, (FileCodecBytes{7, 146}));
}

}  // namespace
