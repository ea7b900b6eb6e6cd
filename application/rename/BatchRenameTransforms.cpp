//===- application/rename/BatchRenameTransforms.cpp - Whole-name kinds ----===//
//
// Compatibility, Auto-Extension and String Substitution act on the name as
// a whole; Preserve Filename prepares the file's metadata. Linux file names
// are limited in bytes, so Compatibility's 255 counts UTF-8 bytes and cuts
// at a character boundary.
//
//===----------------------------------------------------------------------===//

#include <boost/make_shared.hpp>

#include "application/panels/NodeTests.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenameTool.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"
#include "core/cache/KelvraNode.h"
#include "platform/text/PlatRegex.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// The limit is in bytes, so how many characters fit depends on the script: 100 characters of three
// bytes each make 300 bytes, and Evaluate drops 15 of them to end at exactly 255.
constexpr unsigned long kMaxNameBytes = 255;

// Auto-Extension keeps a name's own ending only if this accepts it. An empty ending, one holding a
// character from the list, or one made of digits alone is refused: "mp3" passes, while the "2018"
// of "trip.2018" does not and counts as part of the name.
bool IsPlausibleExtension(const CString& extension) {
  if (extension.IsEmpty())
    return false;
  bool digitsOnly = true;
  for (unsigned long i = 0; i < extension.Count(); ++i) {
    const unsigned long ch = extension.CharacterAt(i);
    switch (ch) {
    case ' ':
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case '\r':
    case '\n':
      return false;
    default:
      break;
    }
    if (ch < '0' || ch > '9')
      digitsOnly = false;
  }
  return !digitsOnly;
}

} // namespace

// Compatibility -----------------------------------------------------------------------

CompatibilityElement::CompatibilityElement() : BatchRenameElement(kBatchRenameCompatibility) {
  fOption = kOptionMacintosh;
}

// The three target tables run parallel to kFrom: entry i says what becomes of kFrom[i]. The one
// count passed on is kFrom's, so a character added there needs an entry at the same place in each
// table. Under the Windows option "a:b?" becomes "a-b-".
bool CompatibilityElement::Evaluate(const CString& input, BatchRenameNodeRef, CString& out) {
  static const unsigned long kFrom[] = {'/', '\\', ':', '*', '?', '"', '<', '>', '|', '\r', '\n'};
  static const unsigned long kWindows[] = {'_', '_', '-', '-', '-', '\'', '(', ')', '_', ' ', ' '};
  static const unsigned long kMac[] = {0, 0, '-', 0, 0, 0, 0, 0, 0, ' ', ' '};
  static const unsigned long kUnix[] = {'_', '_', 0, '-', '-', '\'', '(', ')', '_', ' ', ' '};
  const unsigned long* to = fOption == kOptionWindows ? kWindows
                            : fOption == kOptionUnix  ? kUnix
                                                      : kMac;
  out = input;
  out.ReplaceCharacters(kFrom, to, sizeof kFrom / sizeof kFrom[0]);
  // Runs after the table and for every option. The dot is exchanged for a space, so ".a" becomes "
  // a" and the length in characters stays the same.
  if (out.NotEmpty() && out.CharacterAt(0) == '.')
    out.Replace(out.First(), 1, ' ', 1);
  // Drops one character at a time because the bytes saved by each differ. The cut is at the end of
  // the name, extension included, and the loop stops at the latest when the name is empty.
  while (out.Bytes() > kMaxNameBytes)
    out.TruncateToLength(out.Count() - 1);
  return true;
}

// Auto-Extension ----------------------------------------------------------------------

bool AutoExtensionElement::Evaluate(const CString& input, BatchRenameNodeRef node, CString& out) {
  // A plausible extension in the new name wins; otherwise the file's current one is appended. For
  // a file IMG_1.tif, "trip" becomes "trip.tif" and "trip.jpg" stays. Without a node
  // currentExtension stays empty and the name passes unchanged.
  CString name, extension, currentName, currentExtension;
  input.FileNameExtension(name, extension, false);
  if (node)
    node->GetPhysicalFileName().FileNameExtension(currentName, currentExtension, false);
  out = input;
  if (IsPlausibleExtension(extension) || currentExtension.IsEmpty())
    return true;
  // Shortening comes before the append, so the cut takes the end of the name and not the
  // extension: of 300 characters the first 251 stay, then the dot and extension follow.
  if (out.Count() > 251)
    out.TruncateToLength(251);
  // A dot already at the end is reused, so "trip." gives "trip.tif" with a single dot. The IsEmpty
  // test comes first because Count() - 1 would wrap around on an empty name.
  if (out.IsEmpty() || out.CharacterAt(out.Count() - 1) != '.')
    out.Append('.');
  out.Append(currentExtension);
  return true;
}

// String Substitution -----------------------------------------------------------------

StringSubstitutionElement::StringSubstitutionElement()
    : BatchRenameElement(kBatchRenameStringSubstitution) {
  fOption = kOptionOriginalFilename;
}

void StringSubstitutionElement::WriteSettings(BatchRenameSettings& settings) const {
  auto flag = [](bool on) { return CString(on ? "true" : "false"); };
  settings[CString("find")] = find;
  settings[CString("replaceWith")] = replaceWith;
  settings[CString("ignoreCase")] = flag(ignoreCase);
  settings[CString("replaceAll")] = flag(replaceAll);
  settings[CString("useRegularExpression")] = flag(useRegularExpression);
}

// Keys missing from the settings are not treated alike: find and replaceWith keep their present
// values, ignoreCase and useRegularExpression turn off, and replaceAll turns on. The key names and
// the word "true" must match what WriteSettings stores.
void StringSubstitutionElement::ReadSettings(const BatchRenameSettings& settings) {
  auto entry = [&](const char* name) -> const CString* {
    auto it = settings.find(CString(name));
    return it == settings.end() ? nullptr : &it->second;
  };
  if (const CString* value = entry("find"))
    find = *value;
  if (const CString* value = entry("replaceWith"))
    replaceWith = *value;
  const CString* value = entry("ignoreCase");
  ignoreCase = value && value->CompareASCII("true", false) == 0;
  value = entry("useRegularExpression");
  useRegularExpression = value && value->CompareASCII("true", false) == 0;
  value = entry("replaceAll");
  replaceAll = !value || value->CompareASCII("true", false) == 0;
}

bool StringSubstitutionElement::Evaluate(const CString& input, BatchRenameNodeRef, CString& out) {
  out = input;
  // The loop for ignoreCase relies on this exit: after a match it advances only by the length of
  // the replacement, so an empty find text must not get that far.
  if (find.IsEmpty())
    return true;
  if (useRegularExpression) {
    std::string result;
    // When RegexReplace returns false, out still holds the input, and the element reports success
    // with the name unchanged.
    if (plat::text::RegexReplace(find.UTF8String(), out.UTF8String(), replaceWith.UTF8String(),
                                 ignoreCase, replaceAll, result))
      out = CString::FromUTF8(result);
    return true;
  }
  if (ignoreCase) {
    // Past each insertion, so a replacement holding the find text is not
    // searched again.
    unsigned long position = 0;
    // Count() is read on each pass because a replacement changes the length. With find "a" and
    // replaceWith "aa", "bAc" matches at 1, becomes "baac", and the search goes on at 3.
    while (position < out.Count()) {
      const CString rest(out, position, out.Count() - position);
      if (rest.StartsWith(find, false)) {
        out.Replace(Tarvo::CStrPos(out, position), find.Count(), replaceWith);
        position += replaceWith.Count();
        if (!replaceAll)
          break;
      } else {
        ++position;
      }
    }
    return true;
  }
  if (replaceAll) {
    out.FindAndReplaceAll(find, replaceWith);
  } else {
    Tarvo::CStrPos position = out.First();
    out.FindAndReplaceNext(position, find, replaceWith);
  }
  return true;
}

// True means that there is something to report and that message and kind are filled in; false
// means the value is accepted. The pattern is tested with the same ignoreCase that Evaluate passes
// on.
bool StringSubstitutionElement::ValidateValue(CString& message, int32_t& kind) {
  if (!useRegularExpression || plat::text::RegexIsValid(find.UTF8String(), ignoreCase))
    return false;
  message = CString("$$$/Kelvra/BatchRename/BadRegularExpression=The regular expression is invalid.");
  kind = 4;
  return true;
}

// Preserve Filename -------------------------------------------------------------------

PreserveFilenameElement::PreserveFilenameElement(BatchRenameTool* tool)
    : BatchRenameElement(kBatchRenamePreserveFilename), fTool(tool) {
  fOption = kOptionNo;
}

// The name is left alone; the result only says whether the metadata could be prepared. False
// stands for data that is not available yet, unlike the other elements here, which return true
// throughout.
bool PreserveFilenameElement::Evaluate(const CString&, BatchRenameNodeRef node, CString&) {
  using namespace KelvraCore;
  if (!node)
    return true;
  switch (NodeCanSetXmp(node, CoreArgHandle())) {
  // 0 is a success with nothing prepared, so such a file does not hold up the rename. Answers
  // other than 0 and 1 request both infosets and return false.
  case 0:
    return true;
  case 1:
    break;
  default:
    node->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    node->RequestInfoset(KelvraCore::kItemContentInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    return false;
  }
  boost::shared_ptr<Metadata> metadata;
  if (!node->GetMetadata(&metadata, true, CallbackRef(), 2, 4))
    return false;
  if (metadata) {
    // The change is made on a separate MutableMetadata and handed to the tool as pending; nothing
    // is written to the file here. Without a tool the object is simply dropped.
    auto copy = boost::make_shared<MutableMetadata>(metadata);
    // The name stored is the one the file has while the names are being worked out, so this has to
    // run before the rename. With any other option the property is deleted.
    if (fOption == kOptionYes)
      copy->SetProperty(kNS_XMPMM, "PreservedFileName", node->GetPhysicalFileName(), true);
    else
      copy->DeletePropertyQuietly(kNS_XMPMM, "PreservedFileName");
    if (fTool)
      fTool->SetPendingMetadata(node, copy);
  }
  return true;
}

} // namespace KelvraUI
