// BrushKernels.cpp - computed elliptical brush tips and the brush trapezoid renderer.
#include "formats/kernels/paint/PaintForms.h"

#include <math.h>
#include <stdlib.h>

using namespace bnpaint;

namespace bnpaint {

// Fall-off curve from the core side (index 0) down to the outer edge (index 1023). The top value
// 65280 is 255 * 256, and the three band types below rescale from it, so changing the peak means
// changing their constants too. FalloffAt counts u in steps of 64, rounded up: u = 1 reads entry
// 1023, which is 4, while u = 65535 gives 1024 - 1024 and reads entry 0. The table must keep 1024
// entries to match the mask there.
const uint16_t kBrushFalloff[1024] = {
    65280, 65280, 65278, 65277, 65274, 65270, 65266, 65261, 65255, 65249, 65241, 65233, 65224,
    65214, 65204, 65193, 65181, 65168, 65154, 65140, 65125, 65109, 65092, 65075, 65057, 65038,
    65018, 64998, 64976, 64954, 64932, 64908, 64884, 64859, 64833, 64806, 64779, 64751, 64722,
    64692, 64662, 64631, 64599, 64566, 64533, 64499, 64464, 64428, 64392, 64355, 64317, 64278,
    64239, 64199, 64158, 64116, 64074, 64031, 63987, 63943, 63898, 63852, 63805, 63758, 63709,
    63661, 63611, 63561, 63510, 63458, 63406, 63352, 63299, 63244, 63189, 63133, 63076, 63019,
    62961, 62902, 62843, 62783, 62722, 62660, 62598, 62535, 62472, 62407, 62342, 62277, 62211,
    62144, 62076, 62008, 61939, 61869, 61799, 61728, 61657, 61585, 61512, 61438, 61364, 61290,
    61214, 61138, 61061, 60984, 60906, 60828, 60749, 60669, 60588, 60507, 60426, 60344, 60261,
    60177, 60093, 60009, 59924, 59838, 59751, 59664, 59577, 59489, 59400, 59311, 59221, 59130,
    59039, 58948, 58856, 58763, 58670, 58576, 58482, 58387, 58292, 58196, 58099, 58002, 57905,
    57807, 57708, 57609, 57509, 57409, 57309, 57208, 57106, 57004, 56901, 56798, 56695, 56591,
    56486, 56381, 56276, 56170, 56063, 55956, 55849, 55741, 55633, 55524, 55415, 55305, 55195,
    55085, 54974, 54863, 54751, 54639, 54526, 54413, 54299, 54186, 54071, 53957, 53842, 53726,
    53610, 53494, 53378, 53261, 53143, 53026, 52907, 52789, 52670, 52551, 52431, 52312, 52191,
    52071, 51950, 51829, 51707, 51585, 51463, 51340, 51218, 51094, 50971, 50847, 50723, 50599,
    50474, 50349, 50224, 50098, 49972, 49846, 49720, 49593, 49466, 49339, 49211, 49084, 48956,
    48828, 48699, 48571, 48442, 48312, 48183, 48054, 47924, 47794, 47663, 47533, 47402, 47271,
    47140, 47009, 46878, 46746, 46614, 46482, 46350, 46218, 46085, 45952, 45819, 45686, 45553,
    45420, 45286, 45153, 45019, 44885, 44751, 44617, 44483, 44348, 44214, 44079, 43944, 43809,
    43674, 43539, 43404, 43269, 43134, 42998, 42863, 42727, 42591, 42455, 42320, 42184, 42048,
    41912, 41776, 41640, 41503, 41367, 41231, 41095, 40958, 40822, 40685, 40549, 40412, 40276,
    40139, 40003, 39866, 39730, 39593, 39457, 39320, 39184, 39047, 38911, 38774, 38638, 38501,
    38365, 38229, 38092, 37956, 37820, 37683, 37547, 37411, 37275, 37139, 37003, 36867, 36731,
    36595, 36459, 36324, 36188, 36053, 35917, 35782, 35647, 35511, 35376, 35241, 35107, 34972,
    34837, 34702, 34568, 34434, 34299, 34165, 34031, 33897, 33764, 33630, 33497, 33363, 33230,
    33097, 32964, 32831, 32698, 32566, 32434, 32301, 32169, 32037, 31906, 31774, 31643, 31511,
    31380, 31249, 31119, 30988, 30858, 30728, 30598, 30468, 30338, 30209, 30080, 29951, 29822,
    29693, 29565, 29437, 29309, 29181, 29053, 28926, 28799, 28672, 28545, 28418, 28292, 28166,
    28040, 27915, 27789, 27664, 27539, 27415, 27290, 27166, 27042, 26919, 26795, 26672, 26549,
    26426, 26304, 26182, 26060, 25938, 25817, 25696, 25575, 25454, 25334, 25214, 25094, 24974,
    24855, 24736, 24618, 24499, 24381, 24263, 24146, 24028, 23911, 23795, 23678, 23562, 23446,
    23331, 23215, 23100, 22986, 22871, 22757, 22643, 22530, 22417, 22304, 22191, 22079, 21967,
    21855, 21744, 21633, 21522, 21412, 21302, 21192, 21083, 20974, 20865, 20756, 20648, 20540,
    20433, 20325, 20218, 20112, 20006, 19900, 19794, 19689, 19584, 19479, 19375, 19271, 19167,
    19064, 18961, 18858, 18756, 18654, 18552, 18451, 18350, 18249, 18149, 18049, 17950, 17850,
    17751, 17653, 17554, 17456, 17359, 17262, 17165, 17068, 16972, 16876, 16780, 16685, 16590,
    16496, 16402, 16308, 16214, 16121, 16028, 15936, 15844, 15752, 15661, 15570, 15479, 15388,
    15298, 15209, 15119, 15030, 14942, 14853, 14765, 14678, 14591, 14504, 14417, 14331, 14245,
    14159, 14074, 13989, 13905, 13821, 13737, 13653, 13570, 13488, 13405, 13323, 13241, 13160,
    13079, 12998, 12918, 12838, 12758, 12679, 12600, 12521, 12443, 12365, 12287, 12210, 12133,
    12057, 11980, 11904, 11829, 11754, 11679, 11604, 11530, 11456, 11383, 11309, 11237, 11164,
    11092, 11020, 10948, 10877, 10806, 10736, 10666, 10596, 10526, 10457, 10388, 10320, 10252,
    10184, 10116, 10049, 9982,  9916,  9849,  9784,  9718,  9653,  9588,  9523,  9459,  9395,
    9331,  9268,  9205,  9142,  9080,  9018,  8956,  8895,  8834,  8773,  8713,  8652,  8593,
    8533,  8474,  8415,  8356,  8298,  8240,  8183,  8125,  8068,  8011,  7955,  7899,  7843,
    7787,  7732,  7677,  7623,  7568,  7514,  7461,  7407,  7354,  7301,  7249,  7196,  7144,
    7093,  7041,  6990,  6939,  6889,  6839,  6789,  6739,  6690,  6641,  6592,  6543,  6495,
    6447,  6399,  6352,  6305,  6258,  6211,  6165,  6119,  6073,  6028,  5982,  5937,  5893,
    5848,  5804,  5760,  5717,  5673,  5630,  5587,  5545,  5502,  5460,  5418,  5377,  5336,
    5295,  5254,  5213,  5173,  5133,  5093,  5054,  5014,  4975,  4936,  4898,  4859,  4821,
    4784,  4746,  4709,  4672,  4635,  4598,  4562,  4525,  4489,  4454,  4418,  4383,  4348,
    4313,  4279,  4244,  4210,  4176,  4143,  4109,  4076,  4043,  4010,  3978,  3945,  3913,
    3881,  3850,  3818,  3787,  3756,  3725,  3694,  3664,  3634,  3604,  3574,  3544,  3515,
    3486,  3457,  3428,  3399,  3371,  3343,  3315,  3287,  3259,  3232,  3205,  3178,  3151,
    3124,  3098,  3071,  3045,  3019,  2994,  2968,  2943,  2918,  2893,  2868,  2843,  2819,
    2794,  2770,  2746,  2723,  2699,  2676,  2652,  2629,  2606,  2584,  2561,  2539,  2517,
    2494,  2473,  2451,  2429,  2408,  2387,  2365,  2345,  2324,  2303,  2283,  2262,  2242,
    2222,  2202,  2183,  2163,  2144,  2125,  2105,  2086,  2068,  2049,  2030,  2012,  1994,
    1976,  1958,  1940,  1922,  1905,  1887,  1870,  1853,  1836,  1819,  1802,  1786,  1769,
    1753,  1737,  1721,  1705,  1689,  1673,  1658,  1642,  1627,  1612,  1597,  1582,  1567,
    1552,  1538,  1523,  1509,  1495,  1481,  1467,  1453,  1439,  1425,  1412,  1398,  1385,
    1372,  1359,  1346,  1333,  1320,  1308,  1295,  1283,  1270,  1258,  1246,  1234,  1222,
    1210,  1198,  1187,  1175,  1164,  1152,  1141,  1130,  1119,  1108,  1097,  1086,  1076,
    1065,  1055,  1044,  1034,  1024,  1013,  1003,  993,   984,   974,   964,   955,   945,
    936,   926,   917,   908,   899,   890,   881,   872,   863,   854,   846,   837,   829,
    820,   812,   804,   795,   787,   779,   771,   763,   756,   748,   740,   733,   725,
    718,   710,   703,   696,   688,   681,   674,   667,   660,   653,   647,   640,   633,
    627,   620,   613,   607,   601,   594,   588,   582,   576,   570,   564,   558,   552,
    546,   540,   534,   529,   523,   518,   512,   507,   501,   496,   490,   485,   480,
    475,   470,   465,   460,   455,   450,   445,   440,   435,   431,   426,   421,   417,
    412,   408,   403,   399,   394,   390,   386,   381,   377,   373,   369,   365,   361,
    357,   353,   349,   345,   341,   337,   333,   328,   324,   320,   316,   312,   308,
    304,   300,   296,   292,   288,   284,   280,   276,   272,   268,   264,   260,   255,
    251,   247,   243,   239,   235,   231,   227,   223,   219,   215,   211,   207,   203,
    199,   195,   191,   187,   182,   178,   174,   170,   166,   162,   158,   154,   150,
    146,   142,   138,   134,   130,   126,   122,   118,   114,   109,   105,   101,   97,
    93,    89,    85,    81,    77,    73,    69,    65,    61,    57,    53,    49,    45,
    41,    36,    32,    28,    24,    20,    16,    12,    8,     4,
};

} // namespace bnpaint

namespace {

/// Where a pixel lies relative to the brush: outside, in the hard core, or in
/// the soft band at u (0 at the outer edge to 65535 at the core).
enum class Zone { kOutside, kCore, kBand };

// The value u means something only when zone is kBand; the other zones carry 0.
struct Place {
  Zone zone;
  uint32_t u;
};

// Turns a pixel offset into an elliptical distance and sorts it into a zone. The offset is rotated
// by e and f, then divided by A along one axis and B along the other, so that 65536 stands for the
// rim on both. A and B must be positive: zero would divide by zero, and a negative one would make
// s or t negative and huge once cast to unsigned.
Place Locate(int64_t x, int64_t y, int32_t A, int32_t B, int32_t e, int32_t f, uint32_t h) {
  const int64_t s = llabs(int64_t(e) * x - int64_t(f) * y) / A;
  const int64_t t = llabs(int64_t(f) * x + int64_t(e) * y) / B;
  // Rejecting the corners outside the bounding box first also keeps s and t within 16 bits, so the
  // narrowing casts lose nothing and n * 256 fits in 32 bits.
  if (s > 65535 || t > 65535)
    return {Zone::kOutside, 0};
  const uint32_t m = uint32_t(s > t ? s : t), n = uint32_t(s > t ? t : s);
  // The exact centre has to leave here, since m is the divisor of the table index on the next
  // step.
  if (m == 0)
    return {Zone::kCore, 0};
  // The distance is the longer leg times a factor looked up from the ratio of the legs, which
  // avoids a square root. As n never exceeds m, the index runs from 0 to 256, so HypotTable must
  // have 257 entries.
  const uint32_t P = uint32_t(HypotTable[(n * 256) / m]) * m;
  // The limit is 65536 * 16384 - 1, so a pixel that passes has D of at most 65535 and the
  // subtraction below stays at 1 or more.
  if (P > 0x3FFFFFFFu)
    return {Zone::kOutside, 0};
  const uint32_t D = P / 16384;
  // The distance in from the rim is scaled up before the division by h, which is the band width in
  // 65536ths of the radius. With h = 32768, D = 49152 gives 16384 * 65536 / 32768 = 32768, halfway
  // through the band, while D = 32768 gives 65536 and counts as core. The product fits in 32 bits
  // only while D is at least 1.
  const uint32_t Q = (65536u - D) * 65536u;
  const uint32_t u = Q / h;
  if (u > 65535)
    return {Zone::kCore, 0};
  return {Zone::kBand, u};
}

/// The fall-off entry for a band position.
uint32_t FalloffAt(uint32_t u) { return kBrushFalloff[(1024 - (u + 63) / 64) & 1023]; }

/// Runs band(u, row noise) for each band pixel; outside pixels get 0, the core full.
template <typename T, typename Band>
void ComputeBrush(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                  int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t h, T full,
                  Band band) {
  for (int32_t i = 0; i < rows; ++i) {
    T* line = Offset(static_cast<T*>(dst), int64_t(i) * dstRowBytes);
    // Positions are in sixteenths of a pixel, taken at the pixel centre by the 8, while cy and cx
    // are in quarter pixels. With cx = 10, that is 2.5 pixels, column 2 gives 32 + 8 - 40 = 0.
    const int64_t y = 16 * int64_t(i) + 8 - 4 * int64_t(cy);
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t x = 16 * int64_t(j) + 8 - 4 * int64_t(cx);
      // Only the low 16 bits of h are used, and they must not all be zero because Locate divides
      // by them.
      const Place p = Locate(x, y, A, B, e, f, uint16_t(h));
      // The band functor is called for band pixels alone, so in the 8-bit form the noise advances
      // by the number of band pixels met, not by column.
      line[j] = p.zone == Zone::kOutside ? T(0) : p.zone == Zone::kCore ? full : band(p.u);
    }
    // Runs after each row, even one without band pixels, and acts on the same functor copy that
    // serves the whole brush, so noise state carries from row to row.
    band.EndRow();
  }
}

// Holds state, unlike its two siblings: operator() draws from the cursor, so pixels must be
// visited in row order to repeat a result.
struct Band8 {
  int32_t mode;
  NoiseCursor noise;
  uint8_t operator()(uint32_t u) {
    // The noise dithers the 16-bit entry down to 8 bits. The lowest entry, 4, becomes 1 only when
    // the noise is 252 or more, and 65280 gives 255 for any noise from 0 to 255.
    if (mode == 0)
      return uint8_t((FalloffAt(u) + noise.Next()) >> 8);
    // A linear ramp rounded up, less one: u = 1 gives 65790 / 65536 - 1 = 0 and u = 65535 gives
    // 254, one below the core. The subtraction relies on u being at least 1.
    if (mode == 1)
      return uint8_t((255 * u + 65535) / 65536 - 1);
    // Any other mode blanks the band, leaving a hard-edged core.
    return 0;
  }
  void EndRow() { noise.Wrap(); }
};

struct Band16 {
  int32_t mode;
  uint16_t operator()(uint32_t u) const {
    // Rescales the peak 65280 to 32768, which is full strength in this format; 127 rounds to
    // nearest.
    if (mode == 0)
      return uint16_t((FalloffAt(u) * 128 + 127) / 255);
    // Maps u = 1 to 0 and u = 65535 to 32767, so the ramp stops just short of the core value.
    if (mode == 1)
      return uint16_t(32768 - ((65537 - u) >> 1));
    return 0;
  }
  void EndRow() const {}
};

struct BandF {
  int32_t mode;
  float operator()(uint32_t u) const {
    // The factor is 1 / 65280, which brings the peak of the table to 1.0.
    if (mode == 0)
      return float(FalloffAt(u)) * 1.5318628e-5f;
    if (mode == 1)
      return float(u) / 65536.0f;
    return 0.0f;
  }
  void EndRow() const {}
};

/// A double as a 32-bit integer, truncated and held to the 32-bit range.
int32_t Fixed(double v) {
  // The scale gives 16 fraction bits, so 1.5 becomes 98304, and inputs from 32768.0 up are held at
  // INT32_MAX.
  const double x = v * 65536.0;
  // Written as a negated comparison so that NaN also enters this branch, where x != x picks it out
  // and returns 0. Converting NaN or an out-of-range double to int32_t is undefined, so these
  // tests must come before the cast.
  if (!(x > -2147483648.0))
    return x != x ? 0 : INT32_MIN;
  if (x >= 2147483647.0)
    return INT32_MAX;
  return int32_t(x);
}

} // namespace

extern "C" {

void RefBNComputeBrush(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                       int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t mode,
                       int32_t h) {
  ComputeBrush<uint8_t>(dst, rows, columns, dstRowBytes, cy, cx, A, B, e, f, h, 255,
                        Band8{mode, NoiseCursor(dst)});
}

void RefBNComputeBrushM16(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                          int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t mode,
                          int32_t h) {
  ComputeBrush<uint16_t>(dst, rows, columns, dstRowBytes, cy, cx, A, B, e, f, h, 32768,
                         Band16{mode});
}

void RefBNComputeBrushM32(void* dst, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t cy,
                          int32_t cx, int32_t A, int32_t B, int32_t e, int32_t f, int32_t mode,
                          int32_t h) {
  ComputeBrush<float>(dst, rows, columns, dstRowBytes, cy, cx, A, B, e, f, h, 1.0f, BandF{mode});
}

// Walks two edges down the rows and hands the pixels between them to the span callback. An edge is
// three doubles: an x position and two values interpolated across the row. The arrays behind left
// and right are advanced in place, so on return they hold the position for the row after the last,
// ready for a following trapezoid.
void RefBNRenderBrushTrapezoid(double* left, double* right, const double* leftStep,
                               const double* rightStep, void* row, BNTrapezoidSpanProc span,
                               int32_t rows, int32_t width, int32_t p1, int32_t p2, int32_t p3,
                               int32_t rowBytes, int32_t bytesPerPixel, int32_t p4, int32_t p5,
                               int32_t clear, void* userData) {
  uint8_t* line = static_cast<uint8_t*>(row);
  // Only the low byte counts, so a clear value of 256 means no clearing.
  const bool clearing = uint8_t(clear) != 0;
  for (int32_t r = 0; r < rows; ++r, line += rowBytes) {
    // When the edges cross, their step pointers must change places with them, or each edge would
    // go on with the other's slope. Only local pointers are exchanged; the caller's arrays keep
    // their contents, and the exchange holds for later rows.
    if (left[0] > right[0]) {
      double* edge = left;
      left = right;
      right = edge;
      const double* step = leftStep;
      leftStep = rightStep;
      rightStep = step;
    }
    // Floor here and ceil below widen the span to whole pixels: edges at 2.3 and 5.1 give x0 = 2
    // and x1 = 6. The conversion comes before the clamp, so edge positions must fit an int32_t.
    int32_t x0 = int32_t(floor(left[0]));
    if (x0 < 0)
      x0 = 0;
    int32_t x1 = int32_t(ceil(right[0]));
    if (x1 > width - 1)
      x1 = width - 1;
    // The clears stay inside the row even when the whole span lies beyond
    // one of its ends.
    if (clearing && x0 > 0)
      SetBytes(line, (x0 < width ? x0 : width) * bytesPerPixel, 0);
    // The end x1 is inclusive. A span beyond the right end, such as x0 = 12 in a row of width 10,
    // gives 9 - 12 + 1 = -2 and makes no call, though its edges still advance.
    if (x1 - x0 + 1 >= 1) {
      const double w = right[0] - left[0];
      // A zero-width span would divide by zero, so it uses a factor of 1 instead.
      const double k = w == 0.0 ? 1.0 : 1.0 / w;
      const double dy = (right[1] - left[1]) * k, dz = (right[2] - left[2]) * k;
      // The start values are moved from the true edge to pixel x0. With left x 2.5 and value 0,
      // right x 6.5 and value 8, dy is 2 and y starts at -0.5 * 2 = -1. For an edge left of the
      // row, the same formula skips ahead over the clipped pixels.
      const double y = left[1] + (x0 - left[0]) * dy, z = left[2] + (x0 - left[0]) * dz;
      span(line + int64_t(x0) * bytesPerPixel, p1, p2, p3, x1 - x0 + 1, Fixed(y), Fixed(dy),
           Fixed(z), Fixed(dz), p4, p5, userData);
    }
    const int32_t tail = x1 > 0 ? x1 : 0;
    if (clearing && width - tail > 0)
      SetBytes(line + int64_t(tail) * bytesPerPixel, (width - tail) * bytesPerPixel, 0);
    for (int k = 0; k < 3; ++k) {
      left[k] += leftStep[k];
      right[k] += rightStep[k];
    }
  }
}

} // extern "C"
