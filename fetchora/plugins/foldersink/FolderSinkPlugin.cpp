// FolderSinkPlugin.cpp - the folder sink plug-in: downloads land in plain folders and stay there.
//
// A source manager with push/pull status 1 (a sink) and one source,
// "FolderSink", shown as "Folder". The engine copies the media into their
// target folders itself; importing leaves them there. Its naming options
// offer sequence numbers with blank name and date separators; its log
// settings name a new file "download-yyyymmddThhmmss.xml" in
// $XDG_DATA_HOME/fetchora/logs (made, 0700, when missing) with flags
// 0x01|0x10|0x20|0x80.
//
// Its preferences are an XML property list, FolderSink.plist in
// $XDG_CONFIG_HOME/fetchora (written to a temporary name, then renamed,
// when missing): "TargetFolder" (default the XDG Pictures folder) and
// "DeleteOriginals" (default false). With "DeleteOriginals" set, Import
// asks the engine through the delete callback to delete each imported
// item's original; the engine decides which it may delete.
//
// Its utility handler keeps the dialog's preference record in the same
// list: the fixed part (version 5, 5160 bytes) whole under "Record", a
// record's target folder becoming "TargetFolder"; and, through interface 33,
// the full record (5856 bytes): its numbers (start mode, presets, sections,
// automatic download, sequence start, colours) each under a key of its own
// and its six texts (template, author, copyright, download modes, mobile
// folders, rename rules) as data. A record never stored gets the dialog's
// own start: the Advanced layout, the launch's date folder, nothing renamed,
// the metadata and custom sections on, numbers from 1.
//
// Its source offers the dialog's filters, thumbnail sizes, metadata
// templates and custom time groups, rotation and movies played in their
// cells.
//
// It keeps a record of what it took, Downloaded.txt in
// $XDG_DATA_HOME/fetchora (0600): for each file, its name on the device,
// its date and size there, as the engine asked about it while listing the
// device, and where it landed. A file of the same name, date and size
// whose copy is still where it landed counts as downloaded already (a
// duplicate), and its folder is the copy's. A device name listed with two
// different dates or sizes (two folders of a card) is not recorded.
//
// Its Help opens the download dialog's help page, kept with the program's
// resources (share/kelvra/Help/Fetchora/en_US/HV_DOWNLOAD.html beside the
// bin folder of the plug-ins' folder), through the desktop's opener.
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/plugins/QuixCounted.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const uint8_t kManagerId[16] = {0x3c, 0x1f, 0x0a, 0x52, 0x8e, 0x24, 0x4b, 0x61,
                                0x9d, 0x07, 0xe2, 0x5a, 0x41, 0xc8, 0x76, 0x13};
const char kSourceName[] = "FolderSink";
const char kDisplayName[] = "Folder";
constexpr uint32_t kLogFlags = 0x01 | 0x10 | 0x20 | 0x80;

// UTF-8 to the contract's zero-terminated UTF-16; false when it does not fit.
bool PutText(uint16_t* dst, int capacity, const std::string& utf8)
{
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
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
    if (i + extra >= utf8.size())
      return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  if (capacity <= 0 || units.size() >= static_cast<std::size_t>(capacity))
    return false;
  std::copy(units.begin(), units.end(), dst);
  dst[units.size()] = 0;
  return true;
}

// The contract's zero-terminated UTF-16 (at most CAPACITY units) to UTF-8;
// empty for an unpaired surrogate.
std::string TextOf(const uint16_t* units, int capacity)
{
  std::string out;
  for (int i = 0; units && i < capacity && units[i]; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < capacity && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      return {};
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The user's home: $HOME when it is an absolute path, else the home of
// the user's account; "" when neither is one (never the root of the file
// system, which the folders below would otherwise land in).
std::string Home()
{
  const char* env = std::getenv("HOME");
  if (env && env[0] == '/' && env[1] != '\0')
    return env;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/' && found->pw_dir[1] != '\0')
    return found->pw_dir;
  return {};
}

// $XDG_DATA_HOME (an absolute path), else ~/.local/share; "" without a
// home.
std::string DataHome()
{
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/')
    return xdg;
  const std::string home = Home();
  return home.empty() ? std::string() : home + "/.local/share";
}

// $XDG_CONFIG_HOME (an absolute path), else ~/.config; "" without a home.
std::string ConfigHome()
{
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/')
    return xdg;
  const std::string home = Home();
  return home.empty() ? std::string() : home + "/.config";
}

// The XDG Pictures folder: XDG_PICTURES_DIR of user-dirs.dirs, else
// ~/Pictures; "" without a home (the dialog then uses its own).
std::string PicturesFolder()
{
  const std::string home = Home();
  if (home.empty())
    return {};
  std::ifstream dirs(ConfigHome() + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(dirs, line)) {
    if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
      continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.compare(0, 6, "$HOME/") == 0)
      value = home + value.substr(5);
    if (!value.empty() && value[0] == '/' && value.find("/../") == std::string::npos)
      return value;
  }
  return home + "/Pictures";
}

std::string XmlEscape(const std::string& text)
{
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string XmlUnescape(const std::string& text)
{
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      for (auto [entity, c] : {std::pair{"&amp;", '&'},
                               {"&lt;", '<'},
                               {"&gt;", '>'},
                               {"&quot;", '"'},
                               {"&apos;", '\''}}) {
        const std::size_t n = std::strlen(entity);
        if (text.compare(i, n, entity) == 0) {
          out += c;
          i += n - 1;
          goto next;
        }
      }
    }
    out += text[i];
  next:;
  }
  return out;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::string& in)
{
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size())
      v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size())
      v |= static_cast<unsigned char>(in[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

// Decodes, skipping white space; stops at '=' or at any other character.
std::string FromBase64(const std::string& in)
{
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : in) {
    if (std::isspace(static_cast<unsigned char>(c)))
      continue;
    const char* at = c ? std::strchr(kBase64, c) : nullptr;
    if (!at)
      break;
    v = (v << 6) | static_cast<uint32_t>(at - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

// The size of the download preference record the dialog exchanges with the
// sink (version 5); the sink keeps its fixed part whole and reads only its
// target folder.
constexpr int32_t kPrefsVersion = 5;
constexpr int32_t kPrefsSize = 5160;
constexpr std::size_t kPrefsTargetOffset = 8 + 260 * 2; // after the header and the device id
constexpr std::size_t kPrefsDateFolderOffset = kPrefsTargetOffset + 260 * 2;

// The full record: the fixed part, then numbers and texts, each text an
// enumerator pointer (at its natural 8-byte place) with a byte count.
constexpr int32_t kFullSize = 5856;

// The full record's numbers: key, offset, width in bytes, and the value of
// a record never stored (kFromDialog: what the dialog put there).
constexpr int64_t kFromDialog = INT64_MIN;
constexpr int64_t kDateFolderPreset = INT64_MIN + 1; // Today's Date with the date folder, else None
struct Number {
  const char* key;
  std::size_t offset;
  int width;
  int64_t fresh;
};
constexpr Number kNumbers[] = {
    {"DateOrder", 5160, 4, 2},                  // the system's order
    {"SubfolderPreset", 5684, 4, kDateFolderPreset},
    {"RenamePreset", 5688, 4, -1},              // do not rename
    {"MetadataOn", 5692, 1, 1},
    {"CustomOn", 5693, 1, 1},
    {"DialogMode", 5696, 4, 2},                 // Advanced
    {"AutoDownloadDelay", 5808, 4, 1},          // 5 s
    {"AutoSubfolderPreset", 5812, 4, kDateFolderPreset},
    {"SkipDuplicates", 5820, 1, 0},
    {"FirstColour", 5824, 4, kFromDialog},
    {"SecondColour", 5828, 4, kFromDialog},
    {"SequenceStart", 5832, 4, 1},
    {"PreserveFileName", 5836, 4, 0},
};

// The full record's texts: key, offset of the enumerator, offset of the
// byte count (the text and its terminating zero).
struct Text {
  const char* key;
  std::size_t pointer;
  std::size_t count;
};
constexpr Text kTexts[] = {
    {"TemplateName", 5728, 5720}, {"Author", 5744, 5736},        {"Copyright", 5760, 5752},
    {"DownloadModes", 5776, 5768}, {"MobileFolders", 5792, 5784}, {"RenameRules", 5840, 5848},
};

// A stored text is handed out in pieces through buffer records (size field
// 16, capacity in and out); no lock, one reader at a time.
class TextEnumerator : public QuixPlugins::Counted<IEnumArbitraryData> {
public:
  explicit TextEnumerator(std::string text) : mData(std::move(text)) { mData.push_back('\0'); }
  int32_t GetCount(int32_t* count) override
  {
    if (count)
      *count = -1;
    return kQuixOk;
  }
  int32_t Next(CProp* record) override
  {
    auto* chunk = reinterpret_cast<CPropArbitraryData*>(record);
    if (!chunk || chunk->size != 16)
      return kQuixErrInvalidArg;
    if (mPosition >= mData.size())
      return kQuixEnumEnd;
    if (chunk->capacity < 1 || !chunk->buffer)
      return kQuixErrInvalidArg;
    const std::size_t n = std::min(static_cast<std::size_t>(chunk->capacity), mData.size() - mPosition);
    std::memcpy(chunk->buffer, mData.data() + mPosition, n);
    mPosition += n;
    if (mData.size() - mPosition < static_cast<std::size_t>(chunk->capacity))
      chunk->capacity = static_cast<int32_t>(mData.size() - mPosition);
    return kQuixOk;
  }
  int32_t Reset() override
  {
    mPosition = 0;
    return kQuixOk;
  }

private:
  std::string mData;
  std::size_t mPosition = 0;
};

// Reads a text the dialog put in the record: from its start, in pieces of
// at most 200 bytes, each up to its first zero; at most 16 MB.
std::string ReadText(IEnumArbitraryData* text)
{
  std::string out;
  if (!text)
    return out;
  text->Reset();
  std::array<char, 201> piece{};
  CPropArbitraryData chunk{};
  chunk.size = 16;
  chunk.buffer = piece.data();
  for (int pieces = 0; out.size() < (16u << 20) && pieces < (1 << 20); ++pieces) {
    piece.fill(0);
    chunk.capacity = 200;
    if (text->Next(reinterpret_cast<CProp*>(&chunk)) != kQuixOk)
      break;
    out.append(piece.data(), ::strnlen(piece.data(), 200));
  }
  return out;
}

template <class T> T At(const unsigned char* record, std::size_t offset)
{
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

template <class T> void Put(unsigned char* record, std::size_t offset, T value)
{
  std::memcpy(record + offset, &value, sizeof value);
}

// The folder sink's preferences.
struct Preferences {
  std::string targetFolder;
  bool deleteOriginals = false;
  std::string record; // the fixed part of the dialog's last record, or empty
  std::map<std::string, int64_t> numbers; // of the full record, by key
  std::map<std::string, std::string> texts;

  static std::string path() { return ConfigHome() + "/fetchora/FolderSink.plist"; }

  // Reads the property list; writes the defaults when it is missing.
  static Preferences load()
  {
    Preferences p;
    p.targetFolder = PicturesFolder();
    if (ConfigHome().empty())
      return p;
    std::ifstream in(path());
    if (!in) {
      p.save();
      return p;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    auto valueAfter = [&](const char* key) -> std::string {
      const std::string k = std::string("<key>") + key + "</key>";
      std::size_t at = text.find(k);
      if (at == std::string::npos)
        return {};
      at += k.size();
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
      const std::size_t end = text.find('>', at);
      if (end == std::string::npos)
        return {};
      const std::string tag = text.substr(at, end - at + 1);
      if (tag == "<string>") {
        const std::size_t close = text.find("</string>", end);
        return close == std::string::npos
                   ? std::string()
                   : "s" + XmlUnescape(text.substr(end + 1, close - end - 1));
      }
      if (tag == "<integer>" || tag == "<data>") {
        const std::string closeTag = tag == "<data>" ? "</data>" : "</integer>";
        const std::size_t close = text.find(closeTag, end);
        return close == std::string::npos ? std::string()
                                          : tag.substr(1, 1) + text.substr(end + 1, close - end - 1);
      }
      return tag == "<true/>" ? "t" : tag == "<false/>" ? "f" : "";
    };
    for (const Number& number : kNumbers) {
      const std::string value = valueAfter(number.key);
      if (value.size() < 2 || value[0] != 'i')
        continue;
      char* end = nullptr;
      errno = 0;
      const long long n = std::strtoll(value.c_str() + 1, &end, 10);
      if (errno == 0 && end && *end == '\0' && n >= INT32_MIN && n <= UINT32_MAX)
        p.numbers[number.key] = n;
    }
    for (const Text& t : kTexts) {
      const std::string value = valueAfter(t.key);
      if (!value.empty() && value[0] == 'd')
        p.texts[t.key] = FromBase64(value.substr(1));
    }
    const std::string target = valueAfter("TargetFolder");
    if (target.size() > 2 && target[1] == '/')
      p.targetFolder = target.substr(1);
    p.deleteOriginals = valueAfter("DeleteOriginals") == "t";
    const std::size_t data = text.find("<key>Record</key>");
    if (data != std::string::npos) {
      const std::size_t open = text.find("<data>", data);
      const std::size_t close = open == std::string::npos ? open : text.find("</data>", open);
      if (close != std::string::npos)
        p.record = FromBase64(text.substr(open + 6, close - open - 6));
      if (p.record.size() != static_cast<std::size_t>(kPrefsSize))
        p.record.clear();
    }
    return p;
  }

  // The full record's numbers and texts, in table order.
  std::string full() const
  {
    std::string out;
    for (const Number& number : kNumbers) {
      const auto found = numbers.find(number.key);
      if (found != numbers.end())
        out += std::string("\t<key>") + number.key + "</key>\n\t<integer>" + std::to_string(found->second) +
               "</integer>\n";
    }
    for (const Text& t : kTexts) {
      const auto found = texts.find(t.key);
      if (found != texts.end())
        out += std::string("\t<key>") + t.key + "</key>\n\t<data>" + ToBase64(found->second) + "</data>\n";
    }
    return out;
  }

  // Temporary file, flushed, then renamed over the list.
  bool save() const
  {
    std::string folder = ConfigHome();
    if (folder.empty())
      return false;
    ::mkdir(folder.c_str(), 0700);
    folder += "/fetchora";
    ::mkdir(folder.c_str(), 0700);
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\">\n<dict>\n\t<key>DeleteOriginals</key>\n\t" +
                             std::string(deleteOriginals ? "<true/>" : "<false/>") +
                             "\n\t<key>TargetFolder</key>\n\t<string>" + XmlEscape(targetFolder) +
                             "</string>\n" +
                             (record.empty() ? std::string()
                                             : "\t<key>Record</key>\n\t<data>" + ToBase64(record) + "</data>\n") +
                             full() + "</dict>\n</plist>\n";
    std::string temp = folder + "/.FolderSink.plist-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
      return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path().c_str()) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
    return true;
  }
};

using QuixPlugins::Counted;
using QuixPlugins::Counted1;

class Naming : public Counted<ISinkNamingOptions> {
public:
  int32_t SetTGLExtensions(const uint16_t*) override { return kQuixOk; }
  int32_t SetDynamicExtensions(const uint16_t*) override { return kQuixOk; }
  int32_t GetSequenceNumbersOffered(bool* offered) override
  {
    if (!offered)
      return kQuixErrInvalidArg;
    *offered = true;
    return kQuixOk;
  }
  int32_t GetDateSeparator(char* separator) override
  {
    if (!separator)
      return kQuixErrInvalidArg;
    *separator = ' ';
    return kQuixOk;
  }
  int32_t GetNameSeparator(char* separator) override
  {
    if (!separator)
      return kQuixErrInvalidArg;
    *separator = ' ';
    return kQuixOk;
  }
  int32_t GetNamingText(uint16_t* buffer, int32_t maxChars) override
  {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    buffer[0] = 0;
    return kQuixOk;
  }
};

// The fixed part of a record: the stored one, else the sink's target folder.
void FillFixedPart(unsigned char* bytes, const Preferences& p)
{
  if (!p.record.empty()) {
    std::memcpy(bytes + sizeof(CProp), p.record.data() + sizeof(CProp), kPrefsSize - sizeof(CProp));
    return;
  }
  PutText(reinterpret_cast<uint16_t*>(bytes + kPrefsTargetOffset), 260, p.targetFolder);
}

// Fills the whole record: the fixed part, then the numbers and texts kept,
// the others as a record never stored has them. The record takes one
// reference on each text; one it held before is given back.
class FullPreferences : public Counted<ISinkPreferences> {
public:
  int32_t GetPreferences(CProp* record) override
  {
    if (!record || record->version != kPrefsVersion || record->size != kFullSize)
      return kQuixErrInvalidArg;
    const Preferences p = Preferences::load();
    auto* bytes = reinterpret_cast<unsigned char*>(record);
    FillFixedPart(bytes, p);
    for (const Text& t : kTexts) {
      if (auto* old = At<IEnumArbitraryData*>(bytes, t.pointer))
        old->Release();
      Put<IEnumArbitraryData*>(bytes, t.pointer, nullptr);
      Put<int32_t>(bytes, t.count, 0);
    }
    std::array<int64_t, std::size(kNumbers)> dialogs{};
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
      dialogs[i] = At<int32_t>(bytes, kNumbers[i].offset);
    // The reserved bytes get a value too.
    for (std::size_t at = kPrefsSize; at < static_cast<std::size_t>(kFullSize); ++at) {
      bool text = false;
      for (const Text& t : kTexts)
        text = text || (at >= t.pointer && at < t.pointer + sizeof(void*));
      if (!text)
        bytes[at] = 0;
    }
    const bool dateFolder = bytes[kPrefsDateFolderOffset] != 0;
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) {
      const Number& number = kNumbers[i];
      const auto stored = p.numbers.find(number.key);
      int64_t value = number.fresh;
      if (stored != p.numbers.end())
        value = stored->second;
      else if (value == kFromDialog)
        value = dialogs[i];
      else if (value == kDateFolderPreset)
        value = dateFolder ? 2 : 0;
      if (number.width == 1)
        bytes[number.offset] = static_cast<uint8_t>(value);
      else
        Put<uint32_t>(bytes, number.offset, static_cast<uint32_t>(value));
    }
    for (const Text& t : kTexts) {
      const auto stored = p.texts.find(t.key);
      if (stored == p.texts.end())
        continue;
      Put<int32_t>(bytes, t.count, static_cast<int32_t>(stored->second.size() + 1));
      Put<IEnumArbitraryData*>(bytes, t.pointer, Counted1(new TextEnumerator(stored->second)));
    }
    return kQuixOk;
  }
};

// The record of the files downloaded (see the file's head). One per
// process: the engine asks about a device's files on its worker while it
// lists them and hands the downloads over later.
class Downloads {
public:
  static Downloads& get()
  {
    static Downloads downloads;
    return downloads;
  }
  // Notes how the device shows NAME; answers where a copy of it that is
  // still there landed ("" when none).
  std::string landedCopy(const std::string& name, int64_t date, uint32_t size)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    load();
    auto& seen = mListed[name];
    if (std::find(seen.begin(), seen.end(), std::pair{date, size}) == seen.end())
      seen.emplace_back(date, size);
    for (const Entry& e : mEntries) {
      struct stat st {};
      if (e.name == name && e.date == date && e.size == size && ::stat(e.path.c_str(), &st) == 0 &&
          S_ISREG(st.st_mode))
        return e.path;
    }
    return {};
  }
  // Records that the file the device lists as NAME landed at PATH.
  void landed(const std::string& name, const std::string& path)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    load();
    const auto seen = mListed.find(name);
    if (name.empty() || path.empty() || seen == mListed.end() || seen->second.size() != 1)
      return;
    const Entry e{name, seen->second.front().first, seen->second.front().second, path};
    if (DataHome().empty())
      return;
    std::string folder = DataHome() + "/fetchora";
    ::mkdir(DataHome().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    const std::string line = std::to_string(e.date) + "\t" + std::to_string(e.size) + "\t" + Escape(e.name) +
                             "\t" + Escape(e.path) + "\n";
    const int fd = ::open((folder + "/Downloaded.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
      return;
    const bool whole = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (whole)
      mEntries.push_back(e);
  }

private:
  struct Entry {
    std::string name;
    int64_t date;
    uint32_t size;
    std::string path;
  };
  // Tabs, line ends and backslashes of a name or path as \t, \n, \\.
  static std::string Escape(const std::string& text)
  {
    std::string out;
    for (char c : text) {
      if (c == '\\')
        out += "\\\\";
      else if (c == '\t')
        out += "\\t";
      else if (c == '\n')
        out += "\\n";
      else
        out += c;
    }
    return out;
  }
  static std::string Unescape(const std::string& text)
  {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  void load()
  {
    if (mLoaded)
      return;
    mLoaded = true;
    if (DataHome().empty())
      return;
    std::ifstream in(DataHome() + "/fetchora/Downloaded.txt");
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, '\t');)
        fields.push_back(field);
      if (fields.size() != 4)
        continue;
      char* end = nullptr;
      errno = 0;
      const long long date = std::strtoll(fields[0].c_str(), &end, 10);
      if (errno || *end)
        continue;
      const unsigned long long size = std::strtoull(fields[1].c_str(), &end, 10);
      if (errno || *end || size > UINT32_MAX)
        continue;
      const std::string path = Unescape(fields[3]);
      if (path.empty() || path[0] != '/')
        continue;
      mEntries.push_back({Unescape(fields[2]), date, static_cast<uint32_t>(size), path});
    }
  }

  std::mutex mMutex;
  bool mLoaded = false;
  std::vector<Entry> mEntries;
  std::map<std::string, std::vector<std::pair<int64_t, uint32_t>>> mListed;
};

int64_t DateOf(int32_t low, int32_t high)
{
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint32_t>(low));
}

// The folder of the downloaded copy of a file.
class DuplicateInfo : public Counted<ISinkDuplicateInfo> {
public:
  int32_t GetImportedFolder(const uint16_t* itemName, int32_t dateLow, int32_t dateHigh, uint32_t size, int32_t,
                            uint16_t* buffer, int32_t maxChars) override
  {
    if (!itemName || !buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    const std::string copy =
        Downloads::get().landedCopy(TextOf(itemName, kQuixNameUnits), DateOf(dateLow, dateHigh), size);
    const std::size_t slash = copy.rfind('/');
    if (slash == std::string::npos)
      return kQuixErrFail;
    return PutText(buffer, maxChars, slash == 0 ? "/" : copy.substr(0, slash)) ? kQuixOk : kQuixErrFail;
  }
};

// Whether a file was downloaded already.
class StateInfo : public Counted<ISinkStateInfo> {
public:
  int32_t IsImported(const uint16_t* itemName, int32_t dateLow, int32_t dateHigh, uint32_t size, int32_t) override
  {
    if (!itemName)
      return kQuixErrInvalidArg;
    const std::string name = TextOf(itemName, kQuixNameUnits);
    if (name.empty())
      return kQuixErrFail;
    return Downloads::get().landedCopy(name, DateOf(dateLow, dateHigh), size).empty() ? kQuixErrFail : kQuixOk;
  }

protected:
  bool answer(int32_t id, void** out) override
  {
    return id == kIdSinkDuplicateInfo && give(new DuplicateInfo, out);
  }
};

// The download dialog's help page, through the desktop's opener; the
// opener's end is awaited aside.
int32_t OpenHelpPage()
{
  Dl_info self {};
  if (::dladdr(reinterpret_cast<void*>(&OpenHelpPage), &self) == 0 || !self.dli_fname)
    return kQuixErrFail;
  char* real = ::realpath(self.dli_fname, nullptr);
  if (!real)
    return kQuixErrFail;
  std::string path = real;
  std::free(real);
  // <prefix>/bin/quixplugins/<this plug-in>
  for (int up = 0; up < 3; ++up) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
      return kQuixErrFail;
    path.erase(slash);
  }
  const std::string page = path + "/share/kelvra/Help/Fetchora/en_US/HV_DOWNLOAD.html";
  struct stat st {};
  if (::stat(page.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return kQuixErrFail;
  char opener[] = "xdg-open";
  std::string argument = page;
  char* argv[] = {opener, argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
    return kQuixErrFail;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return kQuixOk;
}

// Keeps the dialog's preference record in the property list; a record
// never stored gets the header and the sink's target folder. Interface 33
// fills the full record.
class UtilHandler : public Counted<ISinkUtilHandler> {
public:
  int32_t ShowHelp(void*) override { return OpenHelpPage(); }
  int32_t GetPreferences(CProp* record) override
  {
    if (!record || record->version != kPrefsVersion || record->size != kPrefsSize)
      return kQuixErrInvalidArg;
    FillFixedPart(reinterpret_cast<unsigned char*>(record), Preferences::load());
    return kQuixOk;
  }
  // Keeps the fixed part of a record, and the numbers and texts of a full
  // one; a short record leaves the full record's numbers and texts as they
  // were.
  int32_t SavePreferences(CProp* record) override
  {
    if (!record || record->version != kPrefsVersion ||
        (record->size != kPrefsSize && record->size != kFullSize))
      return kQuixErrInvalidArg;
    Preferences p = Preferences::load();
    p.record.assign(reinterpret_cast<const char*>(record), kPrefsSize);
    Put<int32_t>(reinterpret_cast<unsigned char*>(p.record.data()), 4, kPrefsSize);
    if (record->size == kFullSize) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(record);
      for (const Number& number : kNumbers)
        p.numbers[number.key] = number.width == 1 ? bytes[number.offset] : At<int32_t>(bytes, number.offset);
      for (const Text& t : kTexts) {
        auto* text = At<IEnumArbitraryData*>(bytes, t.pointer);
        if (text)
          p.texts[t.key] = ReadText(text);
        else
          p.texts.erase(t.key);
      }
    }
    // The record's target folder, when it names one, becomes the sink's.
    const auto* units = reinterpret_cast<const uint16_t*>(p.record.data() + kPrefsTargetOffset);
    std::string folder;
    for (int i = 0; i < 260 && units[i]; ++i) {
      const uint16_t u = units[i];
      if (u < 0x80) {
        folder += static_cast<char>(u);
      } else if (u < 0x800) {
        folder += static_cast<char>(0xC0 | (u >> 6));
        folder += static_cast<char>(0x80 | (u & 0x3F));
      } else if (u < 0xD800 || u > 0xDFFF) {
        folder += static_cast<char>(0xE0 | (u >> 12));
        folder += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        folder += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        folder.clear(); // surrogates: keep the folder the sink has
        break;
      }
    }
    if (!folder.empty() && folder[0] == '/')
      p.targetFolder = folder;
    return p.save() ? kQuixOk : kQuixErrFail;
  }
  int32_t GetString(int32_t, uint16_t* buffer, int maxChars) override
  {
    if (buffer && maxChars > 0)
      buffer[0] = 0;
    return kQuixErrFail;
  }

protected:
  bool answer(int32_t id, void** out) override
  {
    return id == kIdSinkPreferences && give(new FullPreferences, out);
  }
};

// Filters, thumbnail sizes, metadata templates and custom time groups.
class AdvancedCapabilities : public Counted<ISinkAdvancedCapabilities> {
public:
  int32_t GetFlags(uint32_t* flags) override
  {
    if (!flags)
      return kQuixErrInvalidArg;
    *flags = 0x01 | 0x04 | 0x08 | 0x10;
    return kQuixOk;
  }
};

class Info : public Counted<ISinkInfo> {
public:
  int32_t GetFileFormats(IFileFormat** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixErrFail;
  }
  int32_t GetStateInfo(ISinkStateInfo** out) override
  {
    if (!out)
      return kQuixErrInvalidArg;
    *out = Counted1(new StateInfo);
    return kQuixOk;
  }
  int32_t GetApplicationInterface(void** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
  int32_t GetCapabilityFlags(int32_t* flags) override
  {
    if (!flags)
      return kQuixErrInvalidArg;
    // 0x02: the download dialog offers rotation. The engine writes each
    // turn into the copy's orientation metadata before the import, so the
    // files stand turned in their folders; the items' orientation only
    // tells what was done. 0x10: a movie plays in its cell of the grid.
    // 0x01: Help shows the dialog's help page.
    *flags = 0x01 | 0x02 | 0x10;
    return kQuixOk;
  }
  int32_t GetUtilHandler(ISinkUtilHandler** out) override
  {
    if (!out)
      return kQuixErrInvalidArg;
    *out = Counted1(new UtilHandler);
    return kQuixOk;
  }
};

class LogCallbacks : public Counted<IQXFLogCallbacks> {
public:
  int32_t GetLogSettings(uint16_t* path, int32_t maxChars, uint32_t* flags) override
  {
    if (!path || !flags || maxChars <= 0)
      return kQuixErrInvalidArg;
    *flags = kLogFlags;
    std::string folder = DataHome();
    if (folder.empty())
      return kQuixErrFail;
    ::mkdir(folder.c_str(), 0700);
    for (const char* part : {"/fetchora", "/logs"}) {
      folder += part;
      ::mkdir(folder.c_str(), 0700);
    }
    const time_t now = ::time(nullptr);
    struct tm local {};
    char name[64] = "download.xml";
    if (::localtime_r(&now, &local))
      std::strftime(name, sizeof name, "download-%Y%m%dT%H%M%S.xml", &local);
    return PutText(path, maxChars, folder + "/" + name) ? kQuixOk : kQuixErrFail;
  }
  int32_t GetItemCustomData(CPropSinkMediaItem2*, IEnumArbitraryData** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
  int32_t GetSessionCustomData(IEnumArbitraryData** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
};

// The files already stand in their target folders: importing them is
// done. With "DeleteOriginals" set each item's original is offered for
// deletion.
class Importer : public Counted<ISinkImport> {
public:
  int32_t Import(ISinkEnumMediaItem* items, int32_t& count, void*,
                 QuixDeleteProc deleteItem) override {
    if (!items)
      return kQuixErrInvalidArg;
    int32_t listed = 0;
    if (items->GetCount(&listed) == kQuixOk && listed >= 0)
      count = listed;
    const bool deleting = deleteItem && Preferences::load().deleteOriginals;
    items->Reset();
    CPropSinkMediaItem2 r{};
    QuixSetHeader(r);
    while (items->Next(&r.hdr) == kQuixOk) {
      std::string path = TextOf(r.folder, kQuixNameUnits);
      const std::string name = TextOf(r.fileName, kQuixNameUnits);
      if (!path.empty() && path.back() != '/')
        path += '/';
      struct stat st {};
      if (!name.empty() && path[0] == '/' && ::stat((path + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        Downloads::get().landed(TextOf(r.nameOnDevice, kQuixNameUnits), path + name);
      if (deleting) {
        int32_t io = static_cast<int32_t>(r.mediaId);
        deleteItem(io);
      }
    }
    return kQuixOk;
  }
};

class Source : public Counted<ISource> {
public:
  int32_t EnumMediaItems(int32_t, IEnumMediaItem** out, bool) override
  {
    if (out)
      *out = nullptr;
    return kQuixErrFail;
  }
  int32_t ShowUI(void*, IEnumMediaItem**) override { return kQuixErrFail; }

protected:
  bool answer(int32_t id, void** out) override
  {
    switch (id) {
    case kIdSinkInfo:
      return give(new Info, out);
    case kIdSinkNamingOptions:
      return give(new Naming, out);
    case kIdQXFLogCallbacks:
      return give(new LogCallbacks, out);
    case kIdSinkImport:
      return give(new Importer, out);
    case kIdSinkAdvancedCapabilities:
      return give(new AdvancedCapabilities, out);
    default:
      return false;
    }
  }
};

class SourceEnumerator : public Counted<IEnumSource> {
public:
  int32_t GetCount(int32_t* count) override
  {
    if (!count)
      return kQuixErrInvalidArg;
    *count = 1;
    return kQuixOk;
  }
  int32_t Next(CProp* record) override
  {
    if (!QuixHeaderIs<CPropSource>(record))
      return kQuixErrInvalidArg;
    if (mDone)
      return kQuixEnumEnd;
    auto* r = reinterpret_cast<CPropSource*>(record);
    const CProp hdr = r->hdr;
    std::memset(r, 0, sizeof(*r));
    r->hdr = hdr;
    PutText(r->name, kQuixNameUnits, kSourceName);
    PutText(r->displayName, kQuixNameUnits, kDisplayName);
    PutText(r->managerDescription, kQuixDescriptionUnits, "Downloads into folders");
    std::memcpy(r->sourceManagerId, kManagerId, 16);
    mDone = true;
    return kQuixOk;
  }
  int32_t Reset() override
  {
    mDone = false;
    return kQuixOk;
  }

private:
  bool mDone = false;
};

class Status : public Counted<ISourceManagerStatus> {
public:
  int32_t GetPushPullStatus(eSourceManagerCap& status) override
  {
    status = 1;
    return kQuixOk;
  }
};

class Manager : public Counted<ISourceManager> {
public:
  int32_t Start() override { return kQuixOk; }
  int32_t EnumSources(IEnumSource** out) override
  {
    if (!out || *out)
      return kQuixErrInvalidArg;
    *out = Counted1(new SourceEnumerator);
    return kQuixOk;
  }
  int32_t CreateSource(const uint16_t* name, ISource** out) override
  {
    if (!out || *out || !name)
      return kQuixErrInvalidArg;
    std::size_t i = 0;
    for (; kSourceName[i] && name[i] == static_cast<uint16_t>(kSourceName[i]); ++i) {
    }
    if (kSourceName[i] || name[i])
      return kQuixErrFail;
    *out = Counted1(new Source);
    return kQuixOk;
  }
  int32_t SetSupportedFileFormats(IFileFormat*) override { return kQuixOk; }
  int32_t SetApplicationName(const uint16_t*) override { return kQuixOk; }

protected:
  bool answer(int32_t id, void** out) override
  {
    return id == kIdSourceManagerStatus && give(new Status, out);
  }
};

class PluginInfo : public Counted<IFxPluginInfo> {
public:
  int32_t GetName(uint16_t* buffer, int32_t maxChars) override
  {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    return PutText(buffer, maxChars + 1, kDisplayName) ? kQuixOk : kQuixErrFail;
  }
  int32_t GetType() override { return 1; }
  int32_t GetID(uint8_t* id) override
  {
    std::memcpy(id, kManagerId, 16);
    return kQuixOk;
  }
  int32_t Initialize() override { return kQuixOk; }
  int32_t Terminate() override { return kQuixOk; }
};

class Root : public Counted<IFxBase> {
protected:
  bool answer(int32_t id, void** out) override
  {
    if (id == kIdFxPluginInfo)
      return give(new PluginInfo, out);
    if (id == kIdSourceManager)
      return give(new Manager, out);
    return false;
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void FxPluginMain(IFxBase** root)
{
  if (root)
    *root = Counted1(new Root);
}
