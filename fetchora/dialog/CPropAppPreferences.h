// CPropAppPreferences.h - the download preference record that the sink plug-in fills and stores,
// and its text adapters.
#ifndef FETCHORA_DIALOG_CPROPAPPPREFERENCES_H
#define FETCHORA_DIALOG_CPROPAPPPREFERENCES_H

#include "fetchora/engine/CBaseImpl.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An enumerator over a private copy of some bytes, handed out in pieces of at
// most the caller's capacity through buffer records (CPropArbitraryData with
// size field 16). No lock: one reader at a time; the count is atomic.
class CBuffEnumArbitraryData : public CBaseImpl<IEnumArbitraryData> {
public:
  CBuffEnumArbitraryData(const void* data, std::size_t length);
  ~CBuffEnumArbitraryData() override;
  CBuffEnumArbitraryData(const CBuffEnumArbitraryData&) = delete;
  CBuffEnumArbitraryData& operator=(const CBuffEnumArbitraryData&) = delete;

  // Offers no count: stores -1.
  int32_t GetCount(int32_t* count) override;
  // Copies the next min(capacity, remaining) bytes into the record's buffer
  // and advances; when fewer bytes than the capacity remain afterwards, the
  // capacity becomes that number. kQuixErrInvalidArg for a record whose size
  // field is not 16, kQuixEnumEnd once everything was handed out,
  // kQuixErrFail for a null record or buffer and kQuixErrInvalidArg for a
  // capacity below 1 while bytes remain.
  int32_t Next(CProp* chunk) override;
  int32_t Reset() override;

  std::size_t length() const { return mLength; }

private:
  char* mData;
  std::size_t mPosition = 0;
  std::size_t mLength;
};

// The record's fixed part (5160 bytes): the header (type 5, size), two UTF-16
// fields of 260 units, the date-folder flag, the don't-show-again bits and
// the sink's three option states. Byte-exact: it crosses into the sink.
class CPropAppPreferences {
public:
  enum { kType = 5, kSize = 5160 };
  enum : uint32_t { kWarnSwitchDevice = 1, kWarnRotateSkip = 2, kWarnModeSwitchCustomGroups = 4 };

  // Date folder on, nothing suppressed, both texts and the reserved area
  // cleared; the header and the other fields are the dialog's to set.
  CPropAppPreferences();

  CProp hdr;
  uint16_t deviceId[260]; // written only by the sink
  uint16_t targetFolder[260];
  uint8_t dateFolder;
  uint8_t pad1[3];
  uint32_t dontShowAgain; // kWarn... bits
  uint8_t reserved1[4096];
  uint8_t sinkOption[3];
  uint8_t reserved2[5];
};

// The record's second part: date order, presets, mode and five texts.
// Records that carry pointers use the natural 64-bit layout (pointers 8
// bytes at 8-byte offsets), so the full record is 5856 bytes here, with
// this part ending at 5840; the fixed part above is unchanged. Each text is
// an enumerator the record holds one reference on, with its byte count (the
// text's length plus the terminating zero); the record releases them when
// it is destroyed and when a setter replaces one.
class CPropAppPreferences2 : public CPropAppPreferences {
public:
  enum { kSize = 5840 };

  CPropAppPreferences2() = default;
  ~CPropAppPreferences2();
  CPropAppPreferences2(const CPropAppPreferences2&) = delete;
  CPropAppPreferences2& operator=(const CPropAppPreferences2&) = delete;

  // Each stores a private copy of text (up to and including its zero) and
  // returns 0; the length argument is not used; a null text stores "".
  int setApplyMetadataTemplateName(const char* text, int length);
  int setApplyMetadataAuthorName(const char* text, int length);
  int setApplyMetadataCopyright(const char* text, int length);
  int SetAutoIngest(const char* text, int length);
  int SetMobileFolderSetting(const char* text, int length);

  // The stored text, empty when the field holds no enumerator.
  std::string getApplyMetadataTemplateName() const;
  std::string getApplyMetadataAuthorName() const;
  std::string getApplyMetadataCopyright() const;
  std::string GetAutoIngest() const;
  std::string GetMobileFolderSetting() const;

  int32_t dateOrder; // 0 month first, 1 day first, 2 the system's
  uint8_t reserved3[520];
  int32_t subfolderPreset;
  int32_t renamePreset;
  uint8_t metadataOn;
  uint8_t customOn;
  uint8_t pad2[2];
  int32_t dialogMode; // QuickViewerMode
  uint8_t reserved4[20];
  int32_t templateNameCount = 0;
  IEnumArbitraryData* templateName = nullptr;
  int32_t authorCount = 0;
  IEnumArbitraryData* author = nullptr;
  int32_t copyrightCount = 0;
  IEnumArbitraryData* copyright = nullptr;
  int32_t autoIngestCount = 0;
  IEnumArbitraryData* autoIngest = nullptr; // download-mode entries
  int32_t mobileFolderCount = 0;
  IEnumArbitraryData* mobileFolder = nullptr;
  uint8_t reserved5[8];
  int32_t autoDownloadDelay; // steps of 5 s; 0 means 1 s
  int32_t autoSubfolderPreset;
  uint8_t reserved6[4];
  uint8_t skipDuplicates;
  uint8_t pad3[3];
  uint32_t firstColour;  // ARGB, the palette's colour 2
  uint32_t secondColour; // ARGB, the palette's colour 22
  int32_t sequenceStart;
  int32_t preserveFileName;
};

// The record in full: the rename rules text, pointer first, count second.
class CPropAppPreferences3 : public CPropAppPreferences2 {
public:
  enum { kSize = 5856 };

  CPropAppPreferences3() = default;
  ~CPropAppPreferences3();

  int setBatchRenamePreference(const char* text, int length);
  std::string getBatchRenamePreference() const;

  // Puts each text the sink filled in into an enumerator of the program's
  // own and gives the sink's back, so that nothing of a plug-in outlives
  // its library in the record.
  void takeOwnTexts();

  IEnumArbitraryData* renameRules = nullptr;
  int32_t renameRulesCount = 0;
};

namespace PtPreferenceText {
// Replaces the enumerator in field (releasing the old one) with one over a
// copy of text and its zero, and sets count to the text's length plus one.
void store(IEnumArbitraryData*& field, int32_t& count, const char* text);
// Reads the enumerator from its start in pieces of at most 200 bytes,
// appending each piece up to its first zero byte. resetCapacity gives every
// call the full capacity again; otherwise the capacity is set once and left
// as the enumerator returns it. Stops at the first non-zero answer, and
// after kMaxBytes bytes or kMaxPieces pieces from an enumerator that never
// ends.
std::string fetch(IEnumArbitraryData* field, bool resetCapacity);
constexpr std::size_t kMaxBytes = 64u << 20;
constexpr std::size_t kMaxPieces = 1u << 20;
} // namespace PtPreferenceText

#endif
