//===- framework/runtime/CObjID.cpp - The identifier table ----------------===//
#include "framework/runtime/CObjID.h"

#include "framework/runtime/CSymbolTable.h"
#include "framework/text/CString.h"

namespace Tarvo {
namespace {

struct IdentifierTable {
  CSymbolTable<uint32_t> names{1021};
  // Each holds the next free number of its kind.
  uint32_t objects = 65536;
  uint32_t menus = 16000;
  uint32_t items = 32768;
};

IdentifierTable& ObjIDTable() {
  static IdentifierTable table;
  return table;
}

} // namespace

CObjID::CObjID(const char* name) { AssignObjID(name, 1, 0); }

CObjID::CObjID(const char* name, unsigned long count, unsigned long offset) {
  AssignObjID(name, count, offset);
}

void CObjID::AssignObjID(const char* name, unsigned long count, unsigned long offset) {
  fValue = Intern(Kind::Object, name, count, offset);
}

uint32_t CObjID::Intern(Kind kind, const char* name, unsigned long count, unsigned long offset) {
  if (name == nullptr || *name == 0)
    return 0;
  IdentifierTable& t = ObjIDTable();
  uint32_t stored;
  if (t.names.Find(name, stored))
    return stored + static_cast<uint32_t>(offset);
  uint32_t& counter = kind == Kind::Menu ? t.menus : kind == Kind::Item ? t.items : t.objects;
  uint32_t value = counter + static_cast<uint32_t>(offset);
  t.names.Add(name, counter, true);
  counter += static_cast<uint32_t>(count);
  return value;
}

uint32_t CObjID::NameToIDValue(const char* name) {
  uint32_t stored = 0;
  return ObjIDTable().names.Find(name, stored) ? stored : 0;
}

bool CObjID::EqualsName(const char* name) const {
  if (name == nullptr || *name == 0)
    return fValue == 0;
  uint32_t stored;
  return ObjIDTable().names.Find(name, stored) && stored == fValue;
}

const char* CObjID::GetName(unsigned long& length) const {
  struct Search {
    uint32_t value;
    const char* name = nullptr;
    unsigned long length = 0;
  } search{fValue};
  ObjIDTable().names.Enumerate(
      [](const char* name, unsigned long len, const uint32_t& value, void* context) {
        auto* s = static_cast<Search*>(context);
        if (value != s->value)
          return true;
        s->name = name;
        s->length = len;
        return false;
      },
      &search);
  length = search.length;
  return search.name;
}

CString CObjID::GetNameString() const {
  unsigned long length = 0;
  const char* name = GetName(length);
  CString s;
  if (name != nullptr)
    s.AssignUTF8(reinterpret_cast<const unsigned char*>(name), 0, length);
  return s;
}

} // namespace Tarvo
