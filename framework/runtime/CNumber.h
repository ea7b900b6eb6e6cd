//===- framework/runtime/CNumber.h - A number of the controls ------------===//
//
// One double with the arithmetic that sliders, scroll bars and number
// fields use; % is fmod. Pin keeps a value that compares false both ways
// (NaN) as it is.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CNUMBER_H
#define FRAMEWORK_RUNTIME_CNUMBER_H

#include <cmath>

namespace Tarvo {

class CNumber {
public:
  constexpr CNumber() = default;
  constexpr CNumber(double value) : fValue(value) {} // NOLINT: converts like a double

  constexpr double Value() const { return fValue; }
  constexpr operator double() const { return fValue; }

  friend constexpr CNumber operator+(CNumber a, CNumber b) { return a.fValue + b.fValue; }
  friend constexpr CNumber operator-(CNumber a, CNumber b) { return a.fValue - b.fValue; }
  friend constexpr CNumber operator*(CNumber a, CNumber b) { return a.fValue * b.fValue; }
  friend CNumber operator%(CNumber a, CNumber b) { return std::fmod(a.fValue, b.fValue); }

  /// lo when below lo, else hi when above hi; answers the number.
  CNumber& Pin(const CNumber& lo, const CNumber& hi) {
    if (fValue < lo.fValue)
      fValue = lo.fValue;
    else if (fValue > hi.fValue)
      fValue = hi.fValue;
    return *this;
  }

private:
  double fValue = 0;
};

} // namespace Tarvo

#endif
