// MetadataStructures.cpp - fuzzes the readers of structured metadata and
// the typed-date checks: parses the input as a packet and reads every
// structure array, document structure and swatch from it, writes the
// structures it read into a writable copy and reads them back (they must
// come back unchanged), and runs the date parsers and the digit test over
// the input as text and over the packet's simple values. Nothing may throw
// (except the XMP library's errors where the writers let them through) or
// trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/metadata/DateFormatting.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/IptcExtStruct.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"
#include "core/metadata/StructArrays.h"
#include "platform/xmp/XmpMeta.h"

using namespace KelvraCore;

namespace {

void ReadText(const Tarvo::CString& text) {
  Tarvo::CString iso;
  ParseUserDate(text, &iso);
  DisplayDateToXMP(text);
  FormatDateString(text);
  Tarvo::CString digits(text);
  NormalizeNonNegativeInteger(digits);
  Tarvo::CString value(text);
  ArtworkOrObjectDetails artwork;
  artwork.ValidateFieldValue("AODateCreated", value, false);
}

std::string Fields(const IptcExtStructList& items) {
  std::string out;
  for (const IptcExtStructPtr& item : items)
    for (uint32_t i = 0; i < item->GetFieldCount(); ++i)
      out += item->GetFieldValue(item->GetFieldName(i)).UTF8String() + '\x1f';
  return out;
}

void ReadStructures(const boost::shared_ptr<Metadata>& metadata) {
  const Metadata& m = *metadata;
  static const char* const kArrays[][2] = {
      {kNS_IPTCExt, "LocationShown"},  {kNS_IPTCExt, "LocationCreated"},
      {kNS_IPTCExt, "RegistryId"},     {kNS_IPTCExt, "ArtworkOrObject"},
      {kNS_PLUS, "ImageSupplier"},     {kNS_PLUS, "ImageCreator"},
      {kNS_PLUS, "CopyrightOwner"},    {kNS_PLUS, "Licensor"},
      {kNS_IPTCExt, "PersonInImage"}};
  MutableMetadata copy(metadata);
  for (const auto& a : kArrays) {
    IptcExtStructList items;
    if (ReadStructArray(m, a[0], a[1], items) && !items.empty()) {
      // What was read whole is written and read back unchanged.
      if (copy.WriteStructArray(a[0], a[1], items)) {
        IptcExtStructList again;
        if (!ReadStructArray(copy, a[0], a[1], again) || Fields(again) != Fields(items))
          __builtin_trap();
      }
    }
  }
  IptcExtStructList licensors, artworks;
  if (ReadLicensorDetails(m, kNS_PLUS, "Licensor", licensors))
    copy.WriteLicensorDetails(kNS_PLUS, "Licensor", licensors);
  if (ReadArtworkOrObjectDetails(m, kNS_IPTCExt, "ArtworkOrObject", artworks)) {
    copy.WriteArtworkOrObjectDetails(kNS_IPTCExt, "ArtworkOrObject", artworks);
    ReadArtworkOrObjectDetails(copy, kNS_IPTCExt, "ArtworkOrObject", artworks);
  }

  std::vector<Tarvo::CString> paths;
  GetIngredientFilePaths(m, paths);
  for (const Tarvo::CString& p : paths)
    if (p.UTF8String().find('\0') != std::string::npos)
      __builtin_trap();
  HasReferencedIngredients(m);
  std::vector<FontEntry> fonts;
  GetDocumentFonts(m, fonts);
  std::vector<SwatchEntry> swatches, names;
  GetSwatches(m, swatches);
  GetSwatchNames(m, names);
  std::vector<PlateEntry> plates;
  GetPlateNames(m, plates, swatches);
}

// The writer over a few of the packet's own values.
void WriteValues(const boost::shared_ptr<Metadata>& metadata,
                 const std::vector<Tarvo::CString>& values) {
  static const char* const kProperties[][2] = {
      {kNS_XMPRights, "Marked"}, {kNS_DC, "rights"},          {kNS_XMPDM, "Copyright"},
      {kNS_IPTCExt, "Event"},    {kNS_IPTCCore, "CiEmailWork"}, {kNS_DC, "subject"},
      {kNS_XMP, "Authors"},      {kNS_DC, "title"},           {kNS_XMP, "Label"}};
  MutableMetadata copy(metadata);
  std::size_t n = 0;
  for (const Tarvo::CString& v : values) {
    const auto& p = kProperties[n++ % (sizeof kProperties / sizeof kProperties[0])];
    try {
      copy.SetProperty(p[0], p[1], v, n % 2 == 0);
    } catch (const XMP_Error&) {
    }
    MutableMetadata::ToDisplayLineBreaks(v);
    if (n >= 32)
      break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, [] {
    unsetenv("LC_ALL");
    setenv("LC_TIME", "en_US.UTF-8", 1);
    setenv("TZ", "UTC", 1);
  });
  if (size > plat::xmp::kMaxPacketBytes)
    return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (size <= 256)
    ReadText(Tarvo::CString::FromUTF8(std::string(bytes, size)));

  auto metadata = boost::make_shared<Metadata>(bytes, size);
  ReadStructures(metadata);

  std::vector<Tarvo::CString> values;
  try {
    SXMPIterator walk(metadata->GetXMP(), kXMP_IterJustLeafNodes);
    std::string value;
    while (walk.Next(nullptr, nullptr, &value, nullptr) && values.size() < 64)
      values.push_back(Tarvo::CString::FromUTF8(value));
  } catch (const XMP_Error&) {
  }
  for (const Tarvo::CString& v : values)
    ReadText(v);
  WriteValues(metadata, values);
  return 0;
}
