//===- core/metadata/FileDisplayRules.cpp - Display rules of file values --===//
//
// Values that come from the file and its node rather than from one XMP
// property: the file field keys (dates, names, size, pixel dimensions with
// their aspect ratio and shape, print size, resolution, colour, bit depth,
// kind, XMP support), the raw converter's field keys (crop, tone curve,
// white balance, defringe), the rating and label of xmp and the raw
// converter's settings that carry an automatic flag or a unit.
//
//===----------------------------------------------------------------------===//
#include <cmath>

#include "common/FileSystemUtilities.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/DisplayRules.h"
#include "core/metadata/GloamSettings.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"
#include "core/metadata/NumberFormatters.h"
#include "core/metadata/ValueWords.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {
namespace display {
namespace {

DateTimeStyle KeyDateStyle(const RuleInput& in) {
  return (in.options & kDisplayDateOnly) ? DateOnly : DateAndTime;
}

Tarvo::CString RawSetting(const RuleInput& in, const char* property) {
  return in.metadata->GetProperty(kNS_RawSettings, property);
}

// File field keys --------------------------------------------------------------------

Tarvo::CString FileCreateDateKey(const RuleInput& in, const void*) {
  if (!in.node)
    return Tarvo::CString();
  XMP_DateTime date;
  if (NodeGetCreationDate(*in.node, date))
    return FormatDateTime(date, KeyDateStyle(in));
  return Tarvo::CString("$$$/Kelvra/Metadata/IllegalCreationDate=--");
}

Tarvo::CString FileModifyDateKey(const RuleInput& in, const void*) {
  if (!in.node)
    return Tarvo::CString();
  XMP_DateTime date;
  if (NodeGetModificationDate(*in.node, date))
    return FormatDateTime(date, KeyDateStyle(in));
  return Tarvo::CString("$$$/Kelvra/Metadata/IllegalModificationDate=--");
}

Tarvo::CString FileNameKey(const RuleInput& in, const void*) {
  return in.node ? NodeGetPhysicalFileName(*in.node) : Tarvo::CString();
}

Tarvo::CString DisplayNameKey(const RuleInput& in, const void*) {
  return in.node ? NodeGetName(*in.node) : Tarvo::CString();
}

Tarvo::CString BestDateCreatedKey(const RuleInput& in, const void*) {
  XMP_DateTime date;
  if (GetBestCreationDate(in.node, in.metadata, date))
    return FormatDateTime(date, KeyDateStyle(in));
  return Tarvo::CString();
}

// Width and height in pixels, both above 0.
bool PixelSize(const RuleInput& in, int32_t& width, int32_t& height) {
  if (!in.node && !in.metadata)
    return false;
  return GetPixelDimensions(in.node, in.metadata, width, height) && width > 0 && height > 0;
}

bool FileDisplayRulesInRange(double r, double low, double high) { return r >= low && r <= high; }

// The aspect ratio's name, first matching row first.
Tarvo::CString AspectRatioKey(const RuleInput& in, const void*) {
  int32_t w, h;
  if (!PixelSize(in, w, h))
    return Tarvo::CString();
  const double r1 = static_cast<double>(w) / h;
  const double r2 = static_cast<double>(h) / w;
  auto either = [&](double low, double high) {
    return FileDisplayRulesInRange(r1, low, high) || FileDisplayRulesInRange(r2, low, high);
  };
  const char* key = nullptr;
  if (FileDisplayRulesInRange(r1, 0.9, 1.1))
    key = "$$$/Kelvra/Metadata/Dimension/OneByOne=1:1";
  else if (either(0.61125, 0.6874))
    key = "$$$/Kelvra/Metadata/Dimension/TwoByThree=2:3";
  else if (either(0.7324, 0.775))
    key = "$$$/Kelvra/Metadata/Dimension/ThreeByFour=3:4";
  else if (either(0.775, 0.9))
    key = "$$$/Kelvra/Metadata/Dimension/FourByFive=4:5";
  else if (either(0.6874, 0.7324))
    key = "$$$/Kelvra/Metadata/Dimension/FiveBySeven=5:7";
  else if (either(0.46, 0.61125))
    key = "$$$/Kelvra/Metadata/Dimension/SixteenByNine=16:9";
  else if (either(0.1, 0.2))
    key = "$$$/Kelvra/Metadata/Dimension/Panoramic=Panoramic";
  return key ? Tarvo::CString(key) : Tarvo::CString();
}

Tarvo::CString ShapeKey(const RuleInput& in, const void*) {
  int32_t w, h;
  if (!PixelSize(in, w, h))
    return Tarvo::CString();
  if (FileDisplayRulesInRange(static_cast<double>(w) / h, 0.9, 1.1))
    return Tarvo::CString("$$$/Kelvra/Metadata/Dimension/Square=Square");
  return Tarvo::CString(w > h ? "$$$/Kelvra/Metadata/SceneCaptureType/Landscape=Landscape"
                              : "$$$/Kelvra/Metadata/SceneCaptureType/Portrait=Portrait");
}

Tarvo::CString FileDimensionsKey(const RuleInput& in, const void*) {
  int32_t w, h;
  if (!GetPixelDimensions(in.node, in.metadata, w, h))
    return Tarvo::CString();
  return FillTemplate("$$$/Kelvra/Metadata/DimensionsPixelTemplate=^0 x ^1",
                      Tarvo::Int32ToString(w), Tarvo::Int32ToString(h));
}

const int kCentimetres = 1;

// arg: &kCentimetres for centimetres, else inches.
Tarvo::CString PrintSizeKey(const RuleInput& in, const void* arg) {
  int32_t w, h, resolution = 0;
  if (!GetPixelDimensions(in.node, in.metadata, w, h, &resolution) || resolution <= 0)
    return Tarvo::CString();
  // Single precision, as print sizes have always been worked out.
  const float factor = arg == &kCentimetres ? 2.54f : 1.0f;
  const float x = static_cast<float>(w) * factor / static_cast<float>(resolution);
  const float y = static_cast<float>(h) * factor / static_cast<float>(resolution);
  return FillTemplate(
      arg == &kCentimetres ? "$$$/Kelvra/Metadata/DimensionsPixelInCmTemplate=^0 cm x ^1 cm"
                           : "$$$/Kelvra/Metadata/DimensionsPixelInInchesTemplate=^0^U x ^1^U",
      Tarvo::FloatToLocalizedString(x, 1, true), Tarvo::FloatToLocalizedString(y, 1, true));
}

Tarvo::CString FileColorModeKey(const RuleInput& in, const void*) {
  return GetColorModeDisplayString(in.node, in.metadata);
}

Tarvo::CString FileResolutionKey(const RuleInput& in, const void*) {
  int32_t x, y;
  if (!GetResolution(in.node, in.metadata, x, y))
    return Tarvo::CString();
  const Tarvo::CString number =
      x == y || y == 0 ? Tarvo::Int32ToString(x)
                       : FillTemplate("$$$/Kelvra/Metadata/ResolutionXYTemplate=^0 x ^1",
                                      Tarvo::Int32ToString(x), Tarvo::Int32ToString(y));
  return FillTemplate("$$$/Kelvra/Metadata/ResolutionUnitTemplate=^0 ^1", number,
                      Localize("$$$/Kelvra/Metadata/ResolutionPPI=ppi"));
}

Tarvo::CString FileSizeKey(const RuleInput& in, const void*) {
  if (!in.node || NodeIsContainer(*in.node))
    return Tarvo::CString();
  return FormatFileSize(NodeGetSize(*in.node));
}

Tarvo::CString FileColorProfileKey(const RuleInput& in, const void*) {
  Tarvo::CString name = GetColorProfileName(in.node, in.metadata);
  return name.NotEmpty() ? name
                         : Tarvo::CString("$$$/Kelvra/Metadata/UntaggedColorProfile=Untagged");
}

Tarvo::CString FileBitDepthKey(const RuleInput& in, const void*) {
  return GetBitDepthDisplayString(in.node, in.metadata);
}

Tarvo::CString SupportsXMPKey(const RuleInput& in, const void*) {
  if (in.node && NodeTestCapability(*in.node, kNodeCapabilityCanSetXmp) == kNodeAnswerYes)
    return Tarvo::CString("$$$/Kelvra/Metadata/SupportXmpYes=Yes");
  if (!in.metadata)
    return Tarvo::CString();
  if (in.metadata->GetProperty(kNS_XMPMM, "DocumentID").NotEmpty())
    return Tarvo::CString("$$$/Kelvra/Metadata/ReadOnly=Read-Only");
  return Tarvo::CString("$$$/Kelvra/Metadata/SupportXmpNo=No");
}

Tarvo::CString DocumentKindKey(const RuleInput& in, const void*) {
  if (!in.node || NodeIsContainer(*in.node))
    return Tarvo::CString();
  Tarvo::CString mimeType;
  if (!NodeGetMimeType(*in.node, mimeType))
    return Tarvo::CString();
  return KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(mimeType);
}

// Raw-converter field keys ---------------------------------------------------------------

Tarvo::CString GloamCropKey(const RuleInput& in, const void*) {
  if (!in.metadata || !IsTrueFlag(RawSetting(in, "HasCrop")))
    return Tarvo::CString();
  const Tarvo::CString unit = RawSetting(in, "CropUnit");
  const Tarvo::CString width = RawSetting(in, "CropWidth");
  const Tarvo::CString height = RawSetting(in, "CropHeight");
  if (unit.IsEmpty() || width.IsEmpty() || height.IsEmpty())
    return Tarvo::CString("$$$/Kelvra/Metadata/HasCrop=Normal");
  const char* key;
  switch (Tarvo::StringToInt32(unit)) {
  case 0: key = "$$$/Kelvra/Metadata/CropTemplateInPixel=^0 by ^1 pixels"; break;
  case 1: key = "$$$/Kelvra/Metadata/CropTemplateInInches=^0 by ^1 inches"; break;
  case 2: key = "$$$/Kelvra/Metadata/CropTemplateInCm=^0 by ^1 cm"; break;
  default: key = "$$$/Kelvra/Metadata/CropTemplateNoUnit=^0 to ^1"; break;
  }
  return FillTemplate(key, width, height);
}

Tarvo::CString GloamCurveKey(const RuleInput& in, const void*) {
  if (!in.metadata)
    return Tarvo::CString();
  Tarvo::CString name = RawSetting(in, "ToneCurveName");
  if (name.NotEmpty())
    return name;
  Tarvo::CString curve = RawSetting(in, "ToneCurve");
  if (curve.NotEmpty())
    return curve;
  return ListValue(in.metadata, kNS_RawSettings, "ToneCurve", Tarvo::CString());
}

Tarvo::CString GloamWhiteBalanceKey(const RuleInput& in, const void*) {
  return in.metadata ? GetWhiteBalanceWord(RawSetting(in, "WhiteBalance")) : Tarvo::CString();
}

Tarvo::CString GloamDefringeKey(const RuleInput& in, const void*) {
  if (!in.metadata)
    return Tarvo::CString();
  const Tarvo::CString value = RawSetting(in, "Defringe");
  if (value.EqualsASCII("0"))
    return Tarvo::CString("$$$/Kelvra/Metadata/Defringe/Off=Off");
  if (value.EqualsASCII("1"))
    return Tarvo::CString("$$$/Kelvra/Metadata/Defringe/HighlightEdges=Highlight Edges");
  if (value.EqualsASCII("2"))
    return Tarvo::CString("$$$/Kelvra/Metadata/Defringe/AllEdges=All Edges");
  return Tarvo::CString();
}

// Namespace rules ----------------------------------------------------------------------------

Tarvo::CString RatingRule(const RuleInput& in, const void*) {
  if (in.node) {
    int32_t rating = 0;
    NodeGetRating(*in.node, rating);
    return Tarvo::Int32ToString(rating);
  }
  if (!in.metadata)
    return Tarvo::CString();
  const Tarvo::CString stored = TextRule(in);
  if (stored.IsEmpty())
    return stored;
  const double x = Tarvo::StringToFloat(stored);
  const double rounded = x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
  if (rounded == -1 || (rounded >= 1 && rounded <= 5))
    return Tarvo::Int32ToString(static_cast<int32_t>(rounded));
  return Tarvo::CString();
}

Tarvo::CString LabelRule(const RuleInput& in, const void*) {
  if (in.node) {
    Tarvo::CString label;
    NodeGetLabel(*in.node, label);
    return label;
  }
  return in.metadata ? TextRule(in) : Tarvo::CString();
}

// arg: the automatic flag's property.
Tarvo::CString AutoValueRule(const RuleInput& in, const void* arg) {
  return GetGloamAutoValueDisplayString(in.metadata, in.property, static_cast<const char*>(arg));
}

Tarvo::CString TemperatureRule(const RuleInput& in, const void*) {
  const Tarvo::CString value = TextRule(in);
  if (value.IsEmpty())
    return value;
  return FillTemplate("$$$/Kelvra/Metadata/TemperatureTemplate=^0 ^DK", value);
}

} // namespace

void AddFileRules(RuleTables& t) {
  t.keys.push_back({"FileCreateDate", FileCreateDateKey, nullptr});
  t.keys.push_back({"FileModifyDate", FileModifyDateKey, nullptr});
  t.keys.push_back({"FileName", FileNameKey, nullptr});
  t.keys.push_back({"DisplayName", DisplayNameKey, nullptr});
  t.keys.push_back({"BestDateCreated", BestDateCreatedKey, nullptr});
  t.keys.push_back({"Dimensions", AspectRatioKey, nullptr});
  t.keys.push_back({"Orientation", ShapeKey, nullptr});
  t.keys.push_back({"FileDimensions", FileDimensionsKey, nullptr});
  t.keys.push_back({"FileDimensionsInInches", PrintSizeKey, nullptr});
  t.keys.push_back({"FileDimensionsInCentimers", PrintSizeKey, &kCentimetres});
  t.keys.push_back({"FileColorMode", FileColorModeKey, nullptr});
  t.keys.push_back({"FileResolution", FileResolutionKey, nullptr});
  t.keys.push_back({"FileSize", FileSizeKey, nullptr});
  t.keys.push_back({"FileColorProfile", FileColorProfileKey, nullptr});
  t.keys.push_back({"FileBitDepth", FileBitDepthKey, nullptr});
  t.keys.push_back({"SupportsXMP", SupportsXMPKey, nullptr});
  t.keys.push_back({"DocumentKind", DocumentKindKey, nullptr});
  t.keys.push_back({"GloamCrop", GloamCropKey, nullptr});
  t.keys.push_back({"GloamCurve", GloamCurveKey, nullptr});
  t.keys.push_back({"GloamLWB", GloamWhiteBalanceKey, nullptr});
  t.keys.push_back({"GloamDefringe", GloamDefringeKey, nullptr});

  t.properties[kRulesXMP].push_back({"Rating", RatingRule, nullptr});
  t.properties[kRulesXMP].push_back({"Label", LabelRule, nullptr});
  auto& gls = t.properties[kRulesRawSettings];
  gls.push_back({"Exposure", AutoValueRule, "AutoExposure"});
  gls.push_back({"Shadows", AutoValueRule, "AutoShadows"});
  gls.push_back({"Brightness", AutoValueRule, "AutoBrightness"});
  gls.push_back({"Contrast", AutoValueRule, "AutoContrast"});
  gls.push_back({"Temperature", TemperatureRule, nullptr});
}

} // namespace display
} // namespace KelvraCore
