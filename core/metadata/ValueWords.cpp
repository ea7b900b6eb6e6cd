//===- core/metadata/ValueWords.cpp - White balance, bit depth, swatches --===//
#include "core/metadata/ValueWords.h"

#include <cmath>
#include <string>

#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {
namespace {

// Turns stored values into what the user sees: white balance words, a bit depth text, and Lab or
// CMYK swatches as packed colours. White balance is a table lookup, and bit depth comes from a
// node if there is one, otherwise from the metadata packet. Both colour functions calculate in
// doubles, pass each result through Channel, and pack red, green and blue below a top byte of
// 0xFF.
struct WhiteBalanceName {
  const char* word;
  const char* key;
};

const WhiteBalanceName kWhiteBalanceNames[] = {
    {"as shot", "$$$/Kelvra/Metadata/WhiteBalance/AsShot=As Shot"},
    {"auto", "$$$/Kelvra/Metadata/WhiteBalance/Auto=Auto"},
    {"daylight", "$$$/Kelvra/Metadata/WhiteBalance/Daylight=Daylight"},
    {"cloudy", "$$$/Kelvra/Metadata/WhiteBalance/Cloudy=Cloudy"},
    {"shade", "$$$/Kelvra/Metadata/WhiteBalance/Shade=Shade"},
    {"tungsten", "$$$/Kelvra/Metadata/WhiteBalance/Tungsten=Tungsten"},
    {"fluorescent", "$$$/Kelvra/Metadata/WhiteBalance/Fluorescent=Fluorescent"},
    {"flash", "$$$/Kelvra/Metadata/WhiteBalance/Flash=Flash"},
    {"custom", "$$$/Kelvra/Metadata/WhiteBalance/Custom=Custom"},
};

// Truncates toward zero and holds to 0-255 (the value is held first, so no
// conversion overflows).
uint32_t Channel(double v) {
  // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
  // reaches the cast.
  if (!(v > 0))
    return 0;
  if (v >= 255)
    return 255;
  return static_cast<uint32_t>(v);
}

double Cube(double v) { return v * v * v; }

} // namespace

Tarvo::CString GetWhiteBalanceWord(const Tarvo::CString& word) {
  for (const WhiteBalanceName& name : kWhiteBalanceNames) {
    if (word.CompareASCII(name.word, false) == 0) {
      Tarvo::CString text(name.key);
      return text.ConvertZString();
    }
  }
  // A word outside the table is returned as stored, not localised.
  return word;
}

Tarvo::CString GetBitDepthDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                        const boost::shared_ptr<Metadata>& metadata) {
  Tarvo::CString result;
  // A node takes precedence: its answer is returned even if empty, and the metadata is not
  // consulted.
  if (node) {
    NodeGetBitDepth(*node, result);
    return result;
  }
  if (!metadata)
    return result;
  bool allSame = true;
  bool first = true;
  int32_t value = 0;
  try {
    const SXMPMeta& packet = metadata->GetXMP();
    std::string item;
    for (int index = 1; index > 0 && packet.GetArrayItem(kNS_TIFF, "BitsPerSample", index, &item, nullptr);
         ++index) {
      Tarvo::CString text = Tarvo::CString::FromUTF8(item);
      // Blank items are skipped before the separator is added, so they leave no stray comma.
      if (text.IsAllWhiteSpace())
        continue;
      const int32_t v = Tarvo::StringToInt32(text);
      if (first) {
        value = v;
        first = false;
      } else {
        result.Append(Tarvo::CString(", "));
        allSame = allSame && v == value;
      }
      result.Append(text);
    }
  } catch (const XMP_Error&) {
    // Keep what was collected.
  }
  // Equal depths collapse to one number: "8, 8, 8" becomes "8", while "8, 8, 16" stays a list.
  // After an XMP error this applies to the items read so far.
  if (!first && allSame && value > 0)
    return Tarvo::Int32ToString(value);
  return result;
}

uint32_t LabToRGB(int32_t l, int32_t a, int32_t b) {
  const double L = l, A = a, B = b;
  double y = Cube((L + 16) / 116);
  // Dark colours use the linear part of the curve. For L 0 the cube would give about 0.0026, but
  // this gives 0, so black comes out as 0xFF000000.
  if (y < 0.008856)
    y = L / 903.3;
  const double fy = y > 0.008856 ? std::cbrt(y) : 7.787 * y + 16.0 / 116;
  const double fx = A / 500 + fy;
  const double x = fx > 0.206893 ? Cube(fx) : (fx - 16.0 / 116) / 7.787;
  const double fz = fy - B / 200;
  const double z = fz > 0.206893 ? Cube(fz) : (fz - 16.0 / 116) / 7.787;
  // Scales to the white point in 0-255 units: L 100 with a and b 0 makes x, y and z 1, and all
  // three channels come to 255.
  const double X = x * 242.366, Y = y * 255, Z = z * 277.632;
  // The added 0.5 turns Channel's truncation into rounding to the nearest integer.
  const uint32_t r = Channel(3.240479 * X - 1.53715 * Y - 0.498535 * Z + 0.5);
  const uint32_t g = Channel(-0.969256 * X + 1.875992 * Y + 0.041556 * Z + 0.5);
  const uint32_t bl = Channel(0.055648 * X - 0.204043 * Y + 1.057311 * Z + 0.5);
  // Channel never exceeds 255, so no colour can carry into the next byte.
  return 0xFF000000u + r * 65536 + g * 256 + bl;
}

uint32_t CMYKToRGB(int32_t c, int32_t m, int32_t y, int32_t k) {
  const double kk = k / 100.0;
  // Black scales down what the ink adds: with x 50 and k 50 the cover is 0.5 * 0.5 + 0.5 = 0.75,
  // which leaves 63.75, cut to 63. With k 100 every channel is 0.
  auto channel = [kk](int32_t x) { return Channel(255 * (1 - (x / 100.0 * (1 - kk) + kk))); };
  return 0xFF000000u + channel(c) * 65536 + channel(m) * 256 + channel(y);
}

} // namespace KelvraCore
