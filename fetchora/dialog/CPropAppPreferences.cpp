// CPropAppPreferences.cpp - the preference record's defaults, its texts and the byte enumerator
// that carries them.
#include "fetchora/dialog/CPropAppPreferences.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

//===-- CBuffEnumArbitraryData -------------------------------------------------------===//

namespace {
// The size field every buffer record carries.
constexpr int32_t kBufferRecordSize = 16;
} // namespace

CBuffEnumArbitraryData::CBuffEnumArbitraryData(const void* data, std::size_t length)
    : mData(static_cast<char*>(std::malloc(length ? length : 1))), mLength(length) {
  if (!mData)
    throw std::bad_alloc();
  if (length)
    std::memcpy(mData, data, length);
}

CBuffEnumArbitraryData::~CBuffEnumArbitraryData() { std::free(mData); }

int32_t CBuffEnumArbitraryData::GetCount(int32_t* count) {
  if (count)
    *count = -1;
  return kQuixOk;
}

int32_t CBuffEnumArbitraryData::Next(CProp* chunk) {
  if (!chunk)
    return kQuixErrFail;
  auto* record = reinterpret_cast<CPropArbitraryData*>(chunk);
  if (record->size != kBufferRecordSize)
    return kQuixErrInvalidArg;
  if (mPosition >= mLength)
    return kQuixEnumEnd;
  if (record->capacity < 1)
    return kQuixErrInvalidArg;
  if (!record->buffer)
    return kQuixErrFail;
  const std::size_t remaining = mLength - mPosition;
  const std::size_t n = std::min(static_cast<std::size_t>(record->capacity), remaining);
  std::memcpy(record->buffer, mData + mPosition, n);
  mPosition += n;
  const std::size_t left = mLength - mPosition;
  if (left < static_cast<std::size_t>(record->capacity))
    record->capacity = static_cast<int32_t>(left);
  return kQuixOk;
}

int32_t CBuffEnumArbitraryData::Reset() {
  mPosition = 0;
  return kQuixOk;
}

//===-- Texts in the record ------------------------------------------------------------===//

namespace PtPreferenceText {

void store(IEnumArbitraryData*& field, int32_t& count, const char* text) {
  if (!text)
    text = "";
  const std::size_t bytes = std::strlen(text) + 1;
  IEnumArbitraryData* old = field;
  field = new CBuffEnumArbitraryData(text, bytes);
  count = static_cast<int32_t>(bytes);
  if (old)
    old->Release();
}

std::string fetch(IEnumArbitraryData* field, bool resetCapacity) {
  std::string result;
  if (!field)
    return result;
  field->Reset();
  char area[201];
  CPropArbitraryData record{};
  record.size = kBufferRecordSize;
  record.capacity = 200;
  record.buffer = area;
  for (std::size_t pieces = 0; pieces < kMaxPieces && result.size() < kMaxBytes; ++pieces) {
    if (resetCapacity)
      record.capacity = 200;
    // Cleared before every piece, so a piece shorter than the one before
    // never brings that one's bytes back; the 201st byte stays zero.
    std::memset(area, 0, sizeof area);
    // An enumerator may return any capacity; never let it exceed the area.
    if (record.capacity > 200 || record.capacity < 0)
      record.capacity = 200;
    if (field->Next(reinterpret_cast<CProp*>(&record)) != kQuixOk)
      break;
    result.append(area, strnlen(area, 200));
  }
  return result;
}

} // namespace PtPreferenceText

//===-- The record -----------------------------------------------------------------------===//

CPropAppPreferences::CPropAppPreferences() {
  std::memset(deviceId, 0, sizeof deviceId);
  std::memset(targetFolder, 0, sizeof targetFolder);
  dateFolder = 1;
  dontShowAgain = 0;
  std::memset(reserved1, 0, sizeof reserved1);
}

CPropAppPreferences2::~CPropAppPreferences2() {
  for (IEnumArbitraryData* text : {templateName, author, copyright, autoIngest, mobileFolder})
    if (text)
      text->Release();
}

int CPropAppPreferences2::setApplyMetadataTemplateName(const char* text, int) {
  PtPreferenceText::store(templateName, templateNameCount, text);
  return 0;
}

int CPropAppPreferences2::setApplyMetadataAuthorName(const char* text, int) {
  PtPreferenceText::store(author, authorCount, text);
  return 0;
}

int CPropAppPreferences2::setApplyMetadataCopyright(const char* text, int) {
  PtPreferenceText::store(copyright, copyrightCount, text);
  return 0;
}

int CPropAppPreferences2::SetAutoIngest(const char* text, int) {
  PtPreferenceText::store(autoIngest, autoIngestCount, text);
  return 0;
}

int CPropAppPreferences2::SetMobileFolderSetting(const char* text, int) {
  PtPreferenceText::store(mobileFolder, mobileFolderCount, text);
  return 0;
}

std::string CPropAppPreferences2::getApplyMetadataTemplateName() const {
  return PtPreferenceText::fetch(templateName, false);
}

std::string CPropAppPreferences2::getApplyMetadataAuthorName() const {
  return PtPreferenceText::fetch(author, false);
}
std::string CPropAppPreferences2::getApplyMetadataCopyright() const {
  return PtPreferenceText::fetch(copyright, false);
}
std::string CPropAppPreferences2::GetAutoIngest() const {
  return PtPreferenceText::fetch(autoIngest, false);
}
std::string CPropAppPreferences2::GetMobileFolderSetting() const {
  return PtPreferenceText::fetch(mobileFolder, true);
}

CPropAppPreferences3::~CPropAppPreferences3() {
  if (renameRules)
    renameRules->Release();
}

int CPropAppPreferences3::setBatchRenamePreference(const char* text, int) {
  PtPreferenceText::store(renameRules, renameRulesCount, text);
  return 0;
}

std::string CPropAppPreferences3::getBatchRenamePreference() const {
  return PtPreferenceText::fetch(renameRules, false);
}

void CPropAppPreferences3::takeOwnTexts() {
  const struct {
    IEnumArbitraryData*& field;
    int32_t& count;
    bool resetCapacity;
  } texts[] = {{templateName, templateNameCount, false}, {author, authorCount, false},
               {copyright, copyrightCount, false},       {autoIngest, autoIngestCount, false},
               {mobileFolder, mobileFolderCount, true},  {renameRules, renameRulesCount, false}};
  for (const auto& text : texts)
    if (text.field)
      PtPreferenceText::store(text.field, text.count,
                              PtPreferenceText::fetch(text.field, text.resetCapacity).c_str());
}
