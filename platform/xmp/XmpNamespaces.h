//===- platform/xmp/XmpNamespaces.h ---------------------------------------===//
//
// The process-wide namespace registry, the standard alias table and the list of
// properties the utilities treat as internal.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPNAMESPACES_H
#define PLATFORM_XMP_XMPNAMESPACES_H

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::xmp {

// A property name that stands for another: the whole of it (arrayForm 0), or
// item 1 of an array of form arrayForm, or the x-default item when arrayForm
// has the alt-text bit.
struct Alias {
  const char* actualNS;
  const char* actualName; // "prefix:local"
  std::uint32_t arrayForm;
};

// The registry maps namespace URIs to prefixes one to one. It only grows, so
// a prefix seen once stays valid for the life of the process. All members are
// safe to call from any thread.
class Namespaces {
public:
  // The registered prefix of `uri` (no colon), or "" when unknown.
  static std::string PrefixOf(std::string_view uri);
  // The URI registered for `prefix` (no colon), or "" when unknown.
  static std::string UriOf(std::string_view prefix);
  // Registers `uri` under `suggested` or, when that prefix is taken, under a
  // derived one; an already registered URI keeps its prefix. Returns the
  // prefix in use. Throws for an empty URI or an invalid prefix.
  static std::string Register(std::string_view uri, std::string_view suggested);

  // The alias that `qualifiedName` ("prefix:local") is, or null.
  static const Alias* FindAlias(std::string_view qualifiedName);
  // Calls `visit` for every alias whose own name is in namespace `uri`.
  template <typename F> static void ForEachAliasIn(std::string_view uri, F visit);

  // Whether a top-level property is one that the append and remove utilities
  // leave alone unless asked for all properties (document identity, image
  // structure, dates that the file itself keeps).
  static bool IsInternal(std::string_view uri, std::string_view qualifiedName);

  // XML name checks.
  static bool IsValidNCName(std::string_view name);

private:
  static const Alias* AliasTable(std::size_t* count, const char* const** names);
};

template <typename F> void Namespaces::ForEachAliasIn(std::string_view uri, F visit) {
  std::size_t count = 0;
  const char* const* names = nullptr;
  const Alias* table = AliasTable(&count, &names);
  std::string prefix = PrefixOf(uri);
  if (prefix.empty())
    return;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view n(names[i]);
    if (n.size() > prefix.size() && n.substr(0, prefix.size()) == prefix && n[prefix.size()] == ':')
      visit(names[i], table[i]);
  }
}

} // namespace plat::xmp

#endif // PLATFORM_XMP_XMPNAMESPACES_H
