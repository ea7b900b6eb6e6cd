//===- application/webpanels/RemotePanelRecord.cpp ------------------------===//
#include "application/webpanels/RemotePanelRecord.h"

#include <algorithm>
#include <cstring>

namespace KelvraUI {

namespace {

void Put16(std::string& out, uint16_t v) {
  // High byte first, which Get16 and Get32 rely on whatever the byte order of the machine.
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t Get32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

} // namespace

std::vector<std::string> EncodeRecord(const RemotePanelRecord& record) {
  // The header holds the mark at 0, version at 4, flags at 6, number at 8, name length at 12 and
  // body length at 16. A name of 3 and a body of 5 bytes make 28 bytes in all.
  std::string bytes = "KVRP";
  Put16(bytes, kRecordVersion);
  Put16(bytes, record.flags);
  Put32(bytes, static_cast<uint32_t>(record.number));
  Put32(bytes, static_cast<uint32_t>(record.name.size()));
  Put32(bytes, static_cast<uint32_t>(record.body.size()));
  bytes += record.name;
  bytes += record.body;
  std::vector<std::string> packets;
  // Only the first packet carries the header; the others are plain continuations, so they must
  // arrive in order.
  for (size_t at = 0; at < bytes.size(); at += kMaxRecordPacket)
    packets.push_back(bytes.substr(at, kMaxRecordPacket));
  return packets;
}

RecordAssembler::Result RecordAssembler::AddPacket(const char* data, size_t count) {
  // An error is final: every later packet is refused, since the start of the next record can no
  // longer be found.
  if (fBroken)
    return Result::Error;
  fReady = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  if (!fInRecord) {
    if (count < kRecordHeaderSize || std::memcmp(bytes, "KVRP", 4) != 0 ||
        Get16(bytes + 4) != kRecordVersion) {
      fBroken = true;
      return Result::Error;
    }
    fNameLength = Get32(bytes + 12);
    fBodyLength = Get32(bytes + 16);
    // Checked before the reserve below, so that a wrong length cannot cause a huge allocation.
    if (fNameLength > kMaxRecordName || fBodyLength > kMaxRecordBody) {
      fBroken = true;
      return Result::Error;
    }
    fRecord = RemotePanelRecord();
    fRecord.flags = Get16(bytes + 6);
    fRecord.number = static_cast<int32_t>(Get32(bytes + 8));
    fBytes.clear();
    fBytes.reserve(fNameLength + fBodyLength);
    fInRecord = true;
    bytes += kRecordHeaderSize;
    count -= kRecordHeaderSize;
  } else if (count == 0) {
    fBroken = true;
    return Result::Error;
  }
  // A packet may not reach beyond its record, so each new record has to start in a packet of its
  // own.
  if (count > fNameLength + fBodyLength - fBytes.size()) {
    fBroken = true;
    return Result::Error;
  }
  fBytes.append(reinterpret_cast<const char*>(bytes), count);
  // A record with empty name and body is complete with its header alone.
  if (fBytes.size() < fNameLength + fBodyLength)
    return Result::Incomplete;
  fRecord.name = fBytes.substr(0, fNameLength);
  fRecord.body = fBytes.substr(fNameLength);
  fBytes.clear();
  fInRecord = false;
  fReady = true;
  return Result::Complete;
}

RemotePanelRecord RecordAssembler::Take() {
  // Moves the record out, so call it once after each Complete.
  fReady = false;
  return std::move(fRecord);
}

} // namespace KelvraUI
