//===- framework/files/CFileType.cpp - Document kinds ---------------------===//
#include "framework/files/CFileType.h"

#include <string>

namespace Tarvo {

namespace {

// Keeps lists of four-byte codes in one counted record and decides whether a file's type, creator
// and extension fit them. The constructors start a record at count 1, copying raises the count,
// and ReleaseData lowers it and deletes the record after the last holder. Matches joins the tests:
// an extension match is enough alone, otherwise type and creator must both match. Extensions are
// compared through Fold and FoldCode, which treat a space and a zero byte alike, so codes padded
// either way meet.
uint8_t Fold(uint8_t b) {
  if (b <= 0x20 || b >= 0x7F)
    return 0;
  if (b >= 'a' && b <= 'z')
    return static_cast<uint8_t>(b - 'a' + 'A');
  return b;
}

uint32_t FoldCode(unsigned long code) {
  uint32_t folded = 0;
  // Bytes are taken from high to low and keep their places. 0x74787400 ("txt" with a zero byte)
  // and 0x54585420 ("TXT" with a space) both fold to 0x54585400.
  for (int shift = 24; shift >= 0; shift -= 8)
    folded = (folded << 8) | Fold(static_cast<uint8_t>(code >> shift));
  return folded;
}

unsigned long FileTypeAt(const std::vector<uint32_t>& list, unsigned long index) {
  return index < list.size() ? list[index] : 0;
}

} // namespace

CFileType::CFileType() : fData(new CFileTypeData(CString())) {}

CFileType::CFileType(const CString& name, unsigned long type, unsigned long creator,
                     unsigned long extension)
    : fData(new CFileTypeData(name)) {
  try {
    if (type != 0)
      AddType(type);
    if (creator != 0)
      AddCreator(creator);
    if (extension != 0)
      AddExtension(extension);
  } catch (...) {
    // The destructor will not run when an Add call throws, so the new record has to be released
    // here.
    ReleaseData(fData);
    throw;
  }
}

CFileType::CFileType(const CFileType& other) : fData(other.fData) {
  // Relaxed order is enough: other already holds a reference, so the record cannot go away during
  // the increment.
  fData->count.fetch_add(1, std::memory_order_relaxed);
}

CFileType& CFileType::operator=(const CFileType& other) {
  // Objects that already share a record, self-assignment included, need no change. Otherwise the
  // new record is retained before the old one is released.
  if (fData != other.fData) {
    other.fData->count.fetch_add(1, std::memory_order_relaxed);
    ReleaseData(fData);
    fData = other.fData;
  }
  return *this;
}

CFileType::~CFileType() {
  CFileTypeData* data = fData;
  fData = nullptr;
  ReleaseData(data);
}

void CFileType::ReleaseData(CFileTypeData* data) {
  // fetch_sub answers the count before the decrement, so 1 means this was the last holder. The
  // acquire-release order makes changes by earlier holders visible before the record is deleted.
  if (data != nullptr && data->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete data;
}

void CFileType::AddType(unsigned long type) { fData->types.push_back(uint32_t(type)); }
void CFileType::AddCreator(unsigned long creator) { fData->creators.push_back(uint32_t(creator)); }
void CFileType::AddExtension(unsigned long extension) {
  fData->extensions.push_back(uint32_t(extension));
}

unsigned long CFileType::GetType(unsigned long index) const { return FileTypeAt(fData->types, index); }
unsigned long CFileType::GetCreator(unsigned long index) const { return FileTypeAt(fData->creators, index); }
unsigned long CFileType::GetExtension(unsigned long index) const {
  return FileTypeAt(fData->extensions, index);
}

unsigned long CFileType::GetPrimaryType() const {
  return fData->types.empty() ? kNoType : fData->types.front();
}

unsigned long CFileType::GetPrimaryCreator() const {
  return fData->creators.empty() ? kNoCreator : fData->creators.front();
}

unsigned long CFileType::GetPrimaryExtension() const {
  return fData->extensions.empty() ? 0 : fData->extensions.front();
}

bool CFileType::MatchesType(unsigned long type) const {
  // A stored 0 is skipped, so a file whose type is 0 matches only through kAnyType. In
  // MatchesCreator a stored 0 has the opposite effect and accepts every creator.
  for (uint32_t t : fData->types)
    if (t != 0 && (t == kAnyType || t == uint32_t(type)))
      return true;
  return false;
}

bool CFileType::MatchesCreator(unsigned long creator) const {
  if (fData->creators.empty())
    return true;
  for (uint32_t c : fData->creators)
    if (c == 0 || c == kAnyCreator || c == uint32_t(creator))
      return true;
  return false;
}

bool CFileType::MatchesExtension(unsigned long code) const {
  if (code == 0)
    return false;
  const uint32_t folded = FoldCode(code);
  for (uint32_t e : fData->extensions)
    if (FoldCode(e) == folded)
      return true;
  return false;
}

bool CFileType::Matches(unsigned long type, unsigned long creator, unsigned long extension) const {
  return MatchesExtension(extension) || (MatchesType(type) && MatchesCreator(creator));
}

unsigned long CFileType::StringToExt(const CString& text) {
  CString upper(text);
  upper.SetUppercase();
  const unsigned long count = upper.Count();
  uint32_t code = 0;
  for (unsigned long i = 0; i < 4; ++i)
    code = (code << 8) | (i < count ? uint8_t(upper.CharacterAt(i)) : uint8_t(' '));
  return code;
}

CString CFileType::ExtToString(unsigned long code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto b = static_cast<uint8_t>(code >> shift);
    // Stopping here drops the padding that StringToExt adds: 'TXT ' gives "TXT", and four spaces
    // give an empty string.
    if (b <= 0x20)
      break;
    text.push_back(static_cast<char>(b));
  }
  return CString(text.c_str());
}

} // namespace Tarvo
