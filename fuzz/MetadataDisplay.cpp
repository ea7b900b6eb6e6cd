// MetadataDisplay.cpp - fuzzes the display texts of metadata: the input
// gives a node (its name, size, dates, rating, orientation, quick-metadata
// values and descriptors) and an XMP packet; every (namespace, property)
// pair of the display rules, every property the packet holds and every
// field key then go through GetMetadataDisplayString, and every field key
// through GetFieldDisplayString in the four modes. Only the
// XMP library's errors of the language-text, structure and "#" reads may
// leave these calls; anything else, or a sanitizer report, is a finding.
//
// Input: byte 0 flags (1 node, 2 metadata, 4 quick metadata loaded, 8
// container, 16 MIME type known; the top two bits are the display
// options), bytes 1-8 numbers for the node, then the node's name up to a
// line feed, then the packet. Seeds are in fuzz/seeds/fuzz-metadata-display.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/metadata/DisplayRules.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/GloamSettings.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/tests/FakeNode.h"
#include "platform/xmp/XmpMeta.h"

using namespace KelvraCore;

namespace {

const char* const kFieldKeys[] = {"name",
                                  "date-created",
                                  "BestDateCreated",
                                  "date-modified",
                                  "file-size",
                                  "filesize",
                                  "headline",
                                  "opening-application",
                                  "dimensions",
                                  "dimensions-in-inches",
                                  "dimensions-in-cm",
                                  "orientation",
                                  "aspect-ratio",
                                  "label",
                                  "author",
                                  "keywords",
                                  "description",
                                  "copyright",
                                  "color-profile",
                                  "colorProfile",
                                  "color-mode",
                                  "bit-depth",
                                  "document-kind",
                                  "DocumentKind",
                                  "creator",
                                  "exposure",
                                  "focal-length",
                                  "tiff#Make",
                                  "dc#subject",
                                  "exif#Flash",
                                  "Iptc4xmpCore#CreatorContactInfo",
                                  "xap#Rating",
                                  "gls#ToneCurve",
                                  "xapmm#DocumentID",
                                  "http://ns.adobe.com/exif/1.0/#ISOSpeedRatings",
                                  "nothing-known"};

boost::shared_ptr<KelvraNode> MakeNode(uint8_t flags, const uint8_t* numbers,
                                       const std::string& name) {
  auto node = fake_node::MakeFakeNode();
  node->quickMetadataLoaded = (flags & 4) != 0;
  node->isContainer = (flags & 8) != 0;
  node->mimeTypeLoaded = (flags & 16) != 0;
  node->mimeType = Tarvo::CString::FromUTF8(name);
  node->name = node->physicalFileName = Tarvo::CString::FromUTF8(name);
  int32_t n[8];
  for (int i = 0; i < 8; ++i)
    n[i] = static_cast<int8_t>(numbers[i]) * (i % 2 ? 1000003 : 7);
  node->size = static_cast<uint64_t>(static_cast<int64_t>(n[0])) << (numbers[1] % 40);
  node->rating = n[2];
  node->rotation = static_cast<uint16_t>(n[3]);
  node->width = n[4];
  node->height = n[5];
  node->xResolution = static_cast<uint32_t>(n[6]);
  node->yResolution = static_cast<uint32_t>(n[7]);
  node->hasCrop = numbers[0] % 3;
  node->hasRawSettings = numbers[1] % 3;
  node->canSetXmp = numbers[2] % 3;
  node->label = node->colorProfile = node->bitDepth = Tarvo::CString::FromUTF8(name);
  node->colorMode = n[1];
  node->hasCreationDate = node->hasModificationDate = (numbers[3] & 1) != 0;
  XMP_DateTime date;
  date.year = n[0] * 3;
  date.month = numbers[4] % 14;
  date.day = numbers[5] % 33;
  date.hour = numbers[6] % 25;
  date.hasDate = date.hasTime = true;
  node->creationDate = node->modificationDate = node->bestCreationDate = date;
  node->openerName = Tarvo::CString::FromUTF8(name);
  return node;
}

template <class F> void Allowed(F f) {
  try {
    f();
  } catch (const XMP_Error&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9 || size > plat::xmp::kMaxPacketBytes)
    return 0;
  const uint8_t flags = data[0];
  const uint8_t* numbers = data + 1;
  const uint8_t* rest = data + 9;
  const size_t restSize = size - 9;
  const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(rest, '\n', restSize));
  const size_t nameSize = lf ? static_cast<size_t>(lf - rest) : 0;
  const std::string name(reinterpret_cast<const char*>(rest), nameSize);
  const char* packet = reinterpret_cast<const char*>(rest) + (lf ? nameSize + 1 : 0);
  const size_t packetSize = restSize - (lf ? nameSize + 1 : 0);

  boost::shared_ptr<KelvraNode> node;
  if (flags & 1)
    node = MakeNode(flags, numbers, name);
  boost::shared_ptr<Metadata> metadata;
  if (flags & 2)
    metadata = boost::make_shared<Metadata>(packet, packetSize);

  // Every pair of the rule tables, and every field key of the dispatch.
  const display::RuleTables& tables = display::GetRuleTables();
  for (int ns = 0; ns < display::kRuleNamespaceCount; ++ns) {
    for (const display::Rule& rule : tables.properties[ns]) {
      Allowed([&] {
        GetMetadataDisplayString(node, metadata, display::GetRuleNamespaceURI(ns), rule.name,
                                 flags >> 6);
      });
    }
  }
  for (const display::Rule& rule : tables.keys) {
    GetMetadataDisplayString(node, metadata, "", rule.name, flags >> 6);
    GetMetadataDisplayStringForKey(node, metadata, rule.name);
  }

  // Every property the packet holds, under its own namespace.
  if (metadata) {
    std::vector<std::pair<std::string, std::string>> properties;
    Allowed([&] {
      SXMPIterator walk(metadata->GetXMP(), kXMP_IterJustLeafNodes | kXMP_IterOmitQualifiers);
      std::string ns, path;
      while (walk.Next(&ns, &path, nullptr, nullptr) && properties.size() < 256)
        properties.emplace_back(ns, path);
    });
    for (const auto& property : properties) {
      const std::string& ns = property.first;
      const std::string& path = property.second;
      Allowed(
          [&] { GetMetadataDisplayString(node, metadata, ns.c_str(), path.c_str(), flags >> 6); });
      Allowed([&] { metadata->GetDisplayString(ns.c_str(), path.c_str()); });
    }
    HasGloamSettings(nullptr, metadata);
    HasGloamCrop(nullptr, metadata);
  }
  HasGloamSettings(node, metadata);
  HasGloamCrop(node, metadata);

  for (const char* key : kFieldKeys) {
    for (uint32_t mode = 0; mode < 4; ++mode)
      Allowed([&] {
        GetFieldDisplayString(node, metadata, Tarvo::CString(key),
                              static_cast<FieldDisplayMode>(mode));
      });
  }
  return 0;
}
