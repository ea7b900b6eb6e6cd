//===- core/metadata/CameraValues.h - Typed readers of camera and image values
//
// Small readers that take one value of a file from its node's cached quick
// metadata or, failing that, from its metadata object, and return it as a
// number or display text. They settle once for the whole program the order
// between the cache and the metadata and between equivalent properties
// (exif "FNumber" before "ApertureValue", exif pixel dimensions before the
// tiff and video ones), the units (pixels per inch, whole pixels) and the
// rounding.
//
// Node and metadata may be empty unless a reader says otherwise. Missing
// values never fail: each reader ends with "", 0, -1 or false. Texts are
// localised. Readers keep no state and take no lock; the node getters
// answer from the node's cache as it is and request nothing.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_CAMERAVALUES_H
#define CORE_METADATA_CAMERAVALUES_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// White balance: the raw converter's setting (AsShot -1 ... Flash -8) or,
/// from 0 up, an exif "LightSource" value (0 also: not recognised).
typedef int32_t WhiteBalanceCode;
enum : int32_t {
  kWhiteBalanceAsShot = -1,
  kWhiteBalanceAuto = -2,
  kWhiteBalanceDaylight = -3,
  kWhiteBalanceCloudy = -4,
  kWhiteBalanceShade = -5,
  kWhiteBalanceTungsten = -6,
  kWhiteBalanceFluorescent = -7,
  kWhiteBalanceFlash = -8,
};

/// exif "FNumber" ("f/2.8"), else the APEX "ApertureValue"; with bare the
/// number alone ("2.8").
Tarvo::CString GetApertureDisplayString(const boost::shared_ptr<Metadata>& metadata,
                                        bool bare = false);
/// exif "ExposureTime" snapped to a standard time ("1/125 s", "1.3 s"),
/// else the APEX "ShutterSpeedValue" (also for a time of 0, a negative one
/// or one that is not n/d with d not 0); with bare the time alone ("1/125").
Tarvo::CString GetExposureTimeDisplayString(const boost::shared_ptr<Metadata>& metadata,
                                            bool bare = false);
/// True when the raw converter's "WhiteBalance" or exif "WhiteBalance" is
/// stored, with its code. False without metadata.
bool GetWhiteBalanceCode(const boost::shared_ptr<Metadata>& metadata, WhiteBalanceCode& code);
/// The white balance as localised text.
Tarvo::CString GetWhiteBalanceDisplayString(const boost::shared_ptr<Metadata>& metadata);
/// The node's cached profile name, else tessaline "ICCProfile".
Tarvo::CString GetColorProfileName(const boost::shared_ptr<KelvraNode>& node,
                                   const boost::shared_ptr<Metadata>& metadata);
/// With a node its cached colour mode (the metadata is not consulted);
/// else tessaline "ColorMode"; -1 when unknown.
int32_t GetColorModeValue(const boost::shared_ptr<KelvraNode>& node,
                          const boost::shared_ptr<Metadata>& metadata);
/// The colour mode's localised name ("RGB", "CMYK" ...); for -1 the text
/// the metadata holds.
Tarvo::CString GetColorModeDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                         const boost::shared_ptr<Metadata>& metadata);
/// Pixels per inch, from the node's cache or tiff "XResolution" and
/// "YResolution" in their "ResolutionUnit" ("1": no unit, nothing; "3":
/// centimetres; else inches), truncated. True when x is above 0.
bool GetResolution(const boost::shared_ptr<KelvraNode>& node,
                   const boost::shared_ptr<Metadata>& metadata, int32_t& x, int32_t& y);
/// tiff "Orientation" as an EXIF code: "topleft" 1, degrees 90 6, 180 and
/// -180 3, 270 and -90 8, other numbers as they are; 0 when absent.
/// metadata must not be empty.
uint16_t GetOrientationFromMetadata(const boost::shared_ptr<Metadata>& metadata);
/// Width and height in pixels, from the node's cache (already turned for
/// orientations 5 to 8) or from exif, tiff or video dimensions, turned for
/// the stored orientation. xResolution, when given, receives GetResolution's
/// x when that succeeds. True when both are at least 1.
bool GetPixelDimensions(const boost::shared_ptr<KelvraNode>& node,
                   const boost::shared_ptr<Metadata>& metadata, int32_t& width, int32_t& height,
                   int32_t* xResolution = nullptr);
/// A property as one text: a simple value as it is, an alternative's
/// x-default item, or a list's items joined by the localised separator (a
/// key or a text; "," when empty) and a space. "" for anything the XMP
/// library refuses.
Tarvo::CString GetArrayDisplayString(const boost::shared_ptr<Metadata>& metadata, const char* ns,
                                     const char* path, const Tarvo::CString& separator);

} // namespace KelvraCore

#endif
