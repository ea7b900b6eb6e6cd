//===- application/webpanels/RemotePanelDocuments.cpp ----------------------===//
#include "application/webpanels/RemotePanelDocuments.h"

#include <cstdio>
#include <ctime>

#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/services/URL.h"
#include "formats/pixels/Pixels.h"

namespace KelvraUI {

namespace {

/// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kMacToUnix = 2082844800;

std::string Spaced(const char* name, const std::string& value) {
  return std::string(" ") + name + " = \"" + EscapeXml(value) + "\"";
}

std::string Tight(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + EscapeXml(value) + "\"";
}

bool BrokenDown(int64_t macSeconds, bool local, std::tm& out, long& offset) {
  const time_t t = static_cast<time_t>(macSeconds - kMacToUnix);
  offset = 0;
  if (local) {
    if (::localtime_r(&t, &out) == nullptr)
      return false;
    offset = out.tm_gmtoff;
  } else if (::gmtime_r(&t, &out) == nullptr) {
    return false;
  }
  return true;
}

std::string Fields(const std::tm& tm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string ValueText(const std::string& member, const std::string& type,
                      const KelvraCore::InfosetValue& value, int32_t kind) {
  if (type == "String") {
    if (const auto* s = boost::get<Tarvo::CString>(&value))
      return s->UTF8String();
    return std::string();
  }
  if (type == "Boolean") {
    if (const auto* b = boost::get<bool>(&value))
      return *b ? "1" : "0";
    return std::string();
  }
  const auto* number = boost::get<int64_t>(&value);
  if (type == "Integer" || type == "SizeInBytes")
    return number != nullptr ? std::to_string(*number) : std::string();
  if (type == "Date") {
    if (number == nullptr || *number == 0)
      return std::string();
    if (member == "bestCreationDate")
      return FormatRemoteBestCreationDate(*number, kind == KelvraCore::kQuickMetadataInfoset);
    return FormatRemoteDate(*number);
  }
  if (type == "BitmapData") {
    const auto* pixels = boost::get<boost::shared_ptr<Velmira::Pixels>>(&value);
    if (pixels == nullptr || !*pixels || (*pixels)->path.IsEmpty())
      return std::string();
    return "file://" + KelvraCore::URL::EscapePath((*pixels)->path).UTF8String();
  }
  return std::string();
}

} // namespace

// Names -----------------------------------------------------------------------

int32_t RemoteInfosetKind(const std::string& name) {
  static const char* const kNames[] = {"immediate", "item",      "itemContent", "icon",
                                       "badges",    "children",  "thumbnail",   "preview",
                                       "fullsize",  "metadata",  "linkTarget",  "gloam",
                                       "quickMetadata"};
  for (int32_t i = 0; i < 13; ++i)
    if (name == kNames[i])
      return i + 1;
  return 0;
}

std::string RemoteMemberKey(const std::string& member) {
  static const char* const kKeys[][2] = {
      {"name", "nm"},       {"size", "sz"},         {"creationDate", "cd"},
      {"modificationDate", "md"}, {"descriptors", "ds"}, {"rating", "ra"},
      {"label", "lb"},      {"rotation", "ro"},     {"bestCreationDate", "bcd"},
      {"capabilities", "cb"}, {"mimeType", "mt"},   {"thumbnail", "th"},
      {"preview", "pv"},    {"hasHighQualityThumbnail", "hqt"},
      {"hasHighQualityPreview", "hqp"}};
  for (const auto& entry : kKeys)
    if (member == entry[0])
      return entry[1];
  return member;
}

// Values ----------------------------------------------------------------------

std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string FormatRemoteDate(int64_t macSeconds) {
  std::tm tm{};
  long offset = 0;
  if (!BrokenDown(macSeconds, true, tm, offset))
    return std::string();
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[32];
  std::snprintf(zone, sizeof zone, offset < 0 ? " GMT-%02ld%02ld" : " GMT+%02ld%02ld", minutes / 60,
                minutes % 60);
  return Fields(tm) + zone;
}

std::string FormatRemoteBestCreationDate(int64_t macSeconds, bool utcFields) {
  std::tm tm{};
  long offset = 0;
  if (!BrokenDown(macSeconds, !utcFields, tm, offset))
    return std::string();
  return Fields(tm) + " GMT+0000";
}

// Documents ---------------------------------------------------------------------

std::string ChildrenListStart(const ChildrenListHeader& h) {
  std::string out = "<ChildrenList" + Spaced("uri", h.uri);
  if (!h.requestUri.empty())
    out += Spaced("requestUri", h.requestUri);
  out += Spaced("requestId", std::to_string(h.requestId));
  out += std::string(" start= \"") + (h.start ? "true" : "false") + "\"";
  out += Spaced("end", h.end ? "true" : "false");
  if (h.missing)
    out += Spaced("exists", "false");
  if (h.withTotal)
    out += Spaced("total", std::to_string(h.total));
  return out + ">\n";
}

void InfosetState(KelvraCore::KelvraNode& node, int32_t kind, int32_t& status, std::string& cookie) {
  status = 0;
  cookie.clear();
  boost::shared_ptr<KelvraCore::CacheElement> element = node.GetCacheElement();
  boost::shared_ptr<KelvraCore::Infoset> infoset = node.GetInfoset(kind);
  if (!element || !infoset)
    return;
  Tarvo::CMutexLocker hold(element->GetLock());
  status = infoset->GetStatus();
  cookie = infoset->GetCookie().UTF8String();
}

std::string MemberAttributes(KelvraCore::KelvraNode& node, int32_t kind,
                             const std::list<Tarvo::CString>& members) {
  std::string out;
  boost::shared_ptr<KelvraCore::CacheElement> element = node.GetCacheElement();
  boost::shared_ptr<KelvraCore::Infoset> infoset = node.GetInfoset(kind);
  if (!element || !infoset)
    return out;
  for (const Tarvo::CString& member : members) {
    std::string type;
    KelvraCore::InfosetValue value;
    {
      Tarvo::CMutexLocker hold(element->GetLock());
      const KelvraCore::MemberTypeTableRef& types = infoset->GetMemberTypes();
      if (!types)
        continue;
      auto found = types->find(member);
      if (found == types->end())
        continue;
      type = found->second.UTF8String();
      value = infoset->GetPropertyValue(member);
    }
    const std::string name = member.UTF8String();
    const std::string text = ValueText(name, type, value, kind);
    if (!text.empty())
      out += RemoteMemberKey(name) + "=\"" + EscapeXml(text) + "\" ";
  }
  return out;
}

std::string InfosetBlock(int32_t kind, int32_t status, const std::string& cookie, bool up,
                         const std::string& memberAttributes) {
  std::string out = "\t<IS" + Tight("id", std::to_string(kind)) + Tight("s", std::to_string(status)) +
                    Tight("c", cookie);
  if (up)
    out += Tight("up", "true");
  return out + ">\n\t\t<M " + memberAttributes + "/>\n\t</IS>\n";
}

std::string AddBlockStart(const std::string& uri) { return "<ADD" + Spaced("uri", uri) + ">\n"; }

std::string RemBlock(const std::string& uri) { return "<REM" + Spaced("uri", uri) + " />\n"; }

std::string UpdDocument(const std::string& uri, uint64_t requestId, const std::string& block) {
  return "<UPD" + Spaced("uri", uri) + Spaced("requestId", std::to_string(requestId)) + ">\n" + block +
         "</UPD>\n";
}

std::string ListOrderBlock(const std::vector<Tarvo::CString>& order) {
  std::string out = "<ListOrder>\n";
  for (const Tarvo::CString& uri : order) {
    const std::string text = uri.UTF8String();
    if (text.rfind("kelvra:pl:", 0) == 0)
      continue;
    out += "<Node" + Spaced("uri", text) + "/>\n";
  }
  return out + "</ListOrder>\n";
}

std::string PurgeChildrenDocument(const std::string& uri, const std::string& requestUri,
                                  uint64_t requestId) {
  std::string out = "<PurgeChildren" + Spaced("kelvraUri", uri);
  if (!requestUri.empty())
    out += Spaced("requestUri", requestUri);
  return out + Spaced("requestId", std::to_string(requestId)) + ">\n</PurgeChildren>\n";
}

std::string ImmediateBlock(KelvraCore::KelvraNode& node, int tabs) {
  if (!node.GetCacheElement() || !node.GetInfoset(KelvraCore::kImmediateInfoset))
    return std::string();
  if (node.GetInfosetStatus(KelvraCore::kImmediateInfoset) != KelvraCore::kStatusGood)
    node.RequestInfoset(KelvraCore::kImmediateInfoset, KelvraCore::kPriorityLow,
                        KelvraCore::kLevelUnlimited);
  int32_t status = 0;
  std::string cookie;
  InfosetState(node, KelvraCore::kImmediateInfoset, status, cookie);
  static const std::list<Tarvo::CString> kMembers = {
      Tarvo::CString("name"), Tarvo::CString("size"), Tarvo::CString("creationDate"),
      Tarvo::CString("modificationDate"), Tarvo::CString("descriptors")};
  const std::string indent(static_cast<size_t>(tabs), '\t');
  return indent + "<IS" + Tight("id", "1") + Tight("s", std::to_string(status)) + Tight("c", cookie) +
         ">\n" + indent + "\t<M " + MemberAttributes(node, KelvraCore::kImmediateInfoset, kMembers) +
         "/>\n" + indent + "</IS>\n";
}

std::string LinkResponseDocument(const std::string& origUri, const std::string& resolvedUri,
                                 const std::string& immediate) {
  return "<LinkResponse" + Spaced("origUri", origUri) + Spaced("resolvedUri", resolvedUri) +
         Spaced("requestId", "0") + ">\n" + immediate + "</LinkResponse>";
}

std::string RenameResultDocument(const std::string& uri, const std::string& name, int32_t err,
                                 const std::string& result) {
  std::string out = "<RenameResult" + Spaced("uri", uri) + Spaced("name", name) +
                    Spaced("err", std::to_string(err));
  if (!result.empty())
    out += Spaced("result", result);
  return out + ">\n</RenameResult>";
}

std::string SelectItemsDocument(const SelectItemsEntry& container,
                                const std::vector<SelectItemsEntry>& nodes) {
  std::string out = "<SelectItems>\n\t<Container" + Spaced("kelvraUri", container.uri) + ">\n" +
                    container.immediate + "\t</Container>\n";
  for (const SelectItemsEntry& node : nodes)
    out += "\t<Node" + Spaced("kelvraUri", node.uri) + ">\n" + node.immediate + "\t</Node>\n";
  return out + "</SelectItems>";
}

std::string PreferencesDocument(const std::array<std::string, 5>& labelNames) {
  std::string out = "<Preferences>\n";
  for (size_t i = 0; i < labelNames.size(); ++i)
    out += "\t<label" + Tight("key", "Label" + std::to_string(i + 1)) + Tight("value", labelNames[i]) +
           "/>\n";
  return out + "</Preferences>";
}

std::string StartupScriptsDocument(const std::vector<std::string>& disabled,
                                   const std::vector<std::string>& enabled) {
  std::string out = "<StartupScripts>\n\t<Scripts>\n";
  for (const std::string& name : disabled)
    out += "\t\t<Script" + Spaced("name", name) + Tight("status", "disabled") + "/>\n";
  for (const std::string& name : enabled)
    out += "\t\t<Script" + Spaced("name", name) + Tight("status", "enabled") + "/>\n";
  return out + "\t</Scripts>\n</StartupScripts>";
}

namespace {

std::string Lines(const char* element, const std::vector<std::string>& names, const char* indent) {
  std::string out;
  for (const std::string& name : names)
    out += std::string(indent) + "<" + element + Spaced("name", name) + "/>\n";
  return out;
}

} // namespace

std::string PublishServicesDocument(const std::vector<std::string>& services) {
  return "<PublishServices>\n" + Lines("Service", services, "\t") + "</PublishServices>";
}

std::string PublishPresetsDocument(const std::vector<std::string>& presets) {
  return "<PublishPresets>\n" + Lines("Preset", presets, "\t") + "</PublishPresets>";
}

std::string PublishServicesAndPresetsDocument(const std::vector<std::string>& services,
                                              const std::vector<std::string>& presets) {
  return "<PublishServicesAndPresets>\n\t<Services>\n" + Lines("Service", services, "\t\t") +
         "\t</Services>\n\t<Presets>\n" + Lines("Preset", presets, "\t\t") +
         "\t</Presets>\n</PublishServicesAndPresets>";
}

} // namespace KelvraUI
