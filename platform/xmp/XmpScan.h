//===- platform/xmp/XmpScan.h - Some properties of a packet, tree-less ----===//
//
// A reader that wants a few top-level properties of many packets (the
// values a list of items is filtered by) need not build each packet's tree:
// ScanTopProperties streams the packet once and keeps only those
// properties, answering what the parse (Meta::parse with no options) and
// the property calls on its tree would.
//
// It follows the RDF forms that packets written by the serializer take.
// Where a packet holds anything else (a form it does not follow, or an
// error the parse would refuse the packet for), it says so and leaves the
// answer to the whole parse: its answers are never a guess.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPSCAN_H
#define PLATFORM_XMP_XMPSCAN_H

#include <cstddef>
#include <string>
#include <vector>

namespace plat::xmp {

/// A top-level property by its namespace URI and local name: its own name,
/// not an alias of it.
struct ScanTarget {
  std::string ns;
  std::string local;
};

/// What the packet holds of a target.
struct ScannedProperty {
  enum Form : unsigned char { kAbsent, kSimple, kArray };
  Form form = kAbsent;
  /// A simple property's value.
  std::string value;
  /// An array's item values in the tree's order (a language alternative
  /// with its "x-default" item first). Each item is simple.
  std::vector<std::string> items;
};

/// Reads the targets from the packet into out, one entry for each target in
/// order. False when the packet is not one this reading follows (then out
/// is unspecified): a property of a target that is a struct or holds
/// composite items, an alias property, a Dublin Core array written as a
/// simple value, a nested description, a qualified value, a namespace not
/// yet registered, UTF-16 text, or a packet the parse would refuse.
bool ScanTopProperties(const char* buffer, std::size_t length,
                       const std::vector<ScanTarget>& targets, std::vector<ScannedProperty>& out);

/// ScanTopProperties read by the XML library's parser alone. ScanTopProperties
/// reads the serializer's packets with a tokeniser of its own and leaves the
/// rest to that parser; both answer alike, which its tests check with this.
bool ScanTopPropertiesByParser(const char* buffer, std::size_t length,
                               const std::vector<ScanTarget>& targets,
                               std::vector<ScannedProperty>& out);

} // namespace plat::xmp

#endif // PLATFORM_XMP_XMPSCAN_H
