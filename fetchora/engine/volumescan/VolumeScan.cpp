// VolumeScan.cpp - reading mounts, DCF folders and files of a volume.
#include "fetchora/engine/volumescan/VolumeScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

namespace VolumeScan {

namespace {

// Finds removable-media mounts in the text of mountinfo and lists the folders and files of a
// volume with their kinds. Directory listings go through List, which filters by name and file
// type, fills in an Entry and sorts; DcfFolders, Files, Folders and Walk choose what to ask it
// for. AllMedia takes the files of the DCF folders if there are such folders and otherwise walks
// the tree. Nothing is kept between calls, so a listing reads the disk afresh.
constexpr std::size_t kMaxNameUnits = 259;
// Counts the starting folder as the first level: Walk lists folders at depths 0 to 7 and drops
// folders found at depth 7.
constexpr int kMaxDepth = 8;

std::string Lower(std::string s)
{
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Undoes the \ooo escapes of mountinfo fields.
std::string Unescape(const std::string& field)
{
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash; a shorter tail or a digit outside 0 to 7 is
    // copied as it stands. For \040 the value runs 0, 4, 32, a space.
    if (field[i] == '\\' && i + 3 < field.size()) {
      int v = 0;
      bool ok = true;
      for (std::size_t k = 1; k <= 3; ++k) {
        const char c = field[i + k];
        if (c < '0' || c > '7') {
          ok = false;
          break;
        }
        v = v * 8 + (c - '0');
      }
      if (ok) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

using PtNameBytes::SequenceAt;

// A name the listing may hand on, by the name it is shown under.
bool Listable(const std::string& name)
{
  // The leading dot also drops "." and "..", without which Walk would descend into the same folder
  // again and into its parent.
  if (name.empty() || name[0] == '.')
    return false;
  std::u16string units;
  // The limit is on UTF-16 units of the shown name: a stray byte counts as one, a character above
  // U+FFFF as two.
  return ToUtf16(Shown(name), units) && units.size() <= kMaxNameUnits;
}

std::string Join(const std::string& folder, const std::string& name)
{
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The entries of folder (links and other kinds left out), in name order.
std::vector<Entry> List(const std::string& folder, bool wantFolders, bool wantFiles)
{
  std::vector<Entry> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return out;
  while (dirent* e = ::readdir(dir)) {
    const std::string name(e->d_name);
    Entry entry;
    entry.name = name;
    entry.path = Join(folder, name);
    if (!Listable(name))
      continue;
    struct stat st;
    // lstat describes a link itself, so a link is neither directory nor regular file below. An
    // entry that vanished since readdir is skipped here.
    if (::lstat(entry.path.c_str(), &st) != 0)
      continue;
    entry.shown = Shown(name);
    entry.shownPath = Shown(entry.path);
    if (S_ISDIR(st.st_mode) && wantFolders) {
      entry.folder = true;
    } else if (S_ISREG(st.st_mode) && wantFiles) {
      entry.size = static_cast<uint64_t>(st.st_size);
      entry.itemType = MediaTypeOf(name);
    } else {
      continue;
    }
    entry.modified = static_cast<int64_t>(st.st_mtime);
    out.push_back(std::move(entry));
  }
  ::closedir(dir);
  // readdir promises no order. The comparison is bytewise, so IMG_10.JPG comes before IMG_9.JPG
  // and capitals before small letters.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

// Depth-first: a subfolder's files land at the place of its name among its siblings. List closes
// its directory before the recursion starts, so open handles don't pile up.
void Walk(const std::string& folder, int depth, std::vector<Entry>& out)
{
  for (Entry& e : List(folder, true, true)) {
    if (!e.folder)
      out.push_back(std::move(e));
    else if (depth + 1 < kMaxDepth)
      Walk(e.path, depth + 1, out);
  }
}

} // namespace

bool IsDcfFolderName(const std::string& name)
{
  if (name.size() < 8 || name.size() > 32)
    return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])))
      return false;
  if (name.compare(0, 3, "100") < 0)
    return false;
  for (std::size_t i = 3; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == '_'))
      return false;
  }
  return true;
}

int32_t MediaTypeOf(const std::string& name)
{
  static const char* const kImages[] = {"jpg", "jpeg", "jpe", "tif", "tiff", "png", "gif", "bmp", "heic", "heif",
                                        "psd", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "orf",
                                        "rw2", "raf", "pef", "dng", "srw", "x3f", "3fr", "mef", "mos", "erf",
                                        "kdc", "dcr", "mrw", "rwl", "iiq"};
  static const char* const kVideos[] = {"mov", "mp4", "m4v", "avi", "mts", "m2ts", "mpg", "mpeg", "3gp", "mkv",
                                        "wmv", "mod", "tod"};
  static const char* const kAudio[] = {"wav", "mp3", "m4a", "aac", "wma", "aif", "aiff"};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return 0;
  // Only the part after the last dot counts: "a.jpg.txt" is looked up as txt and gives 0,
  // "MVI.MOV" as mov and gives 4.
  const std::string ext = Lower(name.substr(dot + 1));
  for (const char* e : kImages)
    if (ext == e)
      return 1;
  for (const char* e : kAudio)
    if (ext == e)
      return 2;
  for (const char* e : kVideos)
    if (ext == e)
      return 4;
  return 0;
}

std::vector<std::string> MountsBelow(const std::string& mountinfo, const std::vector<std::string>& roots)
{
  std::vector<std::string> out;
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point))
      continue;
    // Undone only after the split, because a space inside a mount point would otherwise end the
    // field early.
    const std::string mount = Unescape(point);
    for (const std::string& r : roots) {
      // The character after the root must be a slash, so /media/annex/X is not taken as below
      // /media/ann; roots must therefore come without a trailing slash. A point mounted over twice
      // is listed once.
      if (mount.size() > r.size() + 1 && mount.compare(0, r.size(), r) == 0 && mount[r.size()] == '/' &&
          IsCleanAbsolutePath(mount) && std::find(out.begin(), out.end(), mount) == out.end()) {
        out.push_back(mount);
        break;
      }
    }
  }
  return out;
}

std::string ReadMountTable(int fd)
{
  std::string text;
  char buffer[8192];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::vector<std::string> RemovableMediaRoots()
{
  std::vector<std::string> roots;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r returns 0 with found null when the user has no entry, so both are tested. A slash
  // in the name would change the depth of the paths built from it.
  if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) != 0 || !found || !pw.pw_name ||
      !*pw.pw_name || std::strchr(pw.pw_name, '/'))
    return roots;
  roots.push_back(std::string("/media/") + pw.pw_name);
  roots.push_back(std::string("/run/media/") + pw.pw_name);
  return roots;
}

std::vector<Entry> DcfFolders(const std::string& root)
{
  std::vector<Entry> out;
  for (const Entry& top : List(root, true, false)) {
    if (Lower(top.name) != "dcim")
      continue;
    for (Entry& e : List(top.path, true, false))
      if (IsDcfFolderName(e.name))
        out.push_back(std::move(e));
  }
  return out;
}

bool HoldsDcfFolder(const std::string& root)
{
  return !DcfFolders(root).empty();
}

std::vector<Entry> Files(const std::string& folder)
{
  return List(folder, false, true);
}

std::vector<Entry> Folders(const std::string& folder)
{
  return List(folder, true, false);
}

std::vector<Entry> AllMedia(const std::string& root)
{
  std::vector<Entry> out;
  const std::vector<Entry> dcf = DcfFolders(root);
  // DCF folders decide even when they hold no files: the result is then empty and the volume is
  // not walked. Their subfolders are not entered.
  if (!dcf.empty()) {
    for (const Entry& folder : dcf)
      for (Entry& e : Files(folder.path))
        out.push_back(std::move(e));
    return out;
  }
  Walk(root, 0, out);
  return out;
}

bool IsCleanAbsolutePath(const std::string& path)
{
  // The file calls take c_str(), which ends at the first NUL, so a path with one would be checked
  // as one text and opened as another.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
    return false;
  if (path == "/")
    return true;
  std::size_t start = 1;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    if (slash == std::string::npos)
      return true;
    start = slash + 1;
  }
}

bool IsDirectory(const std::string& path)
{
  struct stat st;
  // stat follows links, so a link to a directory counts here, unlike in List.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Shown(const std::string& name)
{
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t n = name.size();
  // A well-formed name, as nearly every one is, is shown as it stands.
  std::size_t i = 0, length = 0;
  while (i < n && (length = SequenceAt(s, n, i)) != 0)
    i += length;
  if (i == n)
    return name;
  std::string out(name, 0, i);
  out.reserve(n + 2);
  while (i < n) {
    const std::size_t length = SequenceAt(s, n, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so what follows is judged anew: in "\xE9t" the t survives.
      ++i;
    } else {
      out.append(name, i, length);
      i += length;
    }
  }
  return out;
}

bool ToUtf16(const std::string& in, std::u16string& out)
{
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // Catches a sequence cut off by the end of the string before its bytes are read: for "\xC3", i
    // + extra is 1 and n is 1.
    if (i + static_cast<std::size_t>(extra) >= n)
      return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = s[i + static_cast<std::size_t>(k)];
      if ((d & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is the smallest code point that needs this many extra bytes, so overlong forms fail: C0
    // AF decodes to 0x2F, below 0x80. Zero is refused because ToUtf8 takes a zero unit as the end
    // of its text.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0)
      return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Splits into a surrogate pair: U+1F4F7 less 0x10000 is 0xF4F7, whose upper bits 0x3D give
      // D83D and lower ten bits 0xF7 give DCF7.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool ToUtf8(const char16_t* in, std::string& out)
{
  out.clear();
  if (!in)
    return false;
  for (std::size_t i = 0; in[i]; ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // in[i] is not zero, so in[i + 1] is at worst the terminator, which fails the range test.
      const uint32_t low = in[i + 1];
      if (low < 0xDC00 || low > 0xDFFF)
        return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return false;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

} // namespace VolumeScan
