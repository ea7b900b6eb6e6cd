//===- core/metadata/ExposureValues.cpp - Exposure and aperture helpers ---===//
#include "core/metadata/ExposureValues.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/text/NumberConversion.h"

namespace KelvraUI {
namespace {

// The standard times, searched in this order.
const double kStandardTimes[] = {
    30, 25, 20, 15, 13, 10, 8, 6, 5, 4, 3.2, 3, 2.5, 2, 1.6, 1.5, 1.3, 1, 0.8, 0.7, 0.6, 0.5,
    0.4, 0.3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 8, 1.0 / 10, 1.0 / 13, 1.0 / 15, 1.0 / 20,
    1.0 / 25, 1.0 / 30, 1.0 / 40, 1.0 / 45, 1.0 / 50, 1.0 / 60, 1.0 / 80, 1.0 / 90, 1.0 / 100,
    1.0 / 125, 1.0 / 160, 1.0 / 180, 1.0 / 200, 1.0 / 250, 1.0 / 320, 1.0 / 350, 1.0 / 400,
    1.0 / 500, 1.0 / 640, 1.0 / 750, 1.0 / 800, 1.0 / 1000, 1.0 / 1250, 1.0 / 1500, 1.0 / 1600,
    1.0 / 2000, 1.0 / 2500, 1.0 / 3000, 1.0 / 3200, 1.0 / 4000, 1.0 / 5000, 1.0 / 6000,
    1.0 / 6400, 1.0 / 8000, 1.0 / 10000, 1.0 / 12000, 1.0 / 12800, 1.0 / 16000,
};

bool FindStandardTime(double x, double& t) {
  for (double s : kStandardTimes) {
    if (0.98 * s <= x && x <= 1.02 * s) {
      t = s;
      return true;
    }
  }
  return false;
}

// The leading decimal number of a text, as the C library reads it.
double LeadingNumber(const std::string& text) { return Tarvo::StringToFloat(Tarvo::CString::FromUTF8(text)); }

// x with "%.*f" and a "." mark, whatever the C locale.
Tarvo::CString Fixed(double x, int decimals) {
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  if (r.ec != std::errc())
    return Tarvo::CString();
  return Tarvo::CString(buffer, static_cast<unsigned long>(r.ptr - buffer));
}

} // namespace

double ParseRationalText(const char* text) {
  if (text == nullptr)
    return 0;
  const char* slash = std::strchr(text, '/');
  if (slash == nullptr)
    return LeadingNumber(text);
  double numerator = LeadingNumber(std::string(text, slash));
  double denominator = LeadingNumber(slash + 1);
  if (denominator == 0)
    denominator = 1;
  return numerator / denominator;
}

void RationalToFixed2Text(const char* text, Tarvo::CString& out) { out = Fixed(ParseRationalText(text), 2); }

double RoundExposureTimeToStandard(double x) {
  if (!(x > 0))
    return 0;
  double t;
  if (FindStandardTime(x, t))
    return t;
  if (x < 0.1 && FindStandardTime(x >= 0.01 ? x * 16 / 15 : x * 1.024, t))
    return t;
  if (x >= 10)
    return std::floor(x + 0.5);
  if (x >= 0.5)
    return std::floor(10 * x + 0.5) / 10;
  if (x >= 0.05)
    return 1 / std::floor(1 / x + 0.5);
  double a = x >= 1.0 / 130 ? 0.2 : x >= 1.0 / 750 ? 0.1 : x >= 1.0 / 1300 ? 0.02 : x >= 1.0 / 15000 ? 0.01 : 0.001;
  return a / std::floor(a / x + 0.5);
}

bool ShutterSpeedValueToText(const char* apex, Tarvo::CString& out) {
  double a = ParseRationalText(apex);
  if (!(a >= -10))
    return false;
  double t = RoundExposureTimeToStandard(std::pow(2.0, -a));
  if (!(t > 0))
    return false;
  if (t > 0.25) {
    out = Fixed(t, 1);
  } else {
    // Printed from the double, so no reciprocal is too large for the text.
    Tarvo::CString text("1/");
    text.Append(Fixed(std::floor(1 / t + 0.5), 0));
    out = text;
  }
  return true;
}

bool ApertureValueToText(const char* apex, Tarvo::CString& out) {
  double a = ParseRationalText(apex);
  if (!(a >= 0 && a <= 20))
    return false;
  double f = std::pow(2.0, a / 2);
  out = a >= 6 ? Fixed(std::floor(f + 0.5), 0) : Fixed(f, 1);
  return true;
}

} // namespace KelvraUI
