// The colour engine of the download program and the image-block host that hands it out.
//
// The engine works over Little CMS: counted profiles, engine strings and
// transforms reached through flat procedures that answer a 32-bit
// four-character error code (0 for success). The image-block host is a small
// host of our own: starting it gives a procedure lookup by name, through
// which ZIB_T_NMT::CYCX builds its table of engine procedures; every CYCX
// operation loads that table first and forwards to the engine.
//
// Built-in profiles by code: 'sRGB' (sRGB IEC61966-2.1) and "LD50" (Lab,
// white D50). The calibrated CMYK of MakeCalCMYK is the default CMYK
// characterisation that Ghostscript ships (default_cmyk.icc), built into the
// program; the calibration record is accepted and not read.
//
// The main monitor's profile is sRGB: Linux has no portable way to ask for
// the profile of "the" monitor, and the download program shows its pictures
// in sRGB everywhere.
//
// Packings. ApplyTransform takes interleaved 8-bit pixels: "rgb " three
// bytes R, G, B; "RGB " and "prgb" four bytes X (or alpha), R, G, B, the
// first byte copied through; "cmyk" and "CMYK" four bytes C, M, Y, K stored
// inverted (255 is no ink); "g8k0" one grey byte; "lab " three bytes L, a, b.
// ApplyGeneral takes planes: "RGB " reads channels 1 to 3, "CMYK" channels 0
// to 3 (inverted as above). Three channels paired with a grey profile read
// the first of them as grey and write it to all three.
//
// Nothing here takes a lock: the imaging code calls the engine under its one
// colour-engine lock.
#pragma once

#include <cstdint>

typedef int32_t YCXError;

constexpr uint32_t YCXCode(const char (&s)[5])
{
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// Error codes the engine answers.
constexpr YCXError kYCXNoErr = 0;
constexpr YCXError kYCXGeneralErr = YCXError(YCXCode("gen "));
constexpr YCXError kYCXParamErr = YCXError(YCXCode("parm"));
constexpr YCXError kYCXMemoryErr = YCXError(YCXCode("memF"));
constexpr YCXError kYCXStringOverflow = YCXError(YCXCode("strO"));
constexpr YCXError kYCXBadProfile = YCXError(YCXCode("bPro"));
constexpr YCXError kYCXUnsupPacking = YCXError(YCXCode("uPac"));
constexpr YCXError kYCXUnsupProfileCode = YCXError(YCXCode("uPrC"));
constexpr YCXError kYCXUnsupSpace = YCXError(YCXCode("uSpc"));

// Profiles larger than this are refused with kYCXBadProfile.
constexpr uint32_t kYCXMaxProfileBytes = 16u << 20;

struct YCXProfileRec;
struct YCXTransformRec;
struct YCXStringRec;
typedef YCXProfileRec* YCXProfile;
typedef YCXTransformRec* YCXTransform;
typedef YCXStringRec* YCXString;

// The engine's calibrated-CMYK description (ink and paper measures).
struct YCXCalCMYK {
  double values[61];
};

// Transform options; none are used, null stands for none.
struct YCXOptions {
  uint32_t count;
};

// Planes of 8-bit samples for ApplyGeneral: channel i of pixel x in row y is
// base[i * channelStep + y * rowStep + x * pixelStep].
struct YCXGeneralPacking {
  uint32_t packing; // 'RGB ' or 'CMYK'
  uint8_t* base;
  int64_t channelStep;
  int64_t rowStep;
  int32_t pixelStep;
};

// The image-block host -----------------------------------------------------------

// A procedure of the host's libraries by name, or null.
typedef void* (*ZIBAddressProc)(const char* name);
typedef void* (*ZIBAllocProc)(uint32_t size);
typedef void (*ZIBReleaseProc)(void* block);
typedef void (*ZIBErrorProc)(const char* message);

// Starts the host (null procedures leave memory to it) and counts one more
// start; its procedure lookup, or null when it cannot start.
ZIBAddressProc ZIBHostInit(ZIBAllocProc alloc, ZIBReleaseProc release, ZIBErrorProc error);
// Stops the host: its lookup answers nothing until the next start. 0.
int ZIBHostTerminate();
// Starts since the program began.
int ZIBHostStartCount();

// The colour engine's start and stop: true when the lookup hands out the
// engine's procedures.
bool YCXInitialize(ZIBAddressProc lookup, int32_t reserved);
void YCXTerminate();
bool YCXIsInitialized();

// The client glue ------------------------------------------------------------------

// The exception of the client glue.
class KVVException {
public:
  explicit KVVException(const char* message) : mMessage(message) {}
  const char* what() const { return mMessage; }

private:
  const char* mMessage; // a literal
};

namespace ZIB_T_NMT {

class CYCX {
public:
  // Loads the engine's procedure table through the running host, on first
  // use and again after the host was restarted; throws KVVException
  // "couldn't init CYCX" when there is no host or no engine behind it.
  static bool Init();

  static YCXError ProfileFromCode(YCXProfile* profile, uint32_t code);
  static YCXError MainMonitorProfile(YCXProfile* profile);
  static YCXError MakeBufferProfile(YCXProfile* profile, const void* bytes, uint32_t size);
  static YCXError MakeCalCMYK(YCXProfile* profile, const YCXCalCMYK* description);
  static YCXError ReferenceProfile(YCXProfile profile);
  static YCXError UnReferenceProfile(YCXProfile profile);
  static YCXError ProfileDescription(YCXProfile profile, YCXString* description);
  // Null buffer: *length is the text's length without its terminator. Else
  // copies at most size - 1 characters and a NUL; kYCXStringOverflow when
  // the text was cut.
  static YCXError StringASCII(YCXString string, char* buffer, uint32_t* length, uint32_t size);
  static YCXError UnReferenceString(YCXString string);
  // *match is true when both profiles describe the same colours.
  static YCXError ProfilesMatch(YCXProfile a, YCXProfile b, bool* match);
  static YCXError MakeColorTransform(YCXTransform* transform, YCXProfile source, YCXProfile destination,
                                     int32_t intent, const YCXOptions* options);
  static YCXError OptimizeTransform(YCXTransform* optimized, YCXTransform transform, const YCXOptions* options);
  static YCXError ApplyTransform(YCXTransform transform, const void* source, void* destination, int32_t count,
                                 uint32_t sourcePacking, uint32_t destinationPacking, const YCXOptions* options);
  static YCXError ApplyGeneral(YCXTransform transform, const YCXGeneralPacking* source,
                               const YCXGeneralPacking* destination, int32_t width, int32_t height,
                               const YCXOptions* options);
  static YCXError UnReferenceTransform(YCXTransform transform);
};

} // namespace ZIB_T_NMT

// Tests only: the next call of the named engine procedure ("MainMonitorProfile",
// "ProfileFromCode", ...) answers code instead of working; the next host
// start fails when failHost is set.
namespace YCXTesting {
void failNext(const char* procedure, YCXError code);
void failHostStart(bool failHost);
int liveProfiles();
} // namespace YCXTesting
