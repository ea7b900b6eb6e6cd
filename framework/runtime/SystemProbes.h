//===- framework/runtime/SystemProbes.h - System probes and number helpers ===//
//
// Which thread is the main one, which system version and appearance are in
// force, and a few conversions on double. Answers that cannot change while
// the program runs are computed once (thread-safe first use). What the
// probes answer on Linux is written down in platform/sys/PlatSys.h:
// version 0x1048, the Aqua appearance, never graphite.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_SYSTEMPROBES_H
#define FRAMEWORK_RUNTIME_SYSTEMPROBES_H

#include <cstdint>

namespace Tarvo {

// Threads and resources
/// True on the thread recorded as the main thread at start-up.
bool IsMainThread();
/// The framework's resource file number: 0, the program's built-in
/// resources, which hold the framework's resources too (there is no chain
/// of resource files to search).
short GetResourceRefNum();

// Operating system
/// One version digit per four bits (0x1048 for 10.4.8); 0 when unknown.
unsigned long GSystemVersion();
bool IsMacX1OrLater();
bool IsMacX2OrLater();
bool IsMacX3OrLater();
bool IsMacX4OrLater();
bool IsMacClassic();
/// Bit `bit` of the selector's answer; false when the query fails.
bool GestaltFlag(uint32_t selector, unsigned long bit);
bool GAquaAppearance();
bool UIMacAqua();
/// Asked anew on every call.
bool GAquaGraphite();
inline bool UIWinClassic() { return false; }
inline bool UIWinXP() { return false; }

// Numbers
double PI();
inline double RadiansToDegrees(double x) { return x * 180.0 / PI(); }
inline double DegreesToRadians(double x) { return x / 180.0 * PI(); }
double CeilF(double x);
double FloorF(double x);
/// Halves away from zero; NaN stays NaN.
double RoundF(double x);
/// A 16.16 fixed-point value.
inline double TFixToFloat(long f) { return static_cast<double>(f) / 65536.0; }

} // namespace Tarvo

#endif
