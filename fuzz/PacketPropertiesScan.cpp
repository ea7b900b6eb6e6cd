// PacketPropertiesScan.cpp - fuzzes the tree-less reading of a packet's
// top-level properties against the whole parse: whenever the reading
// answers, the packet must parse and every answer must be the tree's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "platform/xmp/XmpMeta.h"

using KelvraCore::Metadata;
using KelvraCore::PacketProperties;
using KelvraCore::PacketReading;

namespace {

// The reading is built from this list and the comparison loop walks it, so a property added here
// is both requested and checked. The static vector is filled on the first call, and the reference
// stays valid afterwards.
const std::vector<std::pair<std::string, std::string>>& Asked() {
  static const std::vector<std::pair<std::string, std::string>> asked = {
      {KelvraCore::kNS_EXIF, "ISOSpeedRatings"}, {KelvraCore::kNS_EXIF, "ExposureTime"},
      {KelvraCore::kNS_EXIF, "FNumber"},         {KelvraCore::kNS_EXIF, "FocalLength"},
      {KelvraCore::kNS_TIFF, "Model"},           {KelvraCore::kNS_DC, "title"},
      {KelvraCore::kNS_DC, "creator"},           {KelvraCore::kNS_XMP, "Rating"},
      {KelvraCore::kNS_XMP, "Label"},            {KelvraCore::kNS_DC, "subject"},
  };
  return asked;
}

// Copies the values in list order, so comparing two results with != catches a differing count,
// order or byte.
std::vector<std::string> Strings(const Metadata::ValueList& list) {
  std::vector<std::string> out;
  for (const Tarvo::CString& s : list)
    out.push_back(s.UTF8String());
  return out;
}

// Prints the property before aborting, because the abort alone would not tell which comparison
// failed.
[[noreturn]] void Differ(const char* what, const std::string& name) {
  std::fprintf(stderr, "the reading and the parse differ: %s %s\n", what, name.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > plat::xmp::kMaxPacketBytes)
    return 0;
  static const PacketReading reading(Asked(), true);
  const char* packet = reinterpret_cast<const char*>(data);
  const std::unique_ptr<PacketProperties> read = reading.Read(packet, size);
  // Null means the reading declined to answer, which is allowed even for a packet the parse
  // accepts. Only the other direction is checked: an answer for a packet the parse refuses is a
  // failure.
  if (!read)
    return 0;
  const Metadata whole(packet, size);
  if (whole.ParseFailed())
    Differ("a packet the parse refuses was read", "");
  for (const auto& [ns, name] : Asked()) {
    // The single value and the value list come from separate getters, so one can differ while the
    // other agrees.
    if (read->GetProperty(ns.c_str(), name.c_str()).UTF8String() !=
        whole.GetProperty(ns.c_str(), name.c_str()).UTF8String())
      Differ("value", name);
    if (Strings(read->GetPropertyValues(ns.c_str(), name.c_str())) !=
        Strings(whole.GetPropertyValues(ns.c_str(), name.c_str())))
      Differ("values", name);
  }
  // Keywords have their own getter on both sides, so the loop above does not cover them.
  if (Strings(read->GetKeywords()) != Strings(whole.GetKeywords()))
    Differ("keywords", "");
  return 0;
}
