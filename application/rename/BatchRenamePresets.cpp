//===- application/rename/BatchRenamePresets.cpp - Reading and writing ----===//

#include "application/rename/BatchRenamePresets.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include <unistd.h>

#include "application/content/ExpatInterface.h"
#include "application/content/XmlText.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/rename/BatchRenameTool.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "framework/files/CVolEntry.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Maps batch rename presets to ".setting" files and moves a tool's element lists to and from their
// XML text. Kind and name pick a file in the built-in or the user folder, and listing turns those
// folders' files back into names for a menu. Saving walks the three priority lists and writes one
// element record for each saved element. Loading parses the text with an Expat callback that adds
// one element per record, while the previous lists wait aside until the parse shows whether any
// record was read.
constexpr const char* kSettingExtension = ".setting";
// Reserved leaf name for the settings used last. PresetNames reports it through a flag and never
// as an ordinary name, so it can't appear among the user's presets.
constexpr const char* kLastUsedName = "!!Last";

// Adds a slash only where the folder lacks one: "/a" and "/a/" with "b" both give "/a/b".
std::string Join(const std::string& folder, const std::string& leaf) {
  if (folder.empty())
    return leaf;
  return folder.back() == '/' ? folder + leaf : folder + "/" + leaf;
}

// Attribute values are written between single quotes, so a raw quote in a value would end it
// early. The local set adds that character to the shared escapes.
PercentEscapeSet WriterEscapes() {
  PercentEscapeSet escapes = GetPercentEscapeSet();
  escapes.set(static_cast<unsigned char>('\''));
  return escapes;
}

// Starts with a space so that calls can be chained straight after the tag name or a previous
// attribute. Only the value is encoded; the name goes out as given.
CString Attribute(const char* name, const CString& value, const PercentEscapeSet& escapes) {
  CString text(" ");
  text.Append(CString(name));
  text.Append(CString("='"));
  text.Append(PercentEncode(value, escapes));
  text.Append('\'');
  return text;
}

// The user data is the tool that LoadPresetFromString handed to the parser. Other tags, such as
// the enclosing setting, are passed over, and nesting isn't checked.
void StartElement(void* userData, const char* name, const char** attributes) {
  if (name && CString::FromUTF8(name).CompareASCII("element", false) == 0)
    static_cast<BatchRenameTool*>(userData)->ReadElementRecord(attributes);
}

// Nothing to do at a closing tag: a record is carried entirely by the attributes of its opening
// tag.
void EndElement(void*, const char*) {}

/// The preset names of a folder's files: ".setting" exactly, not "._",
/// no illegal character; lastUsed tells whether "!!Last" was there.
std::vector<CString> PresetNames(const CString& folder, bool* lastUsed) {
  std::vector<CString> names;
  if (folder.IsEmpty())
    return names;
  std::error_code error;
  // With an error code, a folder that can't be opened gives an empty range instead of an
  // exception, and so no names.
  for (const auto& entry : std::filesystem::directory_iterator(folder.UTF8String(), error)) {
    std::error_code kind;
    if (entry.is_directory(kind))
      continue;
    const std::string leaf = entry.path().filename().string();
    // Only the last dot counts: "My.Preset.setting" yields "My.Preset", while "My.setting.bak" is
    // skipped because its tail is ".bak".
    const std::string::size_type dot = leaf.rfind('.');
    if (dot == std::string::npos || leaf.compare(dot, std::string::npos, kSettingExtension) != 0)
      continue;
    const CString name = CString::FromUTF8(leaf.substr(0, dot));
    if (name.EqualsASCII(kLastUsedName)) {
      if (lastUsed)
        *lastUsed = true;
      continue;
    }
    // On volumes without native metadata macOS keeps it in "._" companion files, which would
    // otherwise show up as presets with the same extension.
    if (name.StartsWithASCII("._", true) || HasIllegalPresetNameCharacters(name))
      continue;
    names.push_back(name);
  }
  return names;
}

} // namespace

// Folders and files -------------------------------------------------------------------

CString GetUserBatchRenamePresetFolder() {
  // Creates the folder on demand, so even listing presets may make it. Any failure, exceptions
  // included, becomes an empty string, which PresetNames and GetBatchRenamePresetFile take as "no
  // folder".
  try {
    Tarvo::CDirectory support;
    if (!GetAppSupportDirectory(support))
      return CString();
    const std::string folder = Join(support.Path().UTF8String(), "Batch Rename Settings");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The outcome is judged by whether the folder exists now, not by the error of the creation, so
    // a folder that was already there passes.
    if (!std::filesystem::is_directory(folder, error))
      return CString();
    return CString::FromUTF8(folder);
  } catch (...) {
    return CString();
  }
}

// Unlike the user folder, this one is never created; an absent folder gives an empty string and
// hence no built-in presets.
CString GetBuiltInBatchRenamePresetFolder() {
  const std::string folder = Join(Join(plat::app::MainBundle().resources, "Presets"), "Batch Rename");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return CString();
  return CString::FromUTF8(folder);
}

CString GetLastUsedBatchRenamePresetFile() {
  CString path;
  if (!GetBatchRenamePresetFile(path, CString(kLastUsedName), kPresetLastUsed))
    return CString();
  return path;
}

// Builds the path without checking that the file exists, so it serves for saving as well as
// loading. The path argument is written only on success. For example, a user preset "Draft"
// becomes "Draft.setting" inside the user folder.
bool GetBatchRenamePresetFile(CString& path, const CString& name, int32_t kind) {
  CString folder;
  if (kind == kPresetBuiltIn)
    folder = GetBuiltInBatchRenamePresetFolder();
  else if (kind == kPresetLastUsed || kind == kPresetUser)
    folder = GetUserBatchRenamePresetFolder();
  else
    return false;
  // The name becomes one leaf in the folder, never a path of its own.
  if (folder.IsEmpty() || name.IsEmpty() || name.ContainsASCII("/", true) ||
      name.EqualsASCII(".") || name.EqualsASCII(".."))
    return false;
  std::string leaf = name.UTF8String();
  // A null byte would cut the path short once it is passed on as a C string, dropping the
  // extension and naming a different file.
  if (leaf.find('\0') != std::string::npos)
    return false;
  path = CString::FromUTF8(Join(folder.UTF8String(), leaf + kSettingExtension));
  return true;
}

bool DeleteBatchRenamePresetFile(const CString& path) {
  std::error_code error;
  const std::string file = path.UTF8String();
  if (path.IsEmpty() || !std::filesystem::is_regular_file(file, error))
    return false;
  std::filesystem::remove(file, error);
  // Success means that nothing is left at the path. Using symlink_status looks at the entry
  // itself, so a link whose target is gone would still count as present.
  return !std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

// Returns false also when there was no last used preset, so false doesn't necessarily mean that a
// deletion failed.
bool DeleteLastUsedBatchRenamePreset(bool moveToTrash) {
  const CString path = GetLastUsedBatchRenamePresetFile();
  std::error_code error;
  if (path.IsEmpty() || !std::filesystem::is_regular_file(path.UTF8String(), error))
    return false;
  using KelvraCommon::FileSystemUtilities;
  const ZFileSpec spec(path);
  if (moveToTrash) {
    CString trashed;
    return FileSystemUtilities::TrashFile(spec, trashed) == 0;
  }
  return FileSystemUtilities::DeleteFile(spec) == 0;
}

bool HasIllegalPresetNameCharacters(const CString& name) {
  for (unsigned long i = 0; i < name.Count(); ++i)
    switch (name.CharacterAt(i)) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      break;
    }
  return false;
}

CString GetBatchRenamePriorityToken(int32_t priority) {
  switch (priority) {
  case kBatchRenamePre:
    return CString("pre");
  case kBatchRenameNormal:
    return CString("normal");
  case kBatchRenamePost:
    return CString("post");
  default:
    return CString("unknown");
  }
}

// Reverses GetBatchRenamePriorityToken for the three known priorities. Any other text, "unknown"
// included, falls to the pre list; a record with no priority attribute at all never gets here and
// stays normal.
int32_t ParseBatchRenamePriority(const CString& token) {
  if (token.EqualsASCII("normal"))
    return kBatchRenameNormal;
  if (token.EqualsASCII("post"))
    return kBatchRenamePost;
  return kBatchRenamePre;
}

// The resulting order is Last Used, Default, the other built-ins by displayed name, then the
// user's presets. Last Used is put in front after Default was, which is what places it first.
void ListBatchRenamePresets(std::vector<BatchRenamePresetInfo>& presets) {
  presets.clear();
  std::vector<BatchRenamePresetInfo> builtIns;
  for (const CString& name : PresetNames(GetBuiltInBatchRenamePresetFolder(), nullptr)) {
    // The file name stays as it is on disk because it is the key for finding the file again; only
    // the display name is replaced by a translation.
    BatchRenamePresetInfo info{name, name, kPresetBuiltIn};
    if (name.CompareASCII("Default", false) == 0)
      info.displayName = Localised("$$$/Kelvra/BatchRename/PresetName/Default=Default");
    else if (name.CompareASCII("String Substitution", false) == 0)
      info.displayName =
          Localised("$$$/Kelvra/BatchRename/PresetName/StringSubstitution=String Substitution");
    builtIns.push_back(info);
  }
  std::stable_sort(builtIns.begin(), builtIns.end(), [](const auto& a, const auto& b) {
    return CollateCompareUTF16(a.displayName, b.displayName, false) < 0;
  });
  for (const BatchRenamePresetInfo& info : builtIns) {
    // Compares the file name, since the displayed name may be translated and would then no longer
    // match.
    if (info.fileName.CompareASCII("Default", false) == 0)
      presets.insert(presets.begin(), info);
    else
      presets.push_back(info);
  }
  bool lastUsed = false;
  auto collated = [](const CString& a, const CString& b) {
    return CollateCompareUTF16(a, b, false) < 0;
  };
  // The set both sorts and removes duplicates: names that the collation treats as equal are listed
  // once.
  std::set<CString, decltype(collated)> users(collated);
  for (const CString& name : PresetNames(GetUserBatchRenamePresetFolder(), &lastUsed))
    users.insert(name);
  if (lastUsed)
    presets.insert(presets.begin(),
                   {Localised("$$$/Kelvra/BatchRename/LastUsedPresetName=Last Used"),
                    CString(kLastUsedName), kPresetLastUsed});
  for (const CString& name : users)
    presets.push_back({name, name, kPresetUser});
}

bool CanWriteToFolder(const CString& path) {
  using KelvraCommon::FileSystemUtilities;
  FileSystemUtilities::WriteableType type = FileSystemUtilities::kVolumeLocked;
  if (FileSystemUtilities::CanWriteToDirectory(ZFileSpec(path), type) != 0)
    return false;
  // Needs both a zero result from the call and a type ranked above kFolderLocked, so this relies
  // on the order of the enumeration's values.
  return type > FileSystemUtilities::kFolderLocked;
}

// The tool's presets ------------------------------------------------------------------

CString BatchRenameTool::WritePresetXml() const {
  const PercentEscapeSet escapes = WriterEscapes();
  CString text("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<setting>");
  // The priority doubles as the index into fLists, and its token is written with each record so
  // that loading returns the element to the same list.
  for (int32_t priority = kBatchRenamePre; priority <= kBatchRenamePost; ++priority) {
    for (const BatchRenameElement* element : fLists[priority]) {
      if (!element->IsSavedInPreset())
        continue;
      text.Append(CString("\n<element"));
      text.Append(Attribute("type", GetBatchRenameTypeToken(element->GetType()), escapes));
      // A zero format is left out; ReadElementRecord starts from zero, so the omission reads back
      // the same.
      if (element->GetFormatCode() != 0)
        text.Append(Attribute("format", GetBatchRenameFormatToken(element->GetFormatCode()), escapes));
      // A nonzero option code is stored as its token and marked enumerated. Otherwise the
      // element's own text is stored, and the mark tells the reader not to look it up as a token.
      if (element->GetOptionCode() != 0) {
        text.Append(Attribute("value", GetBatchRenameOptionToken(element->GetOptionCode()), escapes));
        text.Append(CString(" enumerated='true'"));
      } else {
        text.Append(Attribute("value", element->GetPresetValue(), escapes));
        text.Append(CString(" enumerated='false'"));
      }
      text.Append(Attribute("priority", GetBatchRenamePriorityToken(priority), escapes));
      BatchRenameSettings extra; // ordered by name
      element->WriteSettings(extra);
      // Extra settings share the tag with the fixed attributes. A setting named type, format,
      // value, enumerated or priority would repeat an attribute, which XML forbids, and the reader
      // would not treat it as an extra.
      for (const auto& [name, value] : extra) {
        text.Append(' ');
        text.Append(name);
        text.Append(CString("='"));
        text.Append(PercentEncode(value, escapes));
        text.Append('\'');
      }
      text.Append(CString(">\n</element>"));
    }
  }
  text.Append(CString("\n</setting>"));
  return text;
}

void BatchRenameTool::ReadElementRecord(const char** attributes) {
  bool haveType = false, enumerated = false;
  int32_t type = 0, format = 0, priority = kBatchRenameNormal;
  CString value;
  BatchRenameSettings extra;
  // Expat passes names and values alternately, ended by a null. Everything is gathered first and
  // applied after the loop, because "enumerated" decides how "value" is read and may come after
  // it.
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    const CString name = CString::FromUTF8(a[0]);
    const CString text = PercentDecode(CString::FromUTF8(a[1]));
    if (name.CompareASCII("type", false) == 0) {
      haveType = true;
      type = ParseBatchRenameType(text);
    } else if (name.CompareASCII("format", false) == 0) {
      format = ParseBatchRenameFormat(text);
    } else if (name.CompareASCII("value", false) == 0) {
      value = text;
    } else if (name.CompareASCII("enumerated", false) == 0) {
      enumerated = text.CompareASCII("true", false) == 0;
    } else if (name.CompareASCII("priority", false) == 0) {
      priority = ParseBatchRenamePriority(text);
    } else {
      extra[name] = text;
    }
  }
  // A record without a type adds no element and isn't counted, so a preset made only of such
  // records fails to load.
  if (!haveType)
    return;
  ++fElementsRead;
  BatchRenameElement* element = AddElement(type, priority);
  if (enumerated)
    element->SetFormat(ParseBatchRenameOption(value));
  else
    element->SetValue(value);
  element->SetOption(format);
  if (!extra.empty())
    element->ReadSettings(extra);
}

// Replaces all three lists or leaves them as they were. After true the former elements are
// deleted, so whoever holds pointers to them, such as a dialog row, must rebind; after false those
// pointers still hold.
bool BatchRenameTool::LoadPresetFromString(const CString& text) {
  fElementsRead = 0;
  for (int i = 0; i < 3; ++i) {
    // The lists hold plain pointers, so copying and clearing hands the elements over without
    // deleting them. AddElement then fills empty lists during the parse.
    fSavedLists[i] = fLists[i];
    fLists[i].clear();
  }
  if (Vexa8ExpatParser parser = Vexa8Expat_ParserCreate("UTF-8")) {
    Vexa8Expat_SetUserData(parser, this);
    Vexa8Expat_SetBase(parser, "Batch Rename Settings XML");
    Vexa8Expat_SetElementHandler(parser, StartElement, EndElement);
    const std::string bytes = text.UTF8String();
    Vexa8Expat_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1);
    Vexa8Expat_ParserFree(parser);
  }
  // The count of records decides, not the parser's result: one record read is enough to keep the
  // new lists.
  if (fElementsRead > 0) {
    for (BatchRenameElementList& list : fSavedLists) {
      for (BatchRenameElement* element : list)
        delete element;
      list.clear();
    }
    return true;
  }
  // No record was read, so no element was added and the current lists are still empty; overwriting
  // them loses nothing.
  for (int i = 0; i < 3; ++i) {
    fLists[i] = fSavedLists[i];
    fSavedLists[i].clear();
  }
  return false;
}

bool BatchRenameTool::LoadPresetFromFile(const CString& path) {
  std::string bytes;
  // An unreadable file, or an empty path, returns before the tool's lists are touched.
  if (path.IsEmpty() ||
      !plat::fs::ReadSmallFile(path.UTF8String(), bytes, kMaxBatchRenamePresetBytes))
    return false;
  return LoadPresetFromString(CString::FromUTF8(bytes));
}

bool BatchRenameTool::LoadLastUsedPreset() {
  const CString path = GetLastUsedBatchRenamePresetFile();
  std::error_code error;
  if (path.IsEmpty() || !std::filesystem::is_regular_file(path.UTF8String(), error))
    return false;
  return LoadPresetFromFile(path);
}

// The path must contain a slash, since it is split at the last one: "/a/b.setting" gives folder
// "/a" and leaf "b.setting". A bare file name is refused.
bool BatchRenameTool::SavePresetToFile(const CString& path) const {
  const std::string file = path.UTF8String();
  const std::string::size_type slash = file.rfind('/');
  if (file.empty() || slash == std::string::npos)
    return false;
  try {
    // The whole text is built before the file is touched, so an exception while building it
    // returns false and leaves an existing preset as it was.
    const std::string bytes = WritePresetXml().UTF8String();
    return plat::fs::ReplaceFileContents(file.substr(0, slash), file.substr(slash + 1),
                                         bytes.data(), bytes.size(), 0644) == 0;
  } catch (...) {
    return false;
  }
}

bool BatchRenameTool::SaveLastUsedPreset() const {
  const CString path = GetLastUsedBatchRenamePresetFile();
  return path.NotEmpty() && SavePresetToFile(path);
}

} // namespace KelvraUI
