//===- core/metadata/GloamSettings.cpp - Raw-converter settings summary ---===//
#include "core/metadata/GloamSettings.h"

#include "core/metadata/DisplayRules.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"

namespace KelvraCore {
namespace {

// The adjustments whose presence means the converter has settings.
const char* const kAdjustments[] = {
    "WhiteBalance",
    "Temperature",
    "Tint",
    "Exposure",
    "AutoExposure",
    "Shadows",
    "AutoShadows",
    "Brightness",
    "AutoBrightness",
    "Contrast",
    "AutoContrast",
    "Saturation",
    "Sharpness",
    "LuminanceSmoothing",
    "ColorNoiseReduction",
    "ChromaticAberrationR",
    "ChromaticAberrationB",
    "VignetteAmount",
    "VignetteMidpoint",
    "ShadowTint",
    "RedHue",
    "RedSaturation",
    "GreenHue",
    "GreenSaturation",
    "BlueHue",
    "BlueSaturation",
};

// An XMP_Error from the toolkit counts as "not stored", so a failing lookup lets the callers go on
// to their next test instead of passing the exception up.
bool Exists(const SXMPMeta& packet, const char* property) {
  try {
    return packet.DoesPropertyExist(kNS_RawSettings, property);
  } catch (const XMP_Error&) {
    return false;
  }
}

} // namespace

bool HasGloamSettings(const boost::shared_ptr<KelvraNode>& node,
                      const boost::shared_ptr<Metadata>& metadata) {
  // The node decides alone: an answer other than kNodeAnswerYes gives false, even when metadata
  // was passed as well and holds settings.
  if (node)
    return NodeTestDescriptor(*node, kNodeDescriptorHasRawSettings) == kNodeAnswerYes;
  if (!metadata)
    return false;
  // A packet without any gls property answers false below, as one whose
  // gls properties are all unlisted does.
  const SXMPMeta& packet = metadata->GetXMP();
  // A stored flag is final. With HasSettings "False" and Exposure both stored the result is false,
  // because the list below is reached only when the flag is absent.
  if (Exists(packet, "HasSettings"))
    return display::IsTrueFlag(metadata->GetProperty(kNS_RawSettings, "HasSettings"));
  // Presence is enough and the value is not read, so an Exposure of "0" counts as a setting.
  for (const char* property : kAdjustments) {
    if (Exists(packet, property))
      return true;
  }
  return false;
}

bool HasGloamCrop(const boost::shared_ptr<KelvraNode>& node,
                  const boost::shared_ptr<Metadata>& metadata) {
  if (node)
    return NodeTestDescriptor(*node, kNodeDescriptorHasCrop) == kNodeAnswerYes;
  // The null test must stay first, since GetXMP is called through the pointer.
  if (!metadata || !Exists(metadata->GetXMP(), "HasCrop"))
    return false;
  return display::IsTrueFlag(metadata->GetProperty(kNS_RawSettings, "HasCrop"));
}

Tarvo::CString GetGloamAutoValueDisplayString(const boost::shared_ptr<Metadata>& metadata,
                                              const char* valueProperty, const char* autoProperty) {
  if (!metadata)
    return Tarvo::CString();
  const Tarvo::CString value = metadata->GetProperty(kNS_RawSettings, valueProperty);
  // With the flag off or absent the value goes out unchanged, blank or not.
  if (!display::IsTrueFlag(metadata->GetProperty(kNS_RawSettings, autoProperty)))
    return value;
  // Without this case a blank value would be put into the template and read "Auto ()".
  if (value.IsAllWhiteSpace())
    return display::Localize("$$$/Kelvra/Metadata/GloamAutoWithoutValue=Auto");
  return display::FillTemplate("$$$/Kelvra/Metadata/GloamAutoWithValue=Auto (^0)", value);
}

} // namespace KelvraCore
