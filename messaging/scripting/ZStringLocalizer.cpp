//===- messaging/scripting/ZStringLocalizer.cpp - Dictionaries of script texts ===//

#include "messaging/scripting/ZStringLocalizer.h"

#include "scriptruntime/nbcore/FileSpec.h"

namespace NbObjects {

using NbCore::String;

namespace {

// The root name stands in twice. A script in "/s" whose root name is "menu" gets
// "/s/menu/menu_de_DE.dat" for the locale "de_DE".
const String kDefaultTemplate("{FILEPATH}/{FILENAME}/{FILENAME}_{LOCALE}.dat");

// The search resumes behind the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and the loop ends. The searched text must not be empty,
// because an empty string is found at every position.
void ReplaceAll(String& text, const String& what, const String& with) {
  std::u16string units = text.units();
  const std::u16string& from = what.units();
  std::size_t at = 0;
  while ((at = units.find(from, at)) != std::u16string::npos) {
    units.replace(at, from.size(), with.units());
    at += with.length();
  }
  text = String(std::move(units));
}

bool Contains(const String& text, const char* what) {
  return text.find(String(what)) != String::npos;
}

// Includes the no-break space and U+FEFF, so a byte order mark left at the start of a dictionary
// does not become part of the first key.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == 0xA0 ||
         c == 0xFEFF;
}

String Strip(const String& text) {
  std::size_t begin = 0;
  std::size_t end = text.length();
  while (begin < end && IsSpace(text[begin])) {
    ++begin;
  }
  while (end > begin && IsSpace(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

String SpecialFolder(int32_t kind) {
  NbCore::FileSpec folder;
  return NbCore::FileUtils::getSpecialDir(kind, folder) == 0 ? folder.getPath() : String();
}

} // namespace

ZStringLocalizer::ZStringLocalizer(const String& pathTemplate) {
  setPathTemplate(pathTemplate);
}

ZStringLocalizer::~ZStringLocalizer() = default;

void ZStringLocalizer::setPathTemplate(const String& pathTemplate) {
  fPathTemplate = pathTemplate.empty() ? kDefaultTemplate : pathTemplate;
  static const struct {
    const char* name;
    int32_t kind;
  } kFolders[] = {{"{USERDATA}", 7}, {"{ALLDATA}", 6}, {"{STARTUP}", 1}, {"{PACKAGE}", 2}, {"{COMMONFILES}", 8}};
  // These folders are filled in once per template, while the script, locale and information
  // placeholders stay in the text for lookupText. The check before each replacement avoids asking
  // for a folder the template does not name.
  for (const auto& folder : kFolders) {
    if (Contains(fPathTemplate, folder.name)) {
      ReplaceAll(fPathTemplate, String(folder.name), SpecialFolder(folder.kind));
    }
  }
  // Lets lookupText skip the query for the script path, and ignore a change of script, when the
  // template does not depend on it.
  fUsesScriptPath = Contains(fPathTemplate, "{FILEPATH}") || Contains(fPathTemplate, "{FILENAME}");
  fDictionary.clear();
  fLoaded = false;
  fCachedLocale = String();
  fCachedInfo = String();
}

void ZStringLocalizer::getScriptPath(String& path) const {
  NbCore::Localizer::getScriptPath(path);
}

void ZStringLocalizer::readDictionary(const String& text, std::map<String, String>& entries) {
  std::size_t start = 0;
  // The bound is inclusive so that a last line without a line end is still read; start then moves
  // past the length and ends the loop. For "\r\n" the empty piece between the two characters is
  // dropped by the length check.
  while (start <= text.length()) {
    std::size_t end = start;
    while (end < text.length() && text[end] != u'\n' && text[end] != u'\r') {
      ++end;
    }
    String line = Strip(text.substr(start, end - start));
    start = end + 1;
    if (line.length() <= 2) {
      continue;
    }
    // At least three characters are left here, so taking off both quotes leaves at least one.
    if (line[0] == u'"' && line[line.length() - 1] == u'"') {
      line = line.substr(1, line.length() - 2);
    }
    // Only the first "=" separates, so "$$$/a=b=c" gives the key "$$$/a" and the value "b=c".
    const std::size_t equals = line.find(u'=');
    const String key = equals == String::npos ? line : line.substr(0, equals);
    const String value = equals == String::npos ? String() : line.substr(equals + 1);
    entries.emplace(key, value);
  }
}

// Text without the "$$$" prefix counts as answered and stays as it is. On false the text is
// unchanged too, so the caller still has the whole "$$$/key=default" to take the default from.
bool ZStringLocalizer::lookupText(String& text, const String& locale, const String& info) const {
  if (text.units().rfind(u"$$$", 0) != 0) {
    return true;
  }
  const std::size_t equals = text.find(u'=');
  const String key = equals == String::npos ? text : text.substr(0, equals);

  String folder;
  String fileName;
  bool scriptChanged = false;
  if (fUsesScriptPath) {
    String path;
    getScriptPath(path);
    // An empty path is not a change of script: a dictionary already loaded for the same locale and
    // information text stays in use.
    if (!path.empty()) {
      const NbCore::FileSpec script(path, false);
      if (script.getPath() != fLastScriptPath) {
        scriptChanged = true;
        fLastScriptPath = script.getPath();
      }
      fileName = script.getRootName();
      folder = script.getParent().getPath();
    }
  }

  if (!fLoaded || locale != fCachedLocale || info != fCachedInfo || scriptChanged) {
    fDictionary.clear();
    fLoaded = false;
    String dictionary = fPathTemplate;
    ReplaceAll(dictionary, String("{FILEPATH}"), folder);
    ReplaceAll(dictionary, String("{FILENAME}"), fileName);
    // The locale is cut by position: "en_US" gives the language "en" and the region "US", while
    // "en" alone gives an empty region.
    ReplaceAll(dictionary, String("{LANGUAGE}"), locale.substr(0, 2));
    ReplaceAll(dictionary, String("{REGION}"), locale.length() > 3 ? locale.substr(3) : String());
    ReplaceAll(dictionary, String("{LOCALE}"), locale);
    ReplaceAll(dictionary, String("{ZSTRINGINFO}"), info);
    const NbCore::FileSpec file(dictionary, false);
    const uint32_t attributes = file.getAttributes();
    if (attributes != 0 && (attributes & NbCore::FileSpec::kFolder) == 0) {
      fCachedLocale = locale;
      fCachedInfo = info;
      // Set before the file is opened: a file that exists but cannot be read counts as loaded with
      // no entries, and is not tried again until the locale, information text, script or template
      // changes.
      fLoaded = true;
      ++fLoads;
      NbCore::File in(file);
      String contents;
      if (in.open("r", 0, 0) == 0 && in.read(-1, contents) == 0) {
        readDictionary(contents, fDictionary);
      }
    }
  }
  auto it = fDictionary.find(key);
  if (it == fDictionary.end()) {
    return false;
  }
  // A dictionary line without "=" has an empty value, so the text becomes empty and the lookup
  // still succeeds.
  text = it->second;
  return true;
}

} // namespace NbObjects
