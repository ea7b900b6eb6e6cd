//===- core/metadata/ValueWords.h - White balance, bit depth, swatches ----===//
//
// Three small translators between stored metadata and what the user sees:
// the raw converter's white-balance words become localised names, the bits
// per sample of an image become one bit-depth text, and swatch colours
// stored as CIE L*a*b* or CMYK numbers become screen colours (0xAARRGGBB,
// alpha always 0xFF). None of these throws or keeps state.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_VALUEWORDS_H
#define CORE_METADATA_VALUEWORDS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// "As Shot", "Auto", "Daylight", "Cloudy", "Shade", "Tungsten",
/// "Fluorescent", "Flash" and "Custom" (matched ignoring ASCII case) as
/// localised names; any other word unchanged.
Tarvo::CString GetWhiteBalanceWord(const Tarvo::CString& word);

/// With a node, its cached bit-depth text whatever the state of that cache.
/// Otherwise the items of tiff "BitsPerSample": one number when all are the
/// same and above 0 ("8"), else all of them joined by ", " ("0, 0, 0").
/// "" with neither.
Tarvo::CString GetBitDepthDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                        const boost::shared_ptr<Metadata>& metadata);

/// L*a*b* (D65 white) to linear sRGB, without a tone curve: (50, 0, 0) is
/// the grey 47. Channels rounded and held to 0-255.
uint32_t LabToRGB(int32_t l, int32_t a, int32_t b);
/// CMYK percentages to RGB, channels truncated and held to 0-255.
uint32_t CMYKToRGB(int32_t c, int32_t m, int32_t y, int32_t k);

} // namespace KelvraCore

#endif
