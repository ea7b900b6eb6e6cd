//===- platform/colour/PlatColourProfiles.cpp - Profiles, strings, database ===//
//
// Profile records over the library's profiles, the built-in profiles by
// code, profiles from ICC bytes, engine strings, the queries on profiles
// and the profile database of the freedesktop colour folders.
//
//===----------------------------------------------------------------------===//
#include "platform/colour/PlatColourInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace plat::colour {

namespace {

// Guards gHandler, which is replaced by SetErrorHandler and read by LibraryError, possibly on
// different threads.
std::mutex gHandlerLock;
std::function<void(const char*)> gHandler;

// Copies the handler under the lock and calls the copy after releasing it, so a handler may itself
// call SetErrorHandler without deadlock. The library can report errors while EngineLock() is held,
// as when ProfileFromBytes opens bad data, so a handler must not call back into functions that
// take that lock.
void LibraryError(cmsContext, cmsUInt32Number, const char* text) {
  std::function<void(const char*)> handler;
  {
    std::lock_guard<std::mutex> hold(gHandlerLock);
    handler = gHandler;
  }
  if (handler)
    handler(text ? text : "");
}

} // namespace

// A function-local static is constructed on first use, so sources that need the lock during static
// initialisation still find it ready. The mutex is not recursive: code that holds it must not call
// ProfileFromBytes or drop the last reference to a profile, since both lock it again.
std::mutex& EngineLock() {
  static std::mutex lock;
  return lock;
}

// The initialiser runs once even when several threads arrive together, and the context is kept for
// the life of the process because profile handles depend on it.
cmsContext EngineContext() {
  static cmsContext context = [] {
    cmsContext c = cmsCreateContext(nullptr, nullptr);
    cmsSetLogErrorHandlerTHR(c, &LibraryError);
    // The global context too: some library paths log through it.
    cmsSetLogErrorHandler(&LibraryError);
    return c;
  }();
  return context;
}

void SetErrorHandler(std::function<void(const char*)> handler) {
  // Forces the context into being first, so that LibraryError is installed before the new handler
  // is expected to receive anything.
  EngineContext();
  std::lock_guard<std::mutex> hold(gHandlerLock);
  gHandler = std::move(handler);
}

// --- Text -------------------------------------------------------------------------

std::u16string Utf16FromBytes(const std::string& bytes) {
  std::u16string out;
  size_t i = 0;
  const size_t n = bytes.size();
  // The fallback discards what was decoded so far and rereads the whole input one byte per unit. A
  // single bad sequence therefore turns the entire string into Latin 1, not just the part after
  // it.
  auto latin1 = [&] {
    out.clear();
    for (unsigned char c : bytes)
      out.push_back(char16_t(c));
    return out;
  };
  while (i < n) {
    const uint8_t c = uint8_t(bytes[i]);
    uint32_t cp;
    size_t len;
    // The lead byte gives the sequence length and its own payload bits. For C3 A9, the lead leaves
    // cp = 3 with len = 2, and the continuation byte makes it (3 << 6) | 0x29 = 0xE9. A stray
    // continuation byte such as A9 matches no branch and triggers the fallback.
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      return latin1();
    }
    // A sequence cut off by the end of the input counts as ill-formed; without this test the loop
    // below would read past the string.
    if (i + len > n)
      return latin1();
    for (size_t k = 1; k < len; ++k) {
      const uint8_t d = uint8_t(bytes[i + k]);
      if ((d & 0xC0) != 0x80)
        return latin1();
      cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len. It rejects overlong forms: C0 80
    // decodes to 0 with len 2, which is below 0x80. The same test turns away surrogates and values
    // above 0x10FFFF, which UTF-16 could not carry as characters.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
      return latin1();
    // Code points beyond the basic plane become a surrogate pair. U+1F600 less 0x10000 is 0xF600,
    // whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += len;
  }
  return out;
}

// Joins surrogate pairs before encoding, so a character outside the basic plane comes out as one
// four-byte sequence: D83D DE00 becomes U+1F600 and then F0 9F 98 80. A surrogate without its
// partner is written as U+FFFD, which keeps the output well-formed UTF-8.
std::string Utf8FromUtf16(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // Skips the low half, which has already been consumed with the high one.
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string DescriptionOf(cmsHPROFILE handle) {
  // wchar_t is 32-bit here: the library answers UTF-32 units.
  const cmsUInt32Number bytes = cmsGetProfileInfo(handle, cmsInfoDescription, "en", "US", nullptr, 0);
  // No description, or one of more than 1 MiB, reads as empty. This bounds the allocation below,
  // because the length comes from the profile's own data.
  if (bytes == 0 || bytes > (1u << 20))
    return {};
  // One unit more than the library asks for, all zeroed, so the loop below finds a terminator
  // within the buffer.
  std::vector<wchar_t> units(bytes / sizeof(wchar_t) + 1, 0);
  cmsGetProfileInfo(handle, cmsInfoDescription, "en", "US", units.data(), bytes);
  std::u16string out;
  for (wchar_t w : units) {
    if (w == 0)
      break;
    uint32_t cp = uint32_t(w);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
      cp = 0xFFFD;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

// --- Profile records ------------------------------------------------------------

YCX_Error MakeProfileRecord(cmsHPROFILE handle, YCX_Profile* profile) {
  *profile = nullptr;
  if (!handle)
    return kYCXBadProfile;
  cmsUInt32Number size = 0;
  // The first save has no buffer and asks for the size alone; the second, further down, writes the
  // bytes. The handle belongs to this function from here on, so each failure path has to close it.
  if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) {
    cmsCloseProfile(handle);
    return kYCXBadProfile;
  }
  if (size > kMaxProfileBytes) {
    cmsCloseProfile(handle);
    return kYCXProfileTooBig;
  }
  auto* record = new (std::nothrow) YCX_ProfileRec;
  if (!record) {
    cmsCloseProfile(handle);
    return kYCXMemFull;
  }
  try {
    record->bytes.resize(size);
  } catch (const std::bad_alloc&) {
    cmsCloseProfile(handle);
    delete record;
    return kYCXMemFull;
  }
  if (!cmsSaveProfileToMem(handle, record->bytes.data(), &size)) {
    cmsCloseProfile(handle);
    delete record;
    return kYCXBadProfile;
  }
  // The library reports back how much it wrote, so the vector is trimmed to that length before
  // anything relies on it.
  record->bytes.resize(size);
  // Work from the ICC form itself, so that a profile converts exactly as
  // its bytes do wherever they go (colorants and curves are quantised when
  // saved).
  cmsCloseProfile(handle);
  // From here the record's handle is a fresh one, read from the saved bytes; the caller's original
  // is already closed and must not be used again.
  handle = cmsOpenProfileFromMemTHR(EngineContext(), record->bytes.data(), cmsUInt32Number(record->bytes.size()));
  if (!handle) {
    delete record;
    return kYCXBadProfile;
  }
  record->handle = handle;
  // Space, class and description are read once while the caller holds EngineLock(). Later queries
  // answer from these fields without touching the handle or taking the lock.
  record->space = uint32_t(cmsGetColorSpace(handle));
  record->deviceClass = uint32_t(cmsGetDeviceClass(handle));
  record->description = DescriptionOf(handle);
  *profile = record;
  return kYCXNoErr;
}

YCX_Error ProfileFromBytes(const void* bytes, uint32_t size, YCX_Profile* profile) {
  if (!profile)
    return kYCXParamErr;
  *profile = nullptr;
  // An ICC header takes 128 bytes, so anything shorter cannot be a profile.
  if (!bytes || size < 128)
    return kYCXBadProfile;
  if (size > kMaxProfileBytes)
    return kYCXProfileTooBig;
  std::lock_guard<std::mutex> hold(EngineLock());
  cmsHPROFILE handle = cmsOpenProfileFromMemTHR(EngineContext(), bytes, size);
  if (!handle)
    return kYCXBadProfile;
  // Device links and named colours convert nothing on their own.
  const cmsProfileClassSignature kind = cmsGetDeviceClass(handle);
  // A pixel format of the library holds its channel count in four bits, hence the limit of 15.
  const cmsUInt32Number channels = cmsChannelsOf(cmsGetColorSpace(handle));
  if (kind == cmsSigLinkClass || kind == cmsSigNamedColorClass || channels == 0 ||
      channels > 15) {
    cmsCloseProfile(handle);
    return kYCXBadProfile;
  }
  // MakeProfileRecord takes ownership of the handle, so there is nothing to close here whatever it
  // answers. It also expects EngineLock(), which is still held at this point.
  return MakeProfileRecord(handle, profile);
}

// --- Built-in profiles ------------------------------------------------------------

namespace {

void SetDescription(cmsHPROFILE h, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(EngineContext(), 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  cmsMLU* copyright = cmsMLUalloc(EngineContext(), 1);
  cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
  cmsWriteTag(h, cmsSigCopyrightTag, copyright);
  cmsMLUfree(copyright);
  cmsMLUfree(mlu);
}

// Makes a new handle for a known code and returns null for any other, which
// YCX_ProfileFromCodeProc2 reports as kYCXParamErr. The caller must hold EngineLock() and owns the
// handle. The descriptions set here are also the ones DatabaseProfileByDescription matches
// against, so changing one changes which lookups succeed.
cmsHPROFILE MakeBuiltin(uint32_t code) {
  cmsContext c = EngineContext();
  cmsHPROFILE h = nullptr;
  if (code == uint32_t(YCXCode("sRGB"))) {
    h = cmsCreate_sRGBProfileTHR(c);
    if (h)
      SetDescription(h, "sRGB IEC61966-2.1");
  } else if (code == uint32_t(YCXCode("ZQ98"))) {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0}; // D65
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // The exponent is 563 / 256 = 2.19921875, not a rounded 2.2.
    cmsToneCurve* gamma = cmsBuildGamma(c, 563.0 / 256.0);
    // All three channels share one curve object. It is freed once after creation, since the
    // profile keeps its own copy.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    h = cmsCreateRGBProfileTHR(c, &white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (h)
      SetDescription(h, "Tovik RGB (1998)");
  } else if (code == uint32_t(YCXCode("GG22"))) {
    cmsToneCurve* gamma = cmsBuildGamma(c, 2.2);
    h = cmsCreateGrayProfileTHR(c, cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    if (h)
      SetDescription(h, "Gray Gamma 2.2");
  } else if (code == uint32_t(YCXCode("LD50"))) {
    h = cmsCreateLab4ProfileTHR(c, cmsD50_xyY());
    if (h)
      SetDescription(h, "Lab D50");
  } else if (code == uint32_t(YCXCode("fXYZ"))) {
    h = cmsCreateXYZProfileTHR(c);
    if (h)
      SetDescription(h, "XYZ");
  }
  return h;
}

} // namespace

YCX_Error YCX_ProfileFromCodeProc2(uint32_t code, YCX_Profile* profile) {
  if (!profile)
    return kYCXParamErr;
  *profile = nullptr;
  // Each code's profile is made once and kept for the process; callers
  // share it by reference.
  static std::mutex cacheLock;
  // Allocated on the heap and not destroyed at exit, so cached profiles stay valid for code that
  // runs during static destruction.
  static auto& cache = *new std::map<uint32_t, YCX_Profile>;
  // Held across the build, so two threads asking for the same code cannot both make it. The order
  // is this lock first and EngineLock() second; taking them the other way round elsewhere could
  // deadlock.
  std::lock_guard<std::mutex> holdCache(cacheLock);
  auto found = cache.find(code);
  if (found == cache.end()) {
    YCX_Profile made = nullptr;
    {
      std::lock_guard<std::mutex> hold(EngineLock());
      cmsHPROFILE h = MakeBuiltin(code);
      // A failure leaves the cache untouched, so the next request for that code tries again.
      if (!h)
        return kYCXParamErr;
      const YCX_Error e = MakeProfileRecord(h, &made);
      if (e)
        return e;
    }
    found = cache.emplace(code, made).first; // the cache keeps the first reference
  }
  // Adds the caller's reference to the cache's own. After the first request the count is 2, and
  // when that caller releases it falls to 1, so balanced callers cannot destroy a cached profile.
  found->second->refs.fetch_add(1);
  *profile = found->second;
  return kYCXNoErr;
}

YCX_Error YCX_MakeBufferProfileProc2(const void* bytes, uint32_t size, YCX_Profile* profile) {
  return ProfileFromBytes(bytes, size, profile);
}

YCX_Error YCX_ReferenceProfileProc2(YCX_Profile profile) {
  if (!profile)
    return kYCXParamErr;
  profile->refs.fetch_add(1);
  return kYCXNoErr;
}

YCX_Error YCX_UnReferenceProfileProc2(YCX_Profile profile) {
  if (!profile)
    return kYCXParamErr;
  // fetch_sub answers the count before the decrement, so exactly one releasing thread sees 1 and
  // does the cleanup. Closing the handle needs EngineLock(), so a caller must not hold that lock
  // here.
  if (profile->refs.fetch_sub(1) == 1) {
    std::lock_guard<std::mutex> hold(EngineLock());
    cmsCloseProfile(profile->handle);
    delete profile;
  }
  return kYCXNoErr;
}

// --- Queries ----------------------------------------------------------------------

YCX_Error YCX_QueryProfileProc2(YCX_Profile profile, uint32_t query, int32_t* answer) {
  if (!profile || !answer)
    return kYCXParamErr;
  // Answered with 0 for every profile, without looking at the record.
  if (query == uint32_t(YCXCode("enW0"))) {
    *answer = 0;
    return kYCXNoErr;
  }
  if (query == uint32_t(YCXCode("vMon"))) {
    std::lock_guard<std::mutex> hold(EngineLock());
    // The profile counts when it is RGB or gray and supports the perceptual intent in both
    // directions, to and from the connection space. The lock is needed because the intent checks
    // read the library handle.
    const bool display = (profile->space == cmsSigRgbData || profile->space == cmsSigGrayData) &&
                         cmsIsIntentSupported(profile->handle, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) &&
                         cmsIsIntentSupported(profile->handle, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT);
    *answer = display ? 1 : 0;
    return kYCXNoErr;
  }
  return kYCXParamErr;
}

YCX_Error YCX_ProfileColorSpaceProc2(YCX_Profile profile, uint32_t* space) {
  if (!profile || !space)
    return kYCXParamErr;
  *space = profile->space;
  return kYCXNoErr;
}

YCX_Error YCX_ProfilesEqualProc2(YCX_Profile a, YCX_Profile b, bool* equal) {
  if (!a || !b || !equal)
    return kYCXParamErr;
  // The bytes as saved, less the header's creation date (bytes 24-35) and
  // profile identifier (84-99), which differ between two savings of one
  // profile.
  if (a == b) {
    *equal = true;
    return kYCXNoErr;
  }
  const std::vector<uint8_t>& x = a->bytes;
  const std::vector<uint8_t>& y = b->bytes;
  // Different sizes decide the matter at once. Requiring a full 128-byte header means the skipped
  // ranges lie inside both buffers.
  bool same = x.size() == y.size() && x.size() >= 128;
  for (size_t i = 0; same && i < x.size(); ++i)
    if (!(i >= 24 && i < 36) && !(i >= 84 && i < 100) && x[i] != y[i])
      same = false;
  *equal = same;
  return kYCXNoErr;
}

YCX_Error YCX_ProfileSizeProc2(YCX_Profile profile, uint32_t* size) {
  if (!profile || !size)
    return kYCXParamErr;
  *size = uint32_t(profile->bytes.size());
  return kYCXNoErr;
}

// Copies the whole ICC form or nothing: a capacity below the size from YCX_ProfileSizeProc2 is a
// parameter error, not a partial copy.
YCX_Error YCX_ProfileDataProc2(YCX_Profile profile, void* buffer, uint32_t capacity) {
  if (!profile || !buffer || capacity < profile->bytes.size())
    return kYCXParamErr;
  std::memcpy(buffer, profile->bytes.data(), profile->bytes.size());
  return kYCXNoErr;
}

// --- Strings ------------------------------------------------------------------------

YCX_Error YCX_ProfileDescriptionProc2(YCX_Profile profile, YCX_String* description) {
  if (!profile || !description)
    return kYCXParamErr;
  auto* s = new (std::nothrow) YCX_StringRec;
  if (!s)
    return kYCXMemFull;
  s->text = profile->description;
  // A profile without a description yields a string marked as having no text, so
  // YCX_StringUnicodeProc2 answers kYCXNoUnicode. A string made from empty text by
  // YCX_MakeStringProc2 keeps the mark and gives a count of 0 without error.
  s->hasText = !s->text.empty();
  *description = s;
  return kYCXNoErr;
}

YCX_Error YCX_MakeStringProc2(const char* text, YCX_String* string, int32_t) {
  if (!text || !string)
    return kYCXParamErr;
  auto* s = new (std::nothrow) YCX_StringRec;
  if (!s)
    return kYCXMemFull;
  s->text = Utf16FromBytes(text);
  s->hasText = true;
  *string = s;
  return kYCXNoErr;
}

YCX_Error YCX_StringUnicodeProc2(YCX_String string, uint16_t* buffer, uint32_t capacity, uint32_t* count) {
  if (!string || (!buffer && capacity) || !count)
    return kYCXParamErr;
  *count = 0;
  if (!string->hasText)
    return kYCXNoUnicode;
  const size_t n = string->text.size();
  // Copies as many units as fit and adds a terminator if a slot remains. With four units of text,
  // a capacity of 5 gives text and terminator, 4 gives the text unterminated and still no error,
  // and 3 gives three units and kYCXStringOverflow. Readers should rely on count, not on a
  // terminating zero.
  const size_t written = std::min<size_t>(n, capacity);
  for (size_t i = 0; i < written; ++i)
    buffer[i] = string->text[i];
  if (written < capacity)
    buffer[written] = 0;
  *count = uint32_t(written);
  return written < n ? kYCXStringOverflow : kYCXNoErr;
}

YCX_Error YCX_UnReferenceStringProc2(YCX_String string) {
  delete string;
  return kYCXNoErr;
}

// --- Language -----------------------------------------------------------------------

namespace {

// Guards the language and country together, so that a lookup reads both under one lock.
std::mutex gLanguageLock;
uint32_t gLanguage = 0; // two letters packed as first × 256 + second; 0: none
uint32_t gCountry = 0;

// Unpacks the two letters, high byte first: 0x6465 becomes "de".
std::string Letters(uint32_t packed) {
  std::string s;
  s += char((packed >> 8) & 0xFF);
  s += char(packed & 0xFF);
  return s;
}

} // namespace

YCX_Error YCX_SetOptionProc2(uint32_t option, uint32_t value) {
  if (option != uint32_t(YCXCode("lang")) && option != uint32_t(YCXCode("ctry")))
    return kYCXParamErr;
  // Two packed letters fill 16 bits, so larger values are refused. Zero is accepted and clears the
  // setting.
  if (value > 0xFFFF)
    return kYCXParamErr;
  std::lock_guard<std::mutex> hold(gLanguageLock);
  (option == uint32_t(YCXCode("lang")) ? gLanguage : gCountry) = value;
  return kYCXNoErr;
}

YCX_Error YCX_StringLocalizedProc2(YCX_String string, uint16_t* buffer, uint32_t capacity, uint32_t* count) {
  if (!string || (!buffer && capacity) || !count)
    return kYCXParamErr;
  *count = 0;
  // The keys are built under the lock and the search runs after it is released. A country counts
  // only together with a language; with no language set both keys stay empty and the answer is
  // kYCXNoLocalized.
  std::string language, withCountry;
  {
    std::lock_guard<std::mutex> hold(gLanguageLock);
    if (gLanguage != 0) {
      language = Letters(gLanguage);
      if (gCountry != 0)
        withCountry = language + "_" + Letters(gCountry);
    }
  }
  // The more specific key is tried first: with "de" and "AT" set, "de_AT" is looked up and then
  // plain "de". There is no fallback to the string's main text; that is left to the caller.
  auto found = string->localized.end();
  if (!withCountry.empty())
    found = string->localized.find(withCountry);
  if (found == string->localized.end() && !language.empty())
    found = string->localized.find(language);
  if (found == string->localized.end())
    return kYCXNoLocalized;
  const std::u16string& text = found->second;
  const size_t written = std::min<size_t>(text.size(), capacity);
  std::copy(text.begin(), text.begin() + std::ptrdiff_t(written), buffer);
  if (written < capacity)
    buffer[written] = 0;
  *count = uint32_t(written);
  return written < text.size() ? kYCXStringOverflow : kYCXNoErr;
}

YCX_Error YCX_StringASCIIProc2(YCX_String string, char* buffer, uint32_t capacity) {
  if (!string || !buffer || capacity == 0)
    return kYCXParamErr;
  const std::u16string& text = string->text;
  // One place is reserved for the terminator, so unlike the Unicode calls this result ends in zero
  // even when cut short. Units outside printable ASCII become '?', and a surrogate pair becomes
  // two of them.
  const size_t written = std::min<size_t>(text.size(), capacity - 1);
  for (size_t i = 0; i < written; ++i)
    buffer[i] = text[i] >= 0x20 && text[i] < 0x7F ? char(text[i]) : '?';
  buffer[written] = 0;
  return written < text.size() ? kYCXStringOverflow : kYCXNoErr;
}

// --- Profile database ---------------------------------------------------------------

namespace {

struct DatabaseEntry {
  std::string path;
  uint32_t space;
  std::u16string description;
};

// Guards the folder list, the entries and both flags below. It is taken before EngineLock(), which
// ScanFolder acquires while this one is held.
std::mutex gDatabaseLock;
std::vector<std::string> gProfileFolders;
// Tells an empty list set by SetProfileFolders, which means no folders at all, from no list set,
// which means the default ones.
bool gProfileFoldersSet = false;
std::vector<DatabaseEntry> gDatabase;
bool gDatabaseBuilt = false;

// Order matters: lookups take the first entry with a matching description, so the user's folders
// come ahead of the system ones. A relative XDG_DATA_HOME is ignored in favour of the folder under
// HOME.
std::vector<std::string> DefaultProfileFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome == '/')
    folders.push_back(std::string(dataHome) + "/icc");
  else if (home && *home)
    folders.push_back(std::string(home) + "/.local/share/icc");
  if (home && *home)
    folders.push_back(std::string(home) + "/.color/icc");
  std::string dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  if (dirs.empty())
    dirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  // Splits at colons, with the end of the string closing the last part. For "/a:/b" the parts end
  // at 2 and 5, and start then becomes 6, past the size, which stops the loop. Empty and relative
  // parts are dropped.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/')
      folders.push_back(dir + "/icc");
    start = end + 1;
  }
  folders.push_back("/usr/local/share/color/icc");
  folders.push_back("/usr/share/color/icc");
  folders.push_back("/var/lib/color/icc");
  return folders;
}

bool ReadSmallFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // Checks the size before allocating, with the same limits as ProfileFromBytes.
  if (ec || size < 128 || size > kMaxProfileBytes)
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out.resize(size_t(size));
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
  // A file that shrank after its size was taken gives a short read and is refused.
  return size_t(in.gcount()) == out.size();
}

void ScanFolder(const std::string& folder, std::vector<DatabaseEntry>& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  if (ec)
    return;
  int depth_guard = 0;
  for (; it != end; it.increment(ec)) {
    // Despite its name, depth_guard counts the entries visited, folders and unrelated files
    // included, and stops the scan after 10000. Nesting is limited separately below.
    if (ec || ++depth_guard > 10000)
      break;
    if (it.depth() > 8) {
      // Entries directly in the folder have depth 0. Anything deeper than 8 is skipped and not
      // descended into, which also bounds a walk through very deep trees.
      it.disable_recursion_pending();
      continue;
    }
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    if (ext != ".icc" && ext != ".icm")
      continue;
    if (!it->is_regular_file(ec))
      continue;
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(it->path(), bytes))
      continue;
    // Taken per file and after the read, so other threads can use the engine between files and do
    // not wait for the disk.
    std::lock_guard<std::mutex> hold(EngineLock());
    cmsHPROFILE h = cmsOpenProfileFromMemTHR(EngineContext(), bytes.data(), cmsUInt32Number(bytes.size()));
    if (!h)
      continue;
    DatabaseEntry entry{it->path().string(), uint32_t(cmsGetColorSpace(h)), DescriptionOf(h)};
    cmsCloseProfile(h);
    // Entries are found by description alone, so a profile without one could not be asked for.
    if (!entry.description.empty())
      out.push_back(std::move(entry));
  }
}

// Scans on first need and does nothing until gDatabaseBuilt is cleared again. The caller must hold
// gDatabaseLock. Entries are gathered in a local list and then moved in, so a scan that throws
// leaves the old list and flag as they were.
void EnsureDatabase() {
  if (!gDatabaseBuilt) {
    std::vector<DatabaseEntry> entries;
    for (const std::string& folder : gProfileFoldersSet ? gProfileFolders : DefaultProfileFolders())
      ScanFolder(folder, entries);
    gDatabase = std::move(entries);
    gDatabaseBuilt = true;
  }
}

} // namespace

void SetProfileFolders(const std::vector<std::string>& folders) {
  std::lock_guard<std::mutex> hold(gDatabaseLock);
  gProfileFolders = folders;
  gProfileFoldersSet = true;
  // Marks the entries stale without scanning; the next lookup or list pays for that.
  gDatabaseBuilt = false;
}

YCX_Error YCX_BuildDatabaseProc2(int32_t, int32_t) {
  std::lock_guard<std::mutex> hold(gDatabaseLock);
  gDatabaseBuilt = false;
  EnsureDatabase();
  return kYCXNoErr;
}

YCX_Error DatabaseProfileByDescription(const std::u16string& description, YCX_Profile* profile) {
  *profile = nullptr;
  // The path is copied out so that the database lock is free again before the file is read and the
  // profile opened.
  std::string path;
  {
    std::lock_guard<std::mutex> hold(gDatabaseLock);
    EnsureDatabase();
    for (const DatabaseEntry& e : gDatabase)
      if (e.description == description) {
        path = e.path;
        break;
      }
  }
  // Files from the folders take precedence over built-in profiles with the same description.
  if (path.empty()) {
    // The built-in profiles answer to their descriptions as well.
    for (int32_t code : {YCXCode("sRGB"), YCXCode("ZQ98"), YCXCode("GG22"), YCXCode("LD50"), YCXCode("fXYZ")}) {
      YCX_Profile p = nullptr;
      if (YCX_ProfileFromCodeProc2(uint32_t(code), &p) == 0) {
        if (p->description == description) {
          *profile = p;
          return kYCXNoErr;
        }
        // Gives back the reference that YCX_ProfileFromCodeProc2 added; the cache keeps the
        // profile itself alive.
        YCX_UnReferenceProfileProc2(p);
      }
    }
    return kYCXNotFound;
  }
  std::vector<uint8_t> bytes;
  // The file is read afresh, since the database keeps no profile data. One that has vanished since
  // the scan answers kYCXNotFound.
  if (!ReadSmallFile(path, bytes))
    return kYCXNotFound;
  return ProfileFromBytes(bytes.data(), uint32_t(bytes.size()), profile);
}

YCX_Error YCX_ProfileFromDescriptionProc2(YCX_String description, YCX_Profile* profile) {
  if (!description || !profile)
    return kYCXParamErr;
  return DatabaseProfileByDescription(description->text, profile);
}

YCX_Error YCX_MakeProfileListProc2(uint32_t selector, YCX_ProfileList* list) {
  if (!list)
    return kYCXParamErr;
  *list = nullptr;
  if (selector != uint32_t(YCXCode("cSIn")))
    return kYCXParamErr;
  auto* l = new (std::nothrow) YCX_ProfileListRec;
  if (!l)
    return kYCXMemFull;
  std::lock_guard<std::mutex> hold(gDatabaseLock);
  EnsureDatabase();
  // Lists CMYK profiles alone and names each description once, because a lookup by description
  // could reach just the first of several equal ones. The texts are copied, so a later rebuild
  // does not disturb a list already handed out.
  for (const DatabaseEntry& e : gDatabase)
    if (e.space == cmsSigCmykData &&
        std::find(l->descriptions.begin(), l->descriptions.end(), e.description) == l->descriptions.end())
      l->descriptions.push_back(e.description);
  *list = l;
  return kYCXNoErr;
}

YCX_Error YCX_ProfileListCountProc2(YCX_ProfileList list, uint32_t* count) {
  if (!list || !count)
    return kYCXParamErr;
  *count = uint32_t(list->descriptions.size());
  return kYCXNoErr;
}

YCX_Error YCX_ProfileListItemDescriptionProc2(YCX_ProfileList list, uint32_t index, YCX_String* description) {
  if (!list || !description || index >= list->descriptions.size())
    return kYCXParamErr;
  // Each call makes a new string, which the caller releases with YCX_UnReferenceStringProc2; it
  // stays valid after the list is gone.
  auto* s = new (std::nothrow) YCX_StringRec;
  if (!s)
    return kYCXMemFull;
  s->text = list->descriptions[index];
  *description = s;
  return kYCXNoErr;
}

YCX_Error YCX_UnReferenceProfileListProc2(YCX_ProfileList list) {
  // Lists carry no reference count, so this frees the list outright; null is accepted and does
  // nothing.
  delete list;
  return kYCXNoErr;
}

} // namespace plat::colour
