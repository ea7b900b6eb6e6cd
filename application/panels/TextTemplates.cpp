//===- application/panels/TextTemplates.cpp -------------------------------===//
#include "application/panels/TextTemplates.h"

#include "application/content/BrowserCell.h"
#include "application/content/CellTexts.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/metadata/DateFormatting.h"
#include "core/metadata/NumberFormatters.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/KelvraNode.h"
#include "core/services/DateConversions.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Turns display template text into parts, and the parts into the text, link and images shown for
// one node. Parsing needs no node; evaluation reads members from the node's infosets, formats them
// by declared type and runs script parts through one evaluator shared by the process. A member
// whose infoset is not loaded is requested and reads as empty, so the template has to be evaluated
// again once it arrives. A name's index in this table is its infoset kind, so the order matters.
constexpr const char* kBuiltInInfosets[] = {
    "",         "immediate", "item",     "itemContent", "icon",       "badges", "children",
    "thumbnail", "preview",  "fullsize", "metadata",    "linkTarget", "gloam",  "quickMetadata"};

// Scripts run through the scripting host with the node bound to the
// inspector's variables; the value they give is the part's text.
bool RunTemplateScript(ScriptServices& scripts, const CString& script,
                       const KelvraCore::KelvraNodeRef& node, CString& result) {
  return RunInspectorScript(scripts, script, node, &result);
}

// Holds the evaluator in a function-local static that starts as RunTemplateScript; the returned
// reference lets SetTemplateScriptEvaluator replace it in place.
TemplateScriptEvaluator& ScriptEvaluator() {
  static TemplateScriptEvaluator evaluator = &RunTemplateScript;
  return evaluator;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// "ns.set.member" (blanks around each name ignored); false for any other
/// shape.
bool ParseMember(const std::string& text, TemplateMember& member) {
  const size_t first = text.find('.');
  if (first == std::string::npos)
    return false;
  const size_t second = text.find('.', first + 1);
  // Exactly two dots are accepted: "core.item.name" splits at 4 and 9, while "a.b" and "a.b.c.d"
  // are refused.
  if (second == std::string::npos || text.find('.', second + 1) != std::string::npos)
    return false;
  const std::string ns = Trim(text.substr(0, first));
  const std::string set = Trim(text.substr(first + 1, second - first - 1));
  const std::string name = Trim(text.substr(second + 1));
  if (ns.empty() || set.empty() || name.empty())
    return false;
  // Written only after the checks have passed, so a refused text leaves the member unset and a
  // link side falls back to its literal.
  member = TemplateMember();
  // Index 0 is skipped because kind 0 marks a script-defined infoset. "core.item.name" gives kind
  // 2; an unknown set under "core" stays at 0 and is kept by namespace and name.
  if (ns == "core")
    for (int32_t kind = 1; kind < static_cast<int32_t>(std::size(kBuiltInInfosets)); ++kind)
      if (set == kBuiltInInfosets[kind])
        member.infosetKind = kind;
  if (member.infosetKind == 0) {
    member.nameSpace = CString::FromUTF8(ns);
    member.infosetName = CString::FromUTF8(set);
  }
  member.memberName = CString::FromUTF8(name);
  return true;
}

/// One side of a link: "{ns.set.member}" is a member, anything else literal.
void ParseLinkSide(const std::string& text, CString& literal, TemplateMember& member) {
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}' &&
      ParseMember(text.substr(1, text.size() - 2), member))
    return;
  literal = CString::FromUTF8(text);
}

void AppendLiteral(TextTemplateParts& parts, std::string& literal) {
  if (literal.empty())
    return;
  TextTemplatePart part;
  part.kind = TextTemplatePart::kLiteral;
  part.text = CString::FromUTF8(literal);
  parts.push_back(std::move(part));
  literal.clear();
}

/// The reference between double brackets, or a literal when it is none.
bool ParseReference(const std::string& inner, TextTemplatePart& part) {
  const std::string body = Trim(inner);
  // The prefixes are tested before the member form, because "link:a.b.c" would also split into
  // three names. rfind from position 0 matches only at the start.
  if (body.rfind("javascript:", 0) == 0) {
    part.kind = TextTemplatePart::kScript;
    part.script = CString::FromUTF8(body.substr(std::strlen("javascript:")));
    return true;
  }
  if (body.rfind("link:", 0) == 0) {
    std::string rest = body.substr(std::strlen("link:"));
    part.kind = TextTemplatePart::kLink;
    const size_t bar = rest.find('|');
    // Without a bar, substr takes all of rest and the text stays empty, so evaluation shows the
    // target. Only the first bar splits: "a|b|c" links to "a" and shows "b|c".
    ParseLinkSide(Trim(rest.substr(0, bar)), part.link, part.linkMember);
    if (bar != std::string::npos)
      ParseLinkSide(Trim(rest.substr(bar + 1)), part.text, part.member);
    return true;
  }
  if (ParseMember(body, part.member)) {
    part.kind = TextTemplatePart::kMember;
    return true;
  }
  return false;
}

CString MemberType(const KelvraCore::Infoset& infoset, const CString& member) {
  // A script-defined infoset (kind 0) brings its own type table; built-in ones are looked up by
  // kind. A missing table or member gives an empty type, which leaves integers as plain decimals.
  const KelvraCore::MemberTypeTableRef table =
      infoset.GetKind() == 0 ? infoset.GetMemberTypes()
                             : KelvraCore::GetMemberTypeTable(infoset.GetKind());
  if (!table)
    return {};
  const auto found = table->find(member);
  return found == table->end() ? CString() : found->second;
}

CString FormatValue(const KelvraCore::InfosetValue& value, const CString& type) {
  switch (value.which()) {
  case KelvraCore::kValueBool:
    return LocalisedText(boost::get<bool>(value) ? "$$$/Kelvra/Panelettes/True=True"
                                             : "$$$/Kelvra/Panelettes/False=False");
  case KelvraCore::kValueInteger: {
    const int64_t number = boost::get<int64_t>(value);
    // The declared type decides how an integer reads: 2048 becomes a file size under "SizeInBytes"
    // and "2048" without a type. Negative sizes become 0, since the unsigned cast would make them
    // huge.
    if (type == CString("SizeInBytes"))
      return KelvraCore::FormatFileSize(number < 0 ? 0 : static_cast<uint64_t>(number));
    if (type == CString("Date")) {
      if (number == 0)
        return {};
      XMP_DateTime date;
      KelvraCore::LongDateTimeToXMPDateTime(number, date);
      return KelvraCore::FormatDateTime(date, KelvraCore::DateAndTime);
    }
    return CString::FromUTF8(std::to_string(number));
  }
  case KelvraCore::kValueString:
    return boost::get<CString>(value);
  case KelvraCore::kValueStringList: {
    std::string text;
    for (const CString& item : boost::get<std::list<CString>>(value))
      text += (text.empty() ? "" : "; ") + item.UTF8String();
    return CString::FromUTF8(text);
  }
  default:
    return {};
  }
}

/// The member's infoset when it is loaded; otherwise requests it.
KelvraCore::InfosetRef LoadedInfoset(KelvraCore::KelvraNode& node, const TemplateMember& member) {
  const bool custom = member.infosetKind == 0;
  const KelvraCore::InfosetRef infoset =
      custom ? node.GetInfoset(0, member.nameSpace, member.infosetName)
             : node.GetInfoset(member.infosetKind);
  const int32_t status = custom ? node.GetInfosetStatus(0, member.nameSpace, member.infosetName)
                                : node.GetInfosetStatus(member.infosetKind);
  // Having an object is not enough: below kStatusBad it counts as not loaded, so it is requested
  // and the caller gets null.
  if (infoset && status >= KelvraCore::kStatusBad)
    return infoset;
  if (custom)
    node.RequestInfoset(KelvraCore::kCustomInfoset, member.nameSpace, member.infosetName, KelvraCore::kPriorityNormal,
                        KelvraCore::kLevelUnlimited, 0, 0, 0);
  else
    node.RequestInfoset(static_cast<KelvraCore::InfosetKind>(member.infosetKind), KelvraCore::kPriorityNormal,
                        KelvraCore::kLevelUnlimited);
  return {};
}

// False means the infoset is not loaded and value is untouched. True does not promise a value of
// the expected type, so callers test which() before boost::get, which throws on a mismatch.
bool ReadMember(KelvraCore::KelvraNode& node, const TemplateMember& member,
                KelvraCore::InfosetValue& value, CString* type) {
  const KelvraCore::InfosetRef infoset = LoadedInfoset(node, member);
  if (!infoset)
    return false;
  value = infoset->GetPropertyValue(member.memberName);
  if (type != nullptr)
    *type = MemberType(*infoset, member.memberName);
  return true;
}

CString MemberText(KelvraCore::KelvraNode& node, const TemplateMember& member) {
  KelvraCore::InfosetValue value;
  CString type;
  return ReadMember(node, member, value, &type) ? FormatValue(value, type) : CString();
}

} // namespace

CString LocalisedText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

void SetTemplateScriptEvaluator(TemplateScriptEvaluator evaluator) {
  ScriptEvaluator() = std::move(evaluator);
}

void ParseTextTemplate(const CString& text, TextTemplateParts& parts) {
  const std::string source = text.UTF8String();
  std::string literal;
  size_t i = 0;
  while (i < source.size()) {
    // Only a backslash directly before a bracket is an escape; elsewhere it stays in the text.
    // Testing it before "[[" makes "\[[core.item.name]]" come out as the literal
    // "[[core.item.name]]".
    if (source[i] == '\\' && i + 1 < source.size() && (source[i + 1] == '[' || source[i + 1] == ']')) {
      literal += source[i + 1];
      i += 2;
      continue;
    }
    if (source.compare(i, 2, "[[") == 0) {
      // A link's sides may hold braces but no brackets, so the first "]]"
      // closes the reference.
      const size_t close = source.find("]]", i + 2);
      // A fresh part for each try, so whatever a refused reference left in it is dropped.
      TextTemplatePart part;
      if (close != std::string::npos && ParseReference(source.substr(i + 2, close - i - 2), part)) {
        AppendLiteral(parts, literal);
        parts.push_back(std::move(part));
        i = close + 2;
        continue;
      }
    }
    // A "[[" that opens no reference is kept: one byte is copied and scanning goes on, so "[[x]]"
    // comes out unchanged. Going byte by byte is sound because brackets and backslashes never
    // occur inside a multi-byte UTF-8 character.
    literal += source[i++];
  }
  AppendLiteral(parts, literal);
}

CString EvaluateTextTemplate(ScriptServices& scripts, const KelvraCore::KelvraNodeRef& node,
                             const TextTemplateParts& parts, TemplateResult* result) {
  if (!node)
    return {};
  std::string text;
  for (const TextTemplatePart& part : parts) {
    switch (part.kind) {
    case TextTemplatePart::kLiteral:
      text += part.text.UTF8String();
      break;
    case TextTemplatePart::kMember:
      text += MemberText(*node, part.member).UTF8String();
      break;
    case TextTemplatePart::kThumbnail:
    case TextTemplatePart::kRotation:
    case TextTemplatePart::kIcon: {
      if (result == nullptr)
        break;
      // Set before the read, so the caller learns that the template has an image even while its
      // infoset is still loading.
      result->hasImage = true;
      KelvraCore::InfosetValue value;
      if (part.kind == TextTemplatePart::kIcon) {
        // The icon infoset carries the themed icon and its bitmap.
        TemplateMember member = part.member;
        // The parts are const here, so the member name is changed on a copy. Icon and bitmap are
        // read separately, and either may be absent.
        member.memberName = CString("icon");
        if (ReadMember(*node, member, value, nullptr) && value.which() == KelvraCore::kValueIcon)
          result->icon = boost::get<boost::shared_ptr<Tarvo::CMaskIcon>>(value);
        member.memberName = CString("bitmap");
        if (ReadMember(*node, member, value, nullptr) && value.which() == KelvraCore::kValuePixels)
          result->iconBitmap = boost::get<boost::shared_ptr<Velmira::Pixels>>(value);
        break;
      }
      if (!ReadMember(*node, part.member, value, nullptr))
        break;
      if (part.kind == TextTemplatePart::kThumbnail && value.which() == KelvraCore::kValuePixels)
        result->thumbnail = boost::get<boost::shared_ptr<Velmira::Pixels>>(value);
      else if (part.kind == TextTemplatePart::kRotation && value.which() == KelvraCore::kValueInteger)
        result->orientation = static_cast<int32_t>(boost::get<int64_t>(value));
      break;
    }
    case TextTemplatePart::kScript: {
      CString value;
      const TemplateScriptEvaluator& evaluator = ScriptEvaluator();
      // Calling an empty std::function throws, so it is tested first; an empty evaluator then
      // gives the same text as a failed script.
      if (evaluator && evaluator(scripts, part.script, node, value))
        text += value.UTF8String();
      else
        text += "<javascript error>";
      break;
    }
    case TextTemplatePart::kLink: {
      const CString target = part.linkMember.IsSet() ? MemberText(*node, part.linkMember) : part.link;
      // A set text member wins even when it reads as empty; only a link with neither text member
      // nor literal text shows its target. "[[link:{core.item.name}|Open]]" shows "Open" and links
      // to the member's value.
      const CString shown = part.member.IsSet() ? MemberText(*node, part.member)
                            : part.text.IsEmpty() ? target
                                                  : part.text;
      text += shown.UTF8String();
      if (result != nullptr) {
        result->link = target;
        // True only for a literal target, so a value read from a file cannot pass as the
        // template's own script. With several links in one template, the last one's target and
        // flag remain.
        result->linkFromTemplate = !part.linkMember.IsSet();
      }
      break;
    }
    default:
      break;
    }
  }
  return CString::FromUTF8(text);
}

namespace {

// Keeps no state: each call parses the template anew and passes on only text and link, dropping
// image results. A null node gives empty text and no link.
class TemplateLines final : public DisplayTemplateServices {
public:
  DisplayTemplateText EvaluateDisplayTemplate(ScriptServices& scripts,
                                              const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                              const CString& templateText) override {
    TextTemplateParts parts;
    ParseTextTemplate(templateText, parts);
    TemplateResult result;
    DisplayTemplateText out;
    out.text = EvaluateTextTemplate(scripts, node, parts, &result);
    out.link = result.link;
    out.linkFromTemplate = result.linkFromTemplate;
    return out;
  }
};

} // namespace

DisplayTemplateServices& GetDisplayTemplateServices() {
  static TemplateLines lines;
  return lines;
}

} // namespace KelvraUI
