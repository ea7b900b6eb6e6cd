//===- wendlin/images/ResourceNameService.cpp - Named platform resources --===//

#include "wendlin/images/ResourceNameService.h"

#include <cstring>
#include <string>

namespace Wendlin {

// Resolves names by linear scans over the registered tables. Pair lookups go through lookupPair,
// one table after another, and the table with the first hit supplies the domain that goes with the
// numbers. String lookups then hand domain and numbers to the derived class's loadString, while
// findNameForValue runs the other way over a single array, matching value1 alone.
ResourceNameService::ResourceNameService(const ResourceTable* first) {
  appendTable(first);
}

void ResourceNameService::appendTable(const ResourceTable* table) {
  if (table) {
    fTables.append(table);
  }
}

// The outputs are written only on a hit, so a false result leaves entry and domain as the caller
// had them.
bool ResourceNameService::findEntry(const NbCore::String& name, const void*& entry, uint32_t& domain) const {
  const std::string bytes = name.encode();
  for (int32_t t = 0; t < fTables.size(); ++t) {
    const ResourceTable* table = fTables[t];
    for (const void* const* record = table->entries; record && *record; ++record) {
      // The record's address is read as that of a name pointer, its first member; a null name is
      // passed over without ending the list.
      const char* recordName = *static_cast<const char* const*>(*record);
      if (recordName && bytes == recordName) {
        entry = *record;
        domain = table->domain;
        return true;
      }
    }
  }
  return false;
}

bool ResourceNameService::findImageResource(const NbCore::String& name, uint32_t& domain, int32_t& value1,
                                            int32_t& value2) const {
  for (int32_t t = 0; t < fTables.size(); ++t) {
    if (lookupPair(fTables[t]->images, name, value1, value2)) {
      domain = fTables[t]->domain;
      return true;
    }
  }
  return false;
}

bool ResourceNameService::findString(const NbCore::String& name, NbCore::String& text) const {
  for (int32_t t = 0; t < fTables.size(); ++t) {
    int32_t value1 = 0;
    int32_t value2 = 0;
    if (lookupPair(fTables[t]->strings, name, value1, value2)) {
      // The first match decides: if loadString fails here, later tables with the same name are not
      // tried.
      return loadString(fTables[t]->domain, value1, value2, text);
    }
  }
  return false;
}

bool ResourceNameService::findNameForValue(const ResourcePair* pairs, int32_t value, NbCore::String& name) const {
  for (const ResourcePair* p = pairs; p && p->name; ++p) {
    if (p->value1 == value) {
      name = NbCore::String(p->name);
      return true;
    }
  }
  return false;
}

bool ResourceNameService::lookupPair(const ResourcePair* pairs, const NbCore::String& name, int32_t& value1,
                                     int32_t& value2) const {
  const std::string bytes = name.encode();
  for (const ResourcePair* p = pairs; p && p->name; ++p) {
    if (bytes == p->name) {
      value1 = p->value1;
      value2 = p->value2;
      return true;
    }
  }
  return false;
}

} // namespace Wendlin
