// MapQueryTests.cpp - lookup maps, tests, constants, totals and bounds through the memory table.
#include "formats/kernels/memory/BNMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Fetches one entry of the memory table as a function of type Fn. The null check is non-fatal: it
// reports the slot number and the entry is still returned.
template <typename Fn> Fn MapQuerySlot(int slot) {
  Fn fn = BNSlot<Fn>(BNMemory, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}
// One name supplies both the function type, from the RefBN declaration, and the kBN index, so the
// signature and the slot cannot drift apart. The call goes through the table and so exercises
// whatever function is installed there.
#define MapQuerySLOT(name) MapQuerySlot<decltype(&RefBN##name)>(kBN##name)

// The arguments run source, destination, rows, columns, source row bytes, destination row bytes,
// map. A map is 256 bytes indexed by the input byte.
TEST(KernelsMapTest, ByteMapsIdentityInPlaceAndStrided) {
  uint8_t ident[256], inv[256];
  for (int i = 0; i < 256; ++i)
    ident[i] = uint8_t(i), inv[i] = uint8_t(255 - i);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(76);
  std::vector<uint8_t> a(7 * 9);
  for (auto& v : a)
    v = uint8_t(rng());
  const auto before = a;
  MapQuerySLOT(MapRect)(a.data(), a.data(), 7, 9, 9, 9, ident);
  EXPECT_EQ(a, before);
  // Strided: only columns 0..4 of each 9-byte row change, into a 6-byte-row destination.
  std::vector<uint8_t> d(7 * 6, 0xAA);
  MapQuerySLOT(MapRect8bit)(a.data(), d.data(), 7, 5, 9, 6, inv);
  // The loop visits all six bytes of a destination row, one more than was mapped, so a write past
  // the fifth column shows up as a lost 0xAA.
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(d[r * 6 + c], c < 5 ? 255 - a[r * 9 + c] : 0xAA);
  // `a` still equals `before` here, because the identity map changed nothing and the strided call
  // wrote to `d`.
  MapQuerySLOT(MapBytes)(a.data(), a.data(), 10, inv);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(a[i], 255 - before[i]);
  // Empty counts store nothing.
  std::vector<uint8_t> e = before;
  // No byte equals its own inverse under `inv` (v = 255 - v has no whole solution), so even a
  // single stray store would break the comparison below.
  MapQuerySLOT(MapBytes)(e.data(), e.data(), 0, inv);
  MapQuerySLOT(MapRect)(e.data(), e.data(), 0, 9, 9, 9, inv);
  MapQuerySLOT(MapRect)(e.data(), e.data(), 7, 0, 9, 9, inv);
  EXPECT_EQ(e, before);
}

// The table has a knot at every eighth input from 0 to 32768, hence 4097 entries. With entry i = 8
// * i, interpolation must return its input: 13 lies 5/8 of the way from entry 1 (8) to entry 2
// (16), giving 13.
TEST(KernelsMapTest, SixteenBitMapInterpolatesRoundingHalvesUp) {
  std::vector<uint16_t> ident(4097);
  for (int i = 0; i < 4097; ++i)
    ident[i] = uint16_t(8 * i);
  std::vector<uint16_t> v(32769);
  for (int i = 0; i <= 32768; ++i)
    v[i] = uint16_t(i);
  auto map = MapQuerySLOT(MapRect16bit);
  std::vector<uint16_t> out(v.size());
  // All 32769 values form a single row, so the row bytes of 0 are never needed to reach a second
  // one.
  map(v.data(), out.data(), 1, int32_t(v.size()), 0, 0, ident.data());
  EXPECT_EQ(out, v);
  // Falling table: input 4 between 100 and 91 gives 96; 3 gives 100 + floor(-23/8) = 97.
  uint16_t falling[2] = {100, 91};
  uint16_t in[3] = {4, 3, 0}, res[3];
  map(in, res, 3, 1, 2, 2, falling); // rows with odd row bytes: low bit cleared
  // The exact value is 100 - 9 * 4 / 8 = 95.5, and the half goes up to 96 even though the table
  // falls. For input 3 the exact 96.625 becomes 97.
  EXPECT_EQ(res[0], 96);
  EXPECT_EQ(res[1], 97);
  EXPECT_EQ(res[2], 100);
}

TEST(KernelsMapTest, ThroughEightBitTableAndLimitedFloatMap) {
  std::vector<uint16_t> t(257);
  for (int i = 0; i < 257; ++i)
    t[i] = uint16_t(i * 100);
  // An input splits into entry = v / 257 and a remainder: 65535 is 255 * 257 and 514 is 2 * 257,
  // so both land exactly on an entry. 385 is entry 1 with remainder 128, which gives 100 + 12927 /
  // 255 = 150.
  uint16_t in[4] = {65535, 0, 257 + 128, 514}, out[4];
  MapQuerySLOT(MapRect16Thru8x16)(in, out, 1, 4, 8, 8, t.data());
  EXPECT_EQ(out[0], 25500); // entry 255, remainder 0
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 100 + (128 * 100 + 127) / 255);
  EXPECT_EQ(out[3], 200);

  std::vector<uint16_t> lt(4097);
  for (int i = 0; i < 4097; ++i)
    lt[i] = uint16_t(32768 - 3 * i);
  // 1.5 and -0.2 are pinned to the ends of 0..1. 0.5 falls on entry 2048, and the last input on
  // position 1024.5, halfway between two entries that differ by 3, hence the 1.5 subtracted below.
  float x[5] = {1.5f, 1.0f, -0.2f, 0.5f, 0.25f + 0.5f / 4096}, y[5];
  MapQuerySLOT(MapRectLimited32bit)(x, y, 1, 5, 20, 20, lt.data());
  const float s = 1.0f / 32768;
  EXPECT_EQ(y[0], lt[4096] * s);
  EXPECT_EQ(y[1], lt[4096] * s);
  EXPECT_EQ(y[2], lt[0] * s);
  EXPECT_EQ(y[3], lt[2048] * s);
  EXPECT_NEAR(y[4], (lt[1024] - 1.5f) * s, 1e-6);
}

// The Test functions answer 1 or 0. The Const functions answer the common value, 0 for an empty
// range and -1 for mixed contents, so a result of 0 can mean either all zeros or nothing to look
// at.
TEST(KernelsQueryTest, TestsAndConstants) {
  uint8_t b[3] = {7, 7, 7};
  // With no bytes to contradict it the test holds, whatever value is asked for.
  EXPECT_EQ(MapQuerySLOT(TestBytes)(b, 0, 9), 1);
  // Only the low byte of the value counts: 7 + 256 compares as 7.
  EXPECT_EQ(MapQuerySLOT(TestBytes)(b, 3, 7 + 256), 1);
  EXPECT_EQ(MapQuerySLOT(ConstBytes)(b, 0), 0);
  EXPECT_EQ(MapQuerySLOT(ConstBytes)(b, 3), 7);
  b[2] = 8;
  EXPECT_EQ(MapQuerySLOT(ConstBytes)(b, 3), -1);
  EXPECT_EQ(MapQuerySLOT(TestBytes)(b, 3, 7), 0);

  // 4x5 with row bytes 8; bytes outside the columns differ and must be ignored.
  std::vector<uint8_t> r(4 * 8, 1);
  for (int i = 0; i < 4; ++i)
    r[i * 8 + 6] = 99;
  EXPECT_EQ(MapQuerySLOT(TestRect)(r.data(), 4, 5, 8, 1), 1);
  EXPECT_EQ(MapQuerySLOT(ConstRect)(r.data(), 4, 5, 8), 1);
  EXPECT_EQ(MapQuerySLOT(ConstRect)(r.data(), 0, 5, 8), 0);
  r[3 * 8 + 2] = 2;
  EXPECT_EQ(MapQuerySLOT(TestRect)(r.data(), 4, 5, 8, 1), 0);
  EXPECT_EQ(MapQuerySLOT(ConstRect)(r.data(), 4, 5, 8), -1);
  EXPECT_EQ(MapQuerySLOT(TestRect)(r.data(), 4, 0, 8, 5), 1);

  std::vector<uint16_t> d(3 * 4, 40000);
  // 40000 does not fit a signed 16-bit integer; it has to come back positive to stay distinct from
  // the -1 for mixed contents.
  EXPECT_EQ(MapQuerySLOT(ConstRect16)(d.data(), 3, 4, 9), 40000); // odd row bytes: low bit cleared
  EXPECT_EQ(MapQuerySLOT(TestRectDeep)(d.data(), 3, 4, 8, 40000), 1);
  d[5] = 1;
  EXPECT_EQ(MapQuerySLOT(ConstRect16)(d.data(), 3, 4, 8), -1);

  std::vector<float> f(2 * 3, 0.0f);
  // Floats are compared by value, not by bits, so -0.0 matches 0.0.
  f[4] = -0.0f;
  EXPECT_EQ(MapQuerySLOT(TestRectFloat)(f.data(), 2, 3, 12, 0.0f), 1);
  EXPECT_EQ(MapQuerySLOT(ConstRectFloat)(f.data(), 2, 3, 12), 0.0f);
  f[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(MapQuerySLOT(TestRectFloat)(f.data(), 2, 3, 12, 0.0f), 0);
  EXPECT_EQ(MapQuerySLOT(ConstRectFloat)(f.data(), 2, 3, 12), -1.0f);
  f.assign(6, 0.25f);
  // NaN in the very first position equals nothing, not even itself, so the rectangle is not
  // constant although the other five values agree.
  f[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(MapQuerySLOT(ConstRectFloat)(f.data(), 2, 3, 12), -1.0f);

  // The 9s sit in the third byte of each 3-byte row of `x`, outside the two compared columns; `y`
  // is packed.
  uint8_t x[6] = {1, 2, 9, 3, 4, 9}, y[4] = {1, 2, 3, 4};
  EXPECT_EQ(MapQuerySLOT(EqualRects)(x, y, 2, 2, 3, 2), 1);
  y[3] = 5;
  EXPECT_EQ(MapQuerySLOT(EqualRects)(x, y, 2, 2, 3, 2), 0);
  EXPECT_EQ(MapQuerySLOT(EqualRects)(x, y, 0, 2, 3, 2), 1);
}

TEST(KernelsQueryTest, Totals) {
  std::vector<uint8_t> b = {1, 2, 3, 200, 0, 5, 6, 250}; // two rows of 3 in rows of 4
  EXPECT_EQ(MapQuerySLOT(TotalBytes)(b.data(), 2, 3, 4), 1u + 2 + 3 + 0 + 5 + 6);
  // The third count is the column step: two columns at step 2 read bytes 0 and 2 of each row.
  EXPECT_EQ(MapQuerySLOT(TotalBytes2)(b.data(), 2, 2, 2, 4), 1u + 3 + 0 + 6);
  EXPECT_EQ(MapQuerySLOT(TotalNonZero)(b.data(), 2, 3, 4), 5);
  uint8_t sq[256];
  for (int i = 0; i < 256; ++i)
    sq[i] = uint8_t(i * 2);
  EXPECT_EQ(MapQuerySLOT(TotalMapped)(b.data(), 1, 3, 4, sq), 12u);

  uint8_t bits[2] = {0x41, 0x00}; // 8 bits from offset 0: two set
  // Each clear bit adds 255 and a set bit adds nothing: 0x41 leaves six of eight bits clear, and 6
  // * 255 = 1530.
  EXPECT_EQ(MapQuerySLOT(TotalBits)(bits, 1, 8, 2, 0), 1530u);
  EXPECT_EQ(MapQuerySLOT(TotalBits)(bits, 1, 8, 2, 4), 255u * 7); // bits 4..11: one set (0x01)

  std::vector<uint16_t> d = {40000, 40000, 0, 1};
  EXPECT_EQ(MapQuerySLOT(TotalDeep)(d.data(), 2, 2, 4), 80001u);
  EXPECT_EQ(MapQuerySLOT(TotalNonZeroDeep)(d.data(), 2, 2, 4), 3);

  // Float total: eight values per group, evens and odds in separate sums.
  std::vector<float> f(11);
  for (int i = 0; i < 11; ++i)
    f[i] = 0.1f * float(i + 1);
  // Float addition depends on order and the check is for exact equality, so the expected value
  // must be built with the same grouping. The three left-over values join the even sum.
  float even = 0, odd = 0;
  for (int i = 0; i < 8; i += 2)
    even += f[i], odd += f[i + 1];
  for (int i = 8; i < 11; ++i)
    even += f[i];
  EXPECT_EQ(MapQuerySLOT(TotalFloat)(f.data(), 1, 11, 44), even + odd);
  EXPECT_EQ(MapQuerySLOT(TotalFloat)(f.data(), 0, 11, 44), 0.0f);
  f[1] = -0.0f;
  f[2] = std::numeric_limits<float>::quiet_NaN();
  // The -0.0 counts as zero and the NaN as non-zero, so 0.1 and the NaN make two.
  EXPECT_EQ(MapQuerySLOT(TotalNonZeroFloat)(f.data(), 1, 3, 12), 2);

  // Masked totals accumulate across calls.
  uint8_t vals[4] = {10, 20, 30, 40}, mask[4] = {0, 1, 255, 0};
  int32_t count = 0;
  uint32_t sum = 0;
  // A non-zero mask selects the whole value without weighting it: masks 1 and 255 add 20 + 30 = 50
  // per call, and the second call continues from the first.
  MapQuerySLOT(TotalMasked)(vals, mask, 2, 2, 2, 2, &count, &sum);
  MapQuerySLOT(TotalMasked)(vals, mask, 2, 2, 2, 2, &count, &sum);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(sum, 100u);
  uint16_t dv[2] = {30000, 30000}, dm[2] = {1, 0};
  count = 0, sum = 0;
  MapQuerySLOT(TotalMaskedDeep)(dv, dm, 1, 2, 4, 4, &count, &sum);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(sum, 30000u);
  // As a mask NaN selects and -0.0 does not. The sum starts at 1.0 to show that the kernel adds to
  // it: 1.0 + 0.5.
  float fv[2] = {0.5f, 0.25f}, fm[2] = {std::numeric_limits<float>::quiet_NaN(), -0.0f}, fs = 1.0f;
  count = 0;
  MapQuerySLOT(TotalMaskedFloat)(fv, fm, 1, 2, 8, 8, &count, &fs);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fs, 1.5f);
}

TEST(KernelsQueryTest, TotalBytes2HandsStepOneToTheTable) {
  // Static, because a lambda converted to a plain function pointer cannot capture. It is reset on
  // the next line since its value outlives one run of the test.
  static int calls;
  calls = 0;
  const BNProc saved = BNMemory[kBNTotalBytes];
  BNSetSlot(
      BNMemory, kBNTotalBytes, +[](const void*, int32_t, int32_t, int32_t) -> uint32_t {
        ++calls;
        return 77;
      });
  uint8_t b[4] = {1, 2, 3, 4};
  // The real sum would be 10; 77 can only come from the stub in the table.
  const uint32_t got = RefBNTotalBytes2(b, 1, 4, 1, 4);
  // The table is shared by the other tests, so the entry is put back before anything is checked.
  BNMemory[kBNTotalBytes] = saved;
  EXPECT_EQ(got, 77u);
  EXPECT_EQ(calls, 1);
}

// Plain model of the bounds of values that differ from the background.
template <typename T>
void ModelBounds(const std::vector<T>& v, int rows, int cols, int stride, T bg, int16_t* out) {
  // The start values are inverted, so with no hit the result stays {rows, cols, 0, 0}. Bottom and
  // right are exclusive, one past the last hit.
  int top = rows, left = cols, bottom = 0, right = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (!(v[r * stride + c] == bg)) {
        top = std::min(top, r), left = std::min(left, c);
        bottom = std::max(bottom, r + 1), right = std::max(right, c + 1);
      }
  out[0] = int16_t(top), out[1] = int16_t(left), out[2] = int16_t(bottom), out[3] = int16_t(right);
}

TEST(KernelsQueryTest, FindBounds) {
  std::vector<uint8_t> g(16, 9);
  int16_t b[4];
  MapQuerySLOT(FindBounds2)(g.data(), 4, 4, 4, 9, b);
  EXPECT_EQ(std::vector<int16_t>(b, b + 4), (std::vector<int16_t>{4, 4, 0, 0}));
  g[1 * 4 + 2] = 10;
  MapQuerySLOT(FindBounds2)(g.data(), 4, 4, 4, 9, b);
  EXPECT_EQ(std::vector<int16_t>(b, b + 4), (std::vector<int16_t>{1, 2, 2, 3}));

  std::vector<uint8_t> z(12, 0);
  z[5] = 255;
  MapQuerySLOT(FindBounds)(z.data(), 3, 4, 4, 256, b); // only the low byte of the flag: background 0
  EXPECT_EQ(std::vector<int16_t>(b, b + 4), (std::vector<int16_t>{1, 1, 2, 2}));
  MapQuerySLOT(FindBounds)(z.data(), 3, 4, 4, 1, b); // background 255: everything else differs
  EXPECT_EQ(std::vector<int16_t>(b, b + 4), (std::vector<int16_t>{0, 0, 3, 4}));

  // Random sparse rectangles of every depth against the plain model.
  std::mt19937 rng(7601);
  for (int iter = 0; iter < 300; ++iter) {
    const int rows = 1 + int(rng() % 9), cols = 1 + int(rng() % 11), stride = cols + int(rng() % 3);
    const int hits = int(rng() % 4);
    std::vector<uint8_t> v8(size_t(rows * stride), 5);
    std::vector<uint16_t> v16(v8.size(), 500);
    std::vector<float> vf(v8.size(), 0.5f);
    for (int h = 0; h < hits; ++h) {
      // The index covers the padding after each row too; hits there must not widen the bounds.
      const int i = int(rng() % (rows * stride));
      v8[i] = 6, v16[i] = 501, vf[i] = std::numeric_limits<float>::quiet_NaN();
    }
    int16_t want[4], got[4];
    ModelBounds<uint8_t>(v8, rows, cols, stride, 5, want);
    MapQuerySLOT(FindBounds2)(v8.data(), rows, cols, stride, 5, got);
    EXPECT_EQ(std::memcmp(want, got, 8), 0) << iter;
    ModelBounds<uint16_t>(v16, rows, cols, stride, 500, want);
    // The model counts its stride in elements while the kernels take row bytes, hence the factor 2
    // here and 4 for floats.
    MapQuerySLOT(FindBounds2Deep)(v16.data(), rows, cols, stride * 2, 500, got);
    EXPECT_EQ(std::memcmp(want, got, 8), 0) << iter;
    ModelBounds<float>(vf, rows, cols, stride, 0.5f, want);
    MapQuerySLOT(FindBounds2Float)(vf.data(), rows, cols, stride * 4, 0.5f, got);
    EXPECT_EQ(std::memcmp(want, got, 8), 0) << iter;
  }
}

} // namespace
