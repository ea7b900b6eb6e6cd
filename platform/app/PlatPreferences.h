//===- platform/app/PlatPreferences.h - The per-key preference store -----===//
//
// The user's preference store, in place of the system's per-application
// preference domains. Each domain is one XML property list in the
// Preferences folder (PreferencesFolder(), $XDG_CONFIG_HOME):
//
//   any host       "<domain>.plist"
//   this host      "ByHost/<domain>.<machine id>.plist"
//
// The machine id is the one in /etc/machine-id (else
// /var/lib/dbus/machine-id, else the host name).
//
// A domain is read from disk on its first use and kept in memory; writes
// change the memory at once (a later read sees them) and reach the disk at
// the next SynchronizePreferences. A file is written 0600 to a temporary
// name in the same folder, synced and renamed over the old one, so a failed
// save never leaves a cut-short file behind. A file that cannot be read as
// a property list is renamed aside ("<file>.damaged", then ".damaged-2" and
// so on) with a line on standard error, and the domain starts empty: a
// damaged file is never overwritten unseen.
//
// The reader takes the property-list elements dict, array, key, string,
// integer, real, true, false, date and data inside an optional plist
// element. It refuses entity declarations (the parser loads no external
// entity), files over kMaxPropertyListBytes and nesting deeper than
// kMaxPropertyListDepth.
//
// A domain name is a plain leaf: "", ".", "..", names starting with ".",
// and names holding "/" or NUL are refused.
//
// Thread-safe: one lock guards the domains in memory.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATPREFERENCES_H
#define PLATFORM_APP_PLATPREFERENCES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::app {

/// One value of a property list. Strings are UTF-8; a date is kept as its
/// text.
class PrefValue {
public:
  enum class Kind : uint8_t { String, Integer, Real, Boolean, Date, Data, Array, Dictionary };
  using Array = std::vector<PrefValue>;
  using Dictionary = std::map<std::string, PrefValue>;

  // Construction
  PrefValue() : fKind(Kind::String) {}
  static PrefValue String(std::string text);
  static PrefValue Integer(int64_t value);
  static PrefValue Real(double value);
  static PrefValue Boolean(bool value);
  static PrefValue Date(std::string text);
  static PrefValue Data(std::string bytes);
  static PrefValue MakeArray(Array items = {});
  static PrefValue MakeDictionary(Dictionary entries = {});

  // Accessors: each is meaningful for its own kind only.
  Kind GetKind() const { return fKind; }
  bool Is(Kind kind) const { return fKind == kind; }
  const std::string& Text() const { return fText; } // String, Date, Data
  int64_t IntegerValue() const { return fInteger; }
  double RealValue() const { return fReal; }
  bool BooleanValue() const { return fInteger != 0; }
  const Array& Items() const { return fArray; }
  Array& Items() { return fArray; }
  const Dictionary& Entries() const { return fDictionary; }
  Dictionary& Entries() { return fDictionary; }

  bool operator==(const PrefValue& other) const;
  bool operator!=(const PrefValue& other) const { return !(*this == other); }

private:
  Kind fKind;
  std::string fText;
  int64_t fInteger = 0;
  double fReal = 0.0;
  Array fArray;
  Dictionary fDictionary;
};

constexpr std::size_t kMaxPropertyListBytes = 16u * 1024 * 1024;
constexpr int kMaxPropertyListDepth = 64;

// Property lists ----------------------------------------------------------------------

/// Reads a property list whose top value is a dictionary; false (and error
/// says why, when given) for anything else.
bool ParsePropertyList(std::string_view xml, PrefValue& out, std::string* error = nullptr);
/// The XML text of a property list holding value.
std::string WritePropertyList(const PrefValue& value);

// Domains -----------------------------------------------------------------------------

enum class PrefHost : uint8_t { Any, Current };

/// Whether name may name a domain (see the header comment).
bool IsValidPreferenceDomain(std::string_view name);
/// The id of this machine as it appears in by-host file names.
std::string MachineId();
/// The file that holds a domain; "" for an invalid domain or when there is
/// no Preferences folder.
std::string PreferenceDomainFile(std::string_view domain, PrefHost host = PrefHost::Any);

/// The value of key, when the domain holds one.
std::optional<PrefValue> CopyPreference(std::string_view domain, std::string_view key,
                                        PrefHost host = PrefHost::Any);
/// Sets key (null: removes it) in memory; false for an invalid domain.
bool SetPreference(std::string_view domain, std::string_view key, const PrefValue* value,
                   PrefHost host = PrefHost::Any);
/// The domain's keys, in order.
std::vector<std::string> PreferenceKeys(std::string_view domain, PrefHost host = PrefHost::Any);
/// Writes the domain when it has changes; without changes it is read again
/// from disk, so that another program's writes are seen. False when the
/// write failed (the changes stay pending) or the domain is invalid.
bool SynchronizePreferences(std::string_view domain, PrefHost host = PrefHost::Any);
/// Forgets every domain in memory, pending changes included (tests, and a
/// Preferences folder that moved).
void ForgetPreferences();

} // namespace plat::app

#endif
