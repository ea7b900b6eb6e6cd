//===- framework/runtime/CObjID.h - Interned object identifiers -----------===//
//
// Every command, menu, message kind, view and notification is named by an
// identifier: one 32-bit number, cheap to copy and compare. The first use
// of a name interns it in the process's identifier table and hands out the
// next free number of its kind; the same name gives the same number for
// the rest of the run. Numbers differ between runs and are never stored.
//
// Ranges: menu identifiers from 16000, item identifiers from 32768, all
// others from 65536; 0 is the null identifier. The three kinds share one
// table, so a name keeps the number of the kind it was first interned as.
// A name may reserve count consecutive numbers; offset picks one of them.
//
// The table carries no lock: intern on the main thread or during static
// initialisation. Only its creation on first use is guarded.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_COBJID_H
#define FRAMEWORK_RUNTIME_COBJID_H

#include <compare>
#include <concepts>
#include <cstdint>

namespace Tarvo {

class CString;

class CObjID {
public:
  // Construction
  constexpr CObjID() = default;
  /// A raw value, not interned.
  template <std::integral I>
  explicit constexpr CObjID(I value) : fValue(static_cast<uint32_t>(value)) {}
  /// The name's number; interns it (one number) when new. Null or empty: 0.
  explicit CObjID(const char* name);
  CObjID(const char* name, unsigned long count, unsigned long offset);

  void AssignObjID(const char* name, unsigned long count, unsigned long offset);

  // Value
  constexpr uint32_t Value() const { return fValue; }
  friend constexpr bool operator==(CObjID, CObjID) = default;
  friend constexpr auto operator<=>(CObjID, CObjID) = default;

  // Names
  /// The number stored for the name, 0 when never interned. Does not intern.
  static uint32_t NameToIDValue(const char* name);
  /// True when this is exactly the name's stored number (null or empty
  /// names equal only the null identifier).
  bool EqualsName(const char* name) const;
  /// The name whose stored number equals this identifier, pointing into the
  /// table, or null with length 0. Linear in the number of names.
  const char* GetName(unsigned long& length) const;
  CString GetNameString() const;

  // Ranges
  bool InRange(const CObjID& low, const CObjID& high) const {
    return low.fValue <= fValue && fValue <= high.fValue;
  }
  long GetOffset(const CObjID& base) const {
    return static_cast<long>(fValue) - static_cast<long>(base.fValue);
  }
  static constexpr bool IsMenuID(unsigned long value) { return value >= 16000 && value <= 32766; }

protected:
  enum class Kind { Object, Menu, Item };
  static uint32_t Intern(Kind kind, const char* name, unsigned long count, unsigned long offset);

  uint32_t fValue = 0;
};

class CMenuID : public CObjID {
public:
  constexpr CMenuID() = default;
  template <std::integral I> explicit constexpr CMenuID(I value) : CObjID(value) {}
  explicit CMenuID(const char* name) { AssignMenuID(name, 1, 0); }
  CMenuID(const char* name, unsigned long count, unsigned long offset) {
    AssignMenuID(name, count, offset);
  }
  void AssignMenuID(const char* name, unsigned long count, unsigned long offset) {
    fValue = Intern(Kind::Menu, name, count, offset);
  }
};

class CItemID : public CObjID {
public:
  constexpr CItemID() = default;
  template <std::integral I> explicit constexpr CItemID(I value) : CObjID(value) {}
  explicit CItemID(const char* name) { AssignItemID(name, 1, 0); }
  CItemID(const char* name, unsigned long count, unsigned long offset) {
    AssignItemID(name, count, offset);
  }
  void AssignItemID(const char* name, unsigned long count, unsigned long offset) {
    fValue = Intern(Kind::Item, name, count, offset);
  }
};

} // namespace Tarvo

#endif
