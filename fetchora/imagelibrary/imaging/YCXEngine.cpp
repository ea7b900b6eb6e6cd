// YCXEngine.cpp - the colour engine over Little CMS, the image-block host and the client glue.
#include "fetchora/imagelibrary/imaging/YCXEngine.h"

#include "platform/colour/PlatMonitors.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The calibrated CMYK profile, generated from Ghostscript's default_cmyk.icc.
extern const unsigned char kYCXDefaultCMYKProfile[];
// Must be the exact byte length of the array above, because MakeCalCMYK hands both to Little CMS,
// which cannot measure the array itself.
extern const uint32_t kYCXDefaultCMYKProfileSize;

// Owns one Little CMS profile handle. The count starts at 1 for whoever asked for the profile, and
// the release that takes it to 0 closes the handle and frees the record.
struct YCXProfileRec {
  std::atomic<int> refs{1};
  cmsHPROFILE handle = nullptr;
  // The 16-byte identity that ProfilesMatch compares. Adopt fills it in once, before the record
  // reaches a caller.
  cmsUInt8Number id[16] = {};
};

// Channel counts and CMYK flags are worked out from the two profiles when the transform is made,
// so Fits and ConvertRow need no profile afterwards.
struct YCXTransformRec {
  std::atomic<int> refs{1};
  cmsHTRANSFORM handle = nullptr;
  int sourceChannels = 0;
  int destinationChannels = 0;
  bool sourceCMYK = false;
  bool destinationCMYK = false;
};

struct YCXStringRec {
  std::atomic<int> refs{1};
  std::string text;
};

namespace {

// Goes up at the end of Adopt and down when the last reference to a profile goes, so it counts
// records rather than references.
std::atomic<int> gLiveProfiles{0};

//===-- Test failures ---------------------------------------------------------===//

struct Failure {
  // The pointer is kept and the text is not copied, so the string has to last until the failure is
  // taken.
  const char* procedure = nullptr;
  YCXError code = 0;
};
// Holds one pending failure at a time: arming another replaces it.
Failure gFailure;
bool gFailHost = false;

// Hands out an armed failure once. Names are compared without the YCX_ prefix: with "MakeCalCMYK"
// armed, a call to ProfileFromCode gets kYCXNoErr and leaves it armed, the next MakeCalCMYK takes
// the code, and the one after that runs normally.
YCXError TakeFailure(const char* procedure)
{
  if (gFailure.procedure && std::strcmp(gFailure.procedure, procedure) == 0) {
    const YCXError code = gFailure.code;
    gFailure = Failure();
    return code;
  }
  return kYCXNoErr;
}

//===-- Profiles ----------------------------------------------------------------===//

// The identity of a profile made here rather than read: the engine stamps
// such a profile with the moment it was made, so the identity is taken from
// a copy whose creation date is cleared. False when no copy can be made.
bool MadeProfileID(cmsHPROFILE handle, cmsUInt8Number id[16])
{
  // The first save, with no buffer, only asks for the size. An ICC header is 128 bytes, so
  // anything shorter could not hold the date field cleared below.
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(handle, nullptr, &size) || size < 128)
    return false;
  std::vector<cmsUInt8Number> bytes(size);
  if (!cmsSaveProfileToMem(handle, bytes.data(), &size))
    return false;
  // Clears bytes 24 to 35, the twelve bytes of the date. The end of the range, 36, is not touched.
  std::fill(bytes.begin() + 24, bytes.begin() + 36, 0); // the header's creation date
  cmsHPROFILE copy = cmsOpenProfileFromMem(bytes.data(), size);
  if (!copy)
    return false;
  // The result is kept until the copy is closed, so the copy is freed whether or not the sum
  // worked. On false, the caller must not rely on what is in id.
  const bool computed = cmsMD5computeID(copy);
  cmsGetHeaderProfileID(copy, id);
  cmsCloseProfile(copy);
  return computed;
}

// made: the profile was made here (sRGB, Lab), not read from bytes.
YCXError Adopt(cmsHPROFILE handle, YCXProfile* out, bool made = false)
{
  // Callers pass the result of a Little CMS open or create call straight in, so a failed open ends
  // here as kYCXBadProfile.
  if (!handle)
    return kYCXBadProfile;
  // Adopt takes ownership of the handle even when it fails: with no memory for the record it
  // closes the handle, so a caller must not close it again.
  auto* profile = new (std::nothrow) YCXProfileRec;
  if (!profile) {
    cmsCloseProfile(handle);
    return kYCXMemoryErr;
  }
  profile->handle = handle;
  // The profile's MD5 identity (flags, intent and the identity field left
  // out, and the creation date of one made here) tells two profiles with the
  // same colours apart from different ones.
  if (!made || !MadeProfileID(handle, profile->id)) {
    // Reached for profiles read from bytes, and as the fallback for a made one that could not be
    // copied. In the fallback the creation date stays in the sum, so two such profiles made at
    // different moments get different identities.
    cmsMD5computeID(handle);
    cmsGetHeaderProfileID(handle, profile->id);
  }
  // Counted only once nothing further can fail, so the error paths have nothing to undo.
  ++gLiveProfiles;
  *out = profile;
  return kYCXNoErr;
}

YCXError ProfileFromCode(YCXProfile* out, uint32_t code)
{
  // The creating calls share this order: check the arguments, clear the result, then take a test
  // failure. After any error past the argument check the caller therefore sees a null result, not
  // an old pointer.
  if (!out)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("ProfileFromCode"))
    return e;
  if (code == YCXCode("sRGB"))
    return Adopt(cmsCreate_sRGBProfile(), out, true);
  // A null white point makes Little CMS use D50.
  if (code == YCXCode("LD50"))
    return Adopt(cmsCreateLab4Profile(nullptr), out, true);
  return kYCXUnsupProfileCode;
}

YCXError MainMonitorProfile(YCXProfile* out)
{
  if (!out)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("MainMonitorProfile"))
    return e;
  // The profile the desktop set for the main monitor, when it is one a
  // display can use (RGB or grey, usable as a destination); sRGB otherwise.
  const std::vector<uint8_t> bytes = plat::colour::MonitorProfileBytes(0);
  // Bytes too short for an ICC header, which includes an empty answer, or above the size limit are
  // not parsed at all and lead to the sRGB fallback.
  if (bytes.size() >= 128 && bytes.size() <= kYCXMaxProfileBytes) {
    if (cmsHPROFILE monitor = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()))) {
      const cmsColorSpaceSignature space = cmsGetColorSpace(monitor);
      // Adopt owns the handle from here. If it runs out of memory, that error is returned and sRGB
      // is not tried.
      if ((space == cmsSigRgbData || space == cmsSigGrayData) &&
          cmsIsIntentSupported(monitor, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT))
        return Adopt(monitor, out);
      // A profile that was opened but turned down still belongs to this function, so it is closed
      // before falling back.
      cmsCloseProfile(monitor);
    }
  }
  return Adopt(cmsCreate_sRGBProfile(), out, true);
}

YCXError MakeBufferProfile(YCXProfile* out, const void* bytes, uint32_t size)
{
  if (!out)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("MakeBufferProfile"))
    return e;
  // The size is checked before Little CMS sees the bytes. Bytes that pass but do not parse give a
  // null handle, which Adopt reports with the same kYCXBadProfile.
  if (!bytes || size < 128 || size > kYCXMaxProfileBytes)
    return kYCXBadProfile;
  return Adopt(cmsOpenProfileFromMem(bytes, size), out);
}

YCXError MakeCalCMYK(YCXProfile* out, const YCXCalCMYK* description)
{
  // The description has to be present, but its contents are not read: the result is the built-in
  // profile each time, so two results of this call match each other in ProfilesMatch.
  if (!out || !description)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("MakeCalCMYK"))
    return e;
  return Adopt(cmsOpenProfileFromMem(kYCXDefaultCMYKProfile, kYCXDefaultCMYKProfileSize), out);
}

YCXError ReferenceProfile(YCXProfile profile)
{
  if (!profile)
    return kYCXParamErr;
  // Each added reference needs its own UnReferenceProfile. Reference, release and match calls do
  // not look at the armed test failure.
  profile->refs.fetch_add(1);
  return kYCXNoErr;
}

YCXError UnReferenceProfile(YCXProfile profile)
{
  if (!profile)
    return kYCXParamErr;
  // fetch_sub returns the value before the subtraction, so 1 means this was the last holder. The
  // handle is closed first, while the record that stores it still exists.
  if (profile->refs.fetch_sub(1) == 1) {
    cmsCloseProfile(profile->handle);
    delete profile;
    --gLiveProfiles;
  }
  return kYCXNoErr;
}

YCXError ProfileDescription(YCXProfile profile, YCXString* out)
{
  if (!profile || !out)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("ProfileDescription"))
    return e;
  // Asks for the size first, then fills a buffer of that size. Zero means there is no description
  // to give, and is reported as a bad profile.
  const cmsUInt32Number needed = cmsGetProfileInfoASCII(profile->handle, cmsInfoDescription, "en", "US", nullptr, 0);
  if (needed == 0)
    return kYCXBadProfile;
  // The extra zero byte guarantees an end to the text even if the whole of needed is filled.
  std::vector<char> text(needed + 1, '\0');
  cmsGetProfileInfoASCII(profile->handle, cmsInfoDescription, "en", "US", text.data(), needed);
  auto* string = new (std::nothrow) YCXStringRec;
  if (!string)
    return kYCXMemoryErr;
  // Copied as a C string, so it stops at the first zero byte and the stored size leaves out the
  // terminator and padding.
  string->text = text.data();
  *out = string;
  return kYCXNoErr;
}

// Works in two ways. With no buffer it reports the full length without the terminator, so a caller
// needs one byte more than that. With a buffer it copies what fits and always terminates it: 10
// characters into a size of 8 writes 7 and a zero, sets length to 7 and returns
// kYCXStringOverflow.
YCXError StringASCII(YCXString string, char* buffer, uint32_t* length, uint32_t size)
{
  if (!string)
    return kYCXParamErr;
  if (YCXError e = TakeFailure("StringASCII"))
    return e;
  // Capped one below the largest value so that a caller can add 1 for the terminator without
  // wrapping round to 0.
  const uint32_t full = static_cast<uint32_t>(std::min<size_t>(string->text.size(), UINT32_MAX - 1));
  if (!buffer) {
    if (length)
      *length = full;
    return kYCXNoErr;
  }
  // Without this test, size - 1 below would wrap to a huge number and the copy would run past the
  // buffer. The length is left as it was.
  if (size == 0)
    return kYCXStringOverflow;
  const uint32_t n = std::min(full, size - 1);
  std::memcpy(buffer, string->text.data(), n);
  buffer[n] = '\0';
  if (length)
    *length = n;
  return n < full ? kYCXStringOverflow : kYCXNoErr;
}

YCXError UnReferenceString(YCXString string)
{
  if (!string)
    return kYCXParamErr;
  if (string->refs.fetch_sub(1) == 1)
    delete string;
  return kYCXNoErr;
}

// The same record matches at once; otherwise the stored identities decide. Two sRGB profiles made
// at different moments still match, because their dates were cleared before the sum.
YCXError ProfilesMatch(YCXProfile a, YCXProfile b, bool* match)
{
  if (!a || !b || !match)
    return kYCXParamErr;
  *match = a == b || std::memcmp(a->id, b->id, sizeof a->id) == 0;
  return kYCXNoErr;
}

//===-- Transforms --------------------------------------------------------------===//

// The 8-bit interleaved format of a profile's colour space, and its channel
// count; 0 for a space the engine does not convert.
cmsUInt32Number FormatFor(cmsHPROFILE profile, int& channels, bool& cmyk)
{
  // Set first so that the other cases, including an unsupported space, leave it false.
  cmyk = false;
  switch (cmsGetColorSpace(profile)) {
  case cmsSigRgbData:
    channels = 3;
    return TYPE_RGB_8;
  case cmsSigLabData:
    channels = 3;
    // In this encoding a and b are offset, so a neutral colour has 128 in both.
    return TYPE_Lab_8;
  case cmsSigGrayData:
    channels = 1;
    return TYPE_GRAY_8;
  case cmsSigCmykData:
    channels = 4;
    cmyk = true;
    // The reversed form: a sample of 0 is full ink and 255 is no ink, on both the source and the
    // destination side.
    return TYPE_CMYK_8_REV;
  default:
    channels = 0;
    return 0;
  }
}

YCXError MakeColorTransform(YCXTransform* out, YCXProfile source, YCXProfile destination, int32_t intent,
                            const YCXOptions*)
{
  // The range 0 to 3 covers the four ICC rendering intents. A negative value has to be stopped
  // here, since the cast below would turn it into a large unsigned number.
  if (!out || !source || !destination || intent < 0 || intent > 3)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("MakeColorTransform"))
    return e;
  int inChannels = 0, outChannels = 0;
  bool inCMYK = false, outCMYK = false;
  const cmsUInt32Number inFormat = FormatFor(source->handle, inChannels, inCMYK);
  const cmsUInt32Number outFormat = FormatFor(destination->handle, outChannels, outCMYK);
  if (!inFormat || !outFormat)
    return kYCXUnsupSpace;
  // A Little CMS transform does not need its profiles once it is made, so no reference to them is
  // taken and the caller may release both afterwards.
  cmsHTRANSFORM handle = cmsCreateTransform(source->handle, inFormat, destination->handle, outFormat,
                                            static_cast<cmsUInt32Number>(intent), 0);
  if (!handle)
    return kYCXGeneralErr;
  auto* transform = new (std::nothrow) YCXTransformRec;
  // The record would have owned the handle, so without a record it is deleted here.
  if (!transform) {
    cmsDeleteTransform(handle);
    return kYCXMemoryErr;
  }
  transform->handle = handle;
  transform->sourceChannels = inChannels;
  transform->destinationChannels = outChannels;
  transform->sourceCMYK = inCMYK;
  transform->destinationCMYK = outCMYK;
  *out = transform;
  return kYCXNoErr;
}

// Little CMS optimises a transform when it makes it: the optimised transform
// is the same one, with a reference for the caller.
YCXError OptimizeTransform(YCXTransform* out, YCXTransform transform, const YCXOptions*)
{
  if (!out || !transform)
    return kYCXParamErr;
  *out = nullptr;
  if (YCXError e = TakeFailure("OptimizeTransform"))
    return e;
  // Both pointers now name one record with one more reference, so the caller owes a release for
  // each. If out is the caller's only variable for the transform, an error leaves it null and the
  // old pointer is lost.
  transform->refs.fetch_add(1);
  *out = transform;
  return kYCXNoErr;
}

YCXError UnReferenceTransform(YCXTransform transform)
{
  if (!transform)
    return kYCXParamErr;
  if (transform->refs.fetch_sub(1) == 1) {
    cmsDeleteTransform(transform->handle);
    delete transform;
  }
  return kYCXNoErr;
}

// Where a packing keeps its samples: `count` channels at the offsets, one
// pixel every `pixelStep` bytes; `alpha` is the offset of a byte copied
// through, or -1.
struct Layout {
  int count = 0;
  int64_t offset[4] = {};
  int64_t pixelStep = 0;
  int64_t alpha = -1;
  bool cmyk = false;
  bool grey = false;
};

bool ChunkyLayout(uint32_t packing, Layout& layout)
{
  // Starts from an empty layout, so alpha stays -1 unless a packing sets it.
  layout = Layout();
  if (packing == YCXCode("rgb ") || packing == YCXCode("lab ")) {
    layout.count = 3;
    layout.pixelStep = 3;
    layout.offset[0] = 0, layout.offset[1] = 1, layout.offset[2] = 2;
  } else if (packing == YCXCode("RGB ") || packing == YCXCode("prgb")) {
    // The colour follows a leading byte. Pixel 5 starts at byte 20, with its alpha at 20 and its
    // channels at 21, 22 and 23.
    layout.count = 3;
    layout.pixelStep = 4;
    layout.offset[0] = 1, layout.offset[1] = 2, layout.offset[2] = 3;
    layout.alpha = 0;
  } else if (packing == YCXCode("cmyk") || packing == YCXCode("CMYK")) {
    layout.count = 4;
    layout.pixelStep = 4;
    layout.offset[0] = 0, layout.offset[1] = 1, layout.offset[2] = 2, layout.offset[3] = 3;
    layout.cmyk = true;
  } else if (packing == YCXCode("g8k0")) {
    layout.count = 1;
    layout.pixelStep = 1;
    layout.grey = true;
  } else {
    return false;
  }
  return true;
}

// Offsets come from the caller's steps, so interleaved and planar data both work. For "RGB ", a
// pixelStep of 4 and channelStep of 1 gives offsets 1, 2, 3; a pixelStep of 1 and channelStep of
// 1000 gives planes at 1000, 2000 and 3000.
bool GeneralLayout(const YCXGeneralPacking& p, Layout& layout)
{
  layout = Layout();
  layout.pixelStep = p.pixelStep;
  if (p.packing == YCXCode("RGB ")) {
    layout.count = 3;
    // Skips the channel in front of the colour. Alpha stays -1 here, so that channel is neither
    // copied nor written.
    for (int c = 0; c < 3; ++c)
      layout.offset[c] = (c + 1) * p.channelStep;
  } else if (p.packing == YCXCode("CMYK")) {
    layout.count = 4;
    layout.cmyk = true;
    for (int c = 0; c < 4; ++c)
      layout.offset[c] = c * p.channelStep;
  } else {
    return false;
  }
  return true;
}

// A packing fits a side of the transform when it holds that side's channels,
// or three channels for a grey side.
bool Fits(const Layout& layout, int channels, bool cmyk)
{
  if (layout.cmyk != cmyk)
    return false;
  // Only counts are compared, so "rgb " and "lab " both fit any three-channel side: the profile
  // decides what the three bytes mean, not the packing's name.
  return layout.count == channels || (channels == 1 && layout.count == 3);
}

// Pixels handed to Little CMS at once. It bounds the stack use of ConvertRow to two buffers of
// 4096 bytes, whatever the row width.
constexpr int kChunk = 1024;

// Converts count pixels of one row through interleaved work buffers.
void ConvertRow(YCXTransformRec* t, const uint8_t* src, const Layout& in, uint8_t* dst, const Layout& out, int32_t count)
{
  // Four bytes is the widest pixel FormatFor allows; a wider format would need larger buffers.
  uint8_t inWork[kChunk * 4];
  uint8_t outWork[kChunk * 4];
  // A row of 2500 pixels goes through as 1024, 1024 and 452. A count of 0 does nothing.
  for (int32_t start = 0; start < count; start += kChunk) {
    const int32_t n = std::min(kChunk, count - start);
    // Gathers the whole chunk before anything is written, so a row can be converted over itself
    // when both sides share a layout. A grey source with a three-channel packing uses only the
    // first channel.
    for (int32_t x = 0; x < n; ++x) {
      const uint8_t* pixel = src + (start + x) * in.pixelStep;
      for (int c = 0; c < t->sourceChannels; ++c)
        inWork[x * t->sourceChannels + c] = pixel[in.offset[c]];
    }
    cmsDoTransform(t->handle, inWork, outWork, static_cast<cmsUInt32Number>(n));
    for (int32_t x = 0; x < n; ++x) {
      uint8_t* pixel = dst + (start + x) * out.pixelStep;
      // Copied only when both packings have the byte. When converting in place it is already where
      // it belongs.
      if (out.alpha >= 0 && in.alpha >= 0 && dst != src)
        pixel[out.alpha] = src[(start + x) * in.pixelStep + in.alpha];
      // The min repeats the last converted channel: a grey result has only index 0, so all three
      // bytes of an RGB pixel get that value, while an RGB result uses 0, 1, 2.
      for (int c = 0; c < out.count; ++c)
        pixel[out.offset[c]] = outWork[x * t->destinationChannels + std::min(c, t->destinationChannels - 1)];
    }
  }
}

YCXError ApplyTransform(YCXTransform transform, const void* source, void* destination, int32_t count,
                        uint32_t sourcePacking, uint32_t destinationPacking, const YCXOptions*)
{
  if (!transform || !source || !destination || count < 0)
    return kYCXParamErr;
  if (YCXError e = TakeFailure("ApplyTransform"))
    return e;
  Layout in, out;
  // Both packings are checked before a byte is written, so kYCXUnsupPacking leaves the destination
  // as it was.
  if (!ChunkyLayout(sourcePacking, in) || !ChunkyLayout(destinationPacking, out) ||
      !Fits(in, transform->sourceChannels, transform->sourceCMYK) ||
      !Fits(out, transform->destinationChannels, transform->destinationCMYK))
    return kYCXUnsupPacking;
  ConvertRow(transform, static_cast<const uint8_t*>(source), in, static_cast<uint8_t*>(destination), out, count);
  return kYCXNoErr;
}

YCXError ApplyGeneral(YCXTransform transform, const YCXGeneralPacking* source, const YCXGeneralPacking* destination,
                      int32_t width, int32_t height, const YCXOptions*)
{
  if (!transform || !source || !destination || !source->base || !destination->base || width < 0 || height < 0)
    return kYCXParamErr;
  if (YCXError e = TakeFailure("ApplyGeneral"))
    return e;
  Layout in, out;
  if (!GeneralLayout(*source, in) || !GeneralLayout(*destination, out) ||
      !Fits(in, transform->sourceChannels, transform->sourceCMYK) ||
      !Fits(out, transform->destinationChannels, transform->destinationCMYK))
    return kYCXUnsupPacking;
  // Each side moves by its own rowStep, so the two images may have different row lengths, and
  // bytes between rows are left alone.
  for (int32_t y = 0; y < height; ++y)
    ConvertRow(transform, source->base + y * source->rowStep, in, destination->base + y * destination->rowStep, out,
               width);
  return kYCXNoErr;
}

//===-- The host ----------------------------------------------------------------===//

struct NamedProc {
  const char* name;
  void* proc;
};

// The cast drops the function's type and Load puts back the type of the slot, so the compiler
// cannot notice a name paired with the wrong function. Names here must agree with those in
// CYCX::Init.
const NamedProc kEngineProcs[] = {
    {"YCX_ProfileFromCode", reinterpret_cast<void*>(&ProfileFromCode)},
    {"YCX_MainMonitorProfile", reinterpret_cast<void*>(&MainMonitorProfile)},
    {"YCX_MakeBufferProfile", reinterpret_cast<void*>(&MakeBufferProfile)},
    {"YCX_MakeCalCMYK", reinterpret_cast<void*>(&MakeCalCMYK)},
    {"YCX_ReferenceProfile", reinterpret_cast<void*>(&ReferenceProfile)},
    {"YCX_UnReferenceProfile", reinterpret_cast<void*>(&UnReferenceProfile)},
    {"YCX_ProfileDescription", reinterpret_cast<void*>(&ProfileDescription)},
    {"YCX_StringASCII", reinterpret_cast<void*>(&StringASCII)},
    {"YCX_UnReferenceString", reinterpret_cast<void*>(&UnReferenceString)},
    {"YCX_ProfilesMatch", reinterpret_cast<void*>(&ProfilesMatch)},
    {"YCX_MakeColorTransform", reinterpret_cast<void*>(&MakeColorTransform)},
    {"YCX_OptimizeTransform", reinterpret_cast<void*>(&OptimizeTransform)},
    {"YCX_ApplyTransform", reinterpret_cast<void*>(&ApplyTransform)},
    {"YCX_ApplyGeneral", reinterpret_cast<void*>(&ApplyGeneral)},
    {"YCX_UnReferenceTransform", reinterpret_cast<void*>(&UnReferenceTransform)},
};

// Host state: changed at start-up and shut-down only, read by the glue.
std::atomic<bool> gHostRunning{false};
// Only goes up. CYCX::Init compares it with gTableStart to tell whether its table belongs to the
// current start.
std::atomic<int> gHostStarts{0};
bool gEngineStarted = false;

void* HostLookup(const char* name)
{
  // Nothing is found while the host is stopped, so a lookup pointer kept from ZIBHostInit is
  // useful only between start and terminate.
  if (!gHostRunning.load() || !name)
    return nullptr;
  for (const NamedProc& p : kEngineProcs)
    if (std::strcmp(p.name, name) == 0)
      return p.proc;
  return nullptr;
}

// Little CMS reports through this; the engine's results already say what failed.
void QuietLog(cmsContext, cmsUInt32Number, const char*) {}

//===-- The glue's table ----------------------------------------------------------===//

struct ProcTable {
  // Each slot takes its type from the engine function itself, so a changed signature carries
  // through to the glue and shows up as a compile error in the wrapper that calls it.
  decltype(&ProfileFromCode) profileFromCode;
  decltype(&MainMonitorProfile) mainMonitorProfile;
  decltype(&MakeBufferProfile) makeBufferProfile;
  decltype(&MakeCalCMYK) makeCalCMYK;
  decltype(&ReferenceProfile) referenceProfile;
  decltype(&UnReferenceProfile) unReferenceProfile;
  decltype(&ProfileDescription) profileDescription;
  decltype(&StringASCII) stringASCII;
  decltype(&UnReferenceString) unReferenceString;
  decltype(&ProfilesMatch) profilesMatch;
  decltype(&MakeColorTransform) makeColorTransform;
  decltype(&OptimizeTransform) optimizeTransform;
  decltype(&ApplyTransform) applyTransform;
  decltype(&ApplyGeneral) applyGeneral;
  decltype(&UnReferenceTransform) unReferenceTransform;
};

// Built at start-up (the colour manager's first use) and read under the
// colour-engine lock afterwards; the start count it was built for.
ProcTable gTable{};
// 0 means no table has been built, since the first host start already makes the count 1.
int gTableStart = 0;

// Proc is deduced from the slot, which gives the untyped pointer its signature back. False means
// an unknown name or a stopped host.
template <typename Proc>
bool Load(Proc& slot, const char* name)
{
  slot = reinterpret_cast<Proc>(HostLookup(name));
  return slot != nullptr;
}

const ProcTable& Table()
{
  // Runs before each call through the glue, so a stopped host shows up as a KVVException and not
  // as an error code. Once the table is built this costs only a few comparisons.
  ZIB_T_NMT::CYCX::Init();
  return gTable;
}

} // namespace

ZIBAddressProc ZIBHostInit(ZIBAllocProc, ZIBReleaseProc, ZIBErrorProc error)
{
  // The forced failure works once: the flag is cleared first, so the next start succeeds.
  if (gFailHost) {
    gFailHost = false;
    if (error)
      error("the image-block host could not start");
    return nullptr;
  }
  cmsSetLogErrorHandler(&QuietLog);
  // The higher count makes the next CYCX::Init load its table again.
  gHostStarts.fetch_add(1);
  gHostRunning.store(true);
  return &HostLookup;
}

int ZIBHostTerminate()
{
  // The table is not cleared, but CYCX::Init now throws, so nothing reaches it through the glue
  // until the host starts again.
  gHostRunning.store(false);
  return 0;
}

int ZIBHostStartCount()
{
  return gHostStarts.load();
}

bool YCXInitialize(ZIBAddressProc lookup, int32_t)
{
  // Looks up one name as a probe. It succeeds only while the host runs, so ZIBHostInit has to come
  // first and its result be passed in here.
  gEngineStarted = lookup && lookup("YCX_ProfileFromCode") != nullptr;
  return gEngineStarted;
}

void YCXTerminate()
{
  // Clears only this flag. CYCX::Init depends on the host's state and does not read it.
  gEngineStarted = false;
}

bool YCXIsInitialized()
{
  return gEngineStarted;
}

namespace ZIB_T_NMT {

bool CYCX::Init()
{
  const int starts = gHostStarts.load();
  if (!gHostRunning.load())
    throw KVVException("couldn't init CYCX");
  // The running test comes before this shortcut, so a table left from a start that has since ended
  // is not accepted.
  if (gTableStart == starts)
    return true;
  // Filled as a local and copied over only when complete, so a failed load leaves the previous
  // table and start count unchanged. The && chain stops at the first name not found.
  ProcTable t{};
  const bool ok = Load(t.profileFromCode, "YCX_ProfileFromCode") &&
                  Load(t.mainMonitorProfile, "YCX_MainMonitorProfile") &&
                  Load(t.makeBufferProfile, "YCX_MakeBufferProfile") && Load(t.makeCalCMYK, "YCX_MakeCalCMYK") &&
                  Load(t.referenceProfile, "YCX_ReferenceProfile") &&
                  Load(t.unReferenceProfile, "YCX_UnReferenceProfile") &&
                  Load(t.profileDescription, "YCX_ProfileDescription") && Load(t.stringASCII, "YCX_StringASCII") &&
                  Load(t.unReferenceString, "YCX_UnReferenceString") &&
                  Load(t.profilesMatch, "YCX_ProfilesMatch") &&
                  Load(t.makeColorTransform, "YCX_MakeColorTransform") &&
                  Load(t.optimizeTransform, "YCX_OptimizeTransform") &&
                  Load(t.applyTransform, "YCX_ApplyTransform") && Load(t.applyGeneral, "YCX_ApplyGeneral") &&
                  Load(t.unReferenceTransform, "YCX_UnReferenceTransform");
  if (!ok)
    throw KVVException("couldn't init CYCX");
  gTable = t;
  gTableStart = starts;
  return true;
}

// Like the wrappers after it, this adds no checks of its own: arguments go unchanged to the engine
// function, whose result comes back as it is.
YCXError CYCX::ProfileFromCode(YCXProfile* profile, uint32_t code)
{
  return Table().profileFromCode(profile, code);
}

YCXError CYCX::MainMonitorProfile(YCXProfile* profile)
{
  return Table().mainMonitorProfile(profile);
}

YCXError CYCX::MakeBufferProfile(YCXProfile* profile, const void* bytes, uint32_t size)
{
  return Table().makeBufferProfile(profile, bytes, size);
}

YCXError CYCX::MakeCalCMYK(YCXProfile* profile, const YCXCalCMYK* description)
{
  return Table().makeCalCMYK(profile, description);
}

YCXError CYCX::ReferenceProfile(YCXProfile profile)
{
  return Table().referenceProfile(profile);
}

// Releases go through the table too. After ZIBHostTerminate this throws and the reference is not
// dropped, so profiles, strings and transforms should be released while the host runs.
YCXError CYCX::UnReferenceProfile(YCXProfile profile)
{
  return Table().unReferenceProfile(profile);
}

YCXError CYCX::ProfileDescription(YCXProfile profile, YCXString* description)
{
  return Table().profileDescription(profile, description);
}

YCXError CYCX::StringASCII(YCXString string, char* buffer, uint32_t* length, uint32_t size)
{
  return Table().stringASCII(string, buffer, length, size);
}

YCXError CYCX::UnReferenceString(YCXString string)
{
  return Table().unReferenceString(string);
}

YCXError CYCX::ProfilesMatch(YCXProfile a, YCXProfile b, bool* match)
{
  return Table().profilesMatch(a, b, match);
}

YCXError CYCX::MakeColorTransform(YCXTransform* transform, YCXProfile source, YCXProfile destination, int32_t intent,
                                  const YCXOptions* options)
{
  return Table().makeColorTransform(transform, source, destination, intent, options);
}

YCXError CYCX::OptimizeTransform(YCXTransform* optimized, YCXTransform transform, const YCXOptions* options)
{
  return Table().optimizeTransform(optimized, transform, options);
}

YCXError CYCX::ApplyTransform(YCXTransform transform, const void* source, void* destination, int32_t count,
                              uint32_t sourcePacking, uint32_t destinationPacking, const YCXOptions* options)
{
  return Table().applyTransform(transform, source, destination, count, sourcePacking, destinationPacking, options);
}

YCXError CYCX::ApplyGeneral(YCXTransform transform, const YCXGeneralPacking* source,
                            const YCXGeneralPacking* destination, int32_t width, int32_t height,
                            const YCXOptions* options)
{
  return Table().applyGeneral(transform, source, destination, width, height, options);
}

YCXError CYCX::UnReferenceTransform(YCXTransform transform)
{
  return Table().unReferenceTransform(transform);
}

} // namespace ZIB_T_NMT

namespace YCXTesting {

// Takes the engine function's plain name, such as "ApplyGeneral". The failure waits until that
// function gets past its argument checks, and a null name disarms it.
void failNext(const char* procedure, YCXError code)
{
  gFailure.procedure = procedure;
  gFailure.code = code;
}

void failHostStart(bool failHost)
{
  gFailHost = failHost;
}

// Returns to its earlier value once each profile made since has had all its references released.
int liveProfiles()
{
  return gLiveProfiles.load();
}

} // namespace YCXTesting
