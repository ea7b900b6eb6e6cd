//===- platform/xmp/XmpUtilsImpl.h ----------------------------------------===//
//
// The library's utilities: value conversions, dates, base64, array text, and
// whole-packet operations (remove, append, duplicate, multi-file collect and
// distribute).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPUTILSIMPL_H
#define PLATFORM_XMP_XMPUTILSIMPL_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xmp/XMPTypes.h"

namespace plat::xmp {

class Meta;

// --- Conversions (throw kXMPErr_BadParam for empty text, kXMPErr_BadValue
// for text that does not convert) ---
bool ConvertToBool(std::string_view text);
std::int32_t ConvertToInt(std::string_view text);
// ISO 8601 as XMP uses it: YYYY[-MM[-DD[Thh:mm[:ss[.s+]][TZD]]]] or a time
// alone ("Thh:mm..." or "hh:mm..."); TZD is "Z" or "+hh:mm"/"-hh:mm".
void ConvertToDate(std::string_view text, XMP_DateTime* date);
std::string ConvertFromDate(const XMP_DateTime& date);

// --- Clock ---
XMP_DateTime CurrentDateTime();
// Gives a zone-less date the machine's local offset at that date.
void SetTimeZone(XMP_DateTime* date);
void ConvertToUTCTime(XMP_DateTime* date);
void ConvertToLocalTime(XMP_DateTime* date);

// --- Base64 (standard alphabet, padded; decoding skips white space) ---
std::string EncodeToBase64(std::string_view raw);
std::string DecodeFromBase64(std::string_view encoded);

// --- Array text ---
std::string CatenateArrayItems(const Meta& meta, std::string_view ns, std::string_view arrayName,
                               const char* separator, const char* quotes, std::uint32_t options);
void SeparateArrayItems(Meta& meta, std::string_view ns, std::string_view arrayName,
                        std::uint32_t options, std::string_view text);

// --- Packet operations ---
void RemoveProperties(Meta& meta, const char* ns, const char* propName, std::uint32_t options);
void AppendProperties(const Meta& source, Meta& dest, std::uint32_t options);
void DuplicateSubtree(const Meta& source, Meta& dest, std::string_view sourceNS,
                      std::string_view sourceRoot, std::string_view destNS,
                      std::string_view destRoot, std::uint32_t options);
void CollectMultiFileXMP(const Meta& input, Meta& merged, std::uint32_t options);
void DistributeMultiFileXMP(const Meta& merged, Meta& output, std::uint32_t options);

// The namespace of the bookkeeping that a multi-file packet carries.
constexpr const char* kMultiFileNS = "http://ns.kelvra.org/xmp/multifile/1.0/";

} // namespace plat::xmp

#endif // PLATFORM_XMP_XMPUTILSIMPL_H
