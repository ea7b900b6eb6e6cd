//===- core/services/XMPStream.cpp - The XMP stream record ----------------===//

#include "core/services/XMPStream.h"

#include <string>
#include <vector>

#include "common/BinaryStream.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "framework/support/CException.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraCore {

namespace {

// Version 1 property value types.
enum : uint32_t {
  kV1StringList = 0,
  kV1Number = 1,
  kV1Double = 2,
  kV1Number3 = 3,
  kV1NumberAndString = 4,
  kV1Number5 = 5,
};
// The version-1 property that names the file format.
constexpr uint32_t kV1FormatNameProperty = 4;
// A version-1 list may not claim more properties or values than this.
constexpr uint32_t kV1MaxCount = 1u << 16;

bool HasAnyProperty(const SXMPMeta& xmp) {
  SXMPIterator it(xmp, 0);
  return it.Next();
}

/// The bytes left to read.
uint64_t Left(const KelvraCommon::TReadStream& stream) {
  const uint64_t length = stream.GetLength();
  const uint64_t position = stream.GetPosition();
  return position < length ? length - position : 0;
}

/// A 32-bit value; false when fewer than 4 bytes remain.
bool GetU32(KelvraCommon::TReadStream& stream, uint32_t& out) {
  if (Left(stream) < 4)
    return false;
  out = uint32_t(stream.GetLong());
  return true;
}

/// A UTF-16 string of the stream's form, its unit count checked first.
bool GetUTF16(KelvraCommon::TReadStream& stream, Tarvo::CString& out) {
  const uint64_t start = stream.GetPosition();
  uint32_t units = 0;
  if (!GetU32(stream, units) || uint64_t(units) * 2 > Left(stream))
    return false;
  stream.SeekTo(static_cast<long long>(start));
  out = stream.GetUTF16String();
  return true;
}

/// Walks a version-1 property list. True when the format-name property
/// was found (it ends the reading).
bool ReadVersion1(KelvraCommon::TReadStream& stream, Tarvo::CString& formatName) {
  uint32_t ignored = 0, count = 0;
  if (!GetU32(stream, ignored) || !GetU32(stream, count))
    return false;
  // Every property takes at least its 12-byte header.
  if (count > kV1MaxCount || uint64_t(count) * 12 > Left(stream))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0, type = 0, valueCount = 0;
    if (!GetU32(stream, id) || !GetU32(stream, type) || !GetU32(stream, valueCount))
      return false;
    switch (type) {
    case kV1StringList: {
      // Every value is at least a number and a string count.
      if (valueCount > kV1MaxCount || uint64_t(valueCount) * 8 > Left(stream))
        return false;
      for (uint32_t v = 0; v < valueCount; ++v) {
        uint32_t number = 0;
        Tarvo::CString text;
        if (!GetU32(stream, number) || !GetUTF16(stream, text))
          return false;
        if (valueCount == 1 && id == kV1FormatNameProperty) {
          formatName = text;
          return true;
        }
      }
      break;
    }
    case kV1Double:
      if (Left(stream) < 8)
        return false;
      (void)stream.GetDouble();
      break;
    case kV1NumberAndString: {
      uint32_t number = 0;
      Tarvo::CString text;
      if (!GetU32(stream, number) || !GetUTF16(stream, text))
        return false;
      break;
    }
    case kV1Number:
    case kV1Number3:
    case kV1Number5: {
      uint32_t number = 0;
      if (!GetU32(stream, number))
        return false;
      break;
    }
    default:
      break;
    }
  }
  uint32_t final = 0;
  (void)GetU32(stream, final);
  return false;
}

bool ReadRecord(KelvraCommon::TReadStream& stream, boost::shared_ptr<Metadata>& metadata,
                Tarvo::CString& formatName, int32_t& metadataState) {
  uint32_t version = 0;
  if (!GetU32(stream, version))
    return false;
  if (version == 1) {
    metadataState = 0;
    ReadVersion1(stream, formatName);
    return false;
  }
  if (version == 3) {
    uint32_t tag = 0, length = 0;
    if (!GetU32(stream, tag) || tag != kXMPStreamFormatTag)
      return false;
    if (!GetU32(stream, length) || length > kXMPStreamMaxNameBytes || length > Left(stream))
      return false;
    if (length > 0) {
      std::vector<unsigned char> name(length);
      stream.GetBytes(long(length), name.data());
      formatName.AssignUTF8(name.data(), length);
    }
    if (!GetU32(stream, tag) || tag != kXMPStreamXMPTag)
      return false;
  } else if (version != 2) {
    return false;
  }

  uint32_t state = 0, packetLength = 0;
  if (!GetU32(stream, state))
    return false;
  metadataState = int32_t(state);
  if (!GetU32(stream, packetLength) || packetLength > kXMPStreamMaxPacketBytes ||
      packetLength > Left(stream))
    return false;
  SXMPMeta packet;
  bool parsed = false;
  if (packetLength > 0) {
    std::string bytes(packetLength, '\0');
    stream.GetBytes(long(packetLength), bytes.data());
    try {
      packet.ParseFromBuffer(bytes.data(), packetLength, 0);
      parsed = true;
    } catch (const XMP_Error&) {
      parsed = false;
    }
  }
  uint32_t trailer = 0;
  if (!GetU32(stream, trailer) || trailer != kXMPStreamTrailer || !parsed)
    return false;
  auto fresh = boost::shared_ptr<Metadata>(new Metadata());
  fresh->AssignPacket(packet);
  metadata = fresh;
  return true;
}

} // namespace

void WriteXMPStream(KelvraCommon::TWriteStream& stream, const boost::shared_ptr<Metadata>& metadata,
                    const Tarvo::CString& formatName, int32_t metadataState) {
  stream.PutLong(3);
  stream.PutLong(long(kXMPStreamFormatTag));
  stream.PutLong(long(formatName.Bytes()));
  if (formatName.Bytes() > 0)
    stream.PutBytes(long(formatName.Bytes()), formatName.UTF8Bytes());
  stream.PutLong(long(kXMPStreamXMPTag));
  stream.PutLong(metadataState);

  std::string text;
  if (metadata && HasAnyProperty(metadata->GetXMP())) {
    metadata->GetXMP().SerializeToBuffer(&text, kXMP_UseCompactFormat, 0);
    try {
      SXMPMeta check;
      check.ParseFromBuffer(text.data(), unsigned(text.size()), 0);
    } catch (const XMP_Error&) {
      // A packet we cannot read back would poison the cache: keep a note
      // in its place.
      SXMPMeta note;
      note.SetProperty(kNS_Tessaline, "Caption",
                       "There was an error processing the metadata on this file.");
      text.clear();
      note.SerializeToBuffer(&text, 0, 0);
    }
  }
  stream.PutLong(long(text.size()));
  if (!text.empty())
    stream.PutBytes(long(text.size()), text.data());
  stream.PutLong(long(kXMPStreamTrailer));
}

bool ReadXMPStream(KelvraCommon::TReadStream& stream, boost::shared_ptr<Metadata>& metadata,
                   Tarvo::CString& formatName, int32_t& metadataState) {
  formatName = Tarvo::CString();
  try {
    return ReadRecord(stream, metadata, formatName, metadataState);
  } catch (const Tarvo::CException&) {
    // The container's end of data or a read failure: a broken record.
    return false;
  }
}

} // namespace KelvraCore
