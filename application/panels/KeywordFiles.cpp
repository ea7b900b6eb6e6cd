//===- application/panels/KeywordFiles.cpp - Keyword sets on disk ----------===//
#include "application/panels/KeywordFiles.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "application/content/ExpatInterface.h"
#include "application/shell/ApplicationTexts.h"
#include "application/shell/PPreferences.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Whole files are read up to this size; a larger one counts as unreadable.
constexpr uint64_t kMaxKeywordFileBytes = 64ull << 20;

// This run's keyword set file existed but could not be read or parsed; it
// is copied aside before it is first replaced.
bool gBadFileFound = false;
// Set once the copy has succeeded, so later saves in the same run replace the file without copying
// it again.
bool gBadFileCopied = false;

// A root is a set without a parent. Its own name does not reach the file, since WriteXml at depth
// 0 writes only the children.
KeywordNodeRef FreshRoot(bool excluded) {
  return CreateKeywordNode(CString("Root"), true, KeywordNodeRef(), true, excluded);
}

CString Localized(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// Ignores ASCII case and wants exactly four letters: "TRUE" is true, "1" and "true " are not. A
// shorter value such as "tru" fails at its terminating null, so nothing past its end is read.
bool IsTrue(const char* value) {
  static const char kTrue[] = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kTrue[i])
      return false;
  }
  return value[4] == '\0';
}

// The depth must not be negative, as the cast would turn it into a huge count. WriteText passes
// level - 1 and starts its levels at 1.
void AppendTabs(std::string& text, int depth) { text.append(static_cast<std::size_t>(depth), '\t'); }

// Parsing -------------------------------------------------------------------------------------

struct ParseState {
  KeywordNodeRef root;
  // The sets whose end tag has not come yet, outermost first. When it is empty, finished nodes go
  // to the root.
  KeywordNodeList stack;
  // The attributes of the item being read, kept from its start tag to its end tag, where the node
  // is made.
  CString pendingName;
  bool pendingExcluded = false;
  unsigned long version = 0;
};

// Attributes come as name and value pointers in turn, ended by a null name, hence the steps of
// two. A set is pushed here but joins its parent only at its end tag; an element of another name
// is ignored.
void KeywordSetXmlStart(void* data, const char* element, const char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  if (std::strcmp(element, "keywords") == 0) {
    for (const char** a = attributes; a[0] != nullptr; a += 2)
      if (std::strcmp(a[0], "version") == 0)
        state->version = std::strtoul(a[1], nullptr, 10);
  } else if (std::strcmp(element, "set") == 0) {
    KeywordNodeRef node = CreateKeywordNode(CString(), true, state->root, true, false);
    state->stack.push_back(node);
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      if (std::strcmp(a[0], "name") == 0)
        node->name = CString::FromUTF8(a[1]);
      else if (std::strcmp(a[0], "disclosed") == 0)
        node->disclosed = IsTrue(a[1]);
      else if (std::strcmp(a[0], "excluded") == 0)
        node->excluded = IsTrue(a[1]);
    }
  } else if (std::strcmp(element, "item") == 0) {
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      if (std::strcmp(a[0], "name") == 0)
        state->pendingName = CString::FromUTF8(a[1]);
      else if (std::strcmp(a[0], "excluded") == 0)
        state->pendingExcluded = IsTrue(a[1]);
    }
  }
}

void KeywordSetXmlEnd(void* data, const char* element) {
  auto* state = static_cast<ParseState*>(data);
  if (std::strcmp(element, "item") == 0) {
    const KeywordNodeRef parent = state->stack.empty() ? state->root : state->stack.back();
    parent->AddChild(CreateKeywordNode(state->pendingName, true, parent, false,
                                       state->pendingExcluded));
    // Reset because the next item may leave an attribute out and would otherwise take over this
    // one's name or exclusion.
    state->pendingName = CString();
    state->pendingExcluded = false;
  } else if (std::strcmp(element, "set") == 0 && !state->stack.empty()) {
    // The set is popped first, so that the back of the stack is then the set around it. With B
    // inside A, the end of B finds A there and joins it; the end of A finds the stack empty and
    // joins the root.
    KeywordNodeRef node = state->stack.back();
    state->stack.pop_back();
    node->SortOwnChildren();
    node->RemoveDuplicateChildren();
    (state->stack.empty() ? state->root : state->stack.back())->AddChild(node);
  }
}

// Reading text --------------------------------------------------------------------------------

std::vector<std::string> SplitLines(const std::string& text) {
  // CR, LF and CR LF each end one line: "a\r\n\nb" gives "a", an empty line and "b". A last line
  // without an ending is kept, while an ending at the very end adds no empty line.
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      lines.push_back(std::move(line));
      // A string that was moved from has no guaranteed content, so it is cleared before it is used
      // again.
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty())
    lines.push_back(std::move(line));
  return lines;
}

// Cuts spaces and control characters at both ends. The unsigned comparison matters: as signed
// chars, the bytes of UTF-8 letters beyond ASCII would be negative and be cut as well.
std::string Trimmed(const std::string& line) {
  std::size_t begin = 0, end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) <= 32)
    ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 32)
    --end;
  return line.substr(begin, end - begin);
}

void EndLevel(const KeywordNodeRef& node) {
  node->SortOwnChildren();
  node->RemoveDuplicateChildren();
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  return plat::fs::ReadSmallFile(path, bytes, kMaxKeywordFileBytes);
}

std::string DatedSuffix() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // The suffix takes 20 characters with a four-digit year (two spaces, ten for the date, eight for
  // the time), plus the null.
  char text[32];
  std::strftime(text, sizeof text, " %Y-%m-%d %H.%M.%S", &parts);
  return text;
}

// Copies the bad keyword file aside under a name not yet taken.
bool CopyBadFileAside(const std::string& path) {
  namespace fs = std::filesystem;
  // Links are not followed in these tests, so a link whose target is gone still counts as a file
  // that is there.
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error)))
    return true; // gone meanwhile: nothing to keep
  const std::string base = path + DatedSuffix();
  // Tries the dated name as it stands, then with " 2" up to " 99" added, and gives up when all are
  // taken.
  for (int n = 1; n < 100; ++n) {
    const std::string copy = n == 1 ? base : base + " " + std::to_string(n);
    if (fs::exists(fs::symlink_status(copy, error)))
      continue;
    error.clear();
    // A folder at the keyword file's path cannot be copied this way; false makes
    // WriteKeywordsToDisk stop before it replaces anything.
    if (fs::is_directory(path, error))
      return false;
    // With no copy options an existing target is an error, so a file that appears after the test
    // above is not overwritten.
    if (fs::copy_file(path, copy, fs::copy_options::none, error) && !error)
      return true;
    return false;
  }
  return false;
}

} // namespace

// Writing -------------------------------------------------------------------------------------

void BaseKeywordNode::WriteXml(std::string& text, int depth) const {
  // Depth 0 writes the whole document, and each child then calls back in at depth 1. A node that
  // is not persistent is left out together with everything below it.
  if (depth == 0) {
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<keywords version=\"2\">";
    for (const KeywordNodeRef& child : Children())
      if (child->persistent)
        child->WriteXml(text, 1);
    text += "\n</keywords>";
    return;
  }
  // Depth first without recursion: a frame per open set.
  struct Frame {
    const BaseKeywordNode* node;
    int depth;
    // Index of the child to write next, which lets a set go on where it stopped once an inner set
    // is closed.
    std::size_t next;
  };
  std::vector<Frame> open;
  auto start = [&](const BaseKeywordNode* node, int level) {
    text += '\n';
    AppendTabs(text, level);
    // Having children decides the element: a node with any becomes a set and stays open on the
    // stack, one without becomes an item that is complete at once.
    if (node->HasChildren()) {
      text += "<set name=\"" + XmlAttributeText(node->name) + "\" disclosed=\"" +
              (node->disclosed ? "true" : "false") + "\"";
      if (node->excluded)
        text += " excluded=\"true\"";
      text += ">";
      open.push_back({node, level, 0});
    } else {
      text += "<item name=\"" + XmlAttributeText(node->name) + "\"";
      if (node->excluded)
        text += " excluded=\"true\"";
      text += " />";
    }
  };
  start(this, depth);
  while (!open.empty()) {
    Frame& frame = open.back();
    const KeywordNodeList& children = frame.node->Children();
    if (frame.next < children.size()) {
      // The index moves on before start is called, because start may push onto open and move its
      // frames, after which this reference must not be used.
      const BaseKeywordNode* child = children[frame.next++].get();
      if (child->persistent)
        start(child, frame.depth + 1);
      continue;
    }
    // All children are written, so the end tag goes on its own line at the depth of its start tag.
    text += '\n';
    AppendTabs(text, frame.depth);
    text += "</set>";
    open.pop_back();
  }
}

CString BaseKeywordNode::AsXml() const {
  std::string text;
  WriteXml(text, 0);
  return CString::FromUTF8(text);
}

// Writes one line per keyword, indented by tabs, with excluded names in brackets, which is the
// form ReadText takes in. At depth 0 the node gets no line of its own and its children start
// without a tab; a grandchild gets one.
void BaseKeywordNode::WriteText(std::string& text, int depth) const {
  struct Frame {
    const BaseKeywordNode* node;
    int depth;
    std::size_t next;
  };
  std::vector<Frame> open{{this, depth, 0}};
  auto line = [&](const BaseKeywordNode* node, int level) {
    AppendTabs(text, level - 1);
    const std::string name = node->name.UTF8String();
    text += node->excluded ? "[" + name + "]" : name;
    text += '\n';
  };
  if (depth > 0)
    line(this, depth);
  while (!open.empty()) {
    Frame& frame = open.back();
    const KeywordNodeList& children = frame.node->Children();
    if (frame.next >= children.size()) {
      open.pop_back();
      continue;
    }
    // Every persistent child gets a frame, even one without children; that frame is simply popped
    // on the next pass.
    const BaseKeywordNode* child = children[frame.next++].get();
    if (!child->persistent)
      continue;
    const int level = frame.depth + 1;
    line(child, level);
    open.push_back({child, level, 0});
  }
}

CString BaseKeywordNode::AsText() const {
  std::string text;
  WriteText(text, 0);
  return CString::FromUTF8(text);
}

// Stops at the first character that is not a tab, so a line that begins with a space counts as
// depth 0 whatever follows.
int CountLeadingTabs(const std::string& line) {
  int tabs = 0;
  while (static_cast<std::size_t>(tabs) < line.size() && line[static_cast<std::size_t>(tabs)] == '\t')
    ++tabs;
  return tabs;
}

// Merges indented text into this node's children. Each pass either closes a level, opens one or
// consumes the line; after the first two the same line is looked at again. For "Places", then a
// tab and "Paris", then "Events": Places is filed at level 0, Paris opens level 1 under it, and
// Events closes that level before it is filed at level 0.
void BaseKeywordNode::ReadText(const CString& source) {
  const std::vector<std::string> lines = SplitLines(source.UTF8String());
  struct Level {
    KeywordNodeRef node;
    int depth;
    // The keyword last read at this level, which becomes the parent when a deeper line follows.
    KeywordNodeRef current;
  };
  std::vector<Level> levels{{KeywordNodeRef(this), 0, KeywordNodeRef()}};
  std::size_t index = 0;
  while (index < lines.size()) {
    const std::string text = Trimmed(lines[index]);
    // A blank line counts as depth 0 whatever tabs it holds, so it closes every level down to the
    // top one.
    const int depth = text.empty() ? 0 : CountLeadingTabs(lines[index]);
    // Pushing or popping invalidates this reference, so both branches below go back to the loop's
    // start to fetch it again.
    Level& level = levels.back();
    if (depth < level.depth) {
      EndLevel(level.node);
      levels.pop_back();
      continue;
    }
    // Needs a keyword at this level to open one under it. A first line that is already indented
    // has none and is filed at the top level.
    if (depth > level.depth && level.current) {
      levels.push_back({level.current, level.depth + 1, KeywordNodeRef()});
      continue;
    }
    ++index;
    // A line in braces adds no keyword and leaves the current one as it is, so deeper lines after
    // it still go under the keyword before it.
    if (text.empty() || (text.front() == '{' && text.back() == '}'))
      continue;
    std::string name = text;
    bool excludedName = false;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
      name = name.substr(1, name.size() - 2);
      excludedName = true;
    }
    const CString keyword = CString::FromUTF8(name);
    // A keyword that is already there is used as it stands, with its own exclusion; the brackets
    // of the line count only for a new one.
    KeywordNodeRef child = level.node->FindChild(keyword);
    if (!child) {
      child = CreateKeywordNode(keyword, true, level.node, false, excludedName);
      level.node->AddChild(child);
    }
    level.current = child;
  }
  // Closes what is still open from the innermost level out, ending with this node, which is
  // therefore sorted even when the text was empty.
  while (!levels.empty()) {
    EndLevel(levels.back().node);
    levels.pop_back();
  }
}

// Parsing -------------------------------------------------------------------------------------

// A name as attribute text: the five entities; tabs and line ends as
// character references, since a reader folds literal ones into spaces; and
// the other control characters, which no XML file can hold, left out, so that
// a name imported from text never makes the whole file unreadable.
std::string XmlAttributeText(const CString& name) {
  // The entities must be replaced first. Done afterwards, the ampersand of a tab's "&#9;" would
  // itself be escaped and the name would come back changed.
  const std::string in = EscapeXMLEntities(name).UTF8String();
  std::string out;
  out.reserve(in.size());
  for (const char c : in) {
    switch (c) {
    case '\t': out += "&#9;"; break;
    case '\n': out += "&#10;"; break;
    case '\r': out += "&#13;"; break;
    default:
      // Compared unsigned so that the bytes of UTF-8 letters beyond ASCII are kept.
      if (static_cast<unsigned char>(c) >= 0x20)
        out += c;
    }
  }
  return out;
}

// Adds the file's sets and items to the given root and returns it, or throws. On an error the root
// may already hold the sets finished before it, and taking those apart is left to the caller, as
// LoadKeywordsFromDisk does.
KeywordNodeRef ParseKeywordSetXmlBytes(const std::string& bytes, const KeywordNodeRef& root) {
  ParseState state;
  state.root = root;
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  Vexa8Expat_SetUserData(parser, &state);
  Vexa8Expat_SetBase(parser, "Keywords XML");
  Vexa8Expat_SetElementHandler(parser, &KeywordSetXmlStart, &KeywordSetXmlEnd);
  // The final 1 says that this is all the input, so a document that breaks off is an error too.
  // The size must fit an int; files are held to 64 MiB by ReadWholeFile.
  const int status = Vexa8Expat_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1);
  Vexa8Expat_ParserFree(parser);
  if (status != 1) {
    // Sets still open hold the root; let them go.
    for (const KeywordNodeRef& node : state.stack)
      TakeApartKeywordTree(node);
    throw std::runtime_error("Error: An error occurred while parsing the Keyword XML");
  }
  // Only the top level is left to sort here, since each inner set was sorted at its end tag.
  root->SortOwnChildren();
  root->RemoveDuplicateChildren();
  return root;
}

KeywordNodeRef ParseKeywordSetXml(const CString& text, const KeywordNodeRef& root) {
  return ParseKeywordSetXmlBytes(text.UTF8String(), root);
}

// The keyword set file ------------------------------------------------------------------------

std::string KeywordSetFilePath() { return AppSupportFilePath(kKeywordSetFileName); }

KeywordNodeRef MakeDefaultKeywordTree() {
  KeywordNodeRef root = FreshRoot(false);
  const struct {
    const char* set;
    std::vector<const char*> items;
  } kSets[] = {
      {"$$$/Kelvra/Keywords/DefaultSets/Events=Events",
       {"$$$/Kelvra/Keywords/DefaultItems/Birthday=Birthday",
        "$$$/Kelvra/Keywords/DefaultItems/Graduation=Graduation",
        "$$$/Kelvra/Keywords/DefaultItems/Wedding=Wedding"}},
      {"$$$/Kelvra/Keywords/DefaultSets/People=People",
       {"$$$/Kelvra/Keywords/DefaultItems/Matilda=Matilda",
        "$$$/Kelvra/Keywords/DefaultItems/Ruben=Ruben"}},
      {"$$$/Kelvra/Keywords/DefaultSets/Places=Places",
       {"$$$/Kelvra/Keywords/DefaultItems/NewYork=New York",
        "$$$/Kelvra/Keywords/DefaultItems/Paris=Paris",
        "$$$/Kelvra/Keywords/DefaultItems/SanFrancisco=San Francisco",
        "$$$/Kelvra/Keywords/DefaultItems/Tokyo=Tokyo",
        "$$$/Kelvra/Keywords/DefaultItems/SanJose=San Jose"}},
  };
  for (const auto& set : kSets) {
    // As in the parser, the fourth argument is true for a set and false for an item.
    KeywordNodeRef node = CreateKeywordNode(Localized(set.set), true, root, true, false);
    root->AddChild(node);
    for (const char* item : set.items)
      node->AddChild(CreateKeywordNode(Localized(item), true, node, false, false));
  }
  root->SortChildren();
  return root;
}

// A file that does not exist just gives the default tree. One that exists but fails to read or
// parse gives it too, but is remembered, so that the next save copies it aside first.
KeywordNodeRef LoadKeywordsFromDisk() {
  const std::string path = KeywordSetFilePath();
  std::error_code error;
  if (!path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    KeywordNodeRef root = FreshRoot(false);
    try {
      std::string bytes;
      if (!ReadWholeFile(path, bytes))
        throw std::runtime_error("unreadable");
      return ParseKeywordSetXmlBytes(bytes, root);
    } catch (...) {
      // Nodes hold their parent, so dropping the root alone would not free what was already
      // parsed.
      TakeApartKeywordTree(root);
      gBadFileFound = true;
    }
  }
  return MakeDefaultKeywordTree();
}

// Returns true only when the file was replaced. The mark for unsaved changes is cleared on every
// way out, failures included.
bool WriteKeywordsToDisk() {
  SetKeywordsNeedSaving(false);
  if (!HasKeywordRoot())
    return false;
  const std::string path = KeywordSetFilePath();
  if (path.empty())
    return false;
  // Without this step the defaults shown after a failed load would replace the user's file at the
  // first save.
  if (gBadFileFound && !gBadFileCopied) {
    if (!CopyBadFileAside(path))
      return false; // keep the user's file rather than write the defaults over it
    gBadFileCopied = true;
  }
  const std::string text = GetKeywordRoot()->AsXml().UTF8String();
  // Splits the path at its last slash, so "/a/b/c" becomes folder "/a/b" and name "c".
  const std::size_t slash = path.rfind('/');
  return plat::fs::ReplaceFileContents(path.substr(0, slash), path.substr(slash + 1), text.data(),
                                       text.size()) == 0;
}

// Until another load fails, WriteKeywordsToDisk then replaces the file without a copy.
void ForgetKeywordFileState() { gBadFileFound = gBadFileCopied = false; }

// Keyword text --------------------------------------------------------------------------------

bool ExportKeywordsText(const std::string& folder, const CString& fileName) {
  // The name must be a single path component: a slash would lead to another folder, "." and ".."
  // name folders, and a null would cut the name short in system calls.
  const std::string leaf = fileName.UTF8String();
  if (folder.empty() || leaf.empty() || leaf == "." || leaf == ".." ||
      leaf.find('/') != std::string::npos || leaf.find('\0') != std::string::npos)
    return false;
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  // Written under a temporary name and renamed over the old file, so a
  // failed export keeps what was there.
  const std::string text = GetKeywordRoot()->AsText().UTF8String();
  return plat::fs::ReplaceFileContents(base, leaf, text.data(), text.size(), 0644) == 0;
}

bool ImportKeywordsText(const std::string& path, bool replace) {
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error))
    return false;
  // Read before the tree is emptied, so an unreadable file loses nothing.
  std::string bytes;
  if (!ReadWholeFile(path, bytes))
    return false;
  if (replace) {
    // The old tree is held here while the new root takes its place, so the current root is at no
    // time a tree being taken apart.
    KeywordNodeRef old = HasKeywordRoot() ? GetKeywordRoot() : KeywordNodeRef();
    SetKeywordRoot(FreshRoot(true));
    TakeApartKeywordTree(old);
  }
  // Without replace the text is merged into the present tree: keywords found by name at the same
  // level stay, and new ones are added beside them.
  GetKeywordRoot()->ReadText(CString::FromUTF8(bytes));
  return true;
}

} // namespace KelvraUI
