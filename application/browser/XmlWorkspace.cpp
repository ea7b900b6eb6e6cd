//===- application/browser/XmlWorkspace.cpp -------------------------------===//
#include "application/browser/XmlWorkspace.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "application/content/ExpatInterface.h"
#include "application/content/XmlText.h"
#include "application/shell/WorkspaceServices.h"
#include "platform/fs/PlatTrash.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;
using Hub = BrowserWorkspace::Hub;
using Hubset = BrowserWorkspace::Hubset;
using Tab = BrowserWorkspace::Tab;

// The constructor matches this ending without regard to letter case, while the files this code
// names itself get it exactly as written here.
constexpr char kExtension[] = ".workspace";
// The array's size counts the closing NUL, so 11 - 1 gives the 10 characters that the constructor
// cuts off a file name.
constexpr size_t kExtensionLength = sizeof kExtension - 1;
/// Stacks one column holds at most in a file.
constexpr uint32_t kMaxHubs = 6;

// Takes "true" in any letter case; all other text, "1" and "yes" included, reads as false.
bool IsTrue(const char* value) { return ::strcasecmp(value, "true") == 0; }
const char* BoolText(bool on) { return on ? "true" : "false"; }

// Text without digits gives 0. A value that does not fit in 32 bits also gives 0 rather than the
// nearest limit, so "5000000000" reads as 0, and so does "-5", which strtoull would otherwise wrap
// round to a huge number.
uint32_t ReadUnsigned(const char* value) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(value, &end, 10);
  return v > UINT32_MAX || value[0] == '-' ? 0 : static_cast<uint32_t>(v);
}

// Out-of-range values stop at the nearest limit, unlike ReadUnsigned: "5000000000" becomes
// 2147483647. Text without digits gives 0.
int32_t ReadSigned(const char* value) {
  const long long v = std::strtoll(value, nullptr, 10);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

/// A positive finite fraction, else 0.
float ReadFraction(const char* value) {
  // strtod leaves end at the start when it finds no number, which tells "abc" from a real value.
  // Text after a number is ignored, so "0.5x" gives 0.5. The upper limit also keeps the narrowing
  // to float within range.
  char* end = nullptr;
  const double v = std::strtod(value, &end);
  return end != value && std::isfinite(v) && v > 0 && v <= 1e9 ? static_cast<float>(v) : 0.0f;
}

// Thirteen significant digits are more than the nine a float needs to come back unchanged: 0.25 is
// written "0.25" and 0.1f is written "0.1000000014901".
std::string FormatFraction(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.13g", static_cast<double>(value));
  return text;
}

// For workspace and tab names only; the parser takes sort keys and header fields as Expat delivers
// them.
CString Decoded(const char* value) { return XmlUnescape(CString::FromUTF8(value)); }
// WriteXml puts values between single quotes as they are, so free text has to pass through here
// first or a quote in a name would end the attribute early.
std::string Escaped(const CString& text) { return XmlEscape(text).UTF8String(); }

/// A record whose columns, stacks and tabs are its own.
WorkspaceSettings DeepCopy(const WorkspaceSettings& record) {
  // Assigning a record copies just the shared pointers to its columns, so each level down to the
  // tabs is cloned in turn. Without that, a stack or tab added to the copy would show up in the
  // source record too. Null entries stay null and keep their places.
  WorkspaceSettings copy = record;
  for (auto& column : copy.hubsets) {
    if (!column)
      continue;
    column = std::make_shared<Hubset>(*column);
    for (auto& hub : column->hubs) {
      if (!hub)
        continue;
      hub = std::make_shared<Hub>(*hub);
      for (auto& tab : hub->tabs)
        if (tab)
          tab = std::make_shared<Tab>(*tab);
    }
  }
  return copy;
}

/// A leaf name the folder can hold.
bool IsLeafName(const std::string& name) {
  // The leaf is joined to the folder with "/", so a slash or ".." could lead out of the folder,
  // and a NUL would cut the path short once it is passed as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

} // namespace

// The parser ---------------------------------------------------------------------------------

struct XmlWorkspace::Parser {
  // The callbacks build each window in fParseRecord, append it to fRecords at the closing tag and
  // keep the migration flag in fMigrated, so the workspace has to outlive the parser. Both
  // structures are reached through the user data pointer set in ParseXml.
  XmlWorkspace& workspace;
  /// Every workspace element starts from a copy of this.
  WorkspaceSettings initial;

  // Expat is a C library that calls this in the middle of its parse, so no exception may unwind
  // through it; whatever StartElement throws ends here and parsing goes on with the next element.
  static void Start(void* data, const char* name, const char** attributes) {
    try {
      static_cast<Parser*>(data)->StartElement(name, attributes);
    } catch (...) {
      // A record the parser cannot build is left as far as it got.
    }
  }
  // As in Start, nothing may be thrown into Expat. If EndElement throws while it completes a
  // record, that record may be missing from the list.
  static void End(void* data, const char* name) {
    try {
      static_cast<Parser*>(data)->EndElement(name);
    } catch (...) {
    }
  }

  // Elements are told apart by name alone, not by nesting, and act on the record being built. An
  // unknown element such as "windowgroup" matches no branch and is passed over, while its children
  // are still handled. Unknown attributes are ignored as well, and an attribute that is absent
  // leaves the field as it was.
  void StartElement(const char* element, const char** attributes) {
    WorkspaceSettings& r = workspace.fParseRecord;
    // Expat hands over the attributes as one array of alternating names and values that ends with
    // a null, hence the step of two.
    auto each = [&](auto&& take) {
      for (const char** a = attributes; a != nullptr && a[0] != nullptr && a[1] != nullptr; a += 2)
        take(a[0], a[1]);
    };
    auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    if (is(element, "workspace")) {
      // A fresh deep copy for each window keeps the values of the window before it from carrying
      // over. It also gives the new record columns of its own, as the records already in fRecords
      // share theirs with the previous working record.
      r = DeepCopy(initial);
      each([&](const char* key, const char* value) {
        if (is(key, "name"))
          r.name = Decoded(value);
        else if (is(key, "version"))
          r.version = ReadUnsigned(value);
        else if (is(key, "visible"))
          r.visible = IsTrue(value);
        else if (is(key, "key"))
          r.keyIndex = ReadSigned(value);
        else if (is(key, "thumbsize"))
          r.thumbnailSize = ReadUnsigned(value);
        else if (is(key, "mode"))
          r.viewMode = ::strcasecmp(value, "details") == 0 ? 1
                       : ::strcasecmp(value, "list") == 0  ? 2
                                                           : 0;
        else if (is(key, "scroll"))
          r.orientation = ::strcasecmp(value, "vertical") == 0     ? 1
                          : ::strcasecmp(value, "horizontal") == 0 ? 0
                                                                   : 2;
      });
    } else if (is(element, "show")) {
      each([&](const char* key, const char* value) {
        if (is(key, "thumbsOnly"))
          r.thumbnailsOnly = IsTrue(value);
        else if (is(key, "gridLock"))
          r.gridLock = IsTrue(value);
        else if (is(key, "hidden"))
          r.showHidden = IsTrue(value);
        else if (is(key, "reject"))
          r.showRejects = IsTrue(value);
        else if (is(key, "folders"))
          r.showFolders = IsTrue(value);
      });
    } else if (is(element, "sort")) {
      // The element's presence is what switches sorting on, even without attributes; WriteXml
      // writes the element only when this flag is set.
      r.hasSort = true;
      each([&](const char* key, const char* value) {
        if (is(key, "order"))
          r.sort.key = CString::FromUTF8(value);
        else if (is(key, "reversed"))
          r.sortReversed = IsTrue(value);
      });
    } else if (is(element, "bars")) {
      each([&](const char* key, const char* value) {
        if (is(key, "dynabar"))
          r.showPathBar = IsTrue(value);
      });
    } else if (is(element, "bounds")) {
      r.hasBounds = true;
      each([&](const char* key, const char* value) {
        if (is(key, "top"))
          r.top = ReadSigned(value);
        else if (is(key, "left"))
          r.left = ReadSigned(value);
        else if (is(key, "right"))
          r.right = ReadSigned(value);
        else if (is(key, "bottom"))
          r.bottom = ReadSigned(value);
        else if (is(key, "maximized"))
          r.maximized = IsTrue(value);
      });
    } else if (is(element, "listView")) {
      each([&](const char* key, const char* value) {
        if (is(key, "useSettings"))
          r.useListSettings = IsTrue(value);
      });
    } else if (is(element, "header")) {
      // Headers count only after a listView element has turned useSettings on, so listView has to
      // come first in the file, which is the order WriteXml uses. Fields and widths go into two
      // lists that are matched by index.
      if (!r.useListSettings)
        return;
      each([&](const char* key, const char* value) {
        if (is(key, "field"))
          r.headerFields.push_back(CString::FromUTF8(value));
        else if (is(key, "width"))
          r.headerWidths.push_back(CString::FromUTF8(value));
      });
    } else if (is(element, "hubset")) {
      auto column = std::make_shared<Hubset>();
      each([&](const char* key, const char* value) {
        if (is(key, "width")) {
          // The decimal point decides the unit, and -1 marks the one not used. "0.25" gives width
          // 0.25 and widthInPixels -1; "200" gives width -1 and widthInPixels 200; "0" and "-5"
          // both give 0 pixels.
          if (std::strchr(value, '.') != nullptr) {
            column->width = ReadFraction(value);
            column->widthInPixels = -1;
          } else {
            column->width = -1;
            const int32_t pixels = ReadSigned(value);
            column->widthInPixels = pixels < 1 ? 0 : pixels;
          }
        } else if (is(key, "visible")) {
          column->visible = IsTrue(value);
        } else if (is(key, "position")) {
          column->position = ReadSigned(value);
        }
      });
      r.hubsets.push_back(column);
    } else if (is(element, "hub")) {
      // A stack joins the column opened last. One that comes before any column is dropped, and so
      // is one beyond kMaxHubs.
      Hubset* column = r.hubsets.empty() ? nullptr : r.hubsets.back().get();
      if (column == nullptr || column->hubCount >= kMaxHubs)
        return;
      auto hub = std::make_shared<Hub>();
      each([&](const char* key, const char* value) {
        if (is(key, "height"))
          hub->height = ReadFraction(value);
      });
      // Only the first hubCount entries of hubs count. Surplus entries are cut before the new
      // stack is appended, so that it lands right behind the last one in use: with hubCount 2 and
      // three entries the third goes, the new stack takes its place and hubCount becomes 3.
      column->hubs.resize(std::min<size_t>(column->hubCount, column->hubs.size()));
      column->hubs.push_back(hub);
      column->hubCount = static_cast<uint32_t>(column->hubs.size());
    } else if (is(element, "tab")) {
      Hubset* column = r.hubsets.empty() ? nullptr : r.hubsets.back().get();
      // A tab before any stack of its column has no stack to join.
      if (column == nullptr || column->hubCount == 0 || column->hubCount > column->hubs.size())
        return;
      // The newest stack of the newest column takes the tab, so tabs keep the order they have in
      // the file.
      Hub* hub = column->hubs[column->hubCount - 1].get();
      if (hub == nullptr)
        return;
      auto tab = std::make_shared<Tab>();
      each([&](const char* key, const char* value) {
        if (is(key, "name"))
          tab->name = Decoded(value);
        else if (is(key, "selected"))
          tab->selected = IsTrue(value);
      });
      // The same rule as for stacks: tabCount says how many entries are in use, and leftovers
      // behind it must not end up in front of the new tab.
      hub->tabs.resize(std::min<size_t>(hub->tabCount, hub->tabs.size()));
      hub->tabs.push_back(tab);
      hub->tabCount = static_cast<uint32_t>(hub->tabs.size());
    } else if (is(element, "migration")) {
      // The flag is read when a workspace closes, so this element has an effect only on workspaces
      // whose closing tag comes after it. Unlike IsTrue, the test here is exact about letter case.
      each([&](const char* key, const char* value) {
        if (is(key, "migrated"))
          workspace.fMigrated = std::strcmp(value, "true") == 0;
      });
    }
  }

  // A record enters fRecords only at its closing tag. A workspace cut off by a syntax error or by
  // the size limit of Load therefore leaves no half-filled record behind.
  void EndElement(const char* element) {
    if (std::strcmp(element, "workspace") != 0)
      return;
    WorkspaceSettings& r = workspace.fParseRecord;
    if (workspace.fMigrated) {
      r.name = PercentDecode(XmlEscape(r.name));
      for (const auto& column : r.hubsets)
        if (column)
          for (const auto& hub : column->hubs)
            if (hub)
              for (const auto& tab : hub->tabs)
                if (tab)
                  tab->name = XmlEscape(tab->name);
    }
    workspace.fRecords.push_back(r);
  }
};

// Construction -------------------------------------------------------------------------------

XmlWorkspace::XmlWorkspace(const CString& name) {
  // A new workspace has no key until a file gives it one, and WriteXml leaves the attribute out
  // for as long as this value stands.
  fRecords[0].keyIndex = kNoKey;
  std::string file = name.UTF8String();
  // "Photos.WORKSPACE" is taken as a file name: the workspace is called "Photos" and the file
  // keeps its spelling. "Photos" alone gets the ending appended.
  if (name.EndsWithASCII(kExtension, false)) {
    fRecords[0].name = CString::FromUTF8(file.substr(0, file.size() - kExtensionLength));
  } else {
    fRecords[0].name = name;
    file += kExtension;
  }
  // Only the file name is changed. "Work/Home" keeps that as its workspace name and lives in
  // "Work-Home.workspace".
  for (char& c : file)
    if (c == ':' || c == '/')
      c = '-';
  fFileName = CString::FromUTF8(file);
  // Becomes the starting record for every workspace element that ParseXml meets, so it is set
  // last, once the name and key are in place.
  fParseRecord = fRecords[0];
}

XmlWorkspace::~XmlWorkspace() = default;

CString XmlWorkspace::GetDisplayName() const {
  const CString name = GetName();
  return name.IsEmpty() ? fFileName : name;
}

bool XmlWorkspace::IsLoaded() const { return fLoaded; }

// Using the file -----------------------------------------------------------------------------

bool XmlWorkspace::ApplyToWindowGroup(SynchronizedWindowGroup* group, bool applyFilters,
                                      bool usePreferenceBounds) {
  // The file is read on first use, and again after Save or RemoveFile, since both clear fLoaded.
  // Nothing is applied when the file cannot be loaded.
  if (!fLoaded && !Load(0))
    return false;
  return BrowserWorkspace::ApplyToWindowGroup(group, applyFilters, usePreferenceBounds);
}

bool XmlWorkspace::Apply(BrowserDocument* document, bool applyFilters, bool usePreferenceBounds) {
  if (!fLoaded && !Load(0))
    return false;
  return BrowserWorkspace::Apply(document, applyFilters, usePreferenceBounds);
}

bool XmlWorkspace::Capture(BrowserDocument* document) {
  // The file is not touched when capturing fails.
  return BrowserWorkspace::Capture(document) && Save();
}

std::string XmlWorkspace::GetFile(bool create, int32_t folder) {
  const std::string dir = GetWorkspaceFolderPath(folder);
  const std::string leaf = fFileName.UTF8String();
  if (dir.empty() || !IsLeafName(leaf))
    return std::string();
  const std::string path = dir + "/" + leaf;
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link counts as present even when its target is
  // gone.
  if (::lstat(path.c_str(), &st) == 0)
    return path;
  if (!create)
    return std::string();
  // O_EXCL makes the call fail if something has appeared under this name since the lstat, so an
  // existing file is never opened or emptied here; the caller then gets an empty path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    return std::string();
  ::close(fd);
  return path;
}

bool XmlWorkspace::Load(int32_t folder) {
  const std::string path = GetFile(false, folder);
  if (path.empty())
    return false;
  // Not blocking on a FIFO, and only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  // The check is made on the open descriptor, so it holds for the very file that is read below,
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  char block[4096];
  while (bytes.size() < kMaxFileBytes) {
    // The last block shrinks to what is left of the limit, so bytes never grows past
    // kMaxFileBytes. A longer file is cut there, and the parser keeps the workspaces that were
    // complete by then.
    const size_t want = std::min(sizeof block, kMaxFileBytes - bytes.size());
    const ssize_t got = ::read(fd, block, want);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break; // a read error keeps what was read
    bytes.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  ParseXml(CString::FromUTF8(bytes));
  // ParseXml reports true whatever the text holds, so success is judged by the records. The empty
  // test must come first because text without a complete workspace leaves none. In a group the
  // first record's version speaks for the whole file: 200 is refused, 201 is accepted.
  if (fRecords.empty() || fRecords[0].version <= 200)
    return false;
  fLoaded = true;
  return true;
}

bool XmlWorkspace::Save() {
  // Cleared before anything can fail, so the next Apply or ApplyToWindowGroup reads the file again
  // whether or not this save succeeds.
  fLoaded = false;
  const std::string dir = GetWorkspaceFolderPath(0);
  const std::string leaf = fFileName.UTF8String();
  if (dir.empty() || !IsLeafName(leaf))
    return false;
  const std::string text = WriteXml().UTF8String();
  // A new file beside the old one, renamed over it once complete.
  std::string temp = dir + "/." + leaf + ".XXXXXX";
  // mkstemp replaces the six X characters in place, so from here on temp holds the real name that
  // rename and unlink need. The file has to be in the same folder because rename does not work
  // across file systems.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return false;
  // mkstemp makes the file readable by its owner only. fchmod sets the usual mode and, unlike a
  // mode given to open, is not narrowed by the umask.
  bool ok = ::fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    // A write may take only part of the text: if 4096 of 10000 bytes go out, the next round offers
    // the other 5904. An interrupted call is repeated, and a result of 0 counts as failure so that
    // the loop cannot spin.
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    ok = wrote > 0;
    if (ok)
      done += static_cast<size_t>(wrote);
  }
  // The call stands to the left of ok here and in the next line, so that the descriptor is closed
  // even after a failed write. Syncing before the rename keeps a crash from leaving the final name
  // on a file whose contents never reached the disk.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  const std::string path = dir + "/" + leaf;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool XmlWorkspace::RemoveFile(bool toTrash) {
  const std::string path = GetFile(false, 0);
  if (path.empty())
    return false;
  // The records in memory stay, but a later Apply has to find the file again and fails if it is
  // gone.
  fLoaded = false;
  if (!toTrash)
    return ::unlink(path.c_str()) == 0;
  plat::fs::Ref ref;
  // Both platform calls report success as 0. The new place of the file in the Trash is received
  // but not passed on.
  if (plat::fs::MakeRef(path.c_str(), ref, nullptr) != 0)
    return false;
  std::string trashed;
  return plat::fs::MoveToTrash(ref, nullptr, nullptr, trashed) == 0;
}

bool XmlWorkspace::Remove() { return RemoveFile(true); }

// Text ---------------------------------------------------------------------------------------

CString XmlWorkspace::WriteXml() {
  std::string out = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>";
  // XML allows a single root element, so several records need a wrapper; without it a parser would
  // stop with an error at the second workspace.
  const bool group = fRecords.size() > 1;
  // Writes the value unescaped, which is fine for numbers and fixed words; free text has to come
  // through Escaped.
  auto attr = [&out](const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "='";
    out += value;
    out += '\'';
  };
  if (group)
    out += "\n<windowgroup>\n";
  for (const WorkspaceSettings& r : fRecords) {
    out += "\n<workspace";
    attr("name", Escaped(r.name));
    attr("version", std::to_string(r.version));
    attr("visible", BoolText(r.visible));
    attr("thumbsize", std::to_string(r.thumbnailSize));
    if (r.keyIndex != kNoKey)
      attr("key", std::to_string(r.keyIndex));
    attr("mode", r.viewMode == 1 ? "details" : r.viewMode == 2 ? "list" : "thumbnail");
    attr("scroll", r.orientation == 0 ? "horizontal" : r.orientation == 1 ? "vertical" : "auto");
    out += '>';
    out += "\n\t<show";
    attr("thumbsOnly", BoolText(r.thumbnailsOnly));
    attr("gridLock", BoolText(r.gridLock));
    attr("hidden", BoolText(r.showHidden));
    attr("reject", BoolText(r.showRejects));
    attr("folders", BoolText(r.showFolders));
    out += " />";
    out += "\n\t<bars";
    attr("dynabar", BoolText(r.showPathBar));
    out += " />";
    // Sort and bounds are left out when not set, because their mere presence turns hasSort or
    // hasBounds on when the file is read.
    if (r.hasSort) {
      out += "\n\t<sort";
      attr("order", Escaped(r.sort.key));
      attr("reversed", BoolText(r.sortReversed));
      out += " />";
    }
    if (r.hasBounds) {
      out += "\n\t<bounds";
      attr("top", std::to_string(r.top));
      attr("left", std::to_string(r.left));
      attr("right", std::to_string(r.right));
      attr("bottom", std::to_string(r.bottom));
      attr("maximized", BoolText(r.maximized));
      out += " />\n";
    }
    out += "\n\t<listView";
    attr("useSettings", BoolText(r.useListSettings));
    out += '>';
    if (r.useListSettings)
      for (size_t i = 0; i < r.headerFields.size(); ++i) {
        out += "\n\t\t<header field='" + Escaped(r.headerFields[i]) + "'";
        // There may be fewer widths than fields. An empty width is written then, so that reading
        // adds one entry to each list and the later pairs still line up.
        out += " width='" + (i < r.headerWidths.size() ? Escaped(r.headerWidths[i]) : "") +
               "' />";
      }
    out += " \n\t</listView>\n";
    for (const auto& column : r.hubsets) {
      if (!column)
        continue;
      out += "\n\t<hubset";
      attr("width", FormatFraction(column->width));
      attr("visible", BoolText(column->visible));
      attr("position", std::to_string(column->position));
      out += '>';
      // Bounded by both the count and the vector, as entries past hubCount are not in use and the
      // count may exceed what is stored. The tabs below follow the same rule.
      for (uint32_t h = 0; h < column->hubCount && h < column->hubs.size(); ++h) {
        const Hub* hub = column->hubs[h].get();
        if (hub == nullptr)
          continue;
        out += "\n\t\t<hub";
        attr("height", FormatFraction(hub->height));
        out += '>';
        for (uint32_t t = 0; t < hub->tabCount && t < hub->tabs.size(); ++t) {
          const Tab* tab = hub->tabs[t].get();
          if (tab == nullptr)
            continue;
          out += "\n\t\t\t<tab";
          attr("name", Escaped(tab->name));
          attr("selected", BoolText(tab->selected));
          out += " />";
        }
        out += "\n\t\t</hub>";
      }
      out += "\n\t</hubset>\n";
    }
    out += "\n</workspace>\n\n";
  }
  if (group)
    out += "\n</windowgroup>\n";
  return CString::FromUTF8(out);
}

bool XmlWorkspace::ParseXml(const CString& text) {
  // The old records go first, so a text with no complete workspace leaves the list empty.
  fRecords.clear();
  // The parser takes its own copy of the starting record, because the callbacks overwrite
  // fParseRecord while they work.
  Parser parser{*this, fParseRecord};
  const std::string bytes = text.UTF8String();
  // Expat takes the length as an int, so a longer text cannot be handed over in one call.
  if (bytes.size() > static_cast<size_t>(INT_MAX))
    return true;
  Vexa8ExpatParser xml = Vexa8Expat_ParserCreate(nullptr);
  if (xml == nullptr)
    return true;
  Vexa8Expat_SetUserData(xml, &parser);
  Vexa8Expat_SetBase(xml, "Workspace XML");
  Vexa8Expat_SetElementHandler(xml, &Parser::Start, &Parser::End);
  // A malformed file keeps the records completed before the error.
  Vexa8Expat_Parse(xml, bytes.data(), static_cast<int>(bytes.size()), 1);
  Vexa8Expat_ParserFree(xml);
  // Puts the starting record back, so the next ParseXml does not begin with the values of the last
  // window in this text.
  fParseRecord = parser.initial;
  return true;
}

// Folders ------------------------------------------------------------------------------------

std::string GetWorkspaceFolderPath(int32_t folder) {
  if (folder != 0 && folder != 1)
    return std::string();
  const std::string path = GetWorkspaceFolder(folder);
  if (path.empty())
    return path;
  std::error_code error;
  // Only the user folder is created. The error_code overloads report failure without throwing, and
  // the error is tested rather than the result of create_directories, which is also false when the
  // folder already exists.
  if (folder == 0 && !std::filesystem::is_directory(path, error)) {
    std::filesystem::create_directories(path, error);
    if (error)
      return std::string();
  }
  return std::filesystem::is_directory(path, error) ? path : std::string();
}

CString MakeWorkspaceFileName(const CString& name) {
  // The ending is always appended, even to a name that has it: "Photos.workspace" gives
  // "Photos.workspace.workspace", whereas the constructor of XmlWorkspace would keep the name as
  // it is.
  std::string file = name.UTF8String() + kExtension;
  for (char& c : file)
    if (c == ':' || c == '/')
      c = '-';
  return CString::FromUTF8(file);
}

bool WorkspaceFileExists(const CString& name) {
  const std::string dir = GetWorkspaceFolderPath(0);
  const std::string leaf = MakeWorkspaceFileName(name).UTF8String();
  struct stat st;
  // stat follows symbolic links, so a link without a target counts as missing here, though GetFile
  // would return its path. Asking also creates the user folder when it does not exist yet.
  return !dir.empty() && IsLeafName(leaf) && ::stat((dir + "/" + leaf).c_str(), &st) == 0;
}

} // namespace KelvraUI
