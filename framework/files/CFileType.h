//===- framework/files/CFileType.h - Document kinds by type, creator and extension ===//
//
// CFileType describes one kind of document the way the file system of the
// time knew documents: by four-character file types, creators and
// file-name extensions (codes with the first character in the high byte;
// an extension code holds up to four characters). The open, save and
// choose-folder dialogs use it to decide which files to show; the format
// handlers build one per format.
//
// A CFileType is a cheap value: its copies share one reference-counted
// record (CFileTypeData), so codes added through any copy are seen by all.
// The count is atomic (copies are made wherever files are examined);
// adding codes is not, and stays with one thread.
//
// Special codes: '****' in the types matches every type; 0x003F3F3F (three
// '?' under a zero byte) or 0 in the creators matches every creator, as
// does an empty creator list; an empty type list matches nothing.
// GetPrimaryType answers '????' and GetPrimaryCreator 0x002A2A2A when
// there is none.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CFILETYPE_H
#define FRAMEWORK_FILES_CFILETYPE_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace Tarvo {

/// The record that the copies of a file type share.
struct CFileTypeData {
  explicit CFileTypeData(const CString& name) : name(name) {}

  std::atomic<uint32_t> count{1};
  std::vector<uint32_t> types;
  std::vector<uint32_t> creators;
  std::vector<uint32_t> extensions;
  CString name;
};

class CFileType {
public:
  static constexpr uint32_t kAnyType = 0x2A2A2A2A;       ///< '****'
  static constexpr uint32_t kAnyCreator = 0x003F3F3F;    ///< three '?' under a zero byte
  static constexpr uint32_t kNoType = 0x3F3F3F3F;        ///< '????'
  static constexpr uint32_t kNoCreator = 0x002A2A2A;     ///< three '*' under a zero byte

  // Construction
  CFileType();
  /// Each code that is not 0 goes into its list.
  CFileType(const CString& name, unsigned long type, unsigned long creator, unsigned long extension);
  CFileType(const CFileType& other);
  CFileType& operator=(const CFileType& other);
  ~CFileType();

  // Codes (shared by every copy; no check for 0 or duplicates)
  void AddType(unsigned long type);
  void AddCreator(unsigned long creator);
  void AddExtension(unsigned long extension);

  unsigned long CountTypes() const { return fData->types.size(); }
  /// The code at the index; 0 past the end.
  unsigned long GetType(unsigned long index) const;
  unsigned long GetCreator(unsigned long index) const;
  unsigned long GetExtension(unsigned long index) const;
  unsigned long GetPrimaryType() const;
  unsigned long GetPrimaryCreator() const;
  unsigned long GetPrimaryExtension() const;
  const CString& Name() const { return fData->name; }

  const std::vector<uint32_t>& Types() const { return fData->types; }
  const std::vector<uint32_t>& Creators() const { return fData->creators; }
  const std::vector<uint32_t>& Extensions() const { return fData->extensions; }

  // Matching
  bool MatchesType(unsigned long type) const;
  bool MatchesCreator(unsigned long creator) const;
  /// Byte by byte after folding: letters to upper case, controls, space
  /// and bytes above 0x7E to 0. Code 0 matches nothing.
  bool MatchesExtension(unsigned long code) const;
  /// The extension, or else the type and the creator together.
  bool Matches(unsigned long type, unsigned long creator, unsigned long extension) const;

  // Extension codes
  /// Upper-cased, the first four characters, padded with spaces: "txt"
  /// gives 'TXT ', "tiff2" 'TIFF', "" four spaces.
  static unsigned long StringToExt(const CString& text);
  /// The characters up to the first byte at or below 0x20.
  static CString ExtToString(unsigned long code);

  /// Destroys the record when this was its last holder; null does nothing.
  static void ReleaseData(CFileTypeData* data);

private:
  CFileTypeData* fData;
};

} // namespace Tarvo

#endif
