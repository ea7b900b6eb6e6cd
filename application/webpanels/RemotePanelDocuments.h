//===- application/webpanels/RemotePanelDocuments.h - Reply documents -----===//
//
// The remote panel's reply, update and control documents, written as text
// in their fixed form: the spaces, tabs and line feeds are part of the
// format, and a document ends with a line feed only where its form has
// one. Every attribute value is XML-escaped (& < > " '). Also the two name
// tables the documents use: infoset names to kinds, member names to the
// short keys of the IS blocks.
//
// Writers that read a node take copies of its infoset members under the
// cache element's lock; they may run on any thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_REMOTEPANELDOCUMENTS_H
#define APPLICATION_WEBPANELS_REMOTEPANELDOCUMENTS_H

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
}

namespace KelvraUI {

inline constexpr const char kReInitDocument[] = "<ReInit>dummy</ReInit>";
inline constexpr const char kPurgeAllDocument[] = "<PurgeAll>dummy</PurgeAll>";
inline constexpr const char kKvQuitDocument[] = "<KvQuit>dummy</KvQuit>";

// Names -----------------------------------------------------------------------

/// "immediate" 1 ... "quickMetadata" 13, compared exactly; 0 otherwise.
int32_t RemoteInfosetKind(const std::string& name);
/// The short key of a member name ("name" "nm", "size" "sz", ...); other
/// names as they stand.
std::string RemoteMemberKey(const std::string& member);

// Values --------------------------------------------------------------------

/// & < > " ' as their entities.
std::string EscapeXml(const std::string& text);
/// A date in seconds since 1904 as local time,
/// "YYYY/MM/DD hh:mm:ss GMT+hhmm" ("GMT-hhmm" west of Greenwich).
std::string FormatRemoteDate(int64_t macSeconds);
/// The same fields with " GMT+0000" in place of the zone; local fields,
/// or (utcFields) the date's own fields without conversion.
std::string FormatRemoteBestCreationDate(int64_t macSeconds, bool utcFields);

// Documents -----------------------------------------------------------------

struct ChildrenListHeader {
  std::string uri;
  std::string requestUri; // written only when not empty
  uint64_t requestId = 0;
  bool start = true;
  bool end = true;
  bool missing = false;   // exists="false"
  bool withTotal = false; // total="T"
  uint32_t total = 0;
};

/// The start tag of a ChildrenList and its line feed.
std::string ChildrenListStart(const ChildrenListHeader& header);
inline constexpr const char kChildrenListEnd[] = "</ChildrenList>";

/// The member attributes of an IS block: key="value" and a space for each
/// member that has a value; empty without an element or infoset.
std::string MemberAttributes(KelvraCore::KelvraNode& node, int32_t kind,
                             const std::list<Tarvo::CString>& members);
/// TAB <IS id= s= c= [up=]> LF TAB TAB <M members/> LF TAB </IS> LF.
std::string InfosetBlock(int32_t kind, int32_t status, const std::string& cookie, bool up,
                         const std::string& memberAttributes);
/// The kind, status and cookie of the node's infoset (0 and "" without).
void InfosetState(KelvraCore::KelvraNode& node, int32_t kind, int32_t& status,
                  std::string& cookie);

std::string AddBlockStart(const std::string& uri);
inline constexpr const char kAddBlockEnd[] = "</ADD>\n";
std::string RemBlock(const std::string& uri);
std::string UpdDocument(const std::string& uri, uint64_t requestId, const std::string& block);
/// Favourites whose URI starts with "kelvra:pl:" are left out.
std::string ListOrderBlock(const std::vector<Tarvo::CString>& order);
std::string PurgeChildrenDocument(const std::string& uri, const std::string& requestUri,
                                  uint64_t requestId);

/// The Immediate block of a node at n tabs; empty without an element or
/// Immediate infoset. Asks for the Immediate infoset when it is not good.
std::string ImmediateBlock(KelvraCore::KelvraNode& node, int tabs);
std::string LinkResponseDocument(const std::string& origUri, const std::string& resolvedUri,
                                 const std::string& immediate);
std::string RenameResultDocument(const std::string& uri, const std::string& name, int32_t err,
                                 const std::string& result);

struct SelectItemsEntry {
  std::string uri;
  std::string immediate; // its Immediate block at two tabs
};
std::string SelectItemsDocument(const SelectItemsEntry& container,
                                const std::vector<SelectItemsEntry>& nodes);

std::string PreferencesDocument(const std::array<std::string, 5>& labelNames);
std::string StartupScriptsDocument(const std::vector<std::string>& disabled,
                                   const std::vector<std::string>& enabled);
std::string PublishServicesDocument(const std::vector<std::string>& services);
std::string PublishPresetsDocument(const std::vector<std::string>& presets);
std::string PublishServicesAndPresetsDocument(const std::vector<std::string>& services,
                                              const std::vector<std::string>& presets);

} // namespace KelvraUI

#endif
