//===- application/dialogs/OpenerAssociations.cpp -------------------------===//
#include "application/dialogs/OpenerAssociations.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <expat.h>

#include "application/shell/ApplicationTexts.h"
#include "application/shell/PPreferences.h"
#include "core/services/FileOpeners.h"
#include "framework/text/NumberConversion.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

constexpr char kFileName[] = "Tovik Kelvra Opener Preferences.xml";
// Once this preference is stored, the user's file is no longer merged with the defaults.
constexpr char kMergedKey[] = "TK1CDA1";
constexpr int32_t kFirstVersion = 2;

std::string Escaped(const CString& value) { return EscapeXMLEntities(value).UTF8String(); }

// Handed to the expat callbacks as user data. Items are gathered here and not in the caller's
// list, so that the list stays untouched when the version turns out wrong. The parser is kept so
// that a callback can stop it.
struct ParseState {
  XML_Parser parser = nullptr;
  OpenerAssociationList items;
  bool versionOK = false;
};

// Expat passes names and values alternately and ends the array with a null, hence the step of 2.
// The value belongs to expat and is valid only during the callback.
const char* Attribute(const XML_Char** attributes, const char* name) {
  const char* value = nullptr;
  for (int i = 0; attributes[i] != nullptr; i += 2)
    if (std::string(attributes[i]) == name)
      value = attributes[i + 1];
  return value;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  const std::string element(name);
  if (element == "openers") {
    if (const char* version = Attribute(attributes, "version"))
      state->versionOK = static_cast<int32_t>(Tarvo::StringToUInt32(CString::FromUTF8(version))) >= kFirstVersion;
    return;
  }
  if (element != "item")
    return;
  OpenerAssociation item;
  // A missing attribute leaves its field empty, which for the application name and path means none
  // was chosen.
  auto take = [&](const char* key, CString& field) {
    if (const char* value = Attribute(attributes, key))
      field = CString::FromUTF8(value);
  };
  take("description", item.description);
  take("extensions", item.extensions);
  take("app_name", item.appName);
  take("app_path", item.appPath);
  // Only the copy for display is converted. The description keeps its stored form, because that is
  // what saving writes and merging compares.
  item.displayDescription = item.description;
  item.displayDescription.ConvertZString();
  state->items.push_back(item);
}

// XML_FALSE makes the stop final. A document type comes before the root element, so no "openers"
// has been seen and the whole text is rejected.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  XML_StopParser(static_cast<ParseState*>(data)->parser, XML_FALSE);
}

// False only when the file cannot be opened; an empty file succeeds with an empty text. Binary
// mode passes the bytes to the parser unchanged.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool gApplied = false;

bool LoadAndApply() {
  OpenerAssociationList& list = OpenerAssociations();
  // A filled list counts as already loaded, and nothing is applied again. ResetOpenerAssociations
  // therefore empties it first.
  if (!list.empty())
    return false;
  if (!LoadOpenerAssociations(2) || list.empty()) {
    // Reached for example when the user's file has an old version and yields no items: the
    // defaults are loaded and saved over it.
    if (!LoadOpenerAssociations(1))
      return false;
    SaveOpenerAssociations();
  }
  for (const OpenerAssociation& item : list) {
    try {
      // The path is tried first, then the name. A null opener is passed on as well and means no
      // application of the program's own choice.
      KelvraCore::Opener* opener =
          item.appPath.IsEmpty() ? nullptr : KelvraCore::GetOpenerForPath(item.appPath);
      if (opener == nullptr && !item.appName.IsEmpty())
        opener = KelvraCore::FindKnownOpener(item.appName);
      KelvraCore::SetOpenerAssociation(item.extensions, opener);
    } catch (...) {
      // One association that cannot be applied leaves the others.
    }
  }
  return true;
}

// A relative XDG_DATA_HOME is ignored, as the XDG specification asks. With no usable variable the
// result is empty, which the callers treat as having no user file.
std::string DataHome() {
  if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && *home == '/')
    return home;
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) + "/.local/share" : std::string();
}

} // namespace

std::string OpenerAssociationsText(const OpenerAssociationList& list) {
  std::string out = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<openers version='2'>\n";
  for (const OpenerAssociation& item : list) {
    // Escaping is needed because a quote or ampersand in a value would otherwise break the
    // attribute.
    out += "\t<item description=\"" + Escaped(item.description) + "\" extensions=\"" + Escaped(item.extensions) +
           "\"";
    if (!item.appName.IsEmpty())
      out += " app_name=\"" + Escaped(item.appName) + "\"";
    if (!item.appPath.IsEmpty())
      out += " app_path=\"" + Escaped(item.appPath) + "\"";
    out += "/>\n";
  }
  return out + "</openers>";
}

bool ParseOpenerAssociations(const std::string& text, OpenerAssociationList& list) {
  ParseState state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr)
    return false;
  state.parser = parser;
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, nullptr);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE); // items before an error stay
  XML_ParserFree(parser);
  // Without a valid version the gathered items are dropped before they reach the list.
  if (!state.versionOK)
    return false;
  list.insert(list.end(), state.items.begin(), state.items.end());
  return true;
}

// Walks both lists side by side, so order matters. User entries a, c against defaults a, b, c: a
// matches, b is inserted before c, then c matches, giving a, b, c. User entries left over at the
// end stay.
OpenerAssociationList MergeOpenerAssociations(const OpenerAssociationList& user,
                                              const OpenerAssociationList& defaults) {
  OpenerAssociationList merged = user;
  size_t d = 0, u = 0;
  while (d < defaults.size() && u < merged.size()) {
    const OpenerAssociation& def = defaults[d];
    OpenerAssociation& own = merged[u];
    if (def.extensions.UTF8String() == own.extensions.UTF8String()) {
      ++d;
      ++u;
    } else if (def.description.UTF8String() == own.description.UTF8String()) {
      // The same description with other extensions is the same group: it takes the default's
      // extensions and keeps the user's application.
      own.extensions = def.extensions;
      ++d;
      ++u;
    } else {
      // The insertion may move the elements, so own must not be used after it.
      merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(u), def);
      ++u; // the same user entry against the next default
      ++d;
    }
  }
  // Defaults beyond the end of the user's list are appended.
  for (; d < defaults.size(); ++d)
    merged.push_back(defaults[d]);
  return merged;
}

std::string UserOpenerAssociationsPath() {
  const std::string home = DataHome();
  return home.empty() ? std::string() : home + "/kelvra/" + kFileName;
}

std::string DefaultOpenerAssociationsPath() { return plat::app::MainBundle().resources + "/" + kFileName; }

// Created on first use and returned by reference, so loading, editing and saving all work on the
// same object.
OpenerAssociationList& OpenerAssociations() {
  static OpenerAssociationList list;
  return list;
}

bool LoadOpenerAssociations(int mode) {
  OpenerAssociationList& list = OpenerAssociations();
  const std::string userPath = UserOpenerAssociationsPath();
  std::string text;
  const bool haveUser = !userPath.empty() && ReadFile(userPath, text);
  std::string source;
  OpenerAssociationList defaults;
  bool mergeDefaults = false;
  if (mode == 1 || (mode == 2 && !haveUser)) {
    if (!ReadFile(DefaultOpenerAssociationsPath(), source))
      return false;
  } else if (!haveUser) {
    return false;
  } else {
    source = text;
    PPreferences* prefs = GetPreferences();
    bool merged = false;
    // Only whether the preference can be read counts; the value it yields is not looked at.
    if (mode == 2 && (prefs == nullptr || !prefs->GetBool(CString(kMergedKey), merged))) {
      std::string defaultText;
      if (ReadFile(DefaultOpenerAssociationsPath(), defaultText))
        ParseOpenerAssociations(defaultText, defaults);
      // Emptied so that the sizes compared below count the user's entries alone.
      list.clear();
      mergeDefaults = true;
    }
  }
  // Parsing appends and its result is not used; what decides is whether the list holds anything
  // afterwards.
  ParseOpenerAssociations(source, list);
  if (list.empty())
    return false;
  if (mergeDefaults && !defaults.empty()) {
    // Only a user list shorter than the defaults is merged. One of equal or greater length stays
    // as it is, yet the preference is set for it too. If no defaults could be read, it is not set
    // and the merge is tried again at a later load.
    if (list.size() < defaults.size()) {
      list = MergeOpenerAssociations(list, defaults);
      SaveOpenerAssociations();
    }
    if (PPreferences* prefs = GetPreferences())
      prefs->SetBool(CString(kMergedKey), true);
  }
  return true;
}

bool ApplyOpenerAssociations(int stage) {
  if (stage != 1 || gApplied)
    return false;
  // Set before loading, so a failed load is not repeated by a later call.
  gApplied = true;
  return LoadAndApply();
}

// The file must go before loading, or it would be read again, and the list must be emptied, or
// LoadAndApply would return at once. It is called directly because the once-per-process flag would
// block ApplyOpenerAssociations.
void ResetOpenerAssociations() {
  try {
    const std::string path = UserOpenerAssociationsPath();
    if (!path.empty())
      std::remove(path.c_str());
    KelvraCore::ClearOpenerAssociations();
    OpenerAssociations().clear();
    LoadAndApply();
  } catch (...) {
  }
}

bool SaveOpenerAssociations() {
  try {
    const std::string path = UserOpenerAssociationsPath();
    if (path.empty())
      return false;
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash), leaf = path.substr(slash + 1);
    const OpenerAssociationList& list = OpenerAssociations();
    if (list.empty()) {
      std::remove(path.c_str());
      return false;
    }
    std::error_code error;
    // This form reports through error and does not throw. A folder that could not be made shows up
    // as a failed write below.
    std::filesystem::create_directories(folder, error);
    const std::string text = OpenerAssociationsText(list);
    return plat::fs::ReplaceFileContents(folder, leaf, text.data(), text.size(), 0644) == 0;
  } catch (...) {
    return false;
  }
}

} // namespace KelvraUI
