//===- core/services/tests/XMPStreamTests.cpp -----------------------------===//
//
// Tests of the XMP stream record: its exact bytes, reading back versions 1
// to 3, and broken records that must read as "no metadata".
//
//===----------------------------------------------------------------------===//
#include "core/services/XMPStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/BinaryStream.h"
#include "core/metadata/Metadata.h"
#include "framework/files/CContainer.h"
#include "platform/xmp/XMPClient.h"

using KelvraCore::Metadata;
using KelvraCore::ReadXMPStream;
using KelvraCore::WriteXMPStream;

namespace {

// Builds XMP stream records in memory, reads them back, and checks both the exact bytes and what a
// refused record leaves in the caller's variables. WriteRecord and ReadRecord run the two
// functions under test over big-endian streams, while BE32 and UTF16BE spell out bytes by hand for
// expected and damaged records. Tests that cut up a written record rely on a four-letter format
// name, which puts the state at byte 20, the packet length at 24 and the packet at 28.
const char* const kNS_XMP = "http://ns.adobe.com/xap/1.0/";

/// Writes one big-endian record and answers its bytes.
std::string WriteRecord(const boost::shared_ptr<Metadata>& metadata, const char* format, int32_t state) {
  Tarvo::CMemoryContainer container(256);
  KelvraCommon::TWriteStream stream(&container, false);
  stream.SetByteSwap(true);
  WriteXMPStream(stream, metadata, Tarvo::CString(format), state);
  const auto& block = container.Block();
  // The length is passed explicitly because the record holds zero bytes: version 3 alone starts
  // with three of them, where a plain C string would end.
  return std::string(static_cast<const char*>(block.Data()), container.GetLength());
}

struct ReadResult {
  bool ok;
  boost::shared_ptr<Metadata> metadata;
  std::string formatName;
  int32_t state;
};

ReadResult ReadRecord(const std::string& bytes, const boost::shared_ptr<Metadata>& start = {}) {
  auto* container = new Tarvo::CMemoryContainer(256);
  if (!bytes.empty())
    container->Put(bytes.data(), bytes.size());
  container->SetReadPosition(0);
  // The flag is true for this container made with new, which is not deleted here; WriteRecord
  // passes false for its container on the stack.
  KelvraCommon::TReadStream stream(container, true);
  stream.SetByteSwap(true);
  // The state -7 and the name "stale" are markers: a reader that leaves either one unset shows up
  // in the checks on the result.
  ReadResult r{false, start, "x", -7};
  Tarvo::CString name("stale");
  r.ok = ReadXMPStream(stream, r.metadata, name, r.state);
  r.formatName = name.UTF8String();
  return r;
}

std::string BE32(uint32_t v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return std::string(b, 4);
}

/// A UTF-16 string in the stream's form, big-endian.
std::string UTF16BE(const char* ascii) {
  const size_t n = std::strlen(ascii);
  // The length counts UTF-16 units with the terminator, not bytes: "Raw" gives 4, then eight
  // bytes, 00 52 00 61 00 77 00 00.
  std::string out = BE32(uint32_t(n + 1));
  for (size_t i = 0; i < n; ++i)
    out += std::string{'\0', ascii[i]};
  out += std::string(2, '\0');
  return out;
}

boost::shared_ptr<Metadata> MetadataWithTitle(const char* title) {
  SXMPMeta packet;
  packet.SetProperty(kNS_XMP, "Label", title);
  boost::shared_ptr<Metadata> metadata(new Metadata());
  metadata->AssignPacket(packet);
  return metadata;
}

} // namespace

TEST(XMPStreamTest, EmptyMetadataWritesTheExactRecordAndReadsBackFalse) {
  boost::shared_ptr<Metadata> empty(new Metadata());
  const std::string bytes = WriteRecord(empty, "JPEG", 1);
  const std::string expected = BE32(3) + "ffmt" + BE32(4) + "JPEG" + "xmpm" + BE32(1) + BE32(0) + BE32(0x08675309);
  EXPECT_EQ(bytes, expected);

  auto untouched = MetadataWithTitle("keep");
  ReadResult r = ReadRecord(bytes, untouched);
  EXPECT_FALSE(r.ok);
  // Compares pointers, not contents: the caller must still hold the very object it passed in,
  // although the name and state were delivered.
  EXPECT_EQ(r.metadata, untouched);
  EXPECT_EQ(r.formatName, "JPEG");
  EXPECT_EQ(r.state, 1);
}

TEST(XMPStreamTest, EmptyFormatNameIsALengthOfZeroBeforeTheXMPTag) {
  const std::string bytes = WriteRecord(boost::shared_ptr<Metadata>(), "", 5);
  // Four fields of four bytes make the 16 compared; the state and the rest of the record are not
  // checked here.
  EXPECT_EQ(bytes.substr(0, 16), BE32(3) + "ffmt" + BE32(0) + "xmpm");
}

TEST(XMPStreamTest, APacketRoundTripsCompactAndUnchanged) {
  const std::string bytes = WriteRecord(MetadataWithTitle("Harbour at dusk"), "TIFF", 0x11223344);
  // The packet is in the compact form: simple properties as attributes.
  const uint32_t length = (uint8_t(bytes[24]) << 24) | (uint8_t(bytes[25]) << 16) | (uint8_t(bytes[26]) << 8) |
                          uint8_t(bytes[27]);
  // 28 bytes come before the packet and the 4-byte trailer follows it. A mismatch ends the test
  // before the packet is cut out with a wrong length.
  ASSERT_EQ(bytes.size(), 28 + length + 4);
  const std::string packet = bytes.substr(28, length);
  EXPECT_NE(packet.find("xmp:Label=\"Harbour at dusk\""), std::string::npos) << packet;

  ReadResult r = ReadRecord(bytes);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.metadata);
  std::string title;
  EXPECT_TRUE(r.metadata->GetXMP().GetProperty(kNS_XMP, "Label", &title, nullptr));
  EXPECT_EQ(title, "Harbour at dusk");
  EXPECT_EQ(r.formatName, "TIFF");
  EXPECT_EQ(r.state, 0x11223344);
  // Written again, the packet is the same.
  EXPECT_EQ(WriteRecord(r.metadata, "TIFF", 0x11223344), bytes);
}

TEST(XMPStreamTest, VersionTwoAndOneRecordsRead) {
  // Cutting at byte 20 keeps the state, packet length, packet and trailer, which is all that
  // follows the version number in version 2.
  const std::string full = WriteRecord(MetadataWithTitle("v2"), "JPEG", 9);
  // Version 2: the same without the format tag, name and XMP tag.
  const std::string v2 = BE32(2) + full.substr(20);
  ReadResult r2 = ReadRecord(v2);
  EXPECT_TRUE(r2.ok);
  EXPECT_EQ(r2.state, 9);
  EXPECT_EQ(r2.formatName, "");

  // Version 1: a number property, a double, then the format name.
  const std::string v1 = BE32(1) + BE32(0) + BE32(3) +                          //
                         BE32(7) + BE32(1) + BE32(1) + BE32(42) +               // a number
                         BE32(8) + BE32(2) + BE32(1) + std::string(8, '\x40') + // a double
                         BE32(4) + BE32(0) + BE32(1) + BE32(0) + UTF16BE("Raw") + BE32(0);
  ReadResult r1 = ReadRecord(v1);
  // A version 1 record carries no packet, so the answer is false even though the record is well
  // formed; the name is still read and the state becomes 0.
  EXPECT_FALSE(r1.ok);
  EXPECT_EQ(r1.formatName, "Raw");
  EXPECT_EQ(r1.state, 0);
}

TEST(XMPStreamTest, BrokenRecordsReadAsNoMetadata) {
  const std::string good = WriteRecord(MetadataWithTitle("t"), "JPEG", 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Most cases change one thing in a valid record, so "truncated packet" keeps the 28 leading
  // bytes and just 12 of the packet. The huge lengths also probe the arithmetic: 0x7FFFFFFF UTF-16
  // units are 0xFFFFFFFE bytes, which no longer fits a signed 32-bit number.
  const Case cases[] = {
      {"empty", ""},
      {"unknown version", BE32(4) + good.substr(4)},
      {"wrong format tag", BE32(3) + "ffmx" + good.substr(8)},
      {"wrong XMP tag", good.substr(0, 16) + "xmpX" + good.substr(20)},
      {"wrong trailer", good.substr(0, good.size() - 4) + BE32(0x08675308)},
      {"truncated trailer", good.substr(0, good.size() - 2)},
      {"truncated packet", good.substr(0, 40)},
      {"name longer than the record", BE32(3) + "ffmt" + BE32(0x7FFFFFF0) + "JPEG"},
      {"packet longer than the record", BE32(2) + BE32(0) + BE32(0xFFFFFFF0) + "<x"},
      {"packet that does not parse", BE32(2) + BE32(0) + BE32(5) + "<<<<<" + BE32(0x08675309)},
      {"version 1 count beyond the record", BE32(1) + BE32(0) + BE32(0x40000000)},
      {"version 1 string beyond the record",
       BE32(1) + BE32(0) + BE32(1) + BE32(4) + BE32(0) + BE32(1) + BE32(0) + BE32(0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    auto untouched = MetadataWithTitle("keep");
    // The name and state are left unchecked, since a record may fail after they have been read.
    ReadResult r = ReadRecord(c.bytes, untouched);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.metadata, untouched) << c.what;
  }
}
