//===- platform/colour/PlatColourSettings.cpp - Settings, presets, workflow ===//
//
// Colour-settings objects loaded from colour-settings files, the preset
// list of such files, and the user's colour workflow record.
//
//===----------------------------------------------------------------------===//
#include "platform/colour/ColourSettingsFile.h"
#include "platform/colour/PlatColourInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plat::colour {

// --- The file format ------------------------------------------------------------

namespace {

/// "ll" or "ll_CC": two lower-case letters, then an underscore and two
/// upper-case letters.
bool IsTranslationLocale(const std::string& locale) {
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (locale.size() != 2 && locale.size() != 5)
    return false;
  if (!lower(locale[0]) || !lower(locale[1]))
    return false;
  return locale.size() == 2 || (locale[2] == '_' && upper(locale[3]) && upper(locale[4]));
}

} // namespace

// Parses a whole settings text line by line into out. It is all or nothing: out is emptied at the
// start and again on each failure, so a caller never sees half a file. The error pointer may be
// null, as the loaders below pass it.
bool ParseColourSettings(std::string_view text, ColourSettingsEntries& out, std::string* error) {
  out = ColourSettingsEntries{};
  auto fail = [&](size_t line, const char* what) {
    if (error)
      *error = "line " + std::to_string(line) + ": " + what;
    out = ColourSettingsEntries{};
    return false;
  };
  if (text.size() > kMaxSettingsBytes)
    return fail(0, "file too large");
  bool header = false, named = false, described = false;
  size_t lineNumber = 0, entries = 0, translations = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // The last line needs no newline, since a failed search takes the rest of the text. A text
    // that does end in a newline gives no extra empty line, because pos then equals the size.
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // One trailing carriage return is dropped so files with CRLF line ends parse. Another one
    // elsewhere in the line still fails the control character test.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.size() > 1024)
      return fail(lineNumber, "line too long");
    if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos)
      return fail(lineNumber, "control character");
    // Blank lines and comments may come before the header, but the length and control character
    // checks above have already applied to them.
    if (line.empty() || line[0] == '#')
      continue;
    // The first line that is neither blank nor a comment must match the header exactly, version
    // digit included. Nothing else is accepted before it.
    if (!header) {
      if (line != "KelvraColorSettings 1")
        return fail(lineNumber, "not a colour-settings file");
      header = true;
      continue;
    }
    if (line.substr(0, 6) == "Name: ") {
      if (named)
        return fail(lineNumber, "second name");
      named = true;
      out.name = std::string(line.substr(6));
      continue;
    }
    if (line.substr(0, 13) == "Description: ") {
      if (described)
        return fail(lineNumber, "second description");
      described = true;
      out.description = std::string(line.substr(13));
      continue;
    }
    // For "Name[de]: Farbe" open is 4 and close is 7, so the locale is the two characters from 5
    // and the text starts at 10. The prefixes differ from "Name: " and "Description: ", so a
    // translation may stand before, after or without its plain text.
    if (line.substr(0, 5) == "Name[" || line.substr(0, 12) == "Description[") {
      const bool isName = line[0] == 'N';
      const size_t open = isName ? 4 : 11;
      const size_t close = line.find("]: ", open);
      if (close == std::string_view::npos)
        return fail(lineNumber, "bad translation");
      const std::string locale(line.substr(open + 1, close - open - 1));
      if (!IsTranslationLocale(locale))
        return fail(lineNumber, "bad translation locale");
      auto& texts = isName ? out.localizedNames : out.localizedDescriptions;
      // emplace leaves an existing entry alone and reports false, which is how a repeated locale
      // is caught. Names and descriptions have separate maps, so each may hold the same locale
      // once.
      if (!texts.emplace(locale, std::string(line.substr(close + 3))).second)
        return fail(lineNumber, "translation given twice");
      // One count covers names and descriptions together: 256 are accepted and the next one fails.
      if (++translations > 256)
        return fail(lineNumber, "too many translations");
      continue;
    }
    // An entry is a quoted four-character key, a space and a typed value. The quotes sit at 0 and
    // 5 and the space at 6, so the value starts at 7 and the minimum of 8 leaves it at least one
    // character.
    if (line.size() < 8 || line[0] != '\'' || line[5] != '\'' || line[6] != ' ')
      return fail(lineNumber, "no key");
    uint32_t key = 0;
    for (int i = 1; i <= 4; ++i) {
      const unsigned char c = static_cast<unsigned char>(line[size_t(i)]);
      if (c < 0x20 || c > 0x7E)
        return fail(lineNumber, "key not printable");
      // The first character ends up in the highest byte, so 'abcd' becomes 0x61626364. That is the
      // same order as the constants below that spell their characters in a comment.
      key = (key << 8) | c;
    }
    // Both maps are searched, so a key has one type only and cannot be a number and a profile at
    // once.
    if (out.numbers.count(key) || out.profiles.count(key))
      return fail(lineNumber, "key given twice");
    if (++entries > 256)
      return fail(lineNumber, "too many entries");
    std::string_view rest = line.substr(7);
    if (rest.substr(0, 4) == "u32 ") {
      std::string_view digits = rest.substr(4);
      // Ten digits are enough for 4294967295, the largest 32-bit value. The limit also keeps the
      // 64-bit sum from overflowing, as ten nines still fit; the range test after the loop then
      // rejects 4294967296 and above.
      if (digits.empty() || digits.size() > 10)
        return fail(lineNumber, "bad number");
      uint64_t v = 0;
      for (char c : digits) {
        if (c < '0' || c > '9')
          return fail(lineNumber, "bad number");
        v = v * 10 + uint64_t(c - '0');
      }
      if (v > UINT32_MAX)
        return fail(lineNumber, "number too large");
      out.numbers[key] = uint32_t(v);
    } else if (rest.substr(0, 8) == "profile ") {
      std::string_view how = rest.substr(8);
      // The kind set here is what ResolveSettingsProfile switches on: 0 is a four-character code,
      // 1 a profile description, 2 a file path. Only the reference is stored; no profile is looked
      // up or opened while parsing.
      ColourSettingsEntries::Profile p;
      if (how.substr(0, 5) == "code ") {
        std::string_view code = how.substr(5);
        if (code.size() != 4)
          return fail(lineNumber, "code not four characters");
        p.kind = 0;
        for (char c : code) {
          if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return fail(lineNumber, "code not printable");
          p.code = (p.code << 8) | static_cast<unsigned char>(c);
        }
      } else if (how.substr(0, 12) == "description ") {
        p.kind = 1;
        p.text = std::string(how.substr(12));
        if (p.text.empty() || p.text.size() > 255)
          return fail(lineNumber, "bad description");
      } else if (how.substr(0, 5) == "file ") {
        p.kind = 2;
        p.text = std::string(how.substr(5));
        // The path must not be empty because ResolveSettingsProfile looks at its first character
        // to tell absolute from relative.
        if (p.text.empty() || p.text.size() > 1024)
          return fail(lineNumber, "bad path");
      } else {
        return fail(lineNumber, "unknown profile reference");
      }
      out.profiles[key] = std::move(p);
    } else {
      return fail(lineNumber, "unknown type");
    }
  }
  // Reached without a header when the text is empty or holds nothing but blank lines and comments.
  if (!header)
    return fail(lineNumber, "not a colour-settings file");
  return true;
}

// --- Settings objects -------------------------------------------------------------

namespace {

// This kind serves three uses: settings objects, built-in presets that appear in lists, and the
// full preset list.
constexpr uint32_t kSettingsKind = 0x5A714373;        // 'ZqCs'
constexpr uint32_t kStandardPresetsKind = 0x41734352; // 'AsCR'
constexpr uint32_t kFurtherPresetsKind = 0x4173434F;  // 'AsCO'

struct BuiltinPreset {
  uint32_t kind;
  std::string fileName;
  // Borrowed, not copied: the memory given to RegisterBuiltinPreset must stay valid and unchanged
  // for as long as it is registered.
  const void* bytes;
  uint32_t size;
};

// Guards the folder list, its flag and the built-in presets. Code below copies what it needs under
// the lock and does its file system work after releasing it.
std::mutex gPresetLock;
std::vector<std::string> gPresetFolders;
// Tells an explicitly set empty list, which means no folders at all, from one never set, which
// means the defaults.
bool gPresetFoldersSet = false;
std::vector<BuiltinPreset> gBuiltinPresets;

// Builds the search list from the XDG base directory variables. The user's own folder comes first
// when there is one, and YCX_FindDirectoryProc2 relies on that by taking the front entry.
std::vector<std::string> DefaultPresetFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and HOME is used in its place, as if the variable were
  // unset.
  if (dataHome && *dataHome == '/')
    folders.push_back(std::string(dataHome) + "/kelvra/color/settings");
  else if (home && *home)
    folders.push_back(std::string(home) + "/.local/share/kelvra/color/settings");
  std::string dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  if (dirs.empty())
    dirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  // The bound is inclusive so that a trailing colon gives one last empty piece, which is skipped
  // like any other piece that is not an absolute path. After the final piece start is size plus
  // one, which ends the loop.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/')
      folders.push_back(dir + "/kelvra/color/settings");
    start = end + 1;
  }
  return folders;
}

/// The bytes of a file, or of a built-in preset; false when neither.
YCX_Error ReadSettingsBytes(const std::string& path, std::string& out) {
  const std::string prefix = std::string(kBuiltinPresetFolder) + "/";
  // Paths under the built-in folder name are not looked up on disk. The prefix includes the slash,
  // so a folder whose name merely starts the same way is still read as a file.
  if (path.compare(0, prefix.size(), prefix) == 0) {
    std::lock_guard<std::mutex> hold(gPresetLock);
    for (const BuiltinPreset& p : gBuiltinPresets)
      if (p.fileName == path.substr(prefix.size())) {
        // The bytes are copied while the lock is held, so a later registration under the same name
        // does not affect the caller's text.
        out.assign(static_cast<const char*>(p.bytes), p.size);
        return kYCXNoErr;
      }
    return kYCXFileNotFound;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return kYCXFileNotFound;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec)
    return kYCXFileNotFound;
  // Checked before reading so that a huge file is not pulled into memory. The size is tested again
  // afterwards because the file may have grown in between.
  if (size > kMaxSettingsBytes)
    return kYCXBadSettings;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return kYCXFileNotFound;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  if (out.size() > kMaxSettingsBytes)
    return kYCXBadSettings;
  return kYCXNoErr;
}

} // namespace

void SetPresetFolders(const std::vector<std::string>& folders) {
  std::lock_guard<std::mutex> hold(gPresetLock);
  gPresetFolders = folders;
  gPresetFoldersSet = true;
}

// Kind and file name together identify a preset. Registering the same pair again replaces its
// bytes in place and keeps its position in the list, so no duplicate appears.
void RegisterBuiltinPreset(uint32_t kind, const std::string& fileName, const void* bytes, uint32_t size) {
  std::lock_guard<std::mutex> hold(gPresetLock);
  for (BuiltinPreset& p : gBuiltinPresets)
    if (p.kind == kind && p.fileName == fileName) {
      p.bytes = bytes;
      p.size = size;
      return;
    }
  gBuiltinPresets.push_back({kind, fileName, bytes, size});
}

// Creates an empty settings object that the caller owns and releases with
// YCX_UnReferenceSettingsProc2. YCX_LoadSettingsProc2 then fills it from a file.
YCX_Error YCX_MakeSettingsProc2(uint32_t kind, YCX_Settings* settings) {
  if (!settings)
    return kYCXParamErr;
  *settings = nullptr;
  if (kind != kSettingsKind)
    return kYCXParamErr;
  auto* s = new (std::nothrow) YCX_SettingsRec;
  if (!s)
    return kYCXMemFull;
  s->kind = kind;
  *settings = s;
  return kYCXNoErr;
}

YCX_Error YCX_LoadSettingsProc2(YCX_Settings settings, const YCX_FileSpec* file) {
  if (!settings || !file || file->path.empty())
    return kYCXParamErr;
  std::string text;
  if (YCX_Error e = ReadSettingsBytes(file->path, text))
    return e;
  // Parsing goes into a separate object first, so a file that cannot be read or parsed leaves the
  // settings as they were.
  ColourSettingsEntries entries;
  if (!ParseColourSettings(text, entries, nullptr))
    return kYCXBadSettings;
  settings->name = std::move(entries.name);
  settings->description = std::move(entries.description);
  settings->localizedNames = std::move(entries.localizedNames);
  settings->localizedDescriptions = std::move(entries.localizedDescriptions);
  settings->numbers = std::move(entries.numbers);
  // The other fields are replaced by assignment, but this map is filled key by key, so entries
  // from an earlier load must go first.
  settings->profiles.clear();
  for (auto& [key, p] : entries.profiles)
    settings->profiles[key] = YCX_SettingsRec::ProfileRef{p.kind, p.code, std::move(p.text)};
  const size_t slash = file->path.rfind('/');
  // Relative profile paths are resolved against this folder. "/a/b.csf" gives "/a", a bare "b.csf"
  // gives ".", and "/b.csf" gives an empty string, which still works because a slash is added when
  // the paths are joined.
  settings->folder = slash == std::string::npos ? std::string(".") : file->path.substr(0, slash);
  settings->loaded = true;
  return kYCXNoErr;
}

// Turns a stored reference into a profile at the time of asking, so the result depends on the
// profiles and files present now and not on those present when the settings were loaded.
YCX_Error ResolveSettingsProfile(const YCX_SettingsRec& settings, const YCX_SettingsRec::ProfileRef& ref,
                                 YCX_Profile* profile) {
  *profile = nullptr;
  if (ref.kind == 0) {
    const YCX_Error e = YCX_ProfileFromCodeProc2(ref.code, profile);
    // The code came from the settings file and not from the caller, so a parameter error would
    // mislead; it is reported as a profile that was not found.
    return e == kYCXParamErr ? kYCXNotFound : e;
  }
  if (ref.kind == 1)
    return DatabaseProfileByDescription(Utf16FromBytes(ref.text), profile);
  std::string path = ref.text;
  if (path[0] != '/') {
    if (settings.folder.compare(0, std::string(kBuiltinPresetFolder).size(), kBuiltinPresetFolder) == 0)
      return kYCXNotFound; // a built-in preset has no folder of its own
    path = settings.folder + "/" + path;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec)
    return kYCXNotFound;
  if (size > kMaxProfileBytes)
    return kYCXProfileTooBig;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A mismatch covers a file that could not be opened, which reads as zero bytes, and one that
  // changed size after it was measured.
  if (bytes.size() != size)
    return kYCXNotFound;
  return ProfileFromBytes(bytes.data(), uint32_t(bytes.size()), profile);
}

// The two failures mean different things: a missing key says the settings have no such entry,
// while not found says the entry exists but leads to no usable profile.
YCX_Error YCX_GetSettingsProfileProc2(YCX_Settings settings, uint32_t key, YCX_Profile* profile) {
  if (!settings || !profile)
    return kYCXParamErr;
  *profile = nullptr;
  auto found = settings->profiles.find(key);
  if (found == settings->profiles.end())
    return kYCXMissingKey;
  const YCX_Error e = ResolveSettingsProfile(*settings, found->second, profile);
  if (e == kYCXBadProfile || e == kYCXProfileTooBig)
    return kYCXNotFound; // the file is there but holds no profile we keep
  return e;
}

// Looks among the numbers only, so a key that holds a profile reference is reported as missing
// here.
YCX_Error YCX_GetSettingsUnsigned32Proc2(YCX_Settings settings, uint32_t key, uint32_t* value) {
  if (!settings || !value)
    return kYCXParamErr;
  auto found = settings->numbers.find(key);
  if (found == settings->numbers.end())
    return kYCXMissingKey;
  *value = found->second;
  return kYCXNoErr;
}

// Deletes the object at once, without any count of references, so the handle must not be used
// afterwards. Null is accepted, as deleting it does nothing.
YCX_Error YCX_UnReferenceSettingsProc2(YCX_Settings settings) {
  delete settings;
  return kYCXNoErr;
}

namespace {

// Builds a new string object, owned by the caller, from the plain text and its translations, each
// converted to UTF-16. On failure the output is not touched, so callers set it to null beforehand.
YCX_Error MakeTextString(const std::string& text, const std::map<std::string, std::string>& translations,
                         YCX_String* string) {
  auto* s = new (std::nothrow) YCX_StringRec;
  if (!s)
    return kYCXMemFull;
  s->text = Utf16FromBytes(text);
  for (const auto& [locale, translated] : translations)
    s->localized[locale] = Utf16FromBytes(translated);
  *string = s;
  return kYCXNoErr;
}

} // namespace

YCX_Error YCX_GetSettingsStringProc2(YCX_Settings settings, uint32_t key, YCX_String* string) {
  if (!settings || !string)
    return kYCXParamErr;
  *string = nullptr;
  // An empty text counts as missing, even when the file gives translations for it.
  if (key == uint32_t(YCXCode("desc")) && !settings->description.empty())
    return MakeTextString(settings->description, settings->localizedDescriptions, string);
  if (key == uint32_t(YCXCode("name")) && !settings->name.empty())
    return MakeTextString(settings->name, settings->localizedNames, string);
  return kYCXMissingKey;
}

// Gives a preset a display name. The name inside the file wins; a file that cannot be read, does
// not parse or has no name falls back to its file name, so a bad preset still gets a label.
YCX_Error YCX_PresetFileToNameProc2(const YCX_FileSpec* file, YCX_String* name) {
  if (!file || !name || file->path.empty())
    return kYCXParamErr;
  *name = nullptr;
  std::string text;
  ColourSettingsEntries entries;
  if (ReadSettingsBytes(file->path, text) == kYCXNoErr && ParseColourSettings(text, entries, nullptr) &&
      !entries.name.empty())
    return MakeTextString(entries.name, entries.localizedNames, name);
  // Without a slash rfind returns npos, and adding one wraps to 0, so the whole path is taken as
  // the leaf.
  std::string leaf = file->path.substr(file->path.rfind('/') + 1);
  // The extension is removed in any letter case, so "Print.CSF" becomes "Print". A leaf that is
  // only ".csf" is kept, since removing it would leave nothing.
  if (leaf.size() > 4) {
    std::string ext = leaf.substr(leaf.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".csf")
      leaf.resize(leaf.size() - 4);
  }
  return MakeTextString(leaf, {}, name);
}

YCX_Error YCX_FindDirectoryProc2(uint32_t kind, YCX_FileSpec* folder, int32_t create) {
  if (!folder || kind != uint32_t(YCXCode("cSet")))
    return kYCXParamErr;
  std::vector<std::string> folders;
  {
    std::lock_guard<std::mutex> hold(gPresetLock);
    folders = gPresetFoldersSet ? gPresetFolders : DefaultPresetFolders();
  }
  if (folders.empty())
    return kYCXFileNotFound;
  std::error_code ec;
  // The result of creating the folder is not looked at here; the directory test that follows
  // decides. It succeeds equally when the folder already existed.
  if (create == 1)
    std::filesystem::create_directories(folders.front(), ec);
  if (!std::filesystem::is_directory(folders.front(), ec))
    return kYCXFileNotFound;
  folder->path = folders.front();
  return kYCXNoErr;
}

// --- Presets ----------------------------------------------------------------------

YCX_Error YCX_MakePresetListProc2(uint32_t kind, YCX_PresetList* list) {
  if (!list)
    return kYCXParamErr;
  *list = nullptr;
  // Every preset, the standard list (the same files) and the further
  // files of the expanded list (the "Other" folder of each preset folder).
  const bool further = kind == kFurtherPresetsKind;
  if (kind != kSettingsKind && kind != kStandardPresetsKind && !further)
    return kYCXParamErr;
  auto* l = new (std::nothrow) YCX_PresetListRec;
  if (!l)
    return kYCXMemFull;
  std::vector<std::string> folders;
  std::vector<std::string> builtins;
  {
    std::lock_guard<std::mutex> hold(gPresetLock);
    folders = gPresetFoldersSet ? gPresetFolders : DefaultPresetFolders();
    for (const BuiltinPreset& p : gBuiltinPresets)
      if (p.kind == kSettingsKind && !further)
        builtins.push_back(std::string(kBuiltinPresetFolder) + "/" + p.fileName);
  }
  namespace fs = std::filesystem;
  // Taken by value because the further list appends to the folder name.
  for (std::string folder : folders) {
    if (further)
      folder += "/Other";
    std::error_code ec;
    std::vector<std::string> found;
    // A folder that is missing or cannot be opened sets the error code and is passed over, so one
    // absent folder does not fail the whole list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      if (ext == ".csf" && it->is_regular_file(ec))
        found.push_back(it->path().string());
      if (found.size() > 1000)
        break;
    }
    // Directory order is unspecified, so each folder is sorted on its own. Folders keep their
    // search order and the built-in presets follow at the end.
    std::sort(found.begin(), found.end());
    l->paths.insert(l->paths.end(), found.begin(), found.end());
  }
  l->paths.insert(l->paths.end(), builtins.begin(), builtins.end());
  *list = l;
  return kYCXNoErr;
}

YCX_Error YCX_PresetListCountProc2(YCX_PresetList list, uint32_t* count) {
  if (!list || !count)
    return kYCXParamErr;
  *count = uint32_t(list->paths.size());
  return kYCXNoErr;
}

// The index is zero-based. The list is a snapshot taken when it was made, so a file named here may
// be gone by the time it is opened.
YCX_Error YCX_PresetListItemFileProc2(YCX_PresetList list, uint32_t index, YCX_FileSpec* file) {
  if (!list || !file || index >= list->paths.size())
    return kYCXParamErr;
  file->path = list->paths[index];
  return kYCXNoErr;
}

YCX_Error YCX_UnReferencePresetListProc2(YCX_PresetList list) {
  delete list;
  return kYCXNoErr;
}

// --- Applications and the colour workflow -------------------------------------------

namespace {

struct Application {
  std::string name;
  std::string lastSeen; // the record as this application last read it
};

// Guards the application list and each lastSeen, and also keeps threads of this process from
// reading and writing the workflow record at the same time.
std::mutex gApplicationLock;
// A handle is the address of its Application. Holding each through a unique_ptr keeps that address
// fixed when the vector grows; storing the objects directly would break handles already given out.
std::vector<std::unique_ptr<Application>> gApplications;

// An empty result means neither variable gives a usable place, and callers report that as file not
// found.
std::string WorkflowFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && *configHome == '/')
    return std::string(configHome) + "/kelvra";
  const char* home = std::getenv("HOME");
  if (home && *home)
    return std::string(home) + "/.config/kelvra";
  return {};
}

/// The record and the settings file it names (one line: "settings
/// <path>").
YCX_Error ReadWorkflowRecord(std::string& record, std::string& path) {
  const std::string folder = WorkflowFolder();
  if (folder.empty())
    return kYCXFileNotFound;
  std::ifstream in(folder + "/ColorWorkflow", std::ios::binary);
  if (!in)
    return kYCXFileNotFound;
  record.clear();
  // With a NUL as the delimiter this reads all lines at once, up to a NUL or the end of the file.
  // The full text is kept because lastSeen is compared with it.
  std::getline(in, record, '\0');
  if (record.size() > 4096)
    return kYCXBadSettings;
  const std::string line = record.substr(0, record.find('\n'));
  // A size of exactly 9 means the prefix stands there with no path after it. For "settings
  // /a/b.csf" the path is everything from index 9, spaces included.
  if (line.compare(0, 9, "settings ") != 0 || line.size() == 9)
    return kYCXBadSettings;
  path = line.substr(9);
  return kYCXNoErr;
}

// Compares the handle with known addresses and does not dereference it, so a null or unknown
// handle simply gives null. The caller must hold gApplicationLock.
Application* ApplicationOf(YCX_Application handle) {
  for (auto& a : gApplications)
    if (reinterpret_cast<YCX_Application>(a.get()) == handle)
      return a.get();
  return nullptr;
}

} // namespace

YCX_Error YCX_RegisterApplicationProc(YCX_Application* application, const char* name, int32_t) {
  if (!application)
    return kYCXParamErr;
  EngineContext();
  std::lock_guard<std::mutex> hold(gApplicationLock);
  gApplications.push_back(std::make_unique<Application>());
  gApplications.back()->name = name ? name : "";
  *application = reinterpret_cast<YCX_Application>(gApplications.back().get());
  return kYCXNoErr;
}

// Returns the path of the current settings file, and in value3 whether the record changed since
// this application last saw it. lastSeen starts empty, so the first successful call gives 1 and a
// second call with an unchanged record gives 0.
YCX_Error YCX_GetColorWorkflowProc(YCX_Application application, YCX_FileSpec* file, uint32_t* value1,
                                   uint32_t* value2, uint32_t* value3) {
  if (!file || !value1 || !value2 || !value3)
    return kYCXParamErr;
  std::lock_guard<std::mutex> hold(gApplicationLock);
  Application* app = ApplicationOf(application);
  if (!app)
    return kYCXParamErr;
  std::string record;
  if (YCX_Error e = ReadWorkflowRecord(record, file->path))
    return e;
  *value1 = 0;
  *value2 = 0;
  *value3 = app->lastSeen == record ? 0 : 1;
  app->lastSeen = record;
  return kYCXNoErr;
}

// State 1 means the record names a settings file that can be read and parsed. If that file is
// unusable the call still succeeds with state 0; errors are kept for a bad argument, an unknown
// application or an unusable record.
YCX_Error YCX_GetCentralConfigStateProc(YCX_Application application, uint32_t* state) {
  if (!state)
    return kYCXParamErr;
  *state = 0;
  std::string record, path;
  {
    std::lock_guard<std::mutex> hold(gApplicationLock);
    if (!ApplicationOf(application))
      return kYCXParamErr;
    if (YCX_Error e = ReadWorkflowRecord(record, path))
      return e;
  }
  // The application lock is already released here. Reading a built-in preset takes gPresetLock, so
  // the two locks are never held together.
  std::string text;
  ColourSettingsEntries entries;
  if (ReadSettingsBytes(path, text) == kYCXNoErr && ParseColourSettings(text, entries, nullptr))
    *state = 1;
  return kYCXNoErr;
}

YCX_Error YCX_SetColorWorkflowProc(YCX_Application application, const YCX_FileSpec* file, uint32_t, uint32_t) {
  // The record is a single line and its reader stops at a newline or NUL, so a path containing
  // either could not be read back whole.
  if (!file || file->path.empty() || file->path.find('\n') != std::string::npos ||
      file->path.find('\0') != std::string::npos)
    return kYCXParamErr;
  std::lock_guard<std::mutex> hold(gApplicationLock);
  const std::string folder = WorkflowFolder();
  if (folder.empty())
    return kYCXFileNotFound;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string record = "settings " + file->path + "\n";
  // A fresh temporary name in the same folder, renamed into place.
  std::string temp = folder + "/.ColorWorkflow.XXXXXX";
  // mkstemp replaces the six X characters in the string itself, so temp holds the real name needed
  // for the rename or the unlink later. Staying in the same folder keeps the rename within one
  // file system, where it replaces the old record in one step.
  int fd = mkstemp(temp.data());
  if (fd < 0)
    return kYCXFileNotFound;
  size_t done = 0;
  while (done < record.size()) {
    // write may take only part of the data or be interrupted by a signal, so the loop continues
    // from done. Any other failure leaves done short, which the check after the loop detects.
    const ssize_t n = write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  // The data is flushed before the rename, so the final name is not pointed at contents that have
  // yet to reach the disk.
  const bool ok = done == record.size() && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temp.c_str(), (folder + "/ColorWorkflow").c_str()) != 0) {
    // On failure the temporary file is removed and the earlier record, if any, stays in place.
    unlink(temp.c_str());
    return kYCXGeneral;
  }
  // Without this the application's next YCX_GetColorWorkflowProc would report its own write as a
  // change. An unregistered handle is no error here: the record is written and only this step is
  // skipped.
  if (Application* app = ApplicationOf(application))
    app->lastSeen = record; // this application knows what it wrote
  return kYCXNoErr;
}

} // namespace plat::colour
