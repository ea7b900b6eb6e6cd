//===- scriptruntime/nbcore/FileSpec.cpp - Files and folders for scripts --===//

#include "scriptruntime/nbcore/FileSpec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scriptruntime/nbcore/Error.h"

namespace NbCore {

namespace fs = std::filesystem;

namespace {

// Gives scripts paths, file access and folder listings on top of POSIX calls, C streams and
// std::filesystem. A FileSpec normalizes its path once, when constructed, and the name, parent and
// attribute queries rely on that form. File opens the path of its spec, and its operations need a
// successful open first; without one they return kErrIO, or -1 for the length. Folder hands each
// entry to a filter as a new FileSpec.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}

} // namespace

FileSpec::FileSpec(const String& path, bool) {
  std::string bytes = path.encode();
  // Expands "~" and "~/docs" but not "~bob", which is taken as a relative name.
  if (bytes == "~" || bytes.rfind("~/", 0) == 0) {
    bytes = HomeFolder() + bytes.substr(1);
  }
  if (bytes.empty()) {
    return;
  }
  std::error_code ec;
  fs::path p = fs::path(bytes);
  if (p.is_relative()) {
    p = fs::current_path(ec) / p;
  }
  // Purely textual: "/a/link/../b" becomes "/a/b" without looking at where the link leads.
  std::string normal = p.lexically_normal().string();
  // Normalizing keeps a trailing slash, which would make getName return an empty name for "/a/b/".
  // A lone "/" stays.
  while (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();
  }
  fPath = Encoder::get("UTF-8")->decode(normal);
}

uint32_t FileSpec::getAttributes() const {
  if (fPath.empty()) {
    return 0;
  }
  const std::string bytes = fPath.encode();
  struct stat st;
  uint32_t attributes = 0;
  // lstat sees the link itself, so a link whose target is gone still counts as existing; for other
  // links the folder and read-only flags describe the target.
  if (::lstat(bytes.c_str(), &st) != 0) {
    return 0;
  }
  if (S_ISLNK(st.st_mode)) {
    attributes |= kLink;
    if (::stat(bytes.c_str(), &st) != 0) {
      return kExists | kLink;
    }
  }
  attributes |= kExists;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kFolder;
  }
  // Set when nobody has write permission; it does not tell whether this process may write.
  if ((st.st_mode & 0222) == 0) {
    attributes |= kReadOnly;
  }
  const String name = getName();
  if (!name.empty() && name[0] == u'.') {
    attributes |= kHidden;
  }
  return attributes;
}

int32_t FileSpec::remove() const {
  // The folder flag follows links, so a link to a folder is refused too. A link to a file is
  // removed itself, not its target.
  if (fPath.empty() || (getAttributes() & kFolder)) {
    return kErrIO;
  }
  return ::unlink(fPath.encode().c_str()) == 0 ? 0 : kErrIO;
}

String FileSpec::getName() const {
  const std::size_t slash = fPath.units().rfind(u'/');
  return slash == String::npos ? fPath : fPath.substr(slash + 1);
}

String FileSpec::getExtension() const {
  const String name = getName();
  const std::size_t dot = name.units().rfind(u'.');
  // A leading dot belongs to the name: ".profile" has no extension, while "a.tar.gz" has "gz" and
  // the root name "a.tar".
  if (dot == String::npos || dot == 0) {
    return String();
  }
  return name.substr(dot + 1);
}

String FileSpec::getRootName() const {
  const String name = getName();
  const std::size_t dot = name.units().rfind(u'.');
  if (dot == String::npos || dot == 0) {
    return name;
  }
  return name.substr(0, dot);
}

FileSpec FileSpec::getParent() const {
  const std::size_t slash = fPath.units().rfind(u'/');
  // The parent of "/a" is "/", and "/" itself has none, which gives an empty spec.
  if (slash == String::npos || fPath.length() <= 1) {
    return FileSpec();
  }
  FileSpec parent;
  parent.fPath = slash == 0 ? String("/") : fPath.substr(0, slash);
  return parent;
}

String FileSpec::getAbsoluteURI(bool) const {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  // Works byte by byte, so a space becomes "%20". The unsigned type keeps c >> 4 within 0..15 for
  // bytes above 127.
  for (unsigned char c : fPath.encode()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return String(out.c_str());
}

int32_t File::open(const char* mode, int32_t, int32_t) {
  const std::string m = mode ? mode : "";
  // "e" edits an existing file without emptying it; "w" creates the file or empties it. An unknown
  // mode returns before close(), so a file already open stays open.
  const char* how = m == "r" || m == "rb" ? "rb" : m == "e" ? "r+b" : m == "w" ? "wb" : nullptr;
  if (!how) {
    return kErrBadArgument;
  }
  close();
  const uint32_t attributes = fSpec.getAttributes();
  // Folders are refused here because fopen can succeed on a folder when reading.
  if ((attributes & FileSpec::kFolder) || (m != "w" && !(attributes & FileSpec::kExists))) {
    return kErrIO;
  }
  fFile = std::fopen(fSpec.getPath().encode().c_str(), how);
  return fFile ? 0 : kErrIO;
}

int32_t File::read(int32_t count, String& text) {
  if (!fFile) {
    return kErrIO;
  }
  std::string bytes;
  char buf[65536];
  std::size_t n;
  // Reads to the end of the file whatever count is, since count limits the decoded text rather
  // than the bytes; a negative count means no limit.
  while ((n = std::fread(buf, 1, sizeof buf, fFile)) > 0) {
    bytes.append(buf, n);
  }
  if (std::ferror(fFile)) {
    return kErrIO;
  }
  // A UTF-8 byte order mark at the start of what was read is not part of the text.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    bytes.erase(0, 3);
  }
  text = Encoder::get("UTF-8")->decode(bytes);
  if (count >= 0 && text.length() > static_cast<std::size_t>(count)) {
    text = text.substr(0, static_cast<std::size_t>(count));
  }
  return 0;
}

int32_t File::readBinary(int32_t count, String& text) {
  if (!fFile) {
    return kErrIO;
  }
  std::u16string units;
  char buf[65536];
  while (count < 0 || units.size() < static_cast<std::size_t>(count)) {
    std::size_t want = sizeof buf;
    if (count >= 0) {
      // Asks for no more than is still missing, so the file position moves by at most count bytes:
      // 100000 is read as 65536 and then 34464.
      want = std::min(want, static_cast<std::size_t>(count) - units.size());
    }
    const std::size_t n = std::fread(buf, 1, want, fFile);
    for (std::size_t i = 0; i < n; ++i) {
      // One unit per byte, 0 to 255. Without the unsigned step, byte 0xE9 could be sign-extended
      // to 0xFFE9.
      units += static_cast<char16_t>(static_cast<unsigned char>(buf[i]));
    }
    if (n < want) {
      break;
    }
  }
  if (std::ferror(fFile)) {
    return kErrIO;
  }
  text = String(std::move(units));
  return 0;
}

int32_t File::write(const String& text) {
  if (!fFile) {
    return kErrIO;
  }
  const std::string bytes = text.encode();
  // Flushing makes a failed write show up here, and lets length(), which asks the system and not
  // the stream, count the new bytes.
  if (std::fwrite(bytes.data(), 1, bytes.size(), fFile) != bytes.size() || std::fflush(fFile) != 0) {
    return kErrIO;
  }
  return 0;
}

int32_t File::seek(int64_t offset, int32_t whence) {
  if (!fFile) {
    return kErrIO;
  }
  // Values other than 1 and 2 count from the start.
  const int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  return fseeko(fFile, static_cast<off_t>(offset), how) == 0 ? 0 : kErrIO;
}

int64_t File::length() {
  if (!fFile) {
    return -1;
  }
  struct stat st;
  if (::fstat(fileno(fFile), &st) != 0) {
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

int32_t File::close() {
  if (fFile) {
    std::fclose(fFile);
    // Clearing the pointer makes a second close harmless and lets the other operations see that
    // nothing is open.
    fFile = nullptr;
  }
  return 0;
}

int32_t Folder::iterate(FileFilter& filter, int32_t) {
  std::error_code ec;
  fs::directory_iterator it(fs::path(fSpec.getPath().encode()), ec);
  if (ec) {
    return kErrIO;
  }
  // The names are collected before the filter runs, so it may delete or create entries without
  // disturbing the listing.
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      return kErrIO;
    }
    names.push_back(it->path().string());
  }
  // The system returns entries in no fixed order. Sorting compares bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // A filter that answers false ends the listing early, which still counts as success.
    if (!filter.fileAction(FileSpec(Encoder::get("UTF-8")->decode(name), false))) {
      break;
    }
  }
  return 0;
}

namespace FileUtils {

int32_t getSpecialDir(int32_t code, FileSpec& out) {
  if (code == 7 || code == 11) {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored in favour of the folder under the home folder.
    const std::string folder = data && *data == '/' ? std::string(data) : HomeFolder() + "/.local/share";
    out = FileSpec(Encoder::get("UTF-8")->decode(folder), false);
    return 0;
  }
  if (code == 8) {
    // The first absolute folder of $XDG_DATA_DIRS; its default list starts
    // with /usr/local/share.
    std::string folder = "/usr/local/share";
    if (const char* dirs = std::getenv("XDG_DATA_DIRS"); dirs && *dirs) {
      const std::string list(dirs);
      const std::string first = list.substr(0, list.find(':'));
      if (!first.empty() && first[0] == '/') {
        folder = first;
      }
    }
    while (folder.size() > 1 && folder.back() == '/') {
      folder.pop_back();
    }
    out = FileSpec(Encoder::get("UTF-8")->decode(folder), false);
    return 0;
  }
  // For other codes, out is left as it was.
  return kErrBadArgument;
}

} // namespace FileUtils

} // namespace NbCore
