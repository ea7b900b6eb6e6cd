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
  uint32_t* counter = kind == Kind::Menu ? &t.menus : kind == Kind::Item ? &t.items : &t.objects;
  // Menus or items whose range is used up (32766 and 65535 its last
  // numbers) take theirs from the others' counter: past the menus' range
  // lie the items', past the items' the others', and a number handed out
  // twice would give back the wrong name.
  const uint64_t end = kind == Kind::Menu ? 32767 : kind == Kind::Item ? 65536 : UINT64_MAX;
  if (uint64_t(*counter) + count > end)
    counter = &t.objects;
  uint32_t& next = *counter;
  uint32_t value = next + static_cast<uint32_t>(offset);
  t.names.Add(name, next, true);
  next += static_cast<uint32_t>(count);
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
