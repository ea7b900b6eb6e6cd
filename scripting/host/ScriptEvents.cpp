//===- scripting/host/ScriptEvents.cpp - Events and script execution ------===//

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "application/browser/BrowserDocument.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "core/cache/KelvraNode.h"
#include "scripting/host/HostMessaging.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/host/ScriptingHost.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

constexpr const char* kKinds[] = {
    "invalid",   "create",      "destroy",     "open",          "openWith",          "sort",
    "configure", "preview",     "close",       "select",        "deselect",          "selectionsChanged",
    "selectionsChanging", "focus", "blur",     "context",       "hover",             "ok",
    "cancel",    "display",     "browserMode", "loaded",        "disabled",          "enabled",
    "doneDirExtraction", "launchComplete", "add", "remove",     "move",              "modify",
    "loading",   "complete",    "empty",       "failed",        "stopped",           "uploading",
    "workspacesPreLoad", "workspacesPostLoad"};
constexpr const char* kLocations[] = {"invalid", "preview", "document", "app", "prefs", "web", "favorites"};
/// The location of the browser's document and thumbnail events.
constexpr int32_t kDocumentEventLocation = 2;

/// The options of a script that the user runs (through the preprocessor).
constexpr int32_t kUserScript = 0x51;

/// Synchronous mode off and every dialog shown, as before each script.
void ResetModes() {
  SetSynchronousMode(false);
  SetDisplayDialogs(0);
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

/// The word after "#target" or "//@target" at the start of the line, with
/// blanks and quotes around it; empty when the line is no target line.
std::string TargetOfLine(const std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) {
    ++at;
  }
  auto take = [&](const char* word) {
    const std::string w(word);
    if (line.compare(at, w.size(), w) != 0) {
      return false;
    }
    at += w.size();
    return true;
  };
  if (!take("#target")) {
    if (!take("//")) {
      return {};
    }
    while (at < line.size() && IsBlank(line[at])) {
      ++at;
    }
    if (!take("@target")) {
      return {};
    }
  }
  const std::size_t blanks = at;
  while (at < line.size() && IsBlank(line[at])) {
    ++at;
  }
  if (at == blanks) {
    return {};
  }
  while (at < line.size() && (line[at] == '"' || line[at] == '\'')) {
    ++at;
  }
  const std::size_t start = at;
  while (at < line.size() && IsWordChar(line[at])) {
    ++at;
  }
  return line.substr(start, at - start);
}

} // namespace

const char* EventKindName(int32_t kind) {
  return kind >= 0 && kind < static_cast<int32_t>(std::size(kKinds)) ? kKinds[kind] : nullptr;
}

const char* EventLocationName(int32_t location) {
  return location >= 0 && location < static_cast<int32_t>(std::size(kLocations)) ? kLocations[location] : nullptr;
}

int32_t EventKindOf(const char* name) {
  for (int32_t kind = 1; EventKindName(kind) != nullptr; ++kind)
    if (std::string(EventKindName(kind)) == name)
      return kind;
  return 0;
}

bool BrowserScriptEvents::DocumentEvent(KelvraUI::ShellDocument* document, const char* event) {
  const int32_t kind = EventKindOf(event);
  KelvraUI::BrowserDocument* browser = KelvraUI::AsBrowserDocument(document);
  return kind != 0 && browser != nullptr &&
         DispatchDocumentEvent(browser, kind, kDocumentEventLocation, {}, nullptr);
}

bool BrowserScriptEvents::ThumbnailEvent(const KelvraCore::KelvraNodeRef& node, KelvraUI::ShellDocument* document,
                                         const char* event, const CString& appPath) {
  const int32_t kind = EventKindOf(event);
  if (kind == 0 || !node)
    return false;
  EventProperties extra;
  if (!appPath.IsEmpty())
    extra[CString("appPath")] = appPath;
  return DispatchThumbnailEvent(node, KelvraUI::AsBrowserDocument(document), kind, kDocumentEventLocation, extra,
                                nullptr);
}

bool DispatchEvent(NbCore::LiveObject* object, const std::pair<CString, NbCore::LiveObject*>* named, int32_t kind,
                   int32_t location, const EventProperties& extra, EventProperties* result) {
  RiReravi::Engine* engine = GetScriptEngine();
  KelvraUI::PApplication* app = AppServices().Application();
  if (!IsScriptingActive() || !app || app->IsClosing() || !engine || !EventKindName(kind) ||
      !EventLocationName(location)) {
    return false;
  }
  Variant handlers;
  if (!engine->evaluate(String("app.eventHandlers"), &handlers, 0, 0, 0, nullptr, 0)) {
    engine->clearError();
    return false;
  }
  NbCore::Array list;
  if (!handlers.getArray(list) || list.length() == 0) {
    return false;
  }
  const Variant& event = GetEventObject();
  auto put = [&](const CString& name, const Variant& value) {
    engine->putProperty(event, Variant(ToNbString(name)), value, 0);
  };
  put(CString("type"), Variant(String(EventKindName(kind))));
  put(CString("location"), Variant(String(EventLocationName(location))));
  Variant live;
  live.setLiveObject(object, 0);
  put(CString("object"), live);
  if (named) {
    Variant value;
    value.setLiveObject(named->second, 0);
    put(named->first, value);
  }
  for (const auto& [name, value] : extra) {
    put(name, Variant(ToNbString(value)));
  }

  NbCore::Array arguments;
  AppendVariant(arguments, event);
  for (uint32_t i = 0; i < list.length(); ++i) {
    Variant answer;
    engine->clearError();
    const bool called = engine->callMethod(list[i], String("handler"), arguments, &answer, 0);
    if (!called || engine->getError().isError()) {
      if (engine->getError().isError()) {
        CString name("EventHandler");
        ReportScriptError(engine, name, false);
        engine->clearError();
      }
      continue;
    }
    Variant handled;
    if (!answer.isObject() || !engine->getProperty(answer, Variant(String("handled")), handled, 0) ||
        handled.getType() != Variant::kBoolean || !handled.getBool()) {
      continue;
    }
    if (result) {
      result->clear();
      NbCore::HashTable names;
      answer.getObjectProperties(names, 0x64010000, nullptr);
      std::vector<String> keys;
      names.getKeys(keys);
      for (const String& key : keys) {
        Variant value;
        engine->getProperty(answer, Variant(key), value, 0);
        (*result)[ToCString(key)] = VariantToCString(value);
      }
    }
    return true;
  }
  return false;
}

bool DispatchDocumentEvent(KelvraUI::BrowserDocument* document, int32_t kind, int32_t location,
                           const EventProperties& extra, EventProperties* result) {
  if (!IsScriptingActive()) {
    return false;
  }
  auto* wrapper = new KelvraDomDocument(document);
  const std::pair<CString, NbCore::LiveObject*> named(CString("document"), wrapper);
  const bool handled = DispatchEvent(wrapper, &named, kind, location, extra, result);
  wrapper->release();
  return handled;
}

bool DispatchThumbnailEvent(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                            KelvraUI::BrowserDocument* document, int32_t kind, int32_t location,
                            const EventProperties& extra, EventProperties* result) {
  if (!IsScriptingActive()) {
    return false;
  }
  ThumbnailBase* thumbnail = ThumbnailBase::Make(node);
  if (!thumbnail) {
    return false;
  }
  auto* wrapper = new KelvraDomDocument(document);
  const std::pair<CString, NbCore::LiveObject*> named(CString("document"), wrapper);
  const bool handled = DispatchEvent(thumbnail, &named, kind, location, extra, result);
  wrapper->release();
  thumbnail->release();
  return handled;
}

bool DispatchAppEvent(KelvraUI::PApplication*, int32_t kind, int32_t location, const EventProperties& extra,
                      EventProperties* result) {
  RiReravi::Engine* engine = GetScriptEngine();
  if (!IsScriptingActive() || !engine) {
    return false;
  }
  Variant app;
  if (!engine->evaluate(String("app"), &app, 0, 0, 0, nullptr, 0)) {
    engine->clearError();
    return false;
  }
  return DispatchEvent(app.getLiveObject(), nullptr, kind, location, extra, result);
}

bool ExecuteScript(const CString& source, CString* caption, CString* text) {
  if (!IsScriptingActive()) {
    return false;
  }
  if (caption) {
    *caption = CString();
  }
  if (text) {
    *text = CString();
  }
  RiReravi::Engine* engine = GetScriptEngine();
  if (!engine) {
    return false;
  }
  bool answer = false;
  try {
    ResetModes();
    Variant result;
    int32_t code = 0;
    if (!engine->evaluate(ToNbString(source), &result, 0, kUserScript, 0, nullptr, 0)) {
      code = engine->getError().getCode();
    }
    ResetModes();
    if (code == 0) {
      if (!result.isUndefined()) {
        if (caption) {
          *caption = CString("$$$/Kelvra/AlertText/JavaScriptResult=JavaScript result:");
          caption->ConvertZString();
        }
        if (text) {
          Variant shown = result;
          if (shown.getType() != Variant::kString) {
            shown.doToString(10);
          }
          *text = ToCString(shown.getString());
        }
      }
      answer = true;
    } else if (code != NbCore::kErrUser) {
      String full;
      engine->getError().getFullText(full);
      if (text) {
        *text = ToCString(full);
      }
      if (caption) {
        CString guidance("$$$/Kelvra/Scripting/ErrorGuidance=An error occurred while running a script. The script "
                         "may not be compatible with this version of Kelvra. Check for available updates by "
                         "selecting the Updates command in the Help menu.");
        guidance.ConvertZString();
        CString line("$$$/Kelvra/AlertText/JavaScriptErrorLineNumber=JavaScript error (line ^0):");
        line.ConvertZString();
        line.ReplaceHatParam(0, CString::FromUTF8(std::to_string(engine->getErrorInfo().line)));
        *caption = CString(guidance, CString(CString("\n"), line));
      }
    }
  } catch (...) {
    // The answer and the two texts are the only report.
  }
  engine->clearError();
  return answer;
}

CString ReadScriptTarget(const String& text) {
  const std::string utf8 = text.encode();
  std::size_t start = 0;
  while (start <= utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) {
      end = utf8.size();
    }
    std::string target = TargetOfLine(utf8.substr(start, end - start));
    if (!target.empty()) {
      for (char& c : target) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      return CString::FromUTF8(target);
    }
    start = end + 1;
  }
  return CString("cxtoolkit");
}

void RunScriptFile(const CString& path) {
  try {
    if (!IsScriptingActive()) {
      return;
    }
    const NbCore::FileSpec spec(ToNbString(path), false);
    const uint32_t attributes = spec.getAttributes();
    std::error_code ec;
    if (!(attributes & NbCore::FileSpec::kExists) || (attributes & NbCore::FileSpec::kFolder) ||
        !std::filesystem::is_regular_file(std::filesystem::path(spec.getPath().encode()), ec)) {
      return;
    }
    String text;
    NbCore::File file(spec);
    if (file.open("r", 0, 0) != 0 || file.read(-1, text) != 0) {
      return;
    }
    RiReravi::Engine* engine = GetScriptEngine();
    RiReravi::Script* compiled = nullptr;
    if (spec.getExtension().toLower() == String("jsxbin")) {
      if (!engine) {
        return;
      }
      compiled = engine->compileBinary(text, 0, 0);
    }
    if (!compiled) {
      const CString target = ReadScriptTarget(text);
      if (target.UTF8String().compare(0, 6, "kelvra") != 0) {
        if (!RunFileInTarget(ToNbString(target), spec, &text, GetMessagingObject())) {
          // No program took it: the user learns that nothing ran.
          CString message("$$$/Kelvra/Scripting/NoProgramForScript=The script ^U^0^U was not run: no "
                          "program for its target ^U^1^U is running or could be started.");
          message.ConvertZString();
          message.ReplaceHatParam(0, ToCString(spec.getName()));
          message.ReplaceHatParam(1, target);
          KelvraUI::ShowAlert(nullptr, message, CString());
        }
        return;
      }
    }
    if (!engine) {
      if (compiled) {
        compiled->release();
      }
      return;
    }
    ResetModes();
    Variant result;
    if (compiled) {
      engine->execute(compiled, &result, 0, kUserScript, 0);
      compiled->release();
    } else {
      const String file = spec.getPath();
      engine->evaluate(text, &result, 0, kUserScript, 0, &file, 0);
    }
    CString name = ToCString(spec.getPath());
    ReportScriptError(engine, name, true);
  } catch (...) {
    // Opening a script file never stops the application.
  }
}

} // namespace KelvraScripting
