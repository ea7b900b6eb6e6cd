//===- application/metadatapanel/TemplateStateFile.cpp --------------------===//
#include "application/metadatapanel/TemplateStateFile.h"

#include <cstring>
#include <limits>

#include "application/content/ExpatInterface.h"
#include "application/shell/ApplicationTexts.h"
#include "application/shell/PPreferences.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

/// Far above any real file (one short element per group).
constexpr uint64_t kMaxStateFileBytes = 1u << 20;

// Folds only the ASCII letters A to Z, so the locale has no say. The last comparison holds only
// when both strings end together: "YES" matches "yes", while "ye" does not, since its end meets
// the "s".
bool DisclosureIs(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return *a == *b;
}

// Expat passes the attributes as alternating name and value pointers closed by a null, hence the
// steps of two. The user data is the list that ApplyTemplateStateFile registered.
void StartElement(void* data, const char* name, const char** attributes) {
  if (std::strcmp(name, "set") != 0 || attributes == nullptr)
    return;
  auto& groups = *static_cast<MetadataGroupList*>(data);
  for (const char** at = attributes; at[0] != nullptr; at += 2) {
    if (std::strcmp(at[0], "label") != 0)
      continue;
    const char** next = at + 2;
    // A label in the last pair has the closing null after it, which must be caught before strcmp
    // reads it.
    if (next[0] == nullptr)
      return;
    if (std::strcmp(next[0], "disclosure") == 0) {
      const CString label = CString::FromUTF8(at[1]);
      for (MetadataGroup& group : groups)
        if (group.label == label) {
          group.expanded = DisclosureIs(next[1], "yes");
          break;
        }
    }
    // Together with the loop's own step this passes over the pair just looked at, whether or not
    // it was a disclosure.
    at = next;
  }
}

// All that is stored sits in the attributes of the start tag, so nothing is left to do at the end
// tag.
void EndElement(void*, const char*) {}

} // namespace

CString TemplateStateFileText(const MetadataGroupList& groups) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                     "<metadatatemplate version=\"1\">";
  for (const MetadataGroup& group : groups) {
    text += "\n\n\t<set label=\"";
    // A quote or ampersand in a label would otherwise break the attribute. The parser undoes the
    // escaping, so the label read back can equal the stored one.
    text += EscapeXMLEntities(group.label).UTF8String();
    text += "\" disclosure=\"";
    text += group.expanded ? "yes" : "no";
    text += "\" >\n\t</set>";
  }
  text += "\n</metadatatemplate>";
  return CString::FromUTF8(text);
}

bool ApplyTemplateStateFile(const std::string& utf8, MetadataGroupList& groups) {
  // Expat takes the length as an int, so a longer text is refused before the cast below could
  // change its size.
  if (utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return false;
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  if (parser == nullptr)
    return false;
  Vexa8Expat_SetUserData(parser, &groups);
  Vexa8Expat_SetBase(parser, "MetadataTemplate XML");
  Vexa8Expat_SetElementHandler(parser, &StartElement, &EndElement);
  // The final 1 declares this the whole document, so a text cut off midway counts as an error.
  // StartElement changes the groups during this call.
  const int status =
      Vexa8Expat_Parse(parser, utf8.data(), static_cast<int>(utf8.size()), 1);
  Vexa8Expat_ParserFree(parser);
  return status == 1;
}

std::string TemplateStateFilePath() { return AppSupportFilePath(kTemplateStateFileName); }

bool WriteTemplateStateFile(const MetadataGroupList& groups) {
  if (groups.empty())
    return true;
  const std::string path = TemplateStateFilePath();
  const std::string::size_type slash = path.rfind('/');
  // The replacing call takes folder and name apart: "/a/b.xml" splits into "/a" and "b.xml", which
  // needs a slash.
  if (path.empty() || slash == std::string::npos)
    return false;
  try {
    const std::string bytes = TemplateStateFileText(groups).UTF8String();
    return plat::fs::ReplaceFileContents(path.substr(0, slash), path.substr(slash + 1),
                                         bytes.data(), bytes.size(), 0644) == 0;
  } catch (...) {
    return false;
  }
}

void ReadTemplateStateFile(MetadataGroupList& groups) {
  const std::string path = TemplateStateFilePath();
  std::string bytes;
  if (path.empty() || !plat::fs::ReadSmallFile(path, bytes, kMaxStateFileBytes))
    return;
  // The result is dropped on purpose of the contract: a damaged file is no error to the caller,
  // who keeps the groups as they stand.
  ApplyTemplateStateFile(bytes, groups);
}

} // namespace KelvraUI
