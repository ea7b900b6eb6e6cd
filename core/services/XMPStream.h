//===- core/services/XMPStream.h - The XMP stream record ------------------===//
//
// The core keeps a file's XMP packet with the name of its file format in a
// small binary record, written into the legacy folder cache files and read
// back from them. Every 32-bit value is in the stream's byte order
// (big-endian in the cache files). Version 3, the only one written:
//
//   3 | "ffmt" | n | n bytes of format name (UTF-8) | "xmpm" | state |
//   m | m bytes of packet (compact RDF/XML) | 0x08675309
//
// Version 2 is the same without the format tag, name and XMP tag; version
// 1, read only, is a property list whose format-name property ends the
// reading. The state value belongs to the caller and is carried unchanged.
//
// Reading treats the record as outside data: every length and count is
// checked against the bytes that remain and a cap before anything is
// allocated, and a short or malformed record reads as "no metadata"
// (false) without throwing. The stream's position is then undefined.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_XMPSTREAM_H
#define CORE_SERVICES_XMPSTREAM_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCommon {
class TReadStream;
class TWriteStream;
} // namespace KelvraCommon

namespace KelvraCore {

class Metadata;

constexpr uint32_t kXMPStreamFormatTag = 0x66666D74; // 'ffmt'
constexpr uint32_t kXMPStreamXMPTag = 0x786D706D;    // 'xmpm'
constexpr uint32_t kXMPStreamTrailer = 0x08675309;
/// The longest format name and packet a record may hold.
constexpr uint32_t kXMPStreamMaxNameBytes = 4096;
constexpr uint32_t kXMPStreamMaxPacketBytes = 64u << 20;

/// Writes a version-3 record. metadata may be empty (no properties). A
/// packet that does not parse back once serialised is replaced by one that
/// only says so (see the source). Stream errors reach the caller.
void WriteXMPStream(KelvraCommon::TWriteStream& stream, const boost::shared_ptr<Metadata>& metadata,
                    const Tarvo::CString& formatName, int32_t metadataState);

/// Reads a record of version 1, 2 or 3. formatName is cleared first and
/// set when the record names a format; metadataState is set from versions
/// 2 and 3 (0 for version 1). True only when a packet was read, parsed and
/// followed by the trailer; metadata is then a new object holding it, and
/// is left untouched otherwise.
bool ReadXMPStream(KelvraCommon::TReadStream& stream, boost::shared_ptr<Metadata>& metadata,
                   Tarvo::CString& formatName, int32_t& metadataState);

} // namespace KelvraCore

#endif
