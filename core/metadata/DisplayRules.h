//===- core/metadata/DisplayRules.h - Rule tables of the display dispatch -===//
//
// Internal to the metadata library: the shape of one display rule and the
// tables that the rule files (generic, camera, rights, file and raw-setting
// rules) contribute to the dispatch of GetMetadataDisplayString. A rule is
// a function with a constant argument (a separator key, a vocabulary), so
// the tables hold only pointers to static data; they are built once and
// only read afterwards.
//
// A rule answers a localised-string key, a text already localised (a
// filled template) or a stored value; the dispatch converts the result
// with ConvertZString at the end.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_DISPLAYRULES_H
#define CORE_METADATA_DISPLAYRULES_H

#include <cstdint>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

namespace display {

/// What a rule is asked for. Holds references: valid for one call only.
struct RuleInput {
  const boost::shared_ptr<KelvraNode>& node;
  const boost::shared_ptr<Metadata>& metadata;
  const char* ns;       ///< null for a field key
  const char* property; ///< the property or key as the caller spelled it
  uint32_t options;
};

typedef Tarvo::CString (*RuleFunction)(const RuleInput& in, const void* arg);

struct Rule {
  const char* name; ///< property name or field key
  RuleFunction run;
  const void* arg;
};

/// The namespaces that have rules of their own.
enum RuleNamespace : int {
  kRulesXMP,
  kRulesTessaline,
  kRulesTIFF,
  kRulesEXIF,
  kRulesXMPDM,
  kRulesXMPRights,
  kRulesIPTCCore,
  kRulesIPTCExt,
  kRulesPLUS,
  kRulesRawSettings,
  kRuleNamespaceCount,
};

/// The tables being built: rules per namespace and field-key rules.
struct RuleTables {
  std::vector<Rule> properties[kRuleNamespaceCount];
  std::vector<Rule> keys;
};

/// The sorted tables, made on first use (also for tests and fuzzing, which
/// walk every rule), and the namespace URI of each RuleNamespace.
const RuleTables& GetRuleTables();
const char* GetRuleNamespaceURI(int ns);

// Each rule file adds its rules (called once, while the tables are built).
void AddGenericRules(RuleTables& tables);
void AddCameraRules(RuleTables& tables);
void AddRightsRules(RuleTables& tables);
void AddFileRules(RuleTables& tables);

// Generic rules the rule files share --------------------------------------------
/// The stored value of a simple property; "" when absent or not simple.
Tarvo::CString TextRule(const RuleInput& in, const void* arg = nullptr);
/// GetArrayDisplayString with the separator (a localised text or a key; ""
/// for the default separator).
Tarvo::CString ListValue(const boost::shared_ptr<Metadata>& metadata, const char* ns,
                         const char* property, const Tarvo::CString& separator);

// Small text helpers ---------------------------------------------------------------
/// The localised text of a key.
Tarvo::CString Localize(const char* key);
/// The localised template with ^0 (and ^1) replaced.
Tarvo::CString FillTemplate(const char* key, const Tarvo::CString& p0);
Tarvo::CString FillTemplate(const char* key, const Tarvo::CString& p0, const Tarvo::CString& p1);
/// The UTF-8 bytes of a text, not copied.
inline std::string_view Bytes(const Tarvo::CString& s) {
  return s.Bytes() == 0 ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}
/// Byte equality, or with A-Z folded to a-z when not caseSensitive.
bool EqualASCII(std::string_view a, std::string_view b, bool caseSensitive);
/// The flag convention of the raw converter: true when the text starts
/// with "T" or "t".
inline bool IsTrueFlag(const Tarvo::CString& s) {
  return s.NotEmpty() && (s.UTF8Bytes()[0] == 'T' || s.UTF8Bytes()[0] == 't');
}

} // namespace display
} // namespace KelvraCore

#endif
