//===- core/metadata/FieldDisplayStrings.cpp - Field keys as display text -===//
#include "core/metadata/FieldDisplayStrings.h"

#include <string>

#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/DisplayRules.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"
#include "core/metadata/NumberFormatters.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {
namespace {

using display::EqualASCII;
using display::FillTemplate;
using display::Localize;

typedef boost::shared_ptr<KelvraNode> NodePtr;

struct FieldInput {
  const NodePtr& node;
  const MetadataPtr& metadata;
  const Tarvo::CString& key;
};

typedef Tarvo::CString (*FieldValue)(const FieldInput& in);

// When the label is shown (see GetFieldDisplayString).
enum LabelClass { kLabelAlways, kLabelLabelled, kLabelDate, kLabelName };

struct FieldKey {
  const char* key;
  FieldValue value;
  const char* label;
  LabelClass labelClass;
  bool skipForLabelOnly; // the value is not worked out for the label alone
};

Tarvo::CString DisplayKey(const FieldInput& in, const char* key) {
  return GetMetadataDisplayString(in.node, in.metadata, nullptr, key, 0);
}

// Values ---------------------------------------------------------------------------

Tarvo::CString NameValue(const FieldInput& in) {
  return in.node ? NodeGetName(*in.node) : Tarvo::CString();
}

Tarvo::CString DateCreatedValue(const FieldInput& in) {
  XMP_DateTime date;
  if (GetBestCreationDate(in.node, in.metadata, date) && date.year <= 2030)
    return FormatDateTime(date, DateAndTime);
  return Localize("$$$/Kelvra/Metadata/InvalidDateCreate=--");
}

Tarvo::CString DateModifiedValue(const FieldInput& in) {
  XMP_DateTime date;
  if (in.node && NodeGetModificationDate(*in.node, date) && date.year >= 1950 && date.year <= 2030)
    return FormatDateTime(date, DateAndTime);
  return Localize("$$$/Kelvra/Metadata/InvalidDateModified=--");
}

Tarvo::CString FileSizeValue(const FieldInput& in) {
  if (!in.node || NodeIsContainer(*in.node))
    return Tarvo::CString();
  return FormatFileSize(NodeGetSize(*in.node));
}

Tarvo::CString HeadlineValue(const FieldInput& in) {
  return GetMetadataDisplayString(in.node, in.metadata, kNS_Tessaline, "Headline", 0);
}

Tarvo::CString OpeningApplicationValue(const FieldInput& in) {
  if (!in.node || NodeIsContainer(*in.node))
    return Tarvo::CString();
  return NodeGetDefaultOpenerName(*in.node);
}

// Width and height with the resolution, as pixels, inches or centimetres.
Tarvo::CString DimensionsValue(const FieldInput& in) {
  int32_t width = 0, height = 0, resolution = 0;
  if (!GetPixelDimensions(in.node, in.metadata, width, height, &resolution))
    return Tarvo::CString();
  const bool inches = in.key.CompareASCII("dimensions-in-inches", false) == 0;
  const bool cm = in.key.CompareASCII("dimensions-in-cm", false) == 0;
  if (!inches && !cm) {
    if (resolution <= 0)
      return FillTemplate("$$$/Kelvra/Metadata/XYDimensionResolutionTemplate=^0 x ^1",
                          Tarvo::Int32ToString(width), Tarvo::Int32ToString(height));
    Tarvo::CString text =
        FillTemplate("$$$/Kelvra/Metadata/XYDPIDimensionResolutionTemplate=^0 x ^1 @ ^2 ppi",
                     Tarvo::Int32ToString(width), Tarvo::Int32ToString(height));
    text.ReplaceHatParam(2, Tarvo::Int32ToString(resolution));
    return text;
  }
  if (resolution <= 0)
    return Tarvo::CString();
  // Single precision, as the sizes have always been worked out.
  const float factor = cm ? 2.54f : 1.0f;
  const float w = static_cast<float>(width) * factor / static_cast<float>(resolution);
  const float h = static_cast<float>(height) * factor / static_cast<float>(resolution);
  Tarvo::CString text = FillTemplate(
      inches ? "$$$/Kelvra/Metadata/XYDPIDimensionInchesResolutionTemplate=^0^U x ^1^U @ ^2 ppi"
             : "$$$/Kelvra/Metadata/XYDPIDimensionCmResolutionTemplate=^0 cm x ^1 cm @ ^2 ppi",
      Tarvo::FloatToLocalizedString(w, 1, true), Tarvo::FloatToLocalizedString(h, 1, true));
  text.ReplaceHatParam(2, Tarvo::Int32ToString(resolution));
  return text;
}

Tarvo::CString OrientationValue(const FieldInput& in) { return DisplayKey(in, "Orientation"); }
Tarvo::CString AspectRatioValue(const FieldInput& in) { return DisplayKey(in, "Dimensions"); }

Tarvo::CString LabelValue(const FieldInput& in) {
  Tarvo::CString label;
  if (in.node)
    NodeGetLabel(*in.node, label);
  else if (in.metadata)
    label = in.metadata->GetProperty(kNS_XMP, "Label");
  return label;
}

Tarvo::CString AuthorValue(const FieldInput& in) {
  Tarvo::CString key(kNS_XMP);
  key.Append(Tarvo::CString("#Authors"));
  return GetFieldDisplayString(in.node, in.metadata, key, FieldDisplayMode::ValueOnly);
}

Tarvo::CString KeywordsValue(const FieldInput& in) {
  return GetArrayDisplayString(in.metadata, kNS_Tessaline, "Keywords", Tarvo::CString());
}

Tarvo::CString DescriptionValue(const FieldInput& in) {
  return in.metadata ? in.metadata->GetProperty(kNS_Tessaline, "Caption") : Tarvo::CString();
}

Tarvo::CString CopyrightValue(const FieldInput& in) {
  if (!in.metadata)
    return Tarvo::CString();
  Tarvo::CString rights = in.metadata->GetDisplayString(kNS_DC, "rights");
  Tarvo::CString media = in.metadata->GetProperty(kNS_XMPDM, "Copyright");
  if (rights.NotEmpty() && media.NotEmpty()) {
    rights.Append('\n', 2);
    rights.Append(media);
    return rights;
  }
  return media.NotEmpty() ? media : rights;
}

Tarvo::CString ColorProfileValue(const FieldInput& in) {
  return DisplayKey(in, "FileColorProfile");
}

Tarvo::CString ColorModeValue(const FieldInput& in) {
  return GetColorModeDisplayString(in.node, in.metadata);
}

Tarvo::CString BitDepthValue(const FieldInput& in) { return DisplayKey(in, "FileBitDepth"); }
Tarvo::CString DocumentKindValue(const FieldInput& in) { return DisplayKey(in, "DocumentKind"); }

Tarvo::CString CreatorValue(const FieldInput& in) {
  return in.metadata ? in.metadata->GetProperty(kNS_XMP, "CreatorTool") : Tarvo::CString();
}

// Exposure time and aperture, then the bias and the speed.
Tarvo::CString ExposureValue(const FieldInput& in) {
  if (!in.metadata)
    return Tarvo::CString();
  Tarvo::CString exposure = DisplayKey(in, "Exposure");
  if (exposure.IsEmpty())
    return exposure;
  Tarvo::CString bias = in.metadata->GetDisplayStringForKey("ExposureBias");
  if (bias.NotEmpty())
    exposure = FillTemplate("$$$/Kelvra/Metadata/ExposureBiasTemplate=^0 ^1", exposure, bias);
  Tarvo::CString speed = in.metadata->GetDisplayString(kNS_EXIF, "ISOSpeedRatings");
  if (speed.NotEmpty())
    exposure = FillTemplate("$$$/Kelvra/Metadata/IsoTemplate=^0, ISO ^1", exposure, speed);
  return exposure;
}

Tarvo::CString FocalLengthValue(const FieldInput& in) {
  return in.metadata ? in.metadata->GetDisplayString(kNS_EXIF, "FocalLength") : Tarvo::CString();
}

// In the order in which keys are matched.
const FieldKey kFieldKeys[] = {
    {"name", NameValue, "$$$/Kelvra/Metadata/Label/Name=Name", kLabelName, false},
    {"date-created", DateCreatedValue, "$$$/Kelvra/Metadata/Label/DateCreated=Date Created",
     kLabelDate, true},
    {"BestDateCreated", DateCreatedValue, "$$$/Kelvra/Metadata/Label/DateCreated=Date Created",
     kLabelDate, true},
    {"date-modified", DateModifiedValue, "$$$/Kelvra/Metadata/Label/DateModified=Date Modified",
     kLabelDate, true},
    {"file-size", FileSizeValue, "$$$/Kelvra/Metadata/Label/FileSize=Size", kLabelLabelled, false},
    {"filesize", FileSizeValue, "$$$/Kelvra/Metadata/Label/FileSize=Size", kLabelLabelled, false},
    {"headline", HeadlineValue, "$$$/Kelvra/Metadata/Label/Headline=Headline", kLabelLabelled,
     false},
    {"opening-application", OpeningApplicationValue,
     "$$$/Kelvra/Metadata/Label/OpeningApp=Application", kLabelAlways, false},
    {"dimensions", DimensionsValue, "$$$/Kelvra/Metadata/Label/Dimensions=Dimensions",
     kLabelLabelled, false},
    {"dimensions-in-inches", DimensionsValue,
     "$$$/Kelvra/Metadata/Label/DimensionsInches=Dimensions (in inches)", kLabelLabelled, false},
    {"dimensions-in-cm", DimensionsValue,
     "$$$/Kelvra/Metadata/Label/DimensionsCms=Dimensions (in cm)", kLabelLabelled, false},
    {"orientation", OrientationValue, "$$$/Kelvra/Metadata/Label/Orientation=Orientation",
     kLabelLabelled, false},
    {"aspect-ratio", AspectRatioValue, "$$$/Kelvra/Metadata/Label/AspectRatio=Aspect Ratio",
     kLabelLabelled, false},
    {"label", LabelValue, "$$$/Kelvra/Metadata/Label/Label=Label", kLabelAlways, false},
    {"author", AuthorValue, "$$$/Kelvra/Metadata/Label/Author=Author", kLabelAlways, false},
    {"keywords", KeywordsValue, "$$$/Kelvra/Metadata/Label/Keywords=Keywords", kLabelAlways, false},
    {"description", DescriptionValue, "$$$/Kelvra/Metadata/Label/Description=Description",
     kLabelAlways, false},
    {"copyright", CopyrightValue, "$$$/Kelvra/Metadata/Label/Copyright=Copyright", kLabelAlways,
     false},
    {"color-profile", ColorProfileValue, "$$$/Kelvra/Metadata/Label/ColorProfile=Color Profile",
     kLabelAlways, true},
    {"colorProfile", ColorProfileValue, "$$$/Kelvra/Metadata/Label/ColorProfile=Color Profile",
     kLabelAlways, true},
    {"color-mode", ColorModeValue, "$$$/Kelvra/Metadata/Label/ColorMode=Color Mode", kLabelAlways,
     false},
    {"bit-depth", BitDepthValue, "$$$/Kelvra/Metadata/Label/Depth=Depth", kLabelAlways, false},
    {"document-kind", DocumentKindValue, "$$$/Kelvra/Metadata/Label/DocumentType=Document Type",
     kLabelAlways, false},
    {"DocumentKind", DocumentKindValue, "$$$/Kelvra/Metadata/Label/DocumentType=Document Type",
     kLabelAlways, false},
    {"creator", CreatorValue, "$$$/Kelvra/Metadata/Label/CreatedWithApplication=Created With",
     kLabelAlways, false},
    {"exposure", ExposureValue, "$$$/Kelvra/Metadata/Label/Exposure=Exposure", kLabelLabelled,
     false},
    {"focal-length", FocalLengthValue, "$$$/Kelvra/Metadata/Label/FocalLength=Focal Length",
     kLabelAlways, false},
};

// The short prefixes of the "#" form and their namespace URIs.
const char* const kPrefixes[][2] = {
    {"xml", kXMP_NS_XML},
    {"rdf", kXMP_NS_RDF},
    {"dc", kXMP_NS_DC},
    {"Iptc4xmpCore", kXMP_NS_IPTCCore},
    {"xap", kXMP_NS_XMP},
    {"pdf", kXMP_NS_PDF},
    {"tessaline", kXMP_NS_Tessaline},
    {"album", "http://ns.adobe.com/album/1.0/"},
    {"exif", kXMP_NS_EXIF},
    {"tiff", kXMP_NS_TIFF},
    {"png", kXMP_NS_PNG},
    {"jpeg", "http://ns.adobe.com/jpeg/1.0/"},
    {"jp2k", "http://ns.adobe.com/jp2k/1.0/"},
    {"gls", kXMP_NS_CameraRaw},
    {"xapmm", kXMP_NS_XMP_MM},
    {"xapt", "http://ns.adobe.com/xap/1.0/t/"},
    {"xaptpg", kXMP_NS_XMP_TPg},
    {"xapg", kXMP_NS_XMP_Graphics},
    {"xapgimg", kXMP_NS_XMP_Image},
};

// The value of a "namespace#property" key: a structure's fields as
// "path=value" joined by ";", an array's items joined by ",", any other
// property its display text.
Tarvo::CString GenericValue(const MetadataPtr& metadata, std::string_view prefix,
                            const std::string& property) {
  if (!metadata)
    return Tarvo::CString();
  std::string ns(prefix);
  for (const auto& p : kPrefixes) {
    if (EqualASCII(prefix, p[0], false)) {
      ns = p[1];
      break;
    }
  }
  const SXMPMeta& packet = metadata->GetXMP();
  unsigned options = 0;
  if (!packet.GetProperty(ns.c_str(), property.c_str(), nullptr, &options))
    return Tarvo::CString();
  std::string joined;
  if (options & kXMP_PropValueIsStruct) {
    SXMPIterator fields(packet, ns.c_str(), property.c_str(), kXMP_IterJustChildren);
    std::string path, value;
    for (bool first = true; fields.Next(nullptr, &path, &value, nullptr); first = false) {
      if (!first)
        joined += ';';
      joined += path;
      joined += '=';
      joined += value;
    }
    return Tarvo::CString::FromUTF8(joined);
  }
  if (options & kXMP_PropValueIsArray) {
    std::string item;
    for (int index = 1; packet.GetArrayItem(ns.c_str(), property.c_str(), index, &item, nullptr);
         ++index) {
      if (index > 1)
        joined += ',';
      joined += item;
      if (index == INT32_MAX)
        break;
    }
    return Tarvo::CString::FromUTF8(joined);
  }
  return metadata->GetDisplayString(ns.c_str(), property.c_str());
}

} // namespace

Tarvo::CString GetFieldDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                     const boost::shared_ptr<Metadata>& metadata,
                                     const Tarvo::CString& key, FieldDisplayMode mode) {
  const NodePtr nodeCopy = node;
  const MetadataPtr metadataCopy = metadata;
  const FieldInput in{nodeCopy, metadataCopy, key};
  const bool labelOnly = mode == FieldDisplayMode::LabelOnly;

  Tarvo::CString value, label;
  const FieldKey* field = nullptr;
  for (const FieldKey& f : kFieldKeys) {
    if (key.CompareASCII(f.key, false) == 0) {
      field = &f;
      break;
    }
  }
  if (field != nullptr) {
    if (!(labelOnly && field->skipForLabelOnly))
      value = field->value(in);
    bool showLabel = false;
    switch (field->labelClass) {
    case kLabelAlways:
      showLabel =
          labelOnly || ((mode == FieldDisplayMode::Tooltip || mode == FieldDisplayMode::Labelled) &&
                        value.NotEmpty());
      break;
    case kLabelLabelled:
      showLabel = labelOnly || (mode == FieldDisplayMode::Labelled && value.NotEmpty());
      break;
    case kLabelDate: showLabel = mode != FieldDisplayMode::ValueOnly; break;
    case kLabelName: showLabel = labelOnly || mode == FieldDisplayMode::Labelled; break;
    }
    if (showLabel)
      label = Tarvo::CString(field->label);
  } else {
    const std::string text = key.UTF8String();
    const std::size_t hash = text.find('#');
    if (hash == std::string::npos)
      return Tarvo::CString();
    const std::string property = text.substr(hash + 1);
    value = GenericValue(metadataCopy, std::string_view(text).substr(0, hash), property);
    if (labelOnly || ((mode == FieldDisplayMode::Tooltip || mode == FieldDisplayMode::Labelled) &&
                      value.NotEmpty()))
      label = Tarvo::CString::FromUTF8(property);
  }

  if (labelOnly)
    return label.ConvertZString();
  value.ConvertZString();
  if (label.IsEmpty())
    return value;
  Tarvo::CString pair = Localize("$$$/Kelvra/Metadata/LabelValuePair=^0: ^1");
  pair.ReplaceHatParam(0, label);
  pair.ReplaceHatParam(1, value);
  return pair;
}

Tarvo::CString GetFieldLabel(const Tarvo::CString& key) {
  return GetFieldDisplayString(nullptr, nullptr, key, FieldDisplayMode::LabelOnly);
}

} // namespace KelvraCore
