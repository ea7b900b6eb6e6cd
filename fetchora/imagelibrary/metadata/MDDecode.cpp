// Metadata library: encoding sniffing, text conversion and the display texts of values.
#include "fetchora/imagelibrary/metadata/MDDecode.h"

#include <langinfo.h>

#include <array>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fetchora/imagelibrary/metadata/MDFileType.h"

// Enumeration tables ------------------------------------------------------------------------

#define MD_END                                                                                     \
  { 0, nullptr, nullptr }

// Turns raw metadata values into display text. MDStandardDecode chooses by the item's type,
// MDNonStandardDecode by the kind in a decode record, which leads to the enumeration tables here
// or to a formatter for one group of tags. Text values are checked as UTF-8 first and otherwise
// run through counters that score how badly the bytes fit each encoding. An item's text is either
// a buffer it owns, set through SetOwnedText, or a pointer straight into its data; kMDOwnsText
// tells the two apart. Numbers are read in the byte order of the parse context.
static const MDEnumRow MDPhotometricInterpretationTable[] = {
    {1, "BlackIsZero", "$$$/Exif2/Photometric/BlackIsZero=Black Is Zero"},
    {2, "RGB", "$$$/Exif2/Photometric/RGB=RGB"},
    {3, "RGB Palette", "$$$/Exif2/Photometric/RGBPalette=RGB Palette"},
    {4, "Transparency mask", "$$$/Exif2/Photometric/TransparencyMask=Transparency Mask"},
    {5, "CMYK", "$$$/Exif2/Photometric/CMYK=CMYK"},
    {6, "YCbCr", "$$$/Exif2/Photometric/YCbCr=YCbCr"},
    {8, "CIELab", "$$$/Exif2/Photometric/CIELab=CIE Lab"},
    {9, "ICCLab", "$$$/Exif2/Photometric/ICCLab=ICC Lab"},
    {32803, "CFA", "$$$/Exif2/Photometric/CFA=CFA"},
    {0, "WhiteIsZero", "$$$/Exif2/Photometric/WhiteIsZero=White Is Zero"},
    MD_END};
// In a row, the number is compared with the stored value, the second column goes into the item's
// text through AsciiLookup, and the third is the label that zStringValue returns. DecodeEnum
// measures the texts up to the null text of the end row, so a table must not lack that row.
static const MDEnumRow MDCompressionTable[] = {
    {1, "Uncompressed", "$$$/Exif2/Compression/Uncompressed=Uncompressed"},
    {2, "CCITT1D", "$$$/Exif2/Compression/CCITT1D=CCITT 1D"},
    {3, "CCITTG3Fax", "$$$/Exif2/Compression/CCITTG3Fax=CCITT G3 Fax"},
    {4, "CCITTG4Fax", "$$$/Exif2/Compression/CCITTG4Fax=CCITT G4 Fax"},
    {5, "LZW", "$$$/Exif2/Compression/LZW=LZW"},
    {6, "JPEG", "$$$/Exif2/Compression/JPEG=JPEG"},
    {7, "TIFFJPEG", "$$$/Exif2/Compression/TIFFJPEG=TIFF-EP JPEG"},
    {32773, "PackBits", "$$$/Exif2/Compression/PackBits=PackBits"},
    MD_END};
static const MDEnumRow MDResolutionUnitTable[] = {
    {1, "No absolute unit", "$$$/Exif/Unit/none=None"},
    {2, "Inch", "$$$/Exif/Unit/inches=Inches"},
    {3, "Centimeter", "$$$/Exif/Unit/centimeters=Centimeters"},
    MD_END};
static const MDEnumRow MDFillOrderTable[] = {
    {1, "higher-order first", "$$$/Exif2/Fill/high=Higher-order First"},
    {2, "lower-order first", "$$$/Exif2/Fill/low=Lower-order First"},
    MD_END};
// The text names the sides where the first row and the first column lie, the label gives the same
// thing as a turn or flip: 6 is both RightTop and Rotate 90.
const MDEnumRow MDOrientationTable[] = {
    {1, "TopLeft", "$$$/Exif/Orientation/topLeft=Normal"},
    {2, "TopRight", "$$$/Exif/Orientation/topRight=Flip Horizontal"},
    {3, "BottomRight", "$$$/Exif/Orientation/bottomRight=Rotate 180"},
    {4, "BottomLeft", "$$$/Exif/Orientation/bottomLeft=Flip Vertical"},
    {5, "LeftTop", "$$$/Exif/Orientation/leftTop=Rotate -90, Flip Vertical"},
    {6, "RightTop", "$$$/Exif/Orientation/rightTop=Rotate 90"},
    {7, "RightBottom", "$$$/Exif/Orientation/rightBottom=Rotate 90, Flip Vertical"},
    {8, "LeftBottom", "$$$/Exif/Orientation/leftBottom=Rotate -90"},
    MD_END};
static const MDEnumRow MDPlanarConfigurationTable[] = {
    {1, "Chunky", "$$$/Exif2/Planar/Chunky=Chunky"},
    {2, "Planar", "$$$/Exif2/Planar/Planar=Planar"},
    MD_END};
static const MDEnumRow MDYCbCrPositioningTable[] = {
    {1, "centered", "$$$/LE/Exif/centered=Centered"},
    {2, "cosited", "$$$/LE/Exif/cosited=Cosited"},
    MD_END};
// One byte stands for one channel, so a value of several bytes becomes a list such as "Y Cb Cr".
// There are no labels, hence zStringValue has none to give for these rows. The row for 0 stands
// before the end row, whose number is 0 too.
const MDEnumRow MDComponentsConfigurationTable[] = {
    {1, "Y", nullptr}, {2, "Cb", nullptr}, {3, "Cr", nullptr}, {4, "R", nullptr},
    {5, "G", nullptr}, {6, "B", nullptr},  {0, " ", nullptr},  MD_END};
static const MDEnumRow MDMeteringModeTable[] = {
    {0, "unknown", "$$$/Exif/MeteringMode0=Unknown"},
    {1, "Average", "$$$/Exif/MeteringMode1=Average"},
    {2, "CenterWeightedAverage", "$$$/Exif/MeteringMode2=Center Weighted Average"},
    {3, "Spot", "$$$/Exif/MeteringMode3=Spot"},
    {4, "MultiSpot", "$$$/Exif/MeteringMode4=MultiSpot"},
    {5, "Pattern", "$$$/Exif/MeteringMode5=Pattern"},
    {6, "Partial", "$$$/Exif/MeteringMode6=Partial"},
    {255, "other", "$$$/Exif/MeteringMode255=Other"},
    MD_END};
// Numbers without a row, such as 5 to 8 and 16, are written as digits by AsciiLookup.
static const MDEnumRow MDLightSourceTable[] = {
    {0, "unknown", "$$$/Exif/LightSource0=Unknown"},
    {1, "Daylight", "$$$/Exif/LightSource1=Daylight"},
    {2, "Fluorescent", "$$$/Exif/LightSource2=Fluorescent"},
    {3, "Tungsten", "$$$/Exif/LightSource3=Tungsten"},
    {4, "Flash", "$$$/Exif2/LightSource4=Flash"},
    {9, "FineWeather", "$$$/Exif2/LightSource9=Fine Weather"},
    {10, "CloudyWeather", "$$$/Exif2/LightSource10=Cloudy Weather"},
    {11, "Shade", "$$$/Exif2/LightSource11=Shade"},
    {12, "DaylightFlourescent", "$$$/Exif2/LightSource12=Daylight Fluorescent 7100K"},
    {13, "DayWhiteFlourescent", "$$$/Exif2/LightSource13=Day White Fluorescent 5400K"},
    {14, "CoolWhiteFlourescent", "$$$/Exif2/LightSource14=Cool White Fluorescent 4500K"},
    {15, "WhiteFlourescent", "$$$/Exif2/LightSource15=White Fluorescent 3700K"},
    {17, "StandardLightA", "$$$/Exif/LightSource17=Standard Light A"},
    {18, "StandardLightB", "$$$/Exif/LightSource18=Standard Light B"},
    {19, "StandardLightC", "$$$/Exif/LightSource19=Standard Light C"},
    {20, "D55", "$$$/Exif/LightSource20=D55"},
    {21, "D65", "$$$/Exif/LightSource21=D65"},
    {22, "D75", "$$$/Exif/LightSource22=D75"},
    {23, "D50", "$$$/Exif2/LightSource23=D50"},
    {24, "ISOStudioTungsten", "$$$/Exif2/LightSource24=ISO Studio Tungsten"},
    {255, "other", "$$$/Exif2/LightSource255=other"},
    MD_END};
// The numbers are sums of bits: 1 for fired, 4 or 6 for return light missed or detected, 8, 16 or
// 24 for compulsory, suppressed or auto, 32 for no flash, 64 for red-eye reduction. So 73 = 64 + 8
// + 1 is fired, compulsory, with red-eye reduction. A new row has to follow the same sums.
const MDEnumRow MDFlashTable[] = {
    {0, "Did not fire", "$$$/Exif/FlashNone=Did not fire"},
    {1, "Fired", "$$$/Exif/FlashYes=Fired"},
    {5, "Fired, return light not detected",
     "$$$/Exif/FlashNoReturn=Fired, strobe return light not detected"},
    {7, "Fired, return light detected",
     "$$$/Exif/FlashYesReturn=Fired, strobe return light detected"},
    {9, "Fired, compulsory", "$$$/Exif2/Flash9=Fired, compulsory"},
    {13, "Fired, compulsory, return light not detected",
     "$$$/Exif2/Flash13=Fired, compulsory, return light not detected"},
    {15, "Fired, compulsory, return light detected",
     "$$$/Exif2/Flash15=Fired, compulsory, return light detected"},
    {16, "Did not fire, suppressed", "$$$/Exif2/Flash16=Did not fire, suppressed"},
    {24, "Did not fire, auto", "$$$/Exif2/Flash24=Did not fire, auto"},
    {25, "Fired, auto", "$$$/Exif2/Flash25=Fired, auto"},
    {29, "Fired, auto, return light not detected",
     "$$$/Exif2/Flash29=Fired, auto, return light not detected"},
    {31, "Fired, auto, return light detected",
     "$$$/Exif2/Flash31=Fired, auto, return light detected"},
    {32, "No flash function", "$$$/Exif2/Flash32=No flash function"},
    {65, "Fired, red-eye reduction", "$$$/Exif2/Flash65=Fired, red-eye reduction"},
    {69, "Fired, red-eye reduction, return light not detected",
     "$$$/Exif2/Flash69=Fired, red-eye reduction, return light not detected"},
    {71, "Fired, red-eye reduction, return light detected",
     "$$$/Exif2/Flash71=Fired, red-eye reduction, return light detected"},
    {73, "Fired, compulsory red-eye reduction",
     "$$$/Exif2/Flash73=Fired, compulsory red-eye reduction"},
    {77, "Fired, compulsory red-eye reduction, return light not detected",
     "$$$/Exif2/Flash77=Fired, compulsory red-eye reduction, return light not detected"},
    {79, "Fired, compulsory red-eye reduction, return light detected",
     "$$$/Exif2/Flash79=Fired, compulsory red-eye reduction, return light detected"},
    {80, "Did not fire, suppressed", "$$$/Exif2/Flash80=Did not fire, suppressed"},
    {88, "Did not fire, auto", "$$$/Exif2/Flash88=Did not fire, auto"},
    {89, "Fired, auto red-eye reduction", "$$$/Exif2/Flash89=Fired, auto red-eye reduction"},
    {93, "Fired, auto red-eye reduction, return light not detected",
     "$$$/Exif2/Flash93=Fired, auto red-eye reduction, return light not detected"},
    {95, "Fired, auto red-eye reduction, return light detected",
     "$$$/Exif2/Flash95=Fired, auto red-eye reduction, return light detected"},
    MD_END};
static const MDEnumRow MDExposureProgramTable[] = {
    {0, "NotDefined", "$$$/Exif/ExposureProgram0=Not defined"},
    {1, "Manual", "$$$/Exif/ExposureProgram1=Manual"},
    {2, "Normal", "$$$/Exif/ExposureProgram2=Normal program"},
    {3, "Aperture priority", "$$$/Exif/ExposureProgram3=Aperture priority"},
    {4, "Shutter priority", "$$$/Exif/ExposureProgram4=Shutter priority"},
    {5, "Creative", "$$$/Exif/ExposureProgram5=Creative program (biased toward depth of field)"},
    {6, "Action", "$$$/Exif/ExposureProgram6=Action program (biased toward fast shutter speed)"},
    {7, "Portrait",
     "$$$/Exif/ExposureProgram7=Portrait mode (for closeup photos with the background out of "
     "focus)"},
    {8, "Landscape",
     "$$$/Exif/ExposureProgram8=Landscape mode (for landscape photos with the background in "
     "focus)"},
    MD_END};
// 65535 is the largest number a row can usefully have, since values are cut to 16 bits before the
// lookup.
static const MDEnumRow MDColorSpaceTable[] = {
    {1, "sRGB", "$$$/Exif/ColorSpacesRGB=sRGB"},
    {65535, "Uncalibrated", "$$$/Exif/ColorSpaceUncalibrated=Uncalibrated"},
    MD_END};
static const MDEnumRow MDSensingMethodTable[] = {
    {1, "Not defined", "$$$/Exif/SensingMethod1=Not defined"},
    {2, "One-chip color area sensor", "$$$/Exif/SensingMethod2=One-chip color area sensor"},
    {3, "Two-chip color area sensor", "$$$/Exif/SensingMethod3=Two-chip color area sensor"},
    {4, "Three-chip color area sensor", "$$$/Exif/SensingMethod4=Three-chip color area sensor"},
    {5, "Color sequential area sensor", "$$$/Exif/SensingMethod5=Color sequential area sensor"},
    {7, "Trilinear sensor", "$$$/Exif/SensingMethod7=Trilinear sensor"},
    {8, "Color sequential linear sensor", "$$$/Exif/SensingMethod8=Color sequential linear sensor"},
    MD_END};
static const MDEnumRow MDFileSourceTable[] = {
    {0, "Others", "$$$/Exif21/FileSourceOthers=Unknown"},
    {1, "ScannerTransparent", "$$$/Exif21/FileSourceScannerTransparent=Scanner Transparent"},
    {2, "ScannerReflex", "$$$/Exif21/FileSourceScannerReflex=Scanner Reflective"},
    {3, "DSC", "$$$/Exif/FileSourceDSC=Digital Still Camera"},
    MD_END};
static const MDEnumRow MDSceneTypeTable[] = {
    {1, "DirectlyPhotographed", "$$$/Exif/SceneType1=Direct Photographed Image"}, MD_END};
static const MDEnumRow MDCustomRenderedTable[] = {
    {0, "NormalProcess", "$$$/Exif2/Custom0=Normal Process"},
    {1, "CustomProcess", "$$$/Exif2/Custom1=Custom Process"},
    MD_END};
static const MDEnumRow MDExposureModeTable[] = {
    {0, "AutoExposure", "$$$/Exif2/ExposureMode0=Auto Exposure"},
    {1, "ManualExposure", "$$$/Exif2/ExposureMode1=Manual Exposure"},
    {2, "AutoBracket", "$$$/Exif2/ExposureMode2=Auto Bracket"},
    MD_END};
static const MDEnumRow MDWhiteBalanceTable[] = {
    {0, "Auto", "$$$/Exif2/WB0=Auto"}, {1, "Manual", "$$$/Exif2/WB1=Manual"}, MD_END};
static const MDEnumRow MDSceneCaptureTypeTable[] = {
    {0, "Standard", "$$$/Exif2/Scene0=Standard"},
    {1, "Landscape", "$$$/Exif2/Scene1=Landscape"},
    {2, "Portrait", "$$$/Exif2/Scene2=Portrait"},
    {3, "NightScene", "$$$/Exif2/Scene3=Night Scene"},
    MD_END};
static const MDEnumRow MDGainControlTable[] = {
    {0, "None", "$$$/Exif2/Gain0=None"},
    {1, "LowGainUp", "$$$/Exif2/Gain1=Low Gain Up"},
    {2, "HighGainUp", "$$$/Exif2/Gain2=High Gain Up"},
    {3, "LowGainDown", "$$$/Exif2/Gain3=Low Gain Down"},
    {4, "HighGainDown", "$$$/Exif2/Gain4=High Gain Down"},
    MD_END};
static const MDEnumRow MDContrastTable[] = {{0, "Normal", "$$$/Exif2/Contrast0=Normal"},
                                            {1, "Soft", "$$$/Exif2/Contrast1=Soft"},
                                            {2, "Hard", "$$$/Exif2/Contrast2=Hard"},
                                            MD_END};
static const MDEnumRow MDSaturationTable[] = {{0, "Normal", "$$$/Exif2/Saturation0=Normal"},
                                              {1, "Low", "$$$/Exif2/Saturation1=Low"},
                                              {2, "High", "$$$/Exif2/Saturation2=High"},
                                              MD_END};
static const MDEnumRow MDSharpnessTable[] = {{0, "Normal", "$$$/Exif2/Sharpness0=Normal"},
                                             {1, "Soft", "$$$/Exif2/Sharpness1=Soft"},
                                             {2, "Hard", "$$$/Exif2/Sharpness2=Hard"},
                                             MD_END};
static const MDEnumRow MDSubjectDistanceRangeTable[] = {
    {0, "unknown", "$$$/Exif2/SubjectDistanceRange0=Unknown"},
    {1, "Macro", "$$$/Exif2/SubjectDistanceRange1=Macro"},
    {2, "CloseView", "$$$/Exif2/SubjectDistanceRange2=Close View"},
    {3, "DistantView", "$$$/Exif2/SubjectDistanceRange3=Distant View"},
    MD_END};
static const MDEnumRow MDGPSDifferentialTable[] = {
    {0, "Without", "$$$/Exif2/GPSDifferential0=Measurement without differential correction"},
    {1, "With", "$$$/Exif2/GPSDifferential1=Differential correction applied"},
    MD_END};

// Kind 0 sends an item to DecodeEnum together with the table given here.
const MDDecodeRec PhotometricInterpretationDecode = {0, MDPhotometricInterpretationTable};
const MDDecodeRec CompressionDecode = {0, MDCompressionTable};
const MDDecodeRec ResolutionUnitDecode = {0, MDResolutionUnitTable};
const MDDecodeRec FillOrderDecode = {0, MDFillOrderTable};
const MDDecodeRec OrientationDecode = {0, MDOrientationTable};
const MDDecodeRec PlanarConfigurationDecode = {0, MDPlanarConfigurationTable};
const MDDecodeRec YCbCrPositioningDecode = {0, MDYCbCrPositioningTable};
const MDDecodeRec ComponentsConfigurationDecode = {0, MDComponentsConfigurationTable};
const MDDecodeRec MeteringModeDecode = {0, MDMeteringModeTable};
const MDDecodeRec LightSourceDecode = {0, MDLightSourceTable};
const MDDecodeRec FlashDecode = {0, MDFlashTable};
const MDDecodeRec ExposureProgramDecode = {0, MDExposureProgramTable};
const MDDecodeRec ColorSpaceDecode = {0, MDColorSpaceTable};
const MDDecodeRec SensingMethodDecode = {0, MDSensingMethodTable};
const MDDecodeRec FileSourceDecode = {0, MDFileSourceTable};
const MDDecodeRec SceneTypeDecode = {0, MDSceneTypeTable};
const MDDecodeRec CustomRenderedDecode = {0, MDCustomRenderedTable};
const MDDecodeRec ExposureModeDecode = {0, MDExposureModeTable};
const MDDecodeRec WhiteBalanceDecode = {0, MDWhiteBalanceTable};
const MDDecodeRec SceneCaptureTypeDecode = {0, MDSceneCaptureTypeTable};
const MDDecodeRec GainControlDecode = {0, MDGainControlTable};
const MDDecodeRec ContrastDecode = {0, MDContrastTable};
const MDDecodeRec SaturationDecode = {0, MDSaturationTable};
const MDDecodeRec SharpnessDecode = {0, MDSharpnessTable};
const MDDecodeRec SubjectDistanceRangeDecode = {0, MDSubjectDistanceRangeTable};
const MDDecodeRec GPSDifferentialDecode = {0, MDGPSDifferentialTable};
// From here on the records have no table; the number alone picks the case in MDNonStandardDecode.
const MDDecodeRec ICCProfileDecode = {2, nullptr};
const MDDecodeRec VqVersionDecode = {3, nullptr};
const MDDecodeRec VqJPEGQualDecode = {4, nullptr};
const MDDecodeRec ApexDecode = {5, nullptr};
const MDDecodeRec NikonDecode = {7, nullptr};
// Kind 8 has no case of its own there, so these items get the standard text for their type.
const MDDecodeRec CanonDecode = {8, nullptr};
const MDDecodeRec GpsDecode = {9, nullptr};
const MDDecodeRec CommentDecode = {10, nullptr};

// Character classes ------------------------------------------------------------------------

namespace {

using ByteClass = std::array<bool, 256>;

// Both ends of a range belong to it. The loop counts in int, because a byte-sized counter could
// never pass an upper end of 0xFF.
constexpr ByteClass MakeClass(std::initializer_list<std::pair<int, int>> ranges) {
  ByteClass c{};
  for (auto [from, to] : ranges)
    for (int b = from; b <= to; ++b)
      c[b] = true;
  return c;
}

// Tab, line feed, carriage return and the printable ASCII characters; the other control characters
// count against a text.
constexpr ByteClass Ascii7_00Low = MakeClass({{0x09, 0x0A}, {0x0D, 0x0D}, {0x20, 0x7E}});
constexpr ByteClass IsoLatin1_00Low =
    MakeClass({{0x09, 0x0A}, {0x0D, 0x0D}, {0x20, 0x7E}, {0xA0, 0xFF}});
// The upper range holds the half-width katakana, which Shift-JIS stores in one byte.
constexpr ByteClass SJIS_Single =
    MakeClass({{0x09, 0x0A}, {0x0D, 0x0D}, {0x20, 0x7E}, {0xA1, 0xDF}});
constexpr ByteClass Unicode21_00Low = IsoLatin1_00Low;
// High bytes accepted when the low byte is zero. ASCII read in the wrong byte order looks like
// this: "A" becomes 0x4100, and 0x41 isn't in the class, so the wrong order collects penalties.
constexpr ByteClass Unicode21_High00 = MakeClass({{0x01, 0x03},
                                                  {0x0F, 0x0F},
                                                  {0x11, 0x11},
                                                  {0x1E, 0x1F},
                                                  {0x30, 0x30},
                                                  {0x4E, 0x9F},
                                                  {0xAC, 0xFD}});
// A wider class of plausible high bytes. A miss here costs one point in CountNotUnicode21, not
// two.
constexpr ByteClass Unicode21_High =
    MakeClass({{0x00, 0x06}, {0x09, 0x11}, {0x1E, 0x29}, {0x30, 0x33}, {0x4E, 0x9F}, {0xAC, 0xFF}});

bool Cont(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// Continuation bytes a UTF-8 lead byte needs, or -1.
int LeadLength(uint8_t b) {
  if ((b & 0xE0) == 0xC0)
    return 1;
  if ((b & 0xF0) == 0xE0)
    return 2;
  if ((b & 0xF8) == 0xF0)
    return 3;
  // The older five and six byte forms are accepted as lead bytes as well.
  if ((b & 0xFC) == 0xF8)
    return 4;
  if ((b & 0xFE) == 0xFC)
    return 5;
  return -1;
}

// Counts what a terminated text shouldn't have: bytes other than zero from the terminator on.
// `from` may lie beyond the end, when a cut sequence was skipped, and the result is then 0.
int64_t TrailingNonZero(const uint8_t* t, int64_t from, int64_t length) {
  int64_t n = 0;
  for (int64_t i = from < 0 ? 0 : from; i < length; ++i)
    if (t[i] != 0)
      ++n;
  return n;
}

char* NewText(size_t size) { return static_cast<char*>(MDBasicMalloc(size)); }

void SetOwnedText(_t_MetadataItem* item, char* text) {
  // A failed allocation or conversion leaves the item with the text it had.
  if (text == nullptr)
    return;
  // Just an owned text may be freed; the other kind points into the item's data.
  if (item->flags & kMDOwnsText)
    MDBasicFree(const_cast<char*>(item->text));
  item->text = text;
  item->flags |= kMDOwnsText;
}

void SetTextCopy(_t_MetadataItem* item, const char* text) { SetOwnedText(item, CopyOf(text)); }

int64_t TextLimit(const _t_MetadataItem* item) {
  // The limit is in bytes of the value, not in characters of the text: 256 bytes are 128 shorts or
  // 32 rationals. Items flagged as binary or not to be descended into show 24 bytes, long texts
  // everything.
  const int64_t count = item->length;
  if (item->flags & kMDLongText)
    return count;
  const int64_t limit = (item->flags & (kMDNoDescend | kMDBinary)) ? 24 : 256;
  return count < limit ? count : limit;
}

// Writes one to four bytes and moves `out` on, without a terminator. Callers reserve the space and
// end the text themselves.
void PutUTF8(char*& out, uint32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | cp >> 6);
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | cp >> 12);
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | cp >> 18);
    *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

} // namespace

// Validation and sniffing ----------------------------------------------------------------

int IsValidUTF8WithNul(const uint8_t* t, int64_t length) {
  // Tells whether the bytes can serve as a C string where they are: valid sequences up to the
  // first zero and just zeros after it. C3 A9 00 passes, C3 A9 alone doesn't, since its last byte
  // is no terminator.
  if (t == nullptr || length < 1)
    return 0;
  int64_t i = 0;
  // Stops one byte short of the end, so the zero check after the loop covers the last byte in any
  // case.
  while (i < length - 1 && t[i] != 0) {
    const uint8_t b = t[i];
    if (Ascii7_00Low[b]) {
      ++i;
      continue;
    }
    const int need = LeadLength(b);
    // The sequence must end before the last byte, which has to be zero.
    if (need < 0 || i + need >= length - 1)
      return 0;
    for (int k = 1; k <= need; ++k)
      if (!Cont(t[i + k]))
        return 0;
    i += need + 1;
  }
  for (; i < length; ++i)
    if (t[i] != 0)
      return 0;
  return 1;
}

// Scores the same rules instead of refusing at the first error. With `tail` 1 the last byte is
// expected to be a terminator, with 0 the text may fill the whole value: "ab" without a zero
// scores 1 and 0.
int64_t CountNotUTF8WithNul(const uint8_t* t, int64_t length, int tail) {
  const int64_t end = length - tail;
  int64_t n = 0, i = 0;
  while (i < end && t[i] != 0) {
    const uint8_t b = t[i];
    if (Ascii7_00Low[b]) {
      ++i;
      continue;
    }
    const int need = LeadLength(b);
    // A byte that can't start a sequence costs one point, and the scan resumes at the very next
    // byte.
    if (need < 0) {
      ++n;
      ++i;
      continue;
    }
    // A sequence cut off by the end costs one point, however many bytes are missing; a complete
    // one costs a point for each wrong continuation byte.
    if (i + need >= end) {
      ++n;
    } else {
      for (int k = 1; k <= need; ++k)
        if (!Cont(t[i + k]))
          ++n;
    }
    i += need + 1;
  }
  return n + TrailingNonZero(t, i, length);
}

// One point for each byte outside Latin-1 text, so the codes 0x80 to 0x9F speak against this
// encoding.
int64_t CountNotIsoLatinWithNul(const uint8_t* t, int64_t length, int tail) {
  const int64_t end = length - tail;
  int64_t n = 0, i = 0;
  for (; i < end && t[i] != 0; ++i)
    if (!IsoLatin1_00Low[t[i]])
      ++n;
  return n + TrailingNonZero(t, i, length);
}

// Follows the escape sequences of ISO-2022-JP. `run` is true between the escape that starts
// two-byte characters and the one that returns to single bytes; the last byte is taken for the
// terminator.
int64_t CountNotJIS(const uint8_t* t, int64_t length) {
  const int64_t end = length - 1;
  int64_t n = 0, i = 0;
  bool run = false;
  auto esc = [&](int64_t at, uint8_t a, uint8_t b) {
    return at + 2 < end && t[at] == 0x1B && t[at + 1] == a && t[at + 2] == b;
  };
  while (i < end && t[i] != 0) {
    const uint8_t b = t[i];
    if (!run) {
      // These two escapes start two-byte text. Any other sequence beginning with ESC $ costs a
      // point and is skipped as three bytes.
      if (esc(i, '$', '@') || esc(i, '$', 'B')) {
        run = true;
        i += 3;
      } else if (b == 0x1B && i + 1 < end && t[i + 1] == '$') {
        ++n;
        i += 3;
      } else {
        if (!Ascii7_00Low[b])
          ++n;
        ++i;
      }
    } else {
      if (esc(i, '(', 'B') || esc(i, '(', 'J')) {
        run = false;
        // Both escapes back to single bytes end the run.
        i += 3;
      } else if (b >= 0x21 && b <= 0x7E) {
        // A lone first half before the end costs one point; a pair with a wrong second half costs
        // two, and both bytes are skipped.
        if (i + 1 >= end) {
          ++n;
          ++i;
        } else {
          if (t[i + 1] < 0x21 || t[i + 1] > 0x7E)
            n += 2;
          i += 2;
        }
      } else {
        n += 2;
        ++i;
      }
    }
  }
  return n + TrailingNonZero(t, i, length);
}

// In EUC both bytes of a pair lie from 0xA1 to 0xFE. A pair with a wrong second byte costs two
// points, a stray high byte one.
int64_t CountNotEUC(const uint8_t* t, int64_t length) {
  const int64_t end = length - 1;
  int64_t n = 0, i = 0;
  while (i < end && t[i] != 0) {
    const uint8_t b = t[i];
    if (Ascii7_00Low[b]) {
      ++i;
    } else if (b > 0xA0 && b != 0xFF) {
      if (i + 1 >= end) {
        ++n;
        ++i;
      } else {
        if (t[i + 1] <= 0xA0 || t[i + 1] == 0xFF)
          n += 2;
        i += 2;
      }
    } else {
      ++n;
      ++i;
    }
  }
  return n + TrailingNonZero(t, i, length);
}

// A byte is either a single character or the lead of a pair, and leads lie in two ranges around
// the half-width katakana. `tail` works as in the UTF-8 count.
int64_t CountNotSJIS(const uint8_t* t, int64_t length, int tail) {
  const int64_t end = length - tail;
  int64_t n = 0, i = 0;
  while (i < end && t[i] != 0) {
    const uint8_t b = t[i];
    if (SJIS_Single[b]) {
      ++i;
      continue;
    }
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
    if (!lead) {
      ++n;
      ++i;
      continue;
    }
    if (i + 1 >= end) {
      ++n;
      ++i;
      continue;
    }
    const uint8_t trail = t[i + 1];
    // The second byte is never 0x7F, and after lead 0xEF it ends at 0x9E already. A wrong second
    // byte costs two points.
    const bool ok = b == 0xEF
                        ? (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0x9E)
                        : (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    if (!ok)
      n += 2;
    i += 2;
  }
  return n + TrailingNonZero(t, i, length);
}

static uint16_t Unit(const uint8_t* p, int bigEndian) {
  return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                   : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

// Zero means plain ASCII stored as 16-bit units in this byte order, ended by a zero unit or by the
// end of the data. An odd byte count costs one point, any other unit two.
int64_t CountNotUni7BitAscii(int bigEndian, const uint8_t* t, int64_t length) {
  int64_t n = length & 1;
  int64_t i = 0;
  for (; i + 1 < length; i += 2) {
    const uint16_t u = Unit(t + i, bigEndian);
    if (u == 0)
      break;
    if ((u >> 8) != 0 || !Ascii7_00Low[u & 0xFF])
      n += 2;
  }
  // Units after the terminator are expected to be zero, just as in the byte-wise counts.
  for (; i + 1 < length; i += 2)
    if (Unit(t + i, bigEndian) != 0)
      n += 2;
  return n;
}

int64_t CountNotUnicode21(int bigEndian, const uint8_t* t, int64_t length) {
  // A byte order mark settles the matter: in the tested order it scores 0, swapped it scores the
  // full length.
  if (length >= 2) {
    const uint16_t first = Unit(t, bigEndian);
    if (first == 0xFEFF)
      return 0;
    if (first == 0xFFFE)
      return length;
  }
  int64_t n = length & 1;
  int64_t i = 0;
  for (; i + 1 < length; i += 2) {
    const uint16_t u = Unit(t + i, bigEndian);
    if (u == 0)
      break;
    // A unit refused for its low or high zero byte costs two points. One that is allowed but has
    // an unusual high byte costs one, for example 0x0701, as 0x07 isn't in Unicode21_High.
    const uint8_t hi = u >> 8, lo = u & 0xFF;
    bool pass;
    if (hi == 0)
      pass = Unicode21_00Low[lo];
    else if (lo == 0)
      pass = Unicode21_High00[hi];
    else
      pass = true;
    if (!pass)
      n += 2;
    else if (!Unicode21_High[hi])
      n += 1;
  }
  for (; i + 1 < length; i += 2)
    if (Unit(t + i, bigEndian) != 0)
      n += 2;
  return n;
}

// Returns the number, from 1, of the encoding with the fewest misfits: 1 and 2 are UTF-8, 3 and 4
// Latin-1, 5 JIS, 6 EUC, 7 and 8 Shift-JIS. For the bytes E9 00 the UTF-8 counts are 1 and the
// first Latin-1 count is 0, which gives 3. DecodeAscii relies on this numbering.
int WhatTFIsThis(const uint8_t* t, int64_t length) {
  const int64_t counts[8] = {CountNotUTF8WithNul(t, length, 1),
                             CountNotUTF8WithNul(t, length, 0),
                             CountNotIsoLatinWithNul(t, length, 1),
                             CountNotIsoLatinWithNul(t, length, 0),
                             CountNotJIS(t, length),
                             CountNotEUC(t, length),
                             CountNotSJIS(t, length, 1),
                             CountNotSJIS(t, length, 0)};
  int best = 0;
  // The strict comparison lets the earlier encoding win a tie, so text that fits several of them
  // is taken as UTF-8 if that is among them.
  for (int c = 1; c < 8; ++c)
    if (counts[c] < counts[best])
      best = c;
  return best + 1;
}

// Conversions ---------------------------------------------------------------------------------

char* UTF8ToUTF8(const uint8_t* t, int64_t length) { return CopyOfAddNul(t, length); }
char* JISToUTF8(const uint8_t* t, int64_t length) { return CopyOfAddNul(t, length); }
char* EUCToUTF8(const uint8_t* t, int64_t length) { return CopyOfAddNul(t, length); }

char* ISOLATIN1ToUTF8(const uint8_t* t, int64_t length) {
  if (t == nullptr || length < 0)
    return nullptr;
  // Codes up to 0xFF need two UTF-8 bytes at most, plus the terminator.
  char* text = NewText(static_cast<size_t>(2 * length + 1));
  if (text == nullptr)
    return nullptr;
  char* out = text;
  for (int64_t i = 0; i < length; ++i)
    PutUTF8(out, t[i]);
  *out = '\0';
  return text;
}

char* SJISToUTF8(const uint8_t* t, int64_t length) {
  if (t == nullptr || length < 0)
    return nullptr;
  int64_t size = 1;
  // Reserves three bytes for each high byte, enough for a half-width katakana, and one for each
  // other byte.
  for (int64_t i = 0; i < length; ++i)
    size += t[i] >= 0x80 ? 3 : 1;
  char* text = NewText(static_cast<size_t>(size));
  if (text == nullptr)
    return nullptr;
  char* out = text;
  for (int64_t i = 0; i < length; ++i) {
    const uint8_t b = t[i];
    uint32_t unit;
    if (b < 0x80) {
      unit = b;
    } else if (b >= 0xA1 && b <= 0xDF) {
      // A lead byte at the very end has no partner and becomes a quotation mark, like a pair with
      // an unknown lead further down.
      unit = SJIS1ToUnicode[b];
    } else if (i + 1 >= length) {
      unit = 0x22;
    } else {
      // Takes the second byte too and moves `i` past it. Each table starts at the first code of
      // its lead range: 82 A0 is read at 0x82A0 - 0x8100 = 0x1A0.
      const uint32_t code = static_cast<uint32_t>(b) << 8 | t[++i];
      if (b >= 0xE0 && b <= 0xEF)
        unit = SJIS2bToUnicode[code - 0xE000];
      else if (b >= 0x81 && b <= 0x9F)
        unit = SJIS2aToUnicode[code - 0x8100];
      else
        unit = 0x22;
    }
    PutUTF8(out, unit);
  }
  *out = '\0';
  return text;
}

char* UnicodeToUTF8(int byteOrder, const uint8_t* t, int64_t length) {
  if (t == nullptr || length < 0)
    return nullptr;
  int bigEndian = byteOrder;
  // Order 2 means unknown; 0 is little-endian and 1 big-endian. Pure ASCII in either order decides
  // at once, and otherwise the lower CountNotUnicode21 score does, with little-endian on a tie.
  if (byteOrder == 2) {
    if (CountNotUni7BitAscii(0, t, length) == 0)
      bigEndian = 0;
    else if (CountNotUni7BitAscii(1, t, length) == 0)
      bigEndian = 1;
    else
      bigEndian = CountNotUnicode21(1, t, length) < CountNotUnicode21(0, t, length) ? 1 : 0;
  }
  // An odd last byte is ignored. Three bytes per unit suffice, because a surrogate pair takes four
  // bytes out of the six reserved for its two units.
  const int64_t units = length / 2;
  char* text = NewText(static_cast<size_t>(3 * units + 1));
  if (text == nullptr)
    return nullptr;
  char* out = text;
  for (int64_t k = 0; k < units; ++k) {
    const uint32_t u = Unit(t + 2 * k, bigEndian);
    if (u == 0)
      break;
    const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
    if (high || low) {
      if (k + 1 < units) {
        const uint32_t v = Unit(t + 2 * k + 2, bigEndian);
        const bool vHigh = v >= 0xD800 && v <= 0xDBFF, vLow = v >= 0xDC00 && v <= 0xDFFF;
        // The halves of a pair are accepted in either order, and a half without a partner is
        // dropped. D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
        if ((high && vLow) || (low && vHigh)) {
          const uint32_t hi = high ? u : v, lo = high ? v : u;
          PutUTF8(out, 0x10000 + ((hi - 0xD800) << 10 | (lo - 0xDC00)));
          // The second half has been used up and must not be read again as a lone one.
          ++k;
        }
      }
      continue;
    }
    PutUTF8(out, u);
  }
  *out = '\0';
  return text;
}

// Numbers -----------------------------------------------------------------------------------

void ReduceGCDu(uint32_t* a, uint32_t* b) {
  // Euclid's method with the larger number first: 10 and 300 leave no remainder, the divisor is
  // 10, and the pair becomes 1 and 30. If either number is 0 both stay as they are, which also
  // avoids a division by zero.
  uint32_t x = *a > *b ? *a : *b, y = *a > *b ? *b : *a;
  if (y == 0)
    return;
  while (y != 0) {
    const uint32_t r = x % y;
    x = y;
    y = r;
  }
  *a /= x;
  *b /= x;
}

void ReduceGCD(int32_t* a, int32_t* b) {
  // Reduces the magnitudes and puts the signs back: -10 and 20 become -1 and 2. The negation is
  // done unsigned because the magnitude of INT32_MIN, 2147483648, doesn't fit into an int32_t.
  const bool na = *a < 0, nb = *b < 0;
  uint32_t ua = na ? 0u - static_cast<uint32_t>(*a) : static_cast<uint32_t>(*a);
  uint32_t ub = nb ? 0u - static_cast<uint32_t>(*b) : static_cast<uint32_t>(*b);
  ReduceGCDu(&ua, &ub);
  *a = static_cast<int32_t>(na ? 0u - ua : ua);
  *b = static_cast<int32_t>(nb ? 0u - ub : ub);
}

const char* zStringValue(uint32_t value, const MDEnumRow* table) {
  // The lookup compares 16 bits. A value without a row has no label, and the result is null.
  const MDEnumRow* row = LookupMDVal(static_cast<uint16_t>(value), table);
  return row != nullptr ? row->label : nullptr;
}

namespace {

// Decimal digits and a blank, as printf's "%d " and "%u " write them; the
// buffer has room for any 32-bit value.
char* PutNumber(char* out, int64_t value) {
  // std::to_chars writes no terminator; EndList or the caller adds it.
  out = std::to_chars(out, out + 24, value).ptr;
  *out++ = ' ';
  return out;
}

// "%.2f" of a quotient as printf writes it: the shortest exact rounding
// when the decimal point is a full stop, else printf itself for the locale's.
char* PutFixed2(char* out, double value) {
  const char* point = nl_langinfo(RADIXCHAR);
  if (point != nullptr && point[0] == '.' && point[1] == '\0')
    return std::to_chars(out, out + 40, value, std::chars_format::fixed, 2).ptr;
  return out + std::sprintf(out, "%.2f", value);
}

// "n/d(q) " of a reduced quotient; "n/d  " with a zero denominator.
char* PutQuotient(char* out, int64_t n, int64_t d) {
  out = std::to_chars(out, out + 24, n).ptr;
  *out++ = '/';
  out = std::to_chars(out, out + 24, d).ptr;
  // No quotient can be worked out here. Of the two blanks EndList removes one if this is the last
  // value, so the text ends in "n/0 ".
  if (d == 0) {
    *out++ = ' ';
    *out++ = ' ';
    return out;
  }
  *out++ = '(';
  // The division is done on the reduced pair: 1 and 30 are written as "1/30(0.03) ".
  out = PutFixed2(out, static_cast<double>(n) / static_cast<double>(d));
  *out++ = ')';
  *out++ = ' ';
  return out;
}

} // namespace

int AsciiLookup(char* buffer, uint32_t value, const MDEnumRow* table) {
  const MDEnumRow* row = LookupMDVal(static_cast<uint16_t>(value), table);
  // Writes the row's text, a blank and a terminator, and returns the length with the blank but
  // without the terminator. A caller can thus add the next value at that offset, over the
  // terminator.
  if (row != nullptr) {
    const size_t n = std::strlen(row->text);
    std::memcpy(buffer, row->text, n);
    buffer[n] = ' ';
    buffer[n + 1] = '\0';
    return static_cast<int>(n + 1);
  }
  // A value without a row appears as a number, so nothing is lost from the text.
  char* end = PutNumber(buffer, static_cast<uint16_t>(value));
  *end = '\0';
  return static_cast<int>(end - buffer);
}

namespace {

// Ends a blank-separated list: the last blank becomes the terminator, and a
// cut list ends in "...".
void EndList(char* buffer, char* out, bool cut) {
  // Needs room for four more characters; the blank among them is the one dropped below, so "1 2 "
  // becomes "1 2 ...".
  if (cut) {
    std::memcpy(out, "... ", 4);
    out += 4;
  }
  // An empty list has no blank to drop, and the terminator then goes to the first place.
  if (out > buffer)
    --out;
  *out = '\0';
}

void DecodeNumbers(MDParseContext* ctx, _t_MetadataItem* item) {
  const int bo = ctx->byteOrder;
  const int size = MDTypeByteSize[item->type];
  // Whole values only: a limit of 256 bytes shows 128 shorts, and a rest too short for a value is
  // left out. `cut` is true when the item has more values than are shown.
  const int64_t limit = TextLimit(item);
  const int64_t count = limit / size;
  const bool cut = static_cast<int64_t>(item->length) / size > count;
  // 48 characters per value are enough for the longest, a signed quotient: 11 + 1 + 11 + 1 + 14 +
  // 2 = 40. The 8 on top hold the dots and the terminator.
  char* text = NewText(static_cast<size_t>(count * 48 + 8));
  if (text == nullptr)
    return;
  char* out = text;
  const uint8_t* p = item->data;
  for (int64_t k = 0; k < count; ++k, p += size) {
    switch (item->type) {
    case kMDTypeShort: out = PutNumber(out, Endian2P(p, bo)); break;
    case kMDTypeLong:
    case kMDTypeSLong: out = PutNumber(out, static_cast<int32_t>(Endian4P(p, bo))); break;
    case kMDTypeSByte: out = PutNumber(out, static_cast<int8_t>(*p)); break;
    case kMDTypeSShort: out = PutNumber(out, static_cast<int16_t>(Endian2P(p, bo))); break;
    case kMDTypeByte:
    case kMDTypeUndef: out = PutNumber(out, *p); break;
    case kMDTypeRational: {
      uint32_t n = Endian4P(p, bo), d = Endian4P(p + 4, bo);
      // Reduced before the choice of form, so 720/10 becomes 72/1 and is written as "72", while
      // 10/600 gives "1/60(0.02)". A zero numerator is written as 0 whatever the denominator.
      if (n != 0 && d != 0)
        ReduceGCDu(&n, &d);
      if (n == 0)
        out = PutNumber(out, 0);
      else if (d == 1)
        out = PutNumber(out, n);
      else
        out = PutQuotient(out, n, d);
      break;
    }
    case kMDTypeSRational: {
      // The same forms as above for signed numbers, with the sign kept through the reduction.
      auto n = static_cast<int32_t>(Endian4P(p, bo)), d = static_cast<int32_t>(Endian4P(p + 4, bo));
      if (n != 0 && d != 0)
        ReduceGCD(&n, &d);
      if (n == 0)
        out = PutNumber(out, 0);
      else if (d == 1)
        out = PutNumber(out, n);
      else
        out = PutQuotient(out, n, d);
      break;
    }
    default: break;
    }
  }
  EndList(text, out, cut);
  SetOwnedText(item, text);
}

// Bytes that read as a terminated text: printable up to the first zero, zeros after it.
bool PrintableText(const uint8_t* p, int64_t count) {
  // Zeros alone pass as well, as an empty text.
  int64_t i = 0;
  for (; i < count && p[i] != 0; ++i)
    if (p[i] < 0x20 || p[i] > 0x7E)
      return false;
  for (; i < count; ++i)
    if (p[i] != 0)
      return false;
  return true;
}

void DecodeBytes(MDParseContext* ctx, _t_MetadataItem* item) {
  const uint8_t* p = item->data;
  const int64_t count = item->length;
  if (item->type == kMDTypeUndef && count == 4 && std::isdigit(p[0]) && std::isdigit(p[1]) &&
      std::isdigit(p[2]) && std::isdigit(p[3])) {
    char version[8];
    std::snprintf(version, sizeof version, "%c.%c.%c.%c", p[0], p[1], p[2], p[3]);
    SetTextCopy(item, version);
    return;
  }
  // Values of up to three bytes are shown as numbers even if they happen to be letters. Four bytes
  // such as 2 3 0 0 fail the text test and end up as "2 3 0 0".
  if (count > 3 && PrintableText(p, count)) {
    SetOwnedText(item, CopyOfAddNul(p, count));
    return;
  }
  DecodeNumbers(ctx, item);
}

void DecodeAscii(_t_MetadataItem* item) {
  // Valid, terminated UTF-8 is used where it lies, without a copy. The text then depends on the
  // item's data staying in place, and the flag is cleared so that the data isn't freed as a text.
  if (IsValidUTF8WithNul(item->data, item->length)) {
    if (item->flags & kMDOwnsText)
      MDBasicFree(const_cast<char*>(item->text));
    item->flags &= ~kMDOwnsText;
    item->text = reinterpret_cast<const char*>(item->data);
    return;
  }
  // IPTC values skip the guess and count as UTF-8; with code 2 they are copied and given the
  // terminator they lack.
  const int code = (item->ns != nullptr && std::strcmp(item->ns, "iptc") == 0)
                       ? 2
                       : WhatTFIsThis(item->data, item->length);
  char* text;
  switch (code) {
  case 1:
  case 2: text = UTF8ToUTF8(item->data, item->length); break;
  case 5: text = JISToUTF8(item->data, item->length); break;
  case 6: text = EUCToUTF8(item->data, item->length); break;
  case 7:
  case 8: text = SJISToUTF8(item->data, item->length); break;
  default: text = ISOLATIN1ToUTF8(item->data, item->length); break;
  }
  SetOwnedText(item, text);
}

// Exposure values -----------------------------------------------------------------------------

// snprintf for the display formats below, without printf's cost: literal
// text, and %d, %u, %ld and %f with a zero flag, a width and a precision.
// Anything else (another conversion, a value that is not finite, a decimal
// point other than a full stop, a text that would not fit) goes to vsnprintf,
// so the text is always the one printf writes.
__attribute__((format(printf, 3, 4))) void FormatText(char* buffer, size_t size, const char* format, ...) {
  va_list arguments, again;
  va_start(arguments, format);
  // A second list is kept at the first argument, since the fast path may have used up some of
  // `arguments` before it gives up.
  va_copy(again, arguments);
  const char* point = nl_langinfo(RADIXCHAR);
  const bool fullStop = point != nullptr && point[0] == '.' && point[1] == '\0';
  char* out = buffer;
  char* const end = buffer + size;
  bool done = fullStop;
  for (const char* f = format; done && *f != '\0';) {
    if (*f != '%') {
      // One place stays reserved for the terminator, so a text that exactly fills the buffer goes
      // to vsnprintf, which cuts it.
      if (end - out < 2) {
        done = false;
        break;
      }
      *out++ = *f++;
      continue;
    }
    ++f;
    const bool zero = *f == '0';
    if (zero)
      ++f;
    // A precision of -1 means that none was written. %f then takes 6, and %d and %u are handled
    // here only without one.
    int width = 0, precision = -1;
    while (*f >= '0' && *f <= '9')
      width = width * 10 + (*f++ - '0');
    if (*f == '.') {
      precision = 0;
      for (++f; *f >= '0' && *f <= '9';)
        precision = precision * 10 + (*f++ - '0');
    }
    const bool isLong = *f == 'l';
    if (isLong)
      ++f;
    char text[48];
    char* textEnd;
    if (*f == 'd' && precision < 0) {
      const long v = isLong ? va_arg(arguments, long) : va_arg(arguments, int);
      textEnd = std::to_chars(text, text + sizeof text, v).ptr;
    } else if (*f == 'u' && precision < 0 && !isLong) {
      textEnd = std::to_chars(text, text + sizeof text, va_arg(arguments, unsigned)).ptr;
    } else if (*f == 'f' && !isLong) {
      const double v = va_arg(arguments, double);
      // The limits keep the number inside `text`: a sign, 15 digits, the point and 20 decimals
      // make 37 of the 48 characters.
      if (!std::isfinite(v) || std::fabs(v) >= 1e15 || precision > 20) {
        done = false;
        break;
      }
      textEnd = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, precision < 0 ? 6 : precision).ptr;
    } else {
      done = false;
      break;
    }
    ++f;
    const std::ptrdiff_t length = textEnd - text;
    const std::ptrdiff_t pad = width > length ? width - length : 0;
    if (end - out < length + pad + 1) {
      done = false;
      break;
    }
    const char* digits = text;
    // With zero padding the sign goes in front of the zeros: -5 under "%04d" is "-005". Blanks
    // would stand in front of the sign.
    if (zero && pad > 0 && text[0] == '-')
      *out++ = *digits++;
    for (std::ptrdiff_t i = 0; i < pad; ++i)
      *out++ = zero ? '0' : ' ';
    out = std::copy(digits, const_cast<const char*>(textEnd), out);
  }
  // After a failure vsnprintf starts again at the beginning of the buffer and overwrites what the
  // fast path has written.
  if (done)
    *out = '\0';
  else
    std::vsnprintf(buffer, size, format, again);
  va_end(again);
  va_end(arguments);
}


// Reads the first value of a rational or short item as a double. A zero denominator counts as 1,
// which avoids a division by zero. Other types and items too short for one value give false, and
// the callers then leave the text alone.
bool ApexValue(MDParseContext* ctx, const _t_MetadataItem* item, double* v) {
  const int bo = ctx->byteOrder;
  if ((item->type == kMDTypeRational || item->type == kMDTypeSRational) && item->length >= 8) {
    if (item->type == kMDTypeRational) {
      uint32_t n = Endian4P(item->data, bo), d = Endian4P(item->data + 4, bo);
      *v = static_cast<double>(n) / (d == 0 ? 1 : d);
    } else {
      auto n = static_cast<int32_t>(Endian4P(item->data, bo));
      auto d = static_cast<int32_t>(Endian4P(item->data + 4, bo));
      *v = static_cast<double>(n) / (d == 0 ? 1 : d);
    }
    return true;
  }
  if (item->type == kMDTypeShort && item->length >= 2) {
    *v = Endian2P(item->data, bo);
    return true;
  }
  return false;
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
long Round(double v) { return static_cast<long>(std::floor(v + 0.5)); }

// Writes a photographic value in the form its tag calls for. The cut-off texts such as "> 1000s"
// keep odd values from producing long or meaningless numbers, and tags without a case get two
// decimals.
void DecodeApex(MDParseContext* ctx, _t_MetadataItem* item) {
  double v;
  if (!ApexValue(ctx, item, &v))
    return;
  char t[64];
  switch (item->tag) {
  // A time in seconds. Up to a quarter it is written as a fraction: 0.008 gives 1 / 0.008 = 125
  // and "1/125s", while 0.5 stays "0.5s".
  case 0x829A:
    if (v <= 0)
      FormatText(t, sizeof t, "0s");
    else if (v > 1000)
      FormatText(t, sizeof t, "> 1000s");
    else if (v > 0.25)
      FormatText(t, sizeof t, "%.1fs", v);
    else
      FormatText(t, sizeof t, "1/%lds", Round(1 / v));
    break;
  case 0x829D:
    if (v <= 0)
      FormatText(t, sizeof t, "f0");
    else if (v > 1000)
      FormatText(t, sizeof t, "> f1000");
    else if (v < 8)
      FormatText(t, sizeof t, "f%.1f", v);
    else
      FormatText(t, sizeof t, "f%ld", Round(v));
    break;
  // The time is 2 to the power of -v, with the factors steering towards the figures printed on
  // cameras: v = 6 gives 64 * 15 / 16 = 60 and "1/60s", v = 7 gives 128 * 125 / 128 = 125 and
  // "1/125s". Below 2 the time is written in seconds, so v = 1 is "0.5s".
  case 0x9201:
    if (v < -10)
      FormatText(t, sizeof t, "> 1024s");
    else if (v > 14)
      FormatText(t, sizeof t, "< 1/16384s");
    else if (v < 2)
      FormatText(t, sizeof t, "%.1fs", std::pow(2.0, -v));
    else if (v < 3.5)
      FormatText(t, sizeof t, "1/%lds", Round(std::pow(2.0, v)));
    else if (v < 6.5)
      FormatText(t, sizeof t, "1/%lds", Round(std::pow(2.0, v) * 15 / 16));
    else
      FormatText(t, sizeof t, "1/%lds", Round(std::pow(2.0, v) * 125 / 128));
    break;
  case 0x9202:
  case 0x9205: {
    // Two steps of v double the f-number: 4 gives "f4.0", 6 gives "f8" and 7 gives 11.3, shown as
    // "f11". The limits of 20 and -8 stand for 1024 and 1/16.
    const double f = std::pow(2.0, v / 2);
    if (v > 20)
      FormatText(t, sizeof t, "> f1024");
    else if (v < -8)
      FormatText(t, sizeof t, "f0");
    else if (v < 6)
      FormatText(t, sizeof t, "f%.1f", f);
    else
      FormatText(t, sizeof t, "f%ld", Round(f));
    break;
  }
  case 0x9203:
  case 0x9204:
    if (v < -100)
      FormatText(t, sizeof t, "< -100ev");
    else if (v > 100)
      FormatText(t, sizeof t, "> 100ev");
    else
      FormatText(t, sizeof t, "%.2fev", v);
    break;
  // A distance in metres, with two decimals below 10 and one from there on.
  case 0x9206:
    if (v < 0)
      FormatText(t, sizeof t, "0m");
    else if (v > 1000)
      FormatText(t, sizeof t, "> 1000m");
    else if (v < 10)
      FormatText(t, sizeof t, "%.2fm", v);
    else
      FormatText(t, sizeof t, "%.1fm", v);
    break;
  // A length in millimetres, with one decimal below 10 and whole numbers from there on.
  case 0x920A:
  case 0xA405:
    if (v <= 0)
      FormatText(t, sizeof t, "0mm");
    else if (v > 10000)
      FormatText(t, sizeof t, "> 10000mm");
    else if (v < 10)
      FormatText(t, sizeof t, "%.1fmm", v);
    else
      FormatText(t, sizeof t, "%ldmm", Round(v));
    break;
  default: FormatText(t, sizeof t, "%.2f", v); break;
  }
  SetTextCopy(item, t);
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

void DecodeNikon(MDParseContext* ctx, _t_MetadataItem* item) {
  const int bo = ctx->byteOrder;
  const uint8_t* p = item->data;
  char t[96];
  // The value is put together from bytes 1369 and 1370, low byte first whatever the order of the
  // context; the length test keeps both inside the data.
  if (item->tag == 0x0E01 && item->type == kMDTypeUndef && item->length > 1370) {
    // Takes the second of the four shorts.
    FormatText(t, sizeof t, "%d", p[1370] << 8 | p[1369]);
  } else if (item->tag == 0x0002 && item->type == kMDTypeShort && item->length == 4) {
    // Four rationals of 8 bytes each: two lengths and two f-numbers, as in "18-55mm f3.5-5.6".
    FormatText(t, sizeof t, "%u", Endian2P(p + 2, bo));
  } else if (item->tag == 0x0084 && item->type == kMDTypeRational && item->length == 32) {
    double v[4];
    for (int k = 0; k < 4; ++k) {
      const uint32_t n = Endian4P(p + 8 * k, bo), d = Endian4P(p + 8 * k + 4, bo);
      // Clamping bounds the text, so it fits into `t`, and a zero denominator counts as 1.
      v[k] = Clamp(static_cast<double>(n) / (d == 0 ? 1 : d), 0, 10000);
    }
    FormatText(t, sizeof t, "%ld-%ldmm f%.1f-%.1f", Round(v[0]), Round(v[1]), v[2], v[3]);
  } else {
    // Any other item keeps the text it already has.
    return;
  }
  SetTextCopy(item, t);
}

void DecodeGps(MDParseContext* ctx, _t_MetadataItem* item) {
  // One to four rationals are accepted. Values that are missing stay 0 in `v`, so a position with
  // degrees alone still shows three parts.
  if (item->type != kMDTypeRational || item->length > 32 || item->length < 8)
    return;
  double v[4] = {};
  const int n = item->length / 8;
  for (int k = 0; k < n && k < 4; ++k) {
    const uint32_t num = Endian4P(item->data + 8 * k, ctx->byteOrder);
    const uint32_t den = Endian4P(item->data + 8 * k + 4, ctx->byteOrder);
    v[k] = Clamp(static_cast<double>(num) / (den == 0 ? 1 : den), -10000, 10000);
  }
  char t[96];
  // Positions are shown as degrees, minutes and seconds, such as 52.00 30.50' 0.00", and the time
  // of day with leading zeros: 9, 5 and 7.25 become "09:05:07.250".
  switch (item->tag) {
  case 0x0002:
  case 0x0004:
  case 0x0014:
  case 0x0016: FormatText(t, sizeof t, "%.2f %.2f' %.2f\"", v[0], v[1], v[2]); break;
  case 0x0006: FormatText(t, sizeof t, "%.1fm", v[0]); break;
  case 0x0007:
    FormatText(t, sizeof t, "%02ld:%02ld:%06.3f", Round(v[0]), Round(v[1]), v[2]);
    break;
  default: FormatText(t, sizeof t, "%.2f", v[0]); break;
  }
  SetTextCopy(item, t);
}

void DecodeComment(MDParseContext* ctx, _t_MetadataItem* item) {
  const uint8_t* p = item->data;
  const int64_t count = item->length;
  // The first 8 bytes of this value name the encoding and the text follows them. Without more than
  // 8 bytes, or with an unknown name, the value is decoded by its type.
  if (item->tag == 0x9286) {
    bool blank = true;
    for (int64_t i = 0; i < count && blank; ++i)
      blank = p[i] == 0 || p[i] == ' ';
    // The test covers the encoding name as well, so just a value made of zeros and blanks
    // throughout is hidden. It still gets a text below.
    if (blank)
      item->flags |= kMDDeleted | kMDHiddenBlank;
    if (count <= 8) {
      MDStandardDecode(ctx, item);
    } else if (std::memcmp(p, "ASCII\0", 6) == 0) {
      // The text ends at the first zero or, without one, at the end of the value.
      int64_t n = 0;
      while (8 + n < count && p[8 + n] != 0)
        ++n;
      SetOwnedText(item, CopyOfAddNul(p + 8, n));
    } else if (std::memcmp(p, "UNICODE\0", 8) == 0) {
      // The value doesn't say which byte order its text has, so 2 asks for the order to be worked
      // out.
      SetOwnedText(item, UnicodeToUTF8(2, p + 8, count - 8));
    } else if (std::memcmp(p, "JIS\0", 4) == 0) {
      SetOwnedText(item, CopyOfAddNul(p + 8, count - 8));
    } else {
      MDStandardDecode(ctx, item);
    }
  } else if (item->tag >= 0x9C9B && item->tag <= 0x9C9F) {
    SetOwnedText(item, UnicodeToUTF8(0, p, count));
  }
}

void DecodeEnum(MDParseContext* ctx, _t_MetadataItem* item, const MDEnumRow* table) {
  int size;
  // `size` is the width of one value. Types that can't be enumerated, such as text or rationals,
  // get the standard text, and type numbers beyond kMDTypeOffset get none.
  switch (item->type) {
  case kMDTypeByte:
  case kMDTypeSByte:
  case kMDTypeUndef: size = 1; break;
  case kMDTypeShort:
  case kMDTypeSShort: size = 2; break;
  case kMDTypeLong:
  case kMDTypeSLong: size = 4; break;
  case kMDTypeNone: return;
  default:
    if (item->type > kMDTypeOffset)
      return;
    MDStandardDecode(ctx, item);
    return;
  }
  const int64_t count = TextLimit(item) / size;
  // Room per value is the longest table text with its blank. The least is 8, enough for a 16-bit
  // number without a row, "65535 ".
  size_t longest = 8;
  for (const MDEnumRow* r = table; r->text != nullptr; ++r)
    if (std::strlen(r->text) + 1 > longest)
      longest = std::strlen(r->text) + 1;
  char* text = NewText(static_cast<size_t>(count) * longest + 1);
  if (text == nullptr)
    return;
  char* out = text;
  const uint8_t* p = item->data;
  for (int64_t k = 0; k < count; ++k, p += size) {
    const uint32_t v = size == 1   ? *p
                       : size == 2 ? Endian2P(p, ctx->byteOrder)
                                   : Endian4P(p, ctx->byteOrder);
    // AsciiLookup returns the length with the blank, so the next value starts right behind it,
    // over the terminator.
    out += AsciiLookup(out, v, table);
  }
  if (out > text)
    --out;
  *out = '\0';
  SetOwnedText(item, text);
  // A label belongs to one value, so lists get none and have just their text.
  if (item->length == size && (size == 1 || size == 2 || size == 4)) {
    const uint32_t v = size == 1   ? *item->data
                       : size == 2 ? Endian2P(item->data, ctx->byteOrder)
                                   : Endian4P(item->data, ctx->byteOrder);
    item->valueLabel = zStringValue(v, table);
  }
}

} // namespace

void MDStandardDecode(MDParseContext* ctx, _t_MetadataItem* item) {
  // An empty item has nothing to show and keeps its text as it is.
  if (item->data == nullptr || item->length < 1)
    return;
  // Raw bytes have a decoder of their own since they may hold a version or a text; types without a
  // case get no text.
  switch (item->type) {
  case kMDTypeAscii: DecodeAscii(item); break;
  case kMDTypeShort:
  case kMDTypeLong:
  case kMDTypeSByte:
  case kMDTypeSShort:
  case kMDTypeSLong:
  case kMDTypeRational:
  case kMDTypeSRational: DecodeNumbers(ctx, item); break;
  case kMDTypeByte:
  case kMDTypeUndef: DecodeBytes(ctx, item); break;
  default: break;
  }
}

void MDNonStandardDecode(MDParseContext* ctx, _t_MetadataItem* item, const MDDecodeRec* decode) {
  if (item->data == nullptr || item->length < 1)
    return;
  const uint8_t* p = item->data;
  // Kind 1 deliberately ends without a text. Unknown kinds fall back to the type's standard text.
  switch (decode->kind) {
  case 0: DecodeEnum(ctx, item, decode->table); break;
  case 1: break;
  case 2: {
    char* desc = nullptr;
    // A value refused as a profile is shown like any other bytes.
    if (MDGetICCProfileDesc(p, item->length, &desc) == kMDNoErr) {
      if (desc != nullptr)
        SetOwnedText(item, desc);
    } else {
      MDStandardDecode(ctx, item);
    }
    break;
  }
  case 3: {
    if (item->length < 10)
      break;
    // Five bytes stand in front of the character count of a first 16-bit string. Behind its 2 * n
    // bytes follows the count of a second one, which is the one shown.
    const int64_t n = Endian4P(p + 5, 1);
    if (n < 0 || 2 * n >= item->length || 2 * n + 14 > item->length)
      break;
    // 5 + 4 + 2 * n + 4 bytes precede the second string, and one more skips the high byte of its
    // first character: with n = 5 reading starts at 24. Taking each second byte keeps the low
    // bytes.
    const int64_t from = 2 * n + 14;
    char* text = NewText(static_cast<size_t>((item->length - from) / 2 + 2));
    if (text == nullptr)
      break;
    char* out = text;
    for (int64_t i = from; i < item->length; i += 2)
      *out++ = static_cast<char>(p[i]);
    *out = '\0';
    SetOwnedText(item, text);
    break;
  }
  case 4: {
    if (item->length < 2)
      break;
    char t[16];
    // The stored number is a signed big-endian short offset by 4, so a stored 8 is shown as 12 and
    // a stored -4 as 0.
    std::snprintf(t, sizeof t, "%d", static_cast<int16_t>(Endian2P(p, 1)) + 4);
    SetTextCopy(item, t);
    break;
  }
  case 5: DecodeApex(ctx, item); break;
  case 7: DecodeNikon(ctx, item); break;
  case 9: DecodeGps(ctx, item); break;
  case 10: DecodeComment(ctx, item); break;
  default: MDStandardDecode(ctx, item); break;
  }
}

int MDGetICCProfileDesc(const uint8_t* profile, int64_t length, char** text) {
  if (text != nullptr)
    *text = nullptr;
  // The 128-byte header and the 4-byte tag count have to be present, and "acsp" at offset 36 is
  // the mark of an ICC profile.
  if (profile == nullptr || length < 132 || std::memcmp(profile + 36, "acsp", 4) != 0)
    return kMDNotFound;
  const int64_t count = Endian4P(profile + 128, 1);
  // The table entries take 12 bytes each: signature, offset and size. The loop also ends where an
  // entry would run past the data, so a huge count does no harm: 156 bytes have room for two
  // entries.
  for (int64_t k = 0; k < count && 132 + 12 * (k + 1) <= length; ++k) {
    const uint8_t* e = profile + 132 + 12 * k;
    const auto offset = static_cast<int32_t>(Endian4P(e + 4, 1));
    const int64_t size = Endian4P(e + 8, 1);
    // The entry counts only if its data lies inside the profile. An offset of 2^31 or more turns
    // negative in the cast above and is refused.
    if (std::memcmp(e, "desc", 4) == 0 && size > 12 && offset >= 0 && offset + size <= length)
      return kMDNoErr;
  }
  return kMDNotFound;
}
