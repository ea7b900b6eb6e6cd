//===- core/metadata/CameraDisplayRules.cpp - Display rules of camera data ===//
//
// EXIF codes as localised words (some by camera maker), rationals as
// numbers with their units, the flash structure as a phrase, and the
// camera field keys that combine values (aperture, exposure time,
// exposure, bias, program, altitude, unique identifier).
//
//===----------------------------------------------------------------------===//
#include <cmath>
#include <limits>

#include "core/metadata/CameraValues.h"
#include "core/metadata/DisplayRules.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"
#include "core/metadata/NumberFormatters.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {
namespace display {
namespace {

// The property as stored, without any display rule. It dereferences in.metadata, so the keys below
// test that for null before they call it.
Tarvo::CString Stored(const RuleInput& in, const char* ns, const char* property) {
  return in.metadata->GetProperty(ns, property);
}

// Coded values ----------------------------------------------------------------------

struct CodeWord {
  // One row: the stored text to match, and the localisation key with its default words after the
  // equals sign.
  const char* code;
  const char* key;
};

// What a value that is not listed shows.
enum Fallback { kFallbackEmpty, kFallbackStored };

// The argument of VocabularyRule. It points at a constant table and owns nothing.
struct Vocabulary {
  const CodeWord* words;
  std::size_t count;
  Fallback fallback;
};

// Compared as text, byte for byte.
Tarvo::CString VocabularyRule(const RuleInput& in, const void* arg) {
  // The cast is unchecked: a row in AddCameraRules that names this rule must pass a Vocabulary,
  // never an IntegerVocabulary.
  const Vocabulary& v = *static_cast<const Vocabulary*>(arg);
  Tarvo::CString value = TextRule(in);
  const std::string_view bytes = Bytes(value);
  for (std::size_t i = 0; i < v.count; ++i) {
    // As this compares text and not numbers, "01" does not match the row "1". The first matching
    // row wins.
    if (bytes == v.words[i].code)
      return Tarvo::CString(v.words[i].key);
  }
  // White balance "7" has no row and is shown as 7, while light source "16" has none and shows
  // nothing. Empty text ends up empty either way.
  return v.fallback == kFallbackStored ? value : Tarvo::CString();
}

// For codes that run from 0 without gaps, where the position in the table is the code.
struct IntegerVocabulary {
  const char* const* keys; // the keys of 0, 1, ...
  int32_t count;
};

// The integer of a non-empty text; an unknown number shows nothing.
Tarvo::CString IntegerVocabularyRule(const RuleInput& in, const void* arg) {
  // As above, the argument has to be an IntegerVocabulary; the compiler cannot check it through
  // the void pointer.
  const IntegerVocabulary& v = *static_cast<const IntegerVocabulary*>(arg);
  Tarvo::CString value = TextRule(in);
  // Answered before the conversion, so that a missing value cannot pick the word of code 0.
  if (value.IsEmpty())
    return Tarvo::CString();
  const int32_t code = Tarvo::StringToInt32(value);
  // Both bounds guard the index. Scene capture type 3 gives Night, the last of four keys; 4 gives
  // nothing.
  return code >= 0 && code < v.count ? Tarvo::CString(v.keys[code]) : Tarvo::CString();
}

// Pastes the name, so kWhiteBalance needs an array called kWhiteBalanceWords declared before it.
// The count comes from the array's size: a new row needs no other change.
#define VOCABULARY(name, fallback)                                                                 \
  const Vocabulary name = {name##Words, sizeof name##Words / sizeof name##Words[0], fallback}
// The same for plain key lists, whose arrays end in Keys.
#define INTEGER_VOCABULARY(name)                                                                   \
  const IntegerVocabulary name = {name##Keys, sizeof name##Keys / sizeof name##Keys[0]}

// Order is meaning in this list and the next two: the first key belongs to code 0. A key put in
// the middle would change the words of all codes after it.
const char* const kCustomRenderedKeys[] = {
    "$$$/Kelvra/Metadata/CustomRendered/Normal=Normal Process",
    "$$$/Kelvra/Metadata/CustomRendered/Custom=Custom Process",
};
INTEGER_VOCABULARY(kCustomRendered);

const char* const kSceneCaptureTypeKeys[] = {
    "$$$/Kelvra/Metadata/SceneCaptureType/Standard=Standard",
    "$$$/Kelvra/Metadata/SceneCaptureType/Landscape=Landscape",
    "$$$/Kelvra/Metadata/SceneCaptureType/Portrait=Portrait",
    "$$$/Kelvra/Metadata/SceneCaptureType/Night=Night",
};
INTEGER_VOCABULARY(kSceneCaptureType);

const char* const kSharpnessKeys[] = {
    "$$$/Kelvra/Metadata/ImageSharpness/Normal=Normal",
    "$$$/Kelvra/Metadata/ImageSharpness/Soft=Soft",
    "$$$/Kelvra/Metadata/ImageSharpness/Hard=Hard",
};
INTEGER_VOCABULARY(kSharpness);

// A code that is not in this table is shown as it is stored.
const CodeWord kWhiteBalanceWords[] = {
    {"0", "$$$/Kelvra/Metadata/WhiteBalance/Auto=Auto"},
    {"1", "$$$/Kelvra/Metadata/WhiteBalance/Manual=Manual"},
};
VOCABULARY(kWhiteBalance, kFallbackStored);

const CodeWord kExposureModeWords[] = {
    {"0", "$$$/Kelvra/Metadata/ExposureMode/Auto=Auto"},
    {"1", "$$$/Kelvra/Metadata/ExposureMode/Manual=Manual"},
    {"2", "$$$/Kelvra/Metadata/ExposureMode/Bracket=Auto bracket"},
};
VOCABULARY(kExposureMode, kFallbackStored);

// Uncalibrated has three spellings because the match is by text: -1 and 4294967295 are the same 32
// bits read as signed and unsigned, and 65535 is the 16-bit form.
const CodeWord kColorSpaceWords[] = {
    {"1", "$$$/Kelvra/Metadata/ColorSpace/sRGB=sRGB"},
    {"-1", "$$$/Kelvra/Metadata/ColorSpace/Uncalibrated=Uncalibrated"},
    {"4294967295", "$$$/Kelvra/Metadata/ColorSpace/Uncalibrated=Uncalibrated"},
    {"65535", "$$$/Kelvra/Metadata/ColorSpace/Uncalibrated=Uncalibrated"},
};
VOCABULARY(kColorSpace, kFallbackStored);

// 1 and 6 have no row, so they show as bare numbers.
const CodeWord kSensingMethodWords[] = {
    {"2", "$$$/Kelvra/Metadata/SensingMethod/OneChip=One-chip sensor"},
    {"3", "$$$/Kelvra/Metadata/SensingMethod/TwoChip=Two-chip sensor"},
    {"4", "$$$/Kelvra/Metadata/SensingMethod/ThreeChip=Three-chip sensor"},
    {"5", "$$$/Kelvra/Metadata/SensingMethod/ColorSequential=Color sequential area sensor"},
    {"7", "$$$/Kelvra/Metadata/SensingMethod/Trilinear=Trilinear sensor"},
    {"8", "$$$/Kelvra/Metadata/SensingMethod/ColorSequentialLinear=Color sequential linear sensor"},
};
VOCABULARY(kSensingMethod, kFallbackStored);

// 0 and other unlisted codes show nothing here, not the number.
const CodeWord kSubjectDistanceRangeWords[] = {
    {"1", "$$$/Kelvra/Metadata/SubjectRange/Macro=Macro"},
    {"2", "$$$/Kelvra/Metadata/SubjectRange/CloseView=Close view"},
    {"3", "$$$/Kelvra/Metadata/SubjectRange/DistantView=Distant view"},
};
VOCABULARY(kSubjectDistanceRange, kFallbackEmpty);

// Three codes share one key; an unlisted code shows nothing.
const CodeWord kFileSourceWords[] = {
    {"0", "$$$/Kelvra/Metadata/ExifFileSource/Other=Other"},
    {"4", "$$$/Kelvra/Metadata/ExifFileSource/Other=Other"},
    {"5", "$$$/Kelvra/Metadata/ExifFileSource/Other=Other"},
    {"1", "$$$/Kelvra/Metadata/ExifFileSource/TransparentScanner=Transparent Scanner"},
    {"2", "$$$/Kelvra/Metadata/ExifFileSource/Scanner=Scanner"},
    {"3", "$$$/Kelvra/Metadata/ExifFileSource/DSC=Digital Camera"},
};
VOCABULARY(kFileSource, kFallbackEmpty);

// The codes have gaps, such as 5 to 8, 16, and 25 to 254, which is why this is a table of texts
// and not an indexed list. A code in a gap shows nothing.
const CodeWord kLightSourceWords[] = {
    {"1", "$$$/Kelvra/Metadata/WhiteBalance/Daylight=Daylight"},
    {"2", "$$$/Kelvra/Metadata/WhiteBalance/Fluorescent=Fluorescent"},
    {"3", "$$$/Kelvra/Metadata/WhiteBalance/Tungsten=Tungsten"},
    {"4", "$$$/Kelvra/Metadata/WhiteBalance/Flash=Flash"},
    {"9", "$$$/Kelvra/Metadata/WhiteBalance/FineWeather=Fine weather"},
    {"10", "$$$/Kelvra/Metadata/WhiteBalance/CloudyWeather=Cloudy weather"},
    {"11", "$$$/Kelvra/Metadata/WhiteBalance/Shade=Shade"},
    {"12", "$$$/Kelvra/Metadata/WhiteBalance/DaylightFluorescent=Daylight fluorescent"},
    {"13", "$$$/Kelvra/Metadata/WhiteBalance/DayWhiteFluorescent=Day white fluorescent"},
    {"14", "$$$/Kelvra/Metadata/WhiteBalance/CoolWhiteFluorescent=Cool white fluorescent"},
    {"15", "$$$/Kelvra/Metadata/WhiteBalance/WhiteFluorescent=White fluorescent"},
    {"17", "$$$/Kelvra/Metadata/WhiteBalance/StandardLight=Standard Light"},
    {"18", "$$$/Kelvra/Metadata/WhiteBalance/StandardLightB=Standard Light (B)"},
    {"19", "$$$/Kelvra/Metadata/WhiteBalance/StandardLightC=Standard Light (C)"},
    {"20", "$$$/Kelvra/Metadata/WhiteBalance/D55=D55"},
    {"21", "$$$/Kelvra/Metadata/WhiteBalance/D65=D65"},
    {"22", "$$$/Kelvra/Metadata/WhiteBalance/D75=D75"},
    {"23", "$$$/Kelvra/Metadata/WhiteBalance/D50=D50"},
    {"24", "$$$/Kelvra/Metadata/WhiteBalance/ISOStudioTungsten=ISO studio tungsten"},
    {"255", "$$$/Kelvra/Metadata/WhiteBalance/Other=Other"},
};
VOCABULARY(kLightSource, kFallbackEmpty);

#undef VOCABULARY
#undef INTEGER_VOCABULARY

// Metering mode, whose words depend on the camera maker.
const char kNotApplicable[] = "$$$/Kelvra/Metadata/MeteringMode/NotApplicable=Not Applicable";

// The stored code picks the phrase and the camera maker changes it. Three makers are looked for
// inside the Make text, so a longer company name matches too; any other maker, or none, gets the
// general words.
Tarvo::CString MeteringModeRule(const RuleInput& in, const void*) {
  const Tarvo::CString make = in.metadata->GetDisplayString(kNS_TIFF, "Make");
  const bool canon = make.NotEmpty() && make.ContainsASCII("canon", false);
  const bool nikon = make.NotEmpty() && make.ContainsASCII("nikon", false);
  const bool olympus = make.NotEmpty() && make.ContainsASCII("olympus", false);
  // These two makers share their wording for every code but 5, where each has its own term.
  const bool nikonOrOlympus = nikon || olympus;
  const Tarvo::CString value = TextRule(in);
  const std::string_view v = Bytes(value);
  const char* key = nullptr;
  if (v == "1")
    key = canon || nikonOrOlympus ? kNotApplicable
                                  : "$$$/Kelvra/Metadata/MeteringMode/Average=Average";
  else if (v == "2")
    key = nikonOrOlympus
              ? "$$$/Kelvra/Metadata/MeteringMode/CenterWeight=Center Weight"
              : "$$$/Kelvra/Metadata/MeteringMode/CenterWeightedAverage=Centerweighted-Average";
  else if (v == "3")
    key = "$$$/Kelvra/Metadata/MeteringMode/Spot=Spot";
  else if (v == "4")
    key = nikonOrOlympus ? kNotApplicable : "$$$/Kelvra/Metadata/MeteringMode/Multispot=Multi-Spot";
  else if (v == "5")
    key = canon     ? "$$$/Kelvra/Metadata/MeteringMode/Evaluative=Evaluative"
          : nikon   ? "$$$/Kelvra/Metadata/MeteringMode/Matrix=Matrix"
          : olympus ? "$$$/Kelvra/Metadata/MeteringMode/DigitalESP=Digital ESP"
                    : "$$$/Kelvra/Metadata/MeteringMode/Pattern=Pattern";
  else if (v == "6")
    key = nikonOrOlympus ? kNotApplicable : "$$$/Kelvra/Metadata/MeteringMode/Partial=Partial";
  else if (v == "255")
    key = "$$$/Kelvra/Metadata/MeteringMode/Other=Other";
  else if (v == "0")
    key = "$$$/Kelvra/Metadata/MeteringMode/Unknown=Unknown";
  else {
    // Texts that matched none of the codes above are read as a number: 100 is Reserved, 300 leaves
    // the key null.
    const int32_t code = Tarvo::StringToInt32(value);
    if (code >= 7 && code <= 254)
      key = "$$$/Kelvra/Metadata/MeteringMode/Reserved=Reserved";
  }
  // A null key means there is no phrase to show, so the result is empty.
  return key ? Tarvo::CString(key) : Tarvo::CString();
}

// The flash structure as a phrase.
Tarvo::CString CommaJoin(const Tarvo::CString& text, const char* phraseKey) {
  // ConvertZString is called on a copy, so the caller's text stays as it was.
  Tarvo::CString first = text;
  // The comma and the order of the two parts come from a template, so a translation can change
  // them. "Fired" and the red-eye phrase give "Fired, red-eye reduction mode".
  return FillTemplate("$$$/private/commaConcat=^0, ^1", first.ConvertZString(),
                      Localize(phraseKey));
}

// Builds the phrase in steps: whether it fired, what the return light said, then red-eye and mode
// as added parts. Fired true, Return 3, RedEyeMode true and Mode 1 give "Return light detected,
// red-eye reduction mode, compulsory mode".
Tarvo::CString FlashRule(const RuleInput& in, const void*) {
  const SXMPMeta& packet = in.metadata->GetXMP();
  std::string value;
  // Reads one field of the structure into the shared value and says whether it was there. Each
  // read replaces the last one.
  auto field = [&](const char* name) {
    return packet.GetStructField(kNS_EXIF, "Flash", kNS_EXIF, name, &value, nullptr);
  };
  // Tests whatever field was read last, so it has to follow a successful field call; the
  // conditions below use && for that.
  auto is = [&](const char* word) { return EqualASCII(value, word, false); };
  // Without this field nothing is shown, even if the others are present.
  if (!field("Fired"))
    return Tarvo::CString();
  Tarvo::CString result;
  // Any text other than false counts as fired.
  if (is("false")) {
    result = Tarvo::CString("$$$/Kelvra/Metadata/Flash/No=Did not fire");
    // Replaces the phrase rather than adding to it: a camera without a flash function shows just
    // that.
    if (field("Function") && is("true"))
      result = Tarvo::CString("$$$/Kelvra/Metadata/Flash/noFunction=no function");
  } else {
    // Stays 0 if the field is missing, which then reads as plain Fired.
    int32_t returned = 0;
    if (field("Return"))
      returned = Tarvo::StringToInt32(Tarvo::CString::FromUTF8(value));
    // 1 has no case of its own and falls to the undefined value, like numbers above 3.
    switch (returned) {
    case 0: result = Tarvo::CString("$$$/Kelvra/Metadata/Flash/FlashYes=Fired"); break;
    case 2:
      result = Tarvo::CString("$$$/Kelvra/Metadata/Flash/FlashNoReturn=Return light not detected");
      break;
    case 3:
      result = Tarvo::CString("$$$/Kelvra/Metadata/Flash/FlashYesReturn=Return light detected");
      break;
    default:
      result = Tarvo::CString("$$$/Kelvra/Metadata/Flash/FlashReserved=undefined value");
      break;
    }
    // Asked in the fired branch only; a flash that did not fire never mentions red-eye.
    if (field("RedEyeMode") && is("true"))
      result = CommaJoin(result, "$$$/Kelvra/Metadata/Flash/RedEyeMode=red-eye reduction mode");
  }
  // Applies to both branches, so "Did not fire, auto mode" is possible. Mode 0 and unlisted modes
  // add nothing.
  if (field("Mode")) {
    const int32_t mode = Tarvo::StringToInt32(Tarvo::CString::FromUTF8(value));
    if (mode == 1 || mode == 2)
      result = CommaJoin(result, "$$$/Kelvra/Metadata/Flash/Compulsorymode=compulsory mode");
    else if (mode == 3)
      result = CommaJoin(result, "$$$/Kelvra/Metadata/Flash/FlashAutoMode=auto mode");
  }
  return result;
}

// Numbers with units ----------------------------------------------------------------

// Truncated toward zero and held to the 32-bit range.
int32_t ClampToInt32(long double v) {
  // True for NaN alone. NaN and values out of range must be caught before the cast, whose result
  // would be undefined for them.
  if (v != v)
    return 0;
  if (v <= std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  // In range by now: 2.9 becomes 2 and -2.9 becomes -2.
  return static_cast<int32_t>(v);
}

Tarvo::CString DigitalZoomRatioRule(const RuleInput& in, const void*) {
  const Tarvo::CString value = TextRule(in);
  // A zero ratio shows nothing, rather than 0 %.
  if (value.IsEmpty() || !IsNonZeroRational(value))
    return Tarvo::CString();
  // The fraction is cut, not rounded: 4/3 gives 133.33 and shows as 133 %.
  const int32_t percent = ClampToInt32(RationalToDouble(value) * 100);
  // A small ratio that is not zero can still get here: 1/300 is 0.33 percent and is cut to 0.
  if (percent == 0)
    return Tarvo::CString();
  return FillTemplate("$$$/Kelvra/Metadata/ZoomRatioTemplate=^0 %", Tarvo::Int32ToString(percent));
}

// The numerator alone decides the two special words, whatever the denominator is; other values are
// shown in metres.
Tarvo::CString SubjectDistanceRule(const RuleInput& in, const void*) {
  const Tarvo::CString value = TextRule(in);
  if (value.IsEmpty())
    return value;
  Tarvo::CStrPos slash = value.First();
  // Text without a slash is taken whole as the numerator. It is read as 64 bits because
  // 4294967295, tested below, does not fit in a signed 32-bit integer.
  const int64_t numerator =
      Tarvo::StringToInt64(slash.SearchForward('/') ? value.GetStringBefore(slash) : value);
  if (numerator == 0)
    return Tarvo::CString("$$$/Kelvra/Metadata/SubjectDistance/Unknown=Unknown");
  // Tested before formatting, or the marker would be shown as an enormous distance.
  if (numerator == 4294967295LL)
    return Tarvo::CString("$$$/Kelvra/Metadata/SubjectDistance/Infinity=Infinity");
  const Tarvo::CString meters = FormatRational(value, 1);
  // No number, no unit: an empty text is returned before the template can add its "m".
  if (meters.IsEmpty())
    return meters;
  return FillTemplate("$$$/Kelvra/Metadata/SubjectDistanceTemplate=^0 m", meters);
}

Tarvo::CString FocalLengthRule(const RuleInput& in, const void*) {
  const Tarvo::CString mm = FormatRational(TextRule(in), 1);
  // Returned early so that "mm" never stands alone.
  if (mm.IsEmpty())
    return mm;
  return FillTemplate("$$$/Kelvra/Metadata/FocalLengthTemplate=^0 mm", mm);
}

Tarvo::CString FocalLengthIn35mmRule(const RuleInput& in, const void*) {
  const Tarvo::CString mm = FormatRational(TextRule(in), 1);
  // The formatted number is read back as an integer, and 0 shows nothing. FocalLengthRule has no
  // such test.
  if (mm.IsEmpty() || Tarvo::StringToInt32(mm) == 0)
    return Tarvo::CString();
  return FillTemplate("$$$/Kelvra/Metadata/FocalLengthIn32mmTemplate=^0 mm", mm);
}

Tarvo::CString MaxApertureRule(const RuleInput& in, const void*) {
  return FormatApertureValue(TextRule(in), false);
}

Tarvo::CString BrightnessRule(const RuleInput& in, const void*) {
  return FormatBrightnessValue(TextRule(in));
}

// Listed by orientation code from 1 to 8, so code 6 is at index 5, "Rotate 90" degrees.
const char* const kOrientationKeys[] = {
    "$$$/Kelvra/Metadata/Orientation/Normal=Normal",
    "$$$/Kelvra/Metadata/Orientation/TopRight=Flip Horizontal",
    "$$$/Kelvra/Metadata/Orientation/BottomRight=Rotate 180^D",
    "$$$/Kelvra/Metadata/Orientation/BottomLeft=Flip Vertical",
    "$$$/Kelvra/Metadata/Orientation/LeftTop=Rotate -90^D, Flip Vertical",
    "$$$/Kelvra/Metadata/Orientation/RightTop=Rotate 90^D",
    "$$$/Kelvra/Metadata/Orientation/RightBottom=Rotate 90^D, Flip Vertical",
    "$$$/Kelvra/Metadata/Orientation/LeftBottom=Rotate -90^D",
};

Tarvo::CString OrientationRule(const RuleInput& in, const void*) {
  // 0 lies outside 1 to 8, so with neither a node nor metadata the result is empty.
  uint16_t orientation = 0;
  // The node's rotation goes before the metadata's, which is not asked at all when there is a
  // node.
  if (in.node)
    NodeGetRotation(*in.node, orientation);
  else if (in.metadata)
    orientation = GetOrientationFromMetadata(in.metadata);
  // This check protects the index below, where 1 is taken off the code.
  if (orientation < 1 || orientation > 8)
    return Tarvo::CString();
  return Tarvo::CString(kOrientationKeys[orientation - 1]);
}

// Camera field keys -----------------------------------------------------------------

// arg: non-null for the bare number.
Tarvo::CString ApertureKey(const RuleInput& in, const void* arg) {
  return in.metadata ? GetApertureDisplayString(in.metadata, arg != nullptr) : Tarvo::CString();
}

Tarvo::CString ExposureTimeKey(const RuleInput& in, const void* arg) {
  return in.metadata ? GetExposureTimeDisplayString(in.metadata, arg != nullptr) : Tarvo::CString();
}

// Its address is what counts: the keys test their argument for null and never read the 1.
const int kBare = 1;

// Joins two other keys and asks for them by name, so their own formatting applies here too.
Tarvo::CString ExposureKey(const RuleInput& in, const void*) {
  if (!in.metadata)
    return Tarvo::CString();
  const Tarvo::CString time =
      GetMetadataDisplayString(in.node, in.metadata, nullptr, "ExposureTime", 0);
  const Tarvo::CString aperture =
      GetMetadataDisplayString(in.node, in.metadata, nullptr, "Aperture", 0);
  // The joining template needs both parts. With one missing the other is shown alone, and with
  // both missing the returned aperture is itself empty.
  if (time.NotEmpty() && aperture.NotEmpty())
    return FillTemplate("$$$/Kelvra/Metadata/ExposureTemplate=^0 at ^1", time, aperture);
  return time.NotEmpty() ? time : aperture;
}

Tarvo::CString ExposureBiasKey(const RuleInput& in, const void*) {
  if (!in.metadata)
    return Tarvo::CString();
  Tarvo::CString bias = FormatSignedRational(Stored(in, kNS_EXIF, "ExposureBiasValue"), 2);
  // Compared after formatting, so whatever fraction comes out as "0" is hidden, not just one
  // spelling of zero.
  return bias.EqualsASCII("0") ? Tarvo::CString() : bias;
}

// Listed by program code from 1 to 8.
const char* const kExposureProgramKeys[] = {
    "$$$/Kelvra/Metadata/ExposureProgram/Manual=Manual",
    "$$$/Kelvra/Metadata/ExposureProgram/Normal=Normal",
    "$$$/Kelvra/Metadata/ExposureProgram/AperturePrioriry=Aperture priority",
    "$$$/Kelvra/Metadata/ExposureProgram/ShutterPriority=Shutter priority",
    "$$$/Kelvra/Metadata/ExposureProgram/Creative=Creative",
    "$$$/Kelvra/Metadata/ExposureProgram/Action=Action",
    "$$$/Kelvra/Metadata/ExposureProgram/Portrait=Portrait",
    "$$$/Kelvra/Metadata/ExposureProgram/Landscape=Landscape",
};

Tarvo::CString ExposureProgramKey(const RuleInput& in, const void*) {
  if (!in.metadata)
    return Tarvo::CString();
  const int32_t program = Tarvo::StringToInt32(Stored(in, kNS_EXIF, "ExposureProgram"));
  // Code 3 gives index 2, Aperture priority. 0 and codes above 8 show nothing.
  if (program < 1 || program > 8)
    return Tarvo::CString();
  return Tarvo::CString(kExposureProgramKeys[program - 1]);
}

Tarvo::CString GPSAltitudeKey(const RuleInput& in, const void*) {
  if (!in.metadata)
    return Tarvo::CString();
  const Tarvo::CString meters = FormatRational(Stored(in, kNS_EXIF, "GPSAltitude"), 2);
  if (meters.IsEmpty())
    return meters;
  // Only a stored "1" means below sea level; a missing or different reference counts as above. The
  // number itself is the same in both cases, the template tells them apart.
  const bool below = Stored(in, kNS_EXIF, "GPSAltitudeRef").EqualsASCII("1");
  return FillTemplate(
      below ? "$$$/Kelvra/Metadata/GPSAltitudeBelowSeaLevelTemplate=^0 m below sea level"
            : "$$$/Kelvra/Metadata/GPSAltitudeAboveSeaLevelTemplate=^0 m",
      meters);
}

// The image's unique identifier, else the first longest digit run of the
// node's name.
Tarvo::CString UniqueIDKey(const RuleInput& in, const void*) {
  // A stored identifier wins, and the name is not looked at then.
  if (in.metadata) {
    Tarvo::CString id = Stored(in, kNS_EXIF, "ImageUniqueID");
    if (id.NotEmpty())
      return id;
  }
  if (!in.node)
    return Tarvo::CString();
  const Tarvo::CString name = NodeGetName(*in.node);
  const std::string_view bytes = Bytes(name);
  std::size_t bestStart = 0, bestLength = 0;
  // The loop header does not advance i, because both paths in the body do: one steps over a single
  // non-digit, the other over a whole run.
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] < '0' || bytes[i] > '9') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9')
      ++i;
    // Strictly greater, so the first of equal runs stays: "IMG_0042_1234" gives 0042. The digits
    // are kept as text, and the leading zeros with them.
    if (i - start > bestLength) {
      bestStart = start;
      bestLength = i - start;
    }
  }
  // A name without digits leaves the length at 0 and gives an empty text.
  return Tarvo::CString(bytes.data() + bestStart, static_cast<unsigned long>(bestLength));
}

} // namespace

// Appends the camera rules to the shared tables: rules for stored properties by namespace, then
// the keys that have a function of their own. The tables keep bare pointers to the vocabularies
// above, which are constants at namespace scope and live as long as the program.
void AddCameraRules(RuleTables& t) {
  auto& exif = t.properties[kRulesEXIF];
  exif.push_back({"CustomRendered", IntegerVocabularyRule, &kCustomRendered});
  exif.push_back({"SceneCaptureType", IntegerVocabularyRule, &kSceneCaptureType});
  exif.push_back({"Sharpness", IntegerVocabularyRule, &kSharpness});
  // From here the codes are matched as text, so the rule and the argument type change together.
  exif.push_back({"WhiteBalance", VocabularyRule, &kWhiteBalance});
  exif.push_back({"ExposureMode", VocabularyRule, &kExposureMode});
  exif.push_back({"ColorSpace", VocabularyRule, &kColorSpace});
  exif.push_back({"SensingMethod", VocabularyRule, &kSensingMethod});
  exif.push_back({"SubjectDistanceRange", VocabularyRule, &kSubjectDistanceRange});
  exif.push_back({"FileSource", VocabularyRule, &kFileSource});
  exif.push_back({"LightSource", VocabularyRule, &kLightSource});
  exif.push_back({"MeteringMode", MeteringModeRule, nullptr});
  exif.push_back({"Flash", FlashRule, nullptr});
  exif.push_back({"DigitalZoomRatio", DigitalZoomRatioRule, nullptr});
  exif.push_back({"SubjectDistance", SubjectDistanceRule, nullptr});
  exif.push_back({"FocalLength", FocalLengthRule, nullptr});
  exif.push_back({"FocalLengthIn35mmFilm", FocalLengthIn35mmRule, nullptr});
  exif.push_back({"MaxApertureValue", MaxApertureRule, nullptr});
  exif.push_back({"BrightnessValue", BrightnessRule, nullptr});

  // Orientation is filed under TIFF, not with the EXIF properties above.
  t.properties[kRulesTIFF].push_back({"Orientation", OrientationRule, nullptr});

  // Each pair shares one function; the Pure entry passes kBare to get the number alone.
  t.keys.push_back({"Aperture", ApertureKey, nullptr});
  t.keys.push_back({"AperturePure", ApertureKey, &kBare});
  t.keys.push_back({"ExposureTime", ExposureTimeKey, nullptr});
  t.keys.push_back({"ExposureTimePure", ExposureTimeKey, &kBare});
  // ExposureKey looks up "ExposureTime" and "Aperture" by name, so renaming those entries means
  // changing it as well.
  t.keys.push_back({"Exposure", ExposureKey, nullptr});
  t.keys.push_back({"ExposureBias", ExposureBiasKey, nullptr});
  t.keys.push_back({"ExposureProgram", ExposureProgramKey, nullptr});
  t.keys.push_back({"GPSAltitude", GPSAltitudeKey, nullptr});
  t.keys.push_back({"UniqueID", UniqueIDKey, nullptr});
}

} // namespace display
} // namespace KelvraCore
