//===- core/metadata/ExposureValues.h - Exposure and aperture helpers -----===//
//
// Exposure-time and aperture helpers of the filter panel, which the metadata
// formatters call too. They live here until the filter panel's code lands;
// the filter panel then owns them (same names, same namespace).
//
// Texts use "." as the decimal mark whatever the locale. None of these
// throws or keeps state.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_EXPOSUREVALUES_H
#define CORE_METADATA_EXPOSUREVALUES_H

#include "framework/text/CString.h"

namespace KelvraUI {

/// "n/d" as n divided by d, each the leading decimal number of its part (0
/// when there is none); a text without "/" has denominator 1, and a
/// denominator of 0 counts as 1.
double ParseRationalText(const char* text);
/// ParseRationalText written with "%.2f".
void RationalToFixed2Text(const char* text, Tarvo::CString& out);

/// The standard shutter time (30 s ... 1/16000 s) within 2 percent of x
/// seconds, allowing for the halving series below 0.1 s; otherwise x
/// rounded to a plausible time. 0 for x not above 0.
double RoundExposureTimeToStandard(double x);

/// An APEX shutter-speed value a (rational text) as the standard time of
/// 2^-a seconds: "%.1f" above 0.25 s ("2.0"), else "1/" and the rounded
/// reciprocal ("1/250"). False (out unchanged) for a below -10 (over
/// 1024 s) and for a time too short to be told from 0.
bool ShutterSpeedValueToText(const char* apex, Tarvo::CString& out);
/// An APEX aperture value a (rational text) from 0 to 20 as the f-number
/// 2^(a/2): whole ("11") from a = 6 on, else "%.1f" ("2.8"). False (out
/// unchanged) outside 0 to 20.
bool ApertureValueToText(const char* apex, Tarvo::CString& out);

} // namespace KelvraUI

#endif
