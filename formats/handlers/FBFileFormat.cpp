//===- formats/handlers/FBFileFormat.cpp - The format handler interface ---===//

#include "formats/handlers/FBFileFormat.h"

#include <algorithm>

#include "formats/pixels/ColorProfile.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/Memory.h"

namespace Velmira {

// --- FBBulkInfo -------------------------------------------------------------

FBBulkInfo::FBBulkInfo(const std::unique_ptr<Tarvo::CVolEntry>& entry) : spec(entry) {}

// Only spec is carried over. resultData is freed by the destructor of the object that holds it, so
// copying the pointer would free the same block twice.
FBBulkInfo::FBBulkInfo(const FBBulkInfo& other) : spec(other.spec) {}

FBBulkInfo::~FBBulkInfo() { Tarvo::MemFree(resultData); }

// --- FBFileFormat -------------------------------------------------------------

FBFileFormat::~FBFileFormat() = default;

// Every output gets a defined value even though the answer is false, so a caller that ignores the
// answer still reads 8-bit RGB at 72 and a size of 0 x 0.
bool FBFileFormat::GetExtraImageInfo(ZFileSpec&, unsigned long& width, unsigned long& height,
                                     Tarvo::CString& profileName, ColorSpace& mode, long& bitsPerChannel,
                                     long& resolution) {
  width = 0;
  height = 0;
  profileName.Clear();
  mode = kRGB;
  bitsPerChannel = 8;
  resolution = 72;
  return false;
}

// Any one match is enough, tried in the order pairs, types, extension. In a pair, the wildcard
// stands for whatever the file has: a pair of wildcard creator and type t accepts t from every
// creator. A wildcard in types accepts all files, and the extension is then never looked at.
bool FBFileFormat::CanTryToOpenFile(unsigned long creator, unsigned long type, const Tarvo::CString& extension) {
  for (const auto& [c, t] : creatorTypePairs) {
    const bool anyCreator = c == kWildcardCode;
    const bool anyType = t == kWildcardCode;
    if ((creator == c && type == t) || (anyCreator && anyType) || (anyCreator && type == t) ||
        (creator == c && anyType))
      return true;
  }
  for (uint32_t t : types)
    if (type == t || t == kWildcardCode)
      return true;
  return AcceptExtension(extension);
}

// The base version decides by codes and extension alone and does not look at the file itself.
bool FBFileFormat::FilterFile(const ZFileSpec&, unsigned long creator, unsigned long type,
                              const Tarvo::CString& extension) {
  return CanTryToOpenFile(creator, type, extension);
}

// Reading and writing share one description unless a handler overrides one of them.
Tarvo::CFileType FBFileFormat::GetReadType() { return GetFileType(); }
Tarvo::CFileType FBFileFormat::GetWriteType() { return GetFileType(); }
bool FBFileFormat::HasColorProfile() { return false; }
void FBFileFormat::GetColorProfile(ColorProfile&) {}
void FBFileFormat::GetRotateAbility(const ZFileSpec&, unsigned long, FormatRotate&) {}
int32_t FBFileFormat::DoLosslessRotate(const ZFileSpec&, unsigned long) { return 0; }
bool FBFileFormat::CanDoDirectXMPRead() { return false; }
bool FBFileFormat::CanDoDirectXMPWrite() { return false; }
bool FBFileFormat::CanDoDirectXMPAppend() { return false; }
int32_t FBFileFormat::DoDirectXMPRead(const ZFileSpec&, TXMPMeta<std::string>&, bool&) { return 0; }
// Answers -1 where the read above answers 0, so the two defaults are not interchangeable for a
// caller that tests the result.
int32_t FBFileFormat::DoDirectXMPWrite(ZFileSpec&, const TXMPMeta<std::string>&, bool) { return -1; }
bool FBFileFormat::CanHandleMultiplePages() { return false; }
long FBFileFormat::PageCount(const ZFileSpec&) { return 1; }

PixelsPtr FBFileFormat::RenderPage(const ZFileSpec& spec, long page, long size) {
  // Pages count from 0 and PageCount answers 1 here, so page 1 is already past the end and gives
  // an empty picture.
  if (page >= 1)
    return PixelsPtr();
  ThumbnailMetaInfo info;
  return ReadFile(spec, size, info);
}

void FBFileFormat::LoadIfPersistent() {}
void FBFileFormat::UnloadIfPersistent() {}

// Stored in trimmed lower case, which AcceptExtension relies on: it lowers only the extension it
// is asked about. Duplicates are not filtered out.
void FBFileFormat::AddExtension(const Tarvo::CString& extension) {
  Tarvo::CString copy(extension);
  copy.TrimBlanks(true, true);
  copy.SetLowercaseASCII();
  extensions.push_back(copy);
}

// Adds to the extensions already there and does not clear them. "JPG, tiff" becomes "JPG  tiff",
// then "JPG tiff", and is stored as jpg and tiff. A null list changes nothing.
void FBFileFormat::SetExtensionsString(const char* list) {
  if (!list)
    return;
  std::string text(list);
  for (char& c : text)
    if (c == ',')
      c = ' ';
  const auto isEdge = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && isEdge(text[begin]))
    ++begin;
  while (end > begin && isEdge(text[end - 1]))
    --end;
  text = text.substr(begin, end - begin);
  // Each pass removes one space of a pair, until only single spaces separate the words. Tabs are
  // trimmed at the ends but do not separate words.
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;)
    text.erase(at, 1);

  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t stop = text.find(' ', start);
    if (stop == std::string::npos)
      stop = text.size();
    if (stop > start) {
      Tarvo::CString word = Tarvo::CString::FromUTF8(std::string_view(text).substr(start, stop - start));
      // A longer word gives its first four characters; the rest is dropped.
      if (word.Count() > 4)
        word = Tarvo::CString(word, 0, 4);
      AddExtension(word);
    }
    // After the last word stop equals the text's size, so start goes one past it and the loop
    // ends; an empty text takes one turn and adds nothing.
    start = stop + 1;
  }
}

bool FBFileFormat::AcceptExtension(const Tarvo::CString& extension) const {
  Tarvo::CString lower(extension);
  lower.SetLowercaseASCII();
  // Equal byte counts are required first, so std::equal never reads beyond the stored text; two
  // empty extensions match without their bytes being touched.
  for (const Tarvo::CString& stored : extensions)
    if (stored.Bytes() == lower.Bytes() &&
        (lower.Bytes() == 0 || std::equal(lower.UTF8Bytes(), lower.UTF8Bytes() + lower.Bytes(), stored.UTF8Bytes())))
      return true;
  return false;
}

// The first extension added is the one given out, so the order of the AddExtension calls matters.
void FBFileFormat::GetExtension(Tarvo::CString& out) const {
  if (extensions.empty())
    out.Clear();
  else
    out = extensions.front();
}

Tarvo::CFileType FBFileFormat::GetFileType() const {
  Tarvo::CFileType result;
  for (const auto& [c, t] : creatorTypePairs) {
    // A pair of two wildcards says nothing about the format and is left out; a pair with a single
    // wildcard is added with both its codes.
    if (c == kWildcardCode && t == kWildcardCode)
      continue;
    result.AddCreator(c);
    result.AddType(t);
  }
  for (uint32_t t : types)
    if (t != kWildcardCode)
      result.AddType(t);
  for (const Tarvo::CString& e : extensions)
    result.AddExtension(Tarvo::CFileType::StringToExt(e));
  return result;
}

// --- The stand-by handlers ------------------------------------------------------

// Function-local statics: the first call creates the object once, whichever
// thread makes it, and the pointer keeps it until the process ends. The
// pointer itself is never destroyed: a folder's listing on a worker may
// still ask for the handlers while the process leaves by exit.
FBFileFormatPtr FBNullFileFormat::Instance() {
  static const auto* sInstance = new FBFileFormatPtr(new FBNullFileFormat);
  return *sInstance;
}

FBFileFormatPtr FBUnknownFileFormat::Instance() {
  static const auto* sInstance = new FBFileFormatPtr(new FBUnknownFileFormat);
  return *sInstance;
}

} // namespace Velmira
