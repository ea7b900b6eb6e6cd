//===- application/shell/LoginItemStandIns.cpp ----------------------------===//
#include "application/shell/LoginItemStandIns.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace KelvraUI {

namespace fs = std::filesystem;

namespace {

// Keeps login items as desktop entries in the user's autostart folder. Adding turns a program path
// into an Exec argument in three layers: percent signs doubled, then quoted, then string-escaped.
// Listing undoes the layers in the opposite order, so the two conversions must change together. No
// state is kept between calls: the folder comes from the environment and the items from the disk
// whenever they are needed.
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

// A backslash before an unknown letter stays, as does one at the very end. DesktopExecProgram
// relies on this: a \" or \$ must reach its quote handling with the backslash still there.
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

// Decoding turns %% into % and leaves a lone sign alone: 50%% gives 50%, while %f stays %f.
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
  if (config != nullptr && config[0] == '/')
    return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    return std::string();
  return std::string(home) + "/.config/autostart";
}

// For /opt/a $b the quoting step gives "/opt/a \$b" and the escaping step then gives "/opt/a
// \\$b", quotes included.
std::string DesktopExecArgument(const std::string& text) {
  std::string arg = ReplacePercents(text, true);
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

bool AddLoginItem(const std::string& name, const std::string& program) {
  const std::string folder = LoginItemFolder();
  if (folder.empty())
    return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = fs::path(folder) / (name + ".desktop");
  fs::path temporary = file;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\nName=Tovik Kelvra\nExec=" << DesktopExecArgument(program)
        << "\n";
    // Flushing brings out errors of buffered writes, such as a full disk, before the stream is
    // tested. A folder that could not be made shows up here too, as a file that did not open.
    out.flush();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  // The stream is closed by now, and the rename stays within one folder, so an existing entry is
  // replaced whole or left as it was.
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

std::vector<LoginItem> LoginItems() {
  std::vector<LoginItem> items;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(LoginItemFolder(), ec)) {
    if (entry.path().extension() != ".desktop")
      continue;
    std::ifstream in(entry.path());
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
      // Exec lines of other groups are skipped, and the first one in the main group ends the
      // search, so a file gives at most one item.
      if (!line.empty() && line[0] == '[')
        inEntry = line == "[Desktop Entry]";
      else if (inEntry && line.rfind("Exec=", 0) == 0) {
        items.push_back({entry.path().string(), DesktopExecProgram(line.substr(5))});
        break;
      }
    }
  }
  return items;
}

bool RemoveLoginItem(const std::string& file) {
  std::error_code ec;
  return fs::remove(file, ec);
}

} // namespace KelvraUI
