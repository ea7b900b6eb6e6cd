//===- wendlin/images/ResourceNameService.h - Named platform resources ----===//
//
// A resource table maps names to platform resource identifiers: named
// records, image resources and string resources, each pair a name and two
// numbers whose meaning is the platform's. The ResourceNameService searches
// the tables registered with it in the order they came (the first hit wins);
// names compare byte by byte in UTF-8, letter case counting. Tables are
// constant data of the code that registers them and are never removed.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_IMAGES_RESOURCENAMESERVICE_H
#define WENDLIN_IMAGES_RESOURCENAMESERVICE_H

#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/String.h"

namespace Wendlin {

/// One entry of a pair array; an array ends at the first null name.
struct ResourcePair {
  const char* name;
  int32_t value1;
  int32_t value2;
};

struct ResourceTable {
  uint32_t domain;
  /// Null-terminated list of records whose first member is a name; or null.
  const void* const* entries;
  const ResourcePair* images;
  const ResourcePair* strings;
};

class ResourceNameService {
public:
  explicit ResourceNameService(const ResourceTable* first);
  virtual ~ResourceNameService() = default;

  void appendTable(const ResourceTable* table);
  int32_t tableCount() const { return fTables.size(); }

  virtual bool findEntry(const NbCore::String& name, const void*& entry, uint32_t& domain) const;
  virtual bool findImageResource(const NbCore::String& name, uint32_t& domain, int32_t& value1,
                                 int32_t& value2) const;
  /// The text that loadString gives for the first string pair of the name.
  virtual bool findString(const NbCore::String& name, NbCore::String& text) const;
  virtual bool findNameForValue(const ResourcePair* pairs, int32_t value, NbCore::String& name) const;
  virtual bool loadString(uint32_t domain, int32_t value1, int32_t value2, NbCore::String& text) const = 0;
  virtual bool lookupPair(const ResourcePair* pairs, const NbCore::String& name, int32_t& value1,
                          int32_t& value2) const;

private:
  NbCore::SimpleArray<const ResourceTable*> fTables;
};

} // namespace Wendlin

#endif
