//===- messaging/scripting/ZStringLocalizer.h - Dictionaries of script texts ===//
//
// NbObjects::ZStringLocalizer answers "$$$/key=default" texts of scripts
// from a dictionary file of key=value lines. The file comes from a path
// template whose placeholders name the running script's folder and name
// ("{FILEPATH}", "{FILENAME}"), the locale and its parts ("{LOCALE}",
// "{LANGUAGE}", "{REGION}") and an information text ("{ZSTRINGINFO}");
// "{USERDATA}", "{ALLDATA}", "{STARTUP}", "{PACKAGE}" and "{COMMONFILES}"
// are replaced by special folders when the template is set (a folder the
// library does not know becomes empty). The empty template is
// "{FILEPATH}/{FILENAME}/{FILENAME}_{LOCALE}.dat": a dictionary beside the
// script, in a folder named after it.
//
// The dictionary is loaded once per locale, information text and script
// and kept; a missing file is not remembered, so the next lookup tries
// again. Dictionary files are only ever read. Paths are plain absolute
// paths (the library's files take no URIs).
//
// Used on the thread that runs scripts; no lock.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_ZSTRINGLOCALIZER_H
#define MESSAGING_SCRIPTING_ZSTRINGLOCALIZER_H

#include <map>

#include "scriptruntime/nbcore/Localizer.h"
#include "scriptruntime/nbcore/String.h"

namespace NbObjects {

class ZStringLocalizer : public NbCore::Localizer {
public:
  explicit ZStringLocalizer(const NbCore::String& pathTemplate);
  ~ZStringLocalizer() override;

  /// Stores and expands the template and forgets the loaded dictionary.
  void setPathTemplate(const NbCore::String& pathTemplate);
  const NbCore::String& pathTemplate() const { return fPathTemplate; }
  bool usesScriptPath() const { return fUsesScriptPath; }

  bool lookupText(NbCore::String& text, const NbCore::String& locale, const NbCore::String& info) const override;
  void getScriptPath(NbCore::String& path) const override;

  /// Reads dictionary text into entries: each line stripped of white
  /// space, lines of two characters or fewer skipped, one pair of
  /// surrounding double quotes taken off, key before the first "=" and
  /// value after it (a line without "=" is a key with an empty value). A
  /// key listed twice keeps its first value.
  static void readDictionary(const NbCore::String& text, std::map<NbCore::String, NbCore::String>& entries);

  /// Dictionary files read so far (for tests of the cache).
  int32_t loads() const { return fLoads; }

private:
  NbCore::String fPathTemplate;
  mutable NbCore::String fCachedLocale;
  mutable NbCore::String fCachedInfo;
  mutable NbCore::String fLastScriptPath;
  mutable std::map<NbCore::String, NbCore::String> fDictionary;
  mutable bool fLoaded = false;
  mutable int32_t fLoads = 0;
  bool fUsesScriptPath = false;
};

} // namespace NbObjects

#endif
