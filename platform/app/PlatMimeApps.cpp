//===- platform/app/PlatMimeApps.cpp - Changing the user's mimeapps.list --===//
#include "platform/app/PlatMimeApps.h"

#include "platform/app/PlatBundle.h"
#include "platform/app/PlatDesktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::app {

namespace {

// Carriage returns count as blanks here, so a file with CRLF line ends yields the same names as
// one with plain line feeds. The result is a view into s and lives no longer than its bytes.
std::string_view MimeAppsTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

/// One line as the reader sees it: a group header, a key line or neither.
struct MimeAppsLine {
  std::string_view bytes; // with its line feed, when it has one
  bool isGroup = false;
  std::string_view name; // the group's name or the key
};

// Cuts text into lines without losing a byte: the bytes of all lines, joined in order, give text
// again, which lets SetMimeAppsEntry copy what it does not change. "a=b;\nc" gives "a=b;\n" and
// "c". The views point into text, so it must outlive the result.
std::vector<MimeAppsLine> MimeAppsLines(std::string_view text) {
  std::vector<MimeAppsLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    MimeAppsLine line;
    line.bytes = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.bytes.size());
    std::string_view raw = line.bytes;
    if (!raw.empty() && raw.back() == '\n')
      raw.remove_suffix(1);
    raw = MimeAppsTrim(raw);
    if (!raw.empty() && raw.front() == '[') {
      // A header without its "]" still counts as a group, with an empty name, so the keys after it
      // are not taken for entries of the group before.
      const std::size_t close = raw.find(']');
      line.isGroup = true;
      line.name = close == std::string_view::npos ? std::string_view() : raw.substr(1, close - 1);
    } else if (!raw.empty() && raw.front() != '#') {
      // Blank lines, comments and lines without "=" keep an empty name; the caller tells entries
      // from them by that.
      if (const std::size_t eq = raw.find('='); eq != std::string_view::npos)
        line.name = MimeAppsTrim(raw.substr(0, eq));
    }
    lines.push_back(line);
  }
  return lines;
}

std::string MimeAppsEntryLine(std::string_view key, const std::vector<std::string>& ids) {
  std::string line(key);
  line += '=';
  for (const std::string& id : ids) {
    for (char c : id) {
      // A line break inside an id would end the entry early and start a stray line, so both break
      // characters are dropped.
      if (c == '\n' || c == '\r')
        continue;
      // With key text/html, the ids "a.desktop" and "b;c.desktop" give
      // "text/html=a.desktop;b\;c.desktop;".
      if (c == ';')
        line += '\\';
      line += c;
    }
    line += ';';
  }
  line += '\n';
  return line;
}

} // namespace

// One pass copies the lines to out, swapping or dropping those of the key and noting in insertAt
// where a new entry would go. What follows the loop handles a key that was not met: insert at that
// offset, or append a new group.
std::string SetMimeAppsEntry(std::string_view text, std::string_view group, std::string_view key,
                             const std::vector<std::string>& ids) {
  const std::vector<MimeAppsLine> lines = MimeAppsLines(text);
  const std::string entry = ids.empty() ? std::string() : MimeAppsEntryLine(key, ids);
  std::string out;
  out.reserve(text.size() + entry.size() + group.size() + 4);
  bool inGroup = false;
  // With no ids the entry counts as written from the start, so the loop drops each line of the key
  // and the early return skips both ways of adding one.
  bool written = ids.empty();
  bool groupSeen = false;
  // Where the key goes when the group lacks it: after the first group's
  // last entry (before the blank lines and comments that end it).
  std::size_t insertAt = std::string::npos;
  for (const MimeAppsLine& line : lines) {
    if (line.isGroup) {
      inGroup = line.name == group;
      groupSeen = groupSeen || inGroup;
      if (inGroup && insertAt == std::string::npos) {
        out += line.bytes;
        // An entry may be inserted right behind this header, so the header must end its line even
        // where the text stops after it.
        if (!out.empty() && out.back() != '\n')
          out += '\n';
        insertAt = out.size();
        continue;
      }
    } else if (inGroup && !line.name.empty() && line.name == key) {
      if (!written) {
        out += entry;
        written = true;
      }
      continue;
    }
    out += line.bytes;
    // Only keyed lines move the offset. For "[G]\na=1;\n\n[H]\n" and a new key in G it goes from 4
    // to 9, so the entry lands before the blank line.
    if (inGroup && insertAt != std::string::npos && !line.name.empty() && !written)
      insertAt = out.size();
  }
  if (written)
    return out;
  if (groupSeen) {
    // The group's last line may lack its line feed at the end of the text.
    if (insertAt == out.size() && !out.empty() && out.back() != '\n')
      out += '\n', insertAt = out.size();
    out.insert(insertAt, entry);
    return out;
  }
  // Ends an unfinished last line first, then adds a blank line before the new group; an empty text
  // starts directly with the header.
  if (!out.empty() && out.back() != '\n')
    out += '\n';
  if (!out.empty())
    out += '\n';
  out += '[';
  out += group;
  out += "]\n";
  out += entry;
  return out;
}

std::string UserMimeAppsListPath() {
  const std::string folder = PreferencesFolder();
  return folder.empty() ? std::string() : folder + "/mimeapps.list";
}

std::string ReadUserMimeAppsList() {
  const std::string path = UserMimeAppsListPath();
  std::string text;
  if (path.empty())
    return text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kMaxDesktopFileBytes)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteUserMimeAppsList(std::string_view text) {
  const std::string path = UserMimeAppsListPath();
  if (path.empty())
    return false;
  // The temporary file sits beside the target because rename only replaces a file within one
  // filesystem. mkostemp puts the chosen name into temp itself, which the rename and unlink below
  // use.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  // mkostemp creates the file readable by its owner alone, so the old file's mode is copied over,
  // or 0644 set when there is none.
  struct stat old;
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  bool ok = true;
  for (std::string_view rest = text; ok && !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR)
      continue;
    // A write may take only part of the bytes; the rest goes round again. A result of zero counts
    // as failure, so the loop cannot spin.
    ok = n > 0;
    if (ok)
      rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // The data is flushed before the rename, so the name does not come to stand for a file whose
  // contents are not on disk yet.
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left of && so that it runs even after an earlier failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
}

} // namespace plat::app
