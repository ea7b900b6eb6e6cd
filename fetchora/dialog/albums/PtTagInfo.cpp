// PtTagInfo.cpp - making, reading and comparing album records.
#include "fetchora/dialog/albums/PtTagInfo.h"

#include <algorithm>
#include <cstring>

namespace PtTagInfo {

namespace {
// Builds album records from one blank template and keeps each name inside its fixed array of
// UTF-16 units. make and copy start from empty(), and equal compares what name() reads.
constexpr int kUnits = kQuixDescriptionUnits;
}

CPropTagInfo empty() {
  CPropTagInfo r;
  std::memset(&r, 0, sizeof r);
  r.hdr.version = CPropTagInfo::kVersion;
  r.hdr.size = CPropTagInfo::kSize;
  r.value1 = -1;
  r.value2 = -1;
  return r;
}

CPropTagInfo make(int32_t id, const QString& text, int32_t parentId) {
  CPropTagInfo r = empty();
  setName(r, text);
  r.value1 = id;
  r.value2 = parentId;
  return r;
}

CPropTagInfo copy(const CPropTagInfo& other) {
  CPropTagInfo r = empty();
  std::memcpy(r.tagName, other.tagName, sizeof r.tagName);
  r.tagName[kUnits - 1] = 0;
  r.value1 = other.value1;
  r.value2 = other.value2;
  return r;
}

QString name(const CPropTagInfo& record) {
  const uint16_t* begin = record.tagName;
  // Without a zero the search stops at the array's end, so an unterminated name is read whole and
  // no further.
  const uint16_t* end = std::find(begin, begin + kUnits, uint16_t(0));
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(begin), end - begin);
}

void setName(CPropTagInfo& record, const QString& text) {
  // Clearing first removes the tail of a longer old name, and copying at most kUnits - 1 units
  // leaves a terminating zero.
  std::memset(record.tagName, 0, sizeof record.tagName);
  const int units = std::min<int>(int(text.size()), kUnits - 1);
  std::memcpy(record.tagName, text.utf16(), size_t(units) * sizeof(uint16_t));
}

bool equal(const CPropTagInfo& a, const CPropTagInfo& b) { return name(a) == name(b); }

bool isUserCreation(const CPropTagInfo& record) {
  return record.value1 == -1 && record.tagName[0] != 0;
}

} // namespace PtTagInfo
