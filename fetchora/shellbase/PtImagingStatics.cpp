// PtImagingStatics.cpp - the imaging code's process-wide objects, and the resampling tables built at compile time.
#include "fetchora/shellbase/PtImagingStatics.h"

#include <cstring>

// Defines the imaging code's shared constants and locks, and computes six tables of resampling
// weights. Each table has 32 rows, row k for a sample point k/32 of the way between two pixels,
// and a row sums to 16384. The cubic tables are first computed from one kernel at different
// widths, then their outer rows are replaced by stored literals. The kernel objects at the end
// pair each table with its tap count.
const bool sBigEndianHost = [] {
  const uint16_t one = 1;
  unsigned char first = 0;
  // The value 1 is stored as bytes 1, 0 on a little-endian host and 0, 1 on a big-endian one, so a
  // zero first byte means big-endian.
  std::memcpy(&first, &one, 1);
  return first == 0;
}();

const QString gKeywordSeparatorStr = QString::fromUtf16(u";\u061B\uFE54\uFF1B,\u055D\u060C\u3001\uFE50\uFE51\uFF0C\uFF64");
// Built from the string above, which must stay earlier in this file because objects here are
// initialised in the order written.
const QRegularExpression gKeywordSeparatorRegExp(QStringLiteral("[") + gKeywordSeparatorStr + QStringLiteral("]"));

const QString kLocale = QStringLiteral("./Locales/");
const QString kPluginsPath = QStringLiteral("/Plug-Ins/File Formats");

PtMutex gImagingLocks[3];
PtMutex g_bottleneckMutex;

namespace {

// The kernel's free parameter, equal to its slope at distance 1; a more negative value gives
// deeper negative side weights.
constexpr double kA = -0.75;

constexpr double Abs(double x)
{
  return x < 0 ? -x : x;
}

constexpr int Round(double x)
{
  // Rounds halves away from zero, -2.5 to -3, so weights of either sign round alike.
  return x >= 0 ? static_cast<int>(x + 0.5) : -static_cast<int>(-x + 0.5);
}

// Keys' cubic convolution kernel.
constexpr double Keys(double x)
{
  x = Abs(x);
  if (x < 1)
    return (kA + 2) * x * x * x - (kA + 3) * x * x + 1;
  if (x < 2)
    return kA * (x * x * x - 5 * x * x + 8 * x - 4);
  return 0;
}

// The cubic widened by scale over Taps taps starting at firstTap, each row
// scaled to sum 16384; rounding leftovers go to the largest weight.
template <int Taps>
constexpr PtWeightTable<Taps> Cubic(double scale, int firstTap)
{
  PtWeightTable<Taps> table{};
  for (int k = 0; k < 32; ++k) {
    const double t = k / 32.0;
    double w[Taps] = {};
    double sum = 0;
    for (int i = 0; i < Taps; ++i) {
      // Distance from tap to sample point, in kernel widths. At scale 1 and k = 8 the taps lie
      // 1.25, 0.25, 0.75 and 1.75 away, giving -1728, 14400, 4288 and -576, which sum to 16384.
      w[i] = Keys((firstTap + i - t) / scale);
      sum += w[i];
    }
    int total = 0;
    int largest = 0;
    for (int i = 0; i < Taps; ++i) {
      // Dividing by the sum is needed because a widened kernel's samples do not add up to one.
      table.rows[k][i] = static_cast<int16_t>(Round(w[i] / sum * 16384));
      total += table.rows[k][i];
      if (table.rows[k][i] > table.rows[k][largest])
        largest = i;
    }
    // Rounding may leave the total slightly off; a total of 16385 takes 1 from the largest weight,
    // where the change matters least.
    table.rows[k][largest] = static_cast<int16_t>(table.rows[k][largest] + 16384 - total);
  }
  return table;
}

template <int Taps>
constexpr PtWeightTable<Taps> WithRows(PtWeightTable<Taps> table, const int16_t (&row0)[Taps],
                                       const int16_t (&row1)[Taps], const int16_t (&row31)[Taps])
{
  for (int i = 0; i < Taps; ++i) {
    table.rows[0][i] = row0[i];
    table.rows[1][i] = row1[i];
    table.rows[31][i] = row31[i];
  }
  return table;
}

constexpr PtWeightTable<2> Linear()
{
  PtWeightTable<2> table{};
  for (int k = 0; k < 32; ++k) {
    table.rows[k][0] = static_cast<int16_t>(16384 - 512 * k);
    table.rows[k][1] = static_cast<int16_t>(512 * k);
  }
  return table;
}

constexpr int16_t kCubic1Row0[4] = {0, 16384, 0, 0};
constexpr int16_t kCubic1Row1[4] = {-360, 16349, 407, -12};
constexpr int16_t kCubic2Row0[6] = {-706, 2077, 13642, 2077, -706, 0};
constexpr int16_t kCubic2Row1[6] = {-618, 1681, 13625, 2492, -796, 0};
// Row 1 in reverse order, since phases 1/32 and 31/32 are mirror images. The same holds for the
// other stored pairs, so edit both together.
constexpr int16_t kCubic2Row31[6] = {0, -796, 2492, 13625, 1681, -618};
constexpr int16_t kCubic3Row0[6] = {-1229, 3655, 11532, 3655, -1229, 0};
constexpr int16_t kCubic3Row1[6] = {-1199, 3325, 11520, 3991, -1253, 0};
constexpr int16_t kCubic3Row31[6] = {0, -1253, 3991, 11520, 3325, -1199};
constexpr int16_t kCubic4Row0[8] = {-266, -903, 4522, 9678, 4522, -903, -266, 0};
constexpr int16_t kCubic4Row1[8] = {-227, -947, 4280, 9671, 4765, -852, -306, 0};
constexpr int16_t kCubic4Row31[8] = {0, -306, -852, 4765, 9671, 4280, -947, -227};
constexpr int16_t kCubic5Row0[8] = {-768, 0, 4864, 8192, 4864, 0, -768, 0};
constexpr int16_t kCubic5Row1[8] = {-743, -93, 4695, 8187, 5031, 99, -791, -1};
constexpr int16_t kCubic5Row31[8] = {-1, -791, 99, 5031, 8187, 4695, -93, -743};

} // namespace

constexpr PtWeightTable<2> LinearWeights = Linear();
// Has no stored row 31, so only rows 0 and 1 are replaced and WithRows, which needs all three, is
// not used.
constexpr PtWeightTable<4> Cubic1Weights = [] {
  PtWeightTable<4> t = Cubic<4>(1.0, -1);
  for (int i = 0; i < 4; ++i) {
    t.rows[0][i] = kCubic1Row0[i];
    t.rows[1][i] = kCubic1Row1[i];
  }
  return t;
}();
// The widths of the four wider cubics grow by the fourth root of two: 2^(1/4), 2^(1/2), 2^(3/4)
// and 2. At width 2 the kernel reaches 4 pixels each way, which the 8 taps from -3 to 4 cover.
constexpr PtWeightTable<6> Cubic2Weights = WithRows(Cubic<6>(1.189207115002721, -2), kCubic2Row0, kCubic2Row1, kCubic2Row31);
constexpr PtWeightTable<6> Cubic3Weights = WithRows(Cubic<6>(1.4142135623730951, -2), kCubic3Row0, kCubic3Row1, kCubic3Row31);
constexpr PtWeightTable<8> Cubic4Weights = WithRows(Cubic<8>(1.681792830507429, -3), kCubic4Row0, kCubic4Row1, kCubic4Row31);
constexpr PtWeightTable<8> Cubic5Weights = WithRows(Cubic<8>(2.0, -3), kCubic5Row0, kCubic5Row1, kCubic5Row31);

// The pointer addresses the rows as one run, so tap i of row k is at k * taps + i, and the count
// must equal the table's row length.
const PtResampleKernel gLinearKernal = {2, &LinearWeights.rows[0][0]};
const PtResampleKernel gCubic1Kernal = {4, &Cubic1Weights.rows[0][0]};
const PtResampleKernel gCubic2Kernal = {6, &Cubic2Weights.rows[0][0]};
const PtResampleKernel gCubic3Kernal = {6, &Cubic3Weights.rows[0][0]};
const PtResampleKernel gCubic4Kernal = {8, &Cubic4Weights.rows[0][0]};
const PtResampleKernel gCubic5Kernal = {8, &Cubic5Weights.rows[0][0]};
