//===- platform/colour/PlatColourInternal.h - The engine's own records ----===//
//
// Shared by the engine's sources only. Profile records are immutable once
// made: the library handle is only touched under EngineLock(), because the
// library reads a profile's tags lazily and is not safe for two threads on
// one profile. Transform records build library transforms per pair of
// sample layouts on first use, under their own lock.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_COLOUR_PLATCOLOURINTERNAL_H
#define PLATFORM_COLOUR_PLATCOLOURINTERNAL_H

#include <lcms2.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/colour/PlatColour.h"

namespace plat::colour {

struct YCX_ProfileRec {
  std::atomic<int32_t> refs{1};
  cmsHPROFILE handle = nullptr;
  std::vector<uint8_t> bytes; // the ICC form, as saved
  uint32_t space = 0;         // ICC colour-space signature
  uint32_t deviceClass = 0;
  std::u16string description;
};

struct YCX_StringRec {
  std::u16string text;
  bool hasText = true;
  /// Translations by "ll" or "ll_CC".
  std::map<std::string, std::u16string> localized;
};

struct YCX_ProfileListRec {
  std::vector<std::u16string> descriptions;
};

struct YCX_SettingsRec {
  uint32_t kind = 0;
  bool loaded = false;
  std::string folder; // of the file read, for relative profile paths
  std::string name;
  std::string description;
  std::map<std::string, std::string> localizedNames;
  std::map<std::string, std::string> localizedDescriptions;
  std::map<uint32_t, uint32_t> numbers;
  struct ProfileRef {
    int kind = 0; // 0 code, 1 description, 2 file
    uint32_t code = 0;
    std::string text;
  };
  std::map<uint32_t, ProfileRef> profiles;
};

struct YCX_PresetListRec {
  std::vector<std::string> paths;
};

struct YCX_TransformRec {
  std::atomic<int32_t> refs{1};
  YCX_Profile source = nullptr;      // one reference each
  YCX_Profile destination = nullptr;
  int32_t intent = 0;
  uint32_t flags = 0;
  std::mutex lock;
  std::map<std::pair<uint32_t, uint32_t>, cmsHTRANSFORM> built; // by (input, output) format
  ~YCX_TransformRec();
};

/// The lock around every use of a profile's library handle.
std::mutex& EngineLock();
/// The library context of the engine (its error handler installed).
cmsContext EngineContext();

/// Takes over handle (closed on failure): saves its bytes and reads its
/// space, class and description. Answers kYCXBadProfile for a profile the
/// library cannot save, kYCXProfileTooBig above the cap. Caller holds
/// EngineLock().
YCX_Error MakeProfileRecord(cmsHPROFILE handle, YCX_Profile* profile);
/// Opens ICC bytes as a profile record (takes EngineLock()).
YCX_Error ProfileFromBytes(const void* bytes, uint32_t size, YCX_Profile* profile);
/// The library's description text of a handle. Caller holds EngineLock().
std::u16string DescriptionOf(cmsHPROFILE handle);
/// UTF-8 to UTF-16 (ill-formed bytes read as ISO Latin 1).
std::u16string Utf16FromBytes(const std::string& bytes);
std::string Utf8FromUtf16(const std::u16string& text);

/// The database's profile of a description (the database is built when it
/// was not). kYCXNotFound when none.
YCX_Error DatabaseProfileByDescription(const std::u16string& description, YCX_Profile* profile);

/// The profile a settings entry names.
YCX_Error ResolveSettingsProfile(const YCX_SettingsRec& settings, const YCX_SettingsRec::ProfileRef& ref,
                                 YCX_Profile* profile);

} // namespace plat::colour

#endif
