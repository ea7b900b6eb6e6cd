//===- application/webpanels/RemotePanelRecord.h - The link's records -----===//
//
// One message of the remote panel's local link is one record: a 20-byte
// header, the connection name and the UTF-8 body. All numbers big-endian:
//
//   0  magic "KVRP"          12  name length (at most 255)
//   4  version 1 (16 bits)    16  body length (at most 1 MiB)
//   6  flags (16 bits): 1 "MKStart", 2 "RelaunchKV"
//   8  message number (32 bits, signed)
//
// The link is a SOCK_SEQPACKET socket, whose packets keep their bounds; a
// record travels as one or more packets of at most 64 KiB: the first
// begins with the header, the rest carry the bytes that remain, and no
// packet reaches past the end of its record. The assembler checks the
// header before it keeps any byte: a wrong magic or version, lengths over
// the caps or a packet past the record's end are errors, after which the
// connection is closed.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_REMOTEPANELRECORD_H
#define APPLICATION_WEBPANELS_REMOTEPANELRECORD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KelvraUI {

inline constexpr size_t kRecordHeaderSize = 20;
inline constexpr size_t kMaxRecordName = 255;
inline constexpr size_t kMaxRecordBody = size_t(1) << 20;
inline constexpr size_t kMaxRecordPacket = size_t(64) << 10;
inline constexpr uint16_t kRecordVersion = 1;
inline constexpr uint16_t kRecordMKStart = 1;
inline constexpr uint16_t kRecordRelaunchKV = 2;

struct RemotePanelRecord {
  uint16_t flags = 0;
  int32_t number = 0;
  std::string name;
  std::string body;
};

/// The packets of one record, each at most kMaxRecordPacket bytes.
std::vector<std::string> EncodeRecord(const RemotePanelRecord& record);

class RecordAssembler {
public:
  enum class Result { Incomplete, Complete, Error };

  /// Adds one packet. Complete: the record can be taken; Error: the
  /// stream is broken and stays so.
  Result AddPacket(const char* bytes, size_t count);
  /// The record completed last; the assembler starts on the next.
  RemotePanelRecord Take();

private:
  bool fInRecord = false;
  bool fBroken = false;
  bool fReady = false;
  size_t fNameLength = 0;
  size_t fBodyLength = 0;
  RemotePanelRecord fRecord;
  std::string fBytes; // name and body so far
};

} // namespace KelvraUI

#endif
