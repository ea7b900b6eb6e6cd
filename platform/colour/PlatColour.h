//===- platform/colour/PlatColour.h - The colour engine over Little CMS ---===//
//
// The program's colour engine: reference-counted profiles, engine strings,
// profile lists, colour-settings objects, preset lists and transforms,
// reached through flat procedures that answer a 32-bit code (0 for
// success). Profiles, transforms and the rest are opaque handles; no type
// of the library underneath shows here.
//
// Colour spaces are ICC signatures ('RGB ', 'CMYK', 'GRAY', 'Lab ',
// 'XYZ '). Built-in profiles by code:
//   'sRGB'  sRGB IEC61966-2.1
//   'ZQ98'  the maker's RGB space: primaries 0.64/0.33, 0.21/0.71,
//           0.15/0.06, white D65, gamma 563/256
//   'GG22'  gray, gamma 2.2, white D50
//   'LD50'  Lab, white D50
//   'fXYZ'  the XYZ connection space
//
// Profile database: the ICC profiles of the freedesktop colour folders
// ($XDG_DATA_HOME/icc, ~/.color/icc, each $XDG_DATA_DIRS entry + "/icc",
// /usr/local/share/color/icc, /usr/share/color/icc, /var/lib/color/icc;
// SetProfileFolders replaces them), read by YCX_BuildDatabaseProc2.
// Profile lists by selector: 'cSIn' lists the CMYK profiles. Profiles
// larger than kMaxProfileBytes are refused everywhere.
//
// Colour-settings files (kind 'ZqCs', extension ".csf") are text in our own
// format; ColourSettingsFormat.md beside this header describes it. Preset
// folders: $XDG_DATA_HOME/kelvra/color/settings, then each $XDG_DATA_DIRS
// entry + "/kelvra/color/settings" (SetPresetFolders replaces them), then
// the presets the program registers from its own resources
// (RegisterBuiltinPreset), whose file specifications lie under the
// pseudo-folder kBuiltinPresetFolder.
//
// The colour workflow of an application is one record in the user's
// configuration folder ($XDG_CONFIG_HOME/kelvra/ColorWorkflow), written to
// a temporary name and renamed into place. Its three values: 0, 0, and 1
// when the record changed since the application last asked (0 otherwise).
//
// Errors of the library underneath reach the handler set with
// SetErrorHandler (and are otherwise dropped). Transforms may be applied
// on several threads at once; every other procedure is thread-safe too.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_COLOUR_PLATCOLOUR_H
#define PLATFORM_COLOUR_PLATCOLOUR_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::colour {

using YCX_Error = int32_t;

constexpr int32_t YCXCode(const char (&s)[5]) {
  return int32_t((uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
                 (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3])));
}

// Codes the engine answers.
constexpr YCX_Error kYCXNoErr = 0;
constexpr YCX_Error kYCXParamErr = -50;
constexpr YCX_Error kYCXFileNotFound = -43;
constexpr YCX_Error kYCXMissingKey = YCXCode("mKey");     // no such key in a settings object
constexpr YCX_Error kYCXNoUnicode = YCXCode("noU ");      // the string has no Unicode text
constexpr YCX_Error kYCXNoLocalized = YCXCode("noL ");    // no text in the engine's language
constexpr YCX_Error kYCXStringOverflow = YCXCode("strO"); // the text was cut to the buffer
constexpr YCX_Error kYCXMemFull = YCXCode("memF");
constexpr YCX_Error kYCXGeneral = YCXCode("gen ");
constexpr YCX_Error kYCXBadProfile = YCXCode("bPrf");     // bytes that are no usable profile
constexpr YCX_Error kYCXProfileTooBig = YCXCode("pBig");
constexpr YCX_Error kYCXNotFound = YCXCode("nFnd");       // no profile of that description
constexpr YCX_Error kYCXBadSettings = YCXCode("bCsf");    // a colour-settings file that does not parse
constexpr YCX_Error kYCXBadTransform = YCXCode("bXfm");   // no transform between these profiles
constexpr YCX_Error kYCXBadPacking = YCXCode("bPak");     // a packing specification the engine cannot read

constexpr uint32_t kMaxProfileBytes = 16u << 20;
constexpr uint32_t kMaxSettingsBytes = 256u << 10;
constexpr const char* kBuiltinPresetFolder = "<built-in>";

// Opaque handles.
struct YCX_ProfileRec;
struct YCX_StringRec;
struct YCX_ProfileListRec;
struct YCX_SettingsRec;
struct YCX_PresetListRec;
struct YCX_TransformRec;
using YCX_Profile = YCX_ProfileRec*;
using YCX_String = YCX_StringRec*;
using YCX_ProfileList = YCX_ProfileListRec*;
using YCX_Settings = YCX_SettingsRec*;
using YCX_PresetList = YCX_PresetListRec*;
using YCX_Transform = YCX_TransformRec*;
using YCX_Application = uintptr_t; // 0: none

/// A file the engine reads: a path (or a path under kBuiltinPresetFolder).
struct YCX_FileSpec {
  std::string path;
};

/// Conversion options: keys 'kptc' (black-point compensation, 0 or 1),
/// 'CMS ', 'CMM ' and 'dth8' (accepted; they change nothing here).
struct YCX_Option {
  uint32_t key;
  uint32_t value;
};
struct YCX_Options {
  uint32_t count;
  YCX_Option entries[8];
};

/// Where the samples of one channel lie.
struct YCX_ChannelSpec {
  uint8_t* base;      // first sample
  int32_t rowBytes;   // bytes from one row to the next
  int32_t pixelBytes; // bytes from one pixel to the next
  int32_t flag;       // 1: the samples are stored inverted (0 is full)
};

/// A buffer of samples: colour space 'GRAY', 'RGB ', 'Lab ', 'CMYK' or
/// 'XYZ ' (16-bit only), channel count, bytes per sample (1 or 2), one
/// record per channel. A specification of any other space is all zero and
/// converts nothing.
struct YCX_PackingSpec {
  uint32_t reserved;
  uint32_t space;
  uint32_t channels;
  uint32_t bytesPerSample;
  uint8_t zero[12];
  YCX_ChannelSpec channel[64];
};

/// The 488-byte description of a calibrated CMYK press, 61 reals (see
/// YCX_MakeCalCMYKProc2).
struct YCX_CalCMYK {
  double values[61];
};
static_assert(sizeof(YCX_CalCMYK) == 488);

// --- Application ---------------------------------------------------------------

YCX_Error YCX_RegisterApplicationProc(YCX_Application* application, const char* name, int32_t version);
/// The workflow's colour-settings file and its three values; -43 when the
/// user has none.
YCX_Error YCX_GetColorWorkflowProc(YCX_Application application, YCX_FileSpec* file, uint32_t* value1,
                                   uint32_t* value2, uint32_t* value3);
YCX_Error YCX_SetColorWorkflowProc(YCX_Application application, const YCX_FileSpec* file, uint32_t value1,
                                   uint32_t value2);
/// Whether the suite's programs share one colour configuration: *state is
/// 1 when the workflow record names a colour-settings file that reads,
/// else 0. -43 when the user has no record.
YCX_Error YCX_GetCentralConfigStateProc(YCX_Application application, uint32_t* state);
/// The engine's folder of a kind: 'cSet' is the user's colour-settings
/// folder (the first preset folder), made first when create is 1; -43 when
/// it is not there.
YCX_Error YCX_FindDirectoryProc2(uint32_t kind, YCX_FileSpec* folder, int32_t create);
/// Engine options: 'lang' and 'ctry', two letters packed as first × 256 +
/// second ('d' × 256 + 'e'); 0 clears. The language picks the translations
/// that YCX_StringLocalizedProc2 answers.
YCX_Error YCX_SetOptionProc2(uint32_t option, uint32_t value);

// --- Profiles -------------------------------------------------------------------
// Each maker answers a new reference for the caller.

YCX_Error YCX_ProfileFromCodeProc2(uint32_t code, YCX_Profile* profile);
YCX_Error YCX_MakeBufferProfileProc2(const void* bytes, uint32_t size, YCX_Profile* profile);
/// A CMYK output profile with tables both ways. Reals, in order: 0-2 paper
/// XYZ; 3-5 black ink; 6-8 cyan; 9-11 magenta; 12-14 yellow; 15-17 cyan +
/// magenta; 18-20 cyan + yellow; 21-23 the three inks; 24-26 magenta +
/// yellow (each an XYZ measured under the illuminant; all zero: derived
/// from the others); 27-53 reserved; 54 the dot-gain exponent; 55-57 the
/// illuminant XYZ; 58-60 reserved. Colours are taken relative to the paper.
YCX_Error YCX_MakeCalCMYKProc2(const YCX_CalCMYK* description, int32_t, int32_t, int32_t, YCX_Profile* profile);
/// The profile of display displayID: the X11 root property _ICC_PROFILE
/// (display 0) or _ICC_PROFILE_<n>; sRGB when there is no display, no
/// property, or bytes that are no usable profile.
YCX_Error YCX_MonitorProfileProc2(uint32_t displayID, YCX_Profile* profile);
/// The database's profile of that description; kYCXNotFound when none.
YCX_Error YCX_ProfileFromDescriptionProc2(YCX_String description, YCX_Profile* profile);
YCX_Error YCX_ReferenceProfileProc2(YCX_Profile profile);
YCX_Error YCX_UnReferenceProfileProc2(YCX_Profile profile);

// --- Queries ----------------------------------------------------------------------

/// 'vMon': answers 1 when the profile can describe a display (RGB or gray,
/// both directions). 'enW0': answers 0 (no profile asks for inverted
/// channels). Other queries: -50.
YCX_Error YCX_QueryProfileProc2(YCX_Profile profile, uint32_t query, int32_t* answer);
YCX_Error YCX_ProfileColorSpaceProc2(YCX_Profile profile, uint32_t* space);
YCX_Error YCX_ProfilesEqualProc2(YCX_Profile a, YCX_Profile b, bool* equal);
YCX_Error YCX_ProfileSizeProc2(YCX_Profile profile, uint32_t* size);
/// Copies the ICC bytes; capacity must hold YCX_ProfileSizeProc2's size.
YCX_Error YCX_ProfileDataProc2(YCX_Profile profile, void* buffer, uint32_t capacity);
YCX_Error YCX_ProfileDescriptionProc2(YCX_Profile profile, YCX_String* description);
/// An engine string of 8-bit text (ISO Latin 1 when not UTF-8).
YCX_Error YCX_MakeStringProc2(const char* text, YCX_String* string, int32_t flags);
/// The UTF-16 units of the string, at most capacity of them, and a
/// terminating 0 when there is room; *count gets the units written.
/// 'strO' when cut, 'noU ' for a string without text.
YCX_Error YCX_StringUnicodeProc2(YCX_String string, uint16_t* buffer, uint32_t capacity, uint32_t* count);
/// The string's text in the engine's language and country, else in its
/// language, as YCX_StringUnicodeProc2 gives it; 'noL ' when it has none.
YCX_Error YCX_StringLocalizedProc2(YCX_String string, uint16_t* buffer, uint32_t capacity, uint32_t* count);
/// The text as ASCII, '?' for every other character, at most capacity - 1
/// bytes and a terminating 0; 'strO' when cut.
YCX_Error YCX_StringASCIIProc2(YCX_String string, char* buffer, uint32_t capacity);
YCX_Error YCX_UnReferenceStringProc2(YCX_String string);

// --- Profile database and lists ---------------------------------------------

YCX_Error YCX_BuildDatabaseProc2(int32_t, int32_t);
YCX_Error YCX_MakeProfileListProc2(uint32_t selector, YCX_ProfileList* list);
YCX_Error YCX_ProfileListCountProc2(YCX_ProfileList list, uint32_t* count);
YCX_Error YCX_ProfileListItemDescriptionProc2(YCX_ProfileList list, uint32_t index, YCX_String* description);
YCX_Error YCX_UnReferenceProfileListProc2(YCX_ProfileList list);

// --- Colour settings and presets ------------------------------------------------

YCX_Error YCX_MakeSettingsProc2(uint32_t kind, YCX_Settings* settings);
YCX_Error YCX_LoadSettingsProc2(YCX_Settings settings, const YCX_FileSpec* file);
/// 'mKey' when the key is missing; kYCXNotFound when it names a profile
/// that cannot be had (and *profile stays null).
YCX_Error YCX_GetSettingsProfileProc2(YCX_Settings settings, uint32_t key, YCX_Profile* profile);
YCX_Error YCX_GetSettingsUnsigned32Proc2(YCX_Settings settings, uint32_t key, uint32_t* value);
/// 'desc' the description, 'name' the name, with their translations;
/// 'mKey' when the file gives none.
YCX_Error YCX_GetSettingsStringProc2(YCX_Settings settings, uint32_t key, YCX_String* string);
YCX_Error YCX_UnReferenceSettingsProc2(YCX_Settings settings);
/// Kinds: 'ZqCs' and 'AsCR' (the standard list) list the preset folders'
/// files, each folder in name order, then the built-in presets; 'AsCO'
/// (the further files of the expanded list) the files of each preset
/// folder's subfolder "Other".
YCX_Error YCX_MakePresetListProc2(uint32_t kind, YCX_PresetList* list);
YCX_Error YCX_PresetListCountProc2(YCX_PresetList list, uint32_t* count);
YCX_Error YCX_PresetListItemFileProc2(YCX_PresetList list, uint32_t index, YCX_FileSpec* file);
YCX_Error YCX_UnReferencePresetListProc2(YCX_PresetList list);
/// A preset's name to show: its file's "Name" (with translations), else
/// the file name without ".csf".
YCX_Error YCX_PresetFileToNameProc2(const YCX_FileSpec* file, YCX_String* name);

// --- Transforms -----------------------------------------------------------------

YCX_Error YCX_MakeColorTransformProc2(YCX_Profile source, YCX_Profile destination, int32_t intent,
                                      const YCX_Options* options, YCX_Transform* transform);
YCX_Error YCX_OptimizeTransformProc2(YCX_Transform transform, YCX_Transform* optimized, int32_t);
/// Converts rows × columns pixels from source to destination; the channels
/// of the destination that its colour space does not name are not written.
YCX_Error YCX_ApplyGeneralProc2(YCX_Transform transform, const YCX_PackingSpec* source,
                                const YCX_PackingSpec* destination, uint32_t rows, uint32_t columns,
                                const void* options);
YCX_Error YCX_UnReferenceTransformProc2(YCX_Transform transform);

// --- Set-up ---------------------------------------------------------------------

/// Replaces the folders of the profile database (the next build reads them).
void SetProfileFolders(const std::vector<std::string>& folders);
/// Replaces the preset folders.
void SetPresetFolders(const std::vector<std::string>& folders);
/// Makes a preset of the program's own: its file is
/// kBuiltinPresetFolder + "/" + fileName. The bytes must live for the run.
void RegisterBuiltinPreset(uint32_t kind, const std::string& fileName, const void* bytes, uint32_t size);
/// Receives the library's error texts (any thread); null drops them.
void SetErrorHandler(std::function<void(const char* text)> handler);

} // namespace plat::colour

#endif
