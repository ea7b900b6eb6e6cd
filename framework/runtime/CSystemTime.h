//===- framework/runtime/CSystemTime.h - A moment or a duration -----------===//
//
// CSystemTime holds seconds as a double: a moment (event times are seconds
// since system start-up) or a duration. Conversions round half away from
// zero; the tick conversion clamps to 0 .. 4294967295.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CSYSTEMTIME_H
#define FRAMEWORK_RUNTIME_CSYSTEMTIME_H

namespace plat {
class Event;
struct EventRecord;
} // namespace plat

namespace Tarvo {

class CSystemTime {
public:
  // Construction
  constexpr CSystemTime() = default;
  constexpr explicit CSystemTime(double seconds) : fSeconds(seconds) {}
  /// The record's tick count divided by 60.
  explicit CSystemTime(const plat::EventRecord& record);
  /// The event's time.
  explicit CSystemTime(const plat::Event* event);

  /// The current event time.
  static CSystemTime Now();
  /// The system's double-click interval.
  static CSystemTime DoubleClick();

  // Conversions
  constexpr double Seconds() const { return fSeconds; }
  /// Ticks (sixtieths), clamped to 0 .. 4294967295.
  unsigned long GetOSTime() const;
  long Get1000ths() const;
  long Get10ths() const;

  // Arithmetic and comparison on the seconds
  friend constexpr bool operator<(CSystemTime a, CSystemTime b) { return a.fSeconds < b.fSeconds; }
  friend constexpr bool operator>(CSystemTime a, CSystemTime b) { return a.fSeconds > b.fSeconds; }
  friend constexpr CSystemTime operator+(CSystemTime a, CSystemTime b) {
    return CSystemTime(a.fSeconds + b.fSeconds);
  }
  friend constexpr CSystemTime operator-(CSystemTime a, CSystemTime b) {
    return CSystemTime(a.fSeconds - b.fSeconds);
  }

private:
  double fSeconds = 0.0;
};

} // namespace Tarvo

#endif
