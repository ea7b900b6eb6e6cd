//===- application/shell/LoginItems.cpp -----------------------------------===//
#include "application/shell/LoginItems.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/app/PlatDesktop.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

namespace fs = std::filesystem;

namespace {

// Lists, adds and removes login items as desktop entry files, with no state kept between calls.
// Listing goes through the folders in order of precedence, keeps the first file of each name, then
// parses the files and drops those marked hidden. A removal index counts in that finished list, so
// it holds only while the files stay as they were. New entries go through WriteEntry into the
// user's folder; removal deletes a file there, but masks one elsewhere with a user entry of the
// same name. Exec text is percent-doubled, quoted and escaped on writing, and undone in reverse on
// reading.
bool NeedsQuotes(const std::string& text) {
  return text.empty() || text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
}

/// The desktop entry's string escapes.
std::string EscapeString(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default: out += c;
    }
  }
  return out;
}

// Only the file format's own escapes are undone. Other pairs keep their backslash, since \$ or \"
// belongs to the quoting that DesktopExecProgram strips afterwards.
std::string UnescapeString(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
    case 's': out += ' '; break;
    case 'n': out += '\n'; break;
    case 't': out += '\t'; break;
    case 'r': out += '\r'; break;
    case '\\': out += '\\'; break;
    default:
      out += '\\';
      out += text[i];
    }
  }
  return out;
}

// When decoding, the step past the second sign of a pair makes %%%% come out as %%; a sign with no
// partner, as in %u, is kept.
std::string ReplacePercents(const std::string& text, bool encode) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      out += '%';
      if (encode)
        out += '%';
      else if (i + 1 < text.size() && text[i + 1] == '%')
        ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

} // namespace

std::string LoginItemFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path is taken, so an empty or relative value falls through to HOME.
  if (config != nullptr && config[0] == '/')
    return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    return std::string();
  return std::string(home) + "/.config/autostart";
}

std::string DesktopExecArgument(const std::string& text) {
  std::string arg = ReplacePercents(text, true);
  // The test can use the text from before the doubling because a percent sign is no reason to
  // quote. Empty text needs the quotes, or the argument would vanish from the line.
  if (NeedsQuotes(text)) {
    std::string quoted = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\')
        quoted += '\\';
      quoted += c;
    }
    arg = quoted + "\"";
  }
  return EscapeString(arg);
}

std::string DesktopExecProgram(const std::string& exec) {
  const std::string line = UnescapeString(exec);
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos)
    return std::string();
  std::string program;
  if (line[i] == '"') {
    // A backslash inside the quotes stands for the character after it, so \" does not end the
    // argument. Without a closing quote the argument runs to the end of the line.
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size())
        ++i;
      program += line[i];
    }
  } else {
    for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i)
      program += line[i];
  }
  return ReplacePercents(program, false);
}

namespace {

constexpr char kHiddenKey[] = "X-Kelvra-StartHidden";

/// The folders in the order they count: the user's, then the system's.
std::vector<std::string> AutostartFolders() {
  std::vector<std::string> folders;
  const std::string user = LoginItemFolder();
  if (!user.empty())
    folders.push_back(user);
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
  std::stringstream in(list);
  std::string dir;
  while (std::getline(in, dir, ':'))
    if (!dir.empty() && dir[0] == '/')
      folders.push_back(dir + "/autostart");
  return folders;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[4096];
  // Reading stops once the text is longer than the limit, so a huge file is not read whole; the
  // result can pass the limit by up to one buffer.
  while (in && text.size() <= plat::app::kMaxDesktopFileBytes) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return text;
}

/// The value of key in the [Desktop Entry] group; "" when absent.
std::string EntryValue(const std::string& text, const std::string& key) {
  std::stringstream in(text);
  std::string line;
  bool inEntry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.compare(0, key.size(), key) != 0)
      continue;
    // A longer key that merely begins with this one has neither a space nor an equals sign here,
    // so its line is passed over.
    size_t i = key.size();
    while (i < line.size() && line[i] == ' ')
      ++i;
    if (i < line.size() && line[i] == '=') {
      const size_t value = line.find_first_not_of(' ', i + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
  }
  return std::string();
}

/// Every entry that counts, by file name, with the folder it lies in.
std::map<std::string, fs::path> ListEntries(int32_t& error) {
  std::map<std::string, fs::path> entries;
  error = 0;
  bool first = true;
  for (const std::string& folder : AutostartFolders()) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // Only the first folder's failure is reported, and not when the folder is simply absent; later
    // folders that cannot be opened add nothing.
    if (ec && first && ec != std::errc::no_such_file_or_directory)
      error = plat::fs::ErrnoToResult(ec.value());
    first = false;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // The name must be longer than .desktop itself, and a name already taken from an earlier
      // folder wins. Hidden entries are kept at this stage, because they must still mask files of
      // the same name in later folders.
      if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0 || entries.count(name))
        continue;
      entries.emplace(name, it->path());
    }
  }
  return entries;
}

/// Writes text as the user's entry name, through a temporary file.
int32_t WriteEntry(const std::string& name, const std::string& text) {
  const std::string folder = LoginItemFolder();
  if (folder.empty())
    return plat::fs::kFnfErr;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = fs::path(folder) / name;
  fs::path temporary = file;
  // ListEntries ignores names ending in .new, so a temporary file left by an interrupted write is
  // not listed as an item.
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      // errno is saved before the cleanup can change it, and 0 becomes EIO so that a failed write
      // is not reported as success.
      const int saved = errno;
      fs::remove(temporary, ec);
      return plat::fs::ErrnoToResult(saved != 0 ? saved : EIO);
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    // A second code keeps the cleanup from overwriting the rename's error, which is the one
    // returned.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return plat::fs::ErrnoToResult(ec.value());
  }
  return 0;
}

/// A leaf name fit for an entry file: no separators, not "." or "..".
bool UsableLeaf(const std::string& leaf) {
  return !leaf.empty() && leaf != "." && leaf != ".." && leaf.find('/') == std::string::npos &&
         leaf.find('\0') == std::string::npos;
}

} // namespace

int32_t LIAECopyLoginItems(std::vector<LoginItemInfo>& items) {
  items.clear();
  int32_t error = 0;
  const std::map<std::string, fs::path> entries = ListEntries(error);
  if (error != 0)
    return error;
  for (const auto& [name, path] : entries) {
    const std::string text = ReadFile(path);
    plat::app::DesktopEntry entry;
    // Skipped entries take no position, so the indexes LIAERemove accepts run without gaps.
    if (!plat::app::ParseDesktopEntry(text, "C", entry) || entry.hidden)
      continue;
    LoginItemInfo item;
    item.path = DesktopExecProgram(entry.exec);
    item.hidden = EntryValue(text, kHiddenKey) == "true";
    item.entry = path.string();
    items.push_back(std::move(item));
  }
  return 0;
}

int32_t LIAEAddRefAtEnd(const std::string& path, bool hide, const std::string& entryName) {
  std::error_code ec;
  if (path.empty() || path[0] != '/' || !fs::is_regular_file(path, ec))
    return plat::fs::kFnfErr;
  std::string leaf = entryName.empty() ? fs::path(path).filename().string() : entryName;
  if (!UsableLeaf(leaf))
    return plat::fs::kFnfErr;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + fs::path(path).filename().string() +
                     "\nExec=" + DesktopExecArgument(path) + "\n";
  if (hide)
    text += std::string(kHiddenKey) + "=true\n";
  return WriteEntry(leaf + ".desktop", text);
}

int32_t LIAEAddURLAtEnd(const std::string& url, bool hide, const std::string& entryName) {
  std::string path = url;
  if (path.rfind("file://", 0) == 0) {
    path.erase(0, 7);
    if (path.rfind("localhost/", 0) == 0)
      path.erase(0, 9);
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
        decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += path[i];
      }
    }
    path = decoded;
  } else if (path.find("://") != std::string::npos) {
    return plat::fs::kFnfErr;
  }
  return LIAEAddRefAtEnd(path, hide, entryName);
}

int32_t LIAERemove(int64_t index) {
  std::vector<LoginItemInfo> items;
  if (const int32_t error = LIAECopyLoginItems(items); error != 0)
    return error;
  if (index < 0 || static_cast<uint64_t>(index) >= items.size())
    return kLoginItemNoSuchPosition;
  const fs::path entry(items[static_cast<size_t>(index)].entry);
  if (entry.parent_path() == fs::path(LoginItemFolder())) {
    std::error_code ec;
    // remove gives false without an error when the file is already gone, and that counts as
    // success.
    if (!fs::remove(entry, ec) && ec)
      return plat::fs::ErrnoToResult(ec.value());
    return 0;
  }
  // ListEntries now meets this file before the system one, and LIAECopyLoginItems drops it as
  // hidden, so the items after it move down one position.
  return WriteEntry(entry.filename().string(), "[Desktop Entry]\nType=Application\nHidden=true\n");
}

} // namespace KelvraUI
