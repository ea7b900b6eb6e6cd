//===- application/shell/CommandLine.cpp - The program's command line -----===//
//
// Options begin with a hyphen; their names are compared as ASCII without
// regard to case, unknown ones are ignored, empty arguments skipped.
//
//===----------------------------------------------------------------------===//
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

/// The option's name without its hyphen, or null for a plain argument.
const char* OptionName(const std::string& arg) { return arg[0] == '-' ? arg.c_str() + 1 : nullptr; }

bool Is(const char* name, const char* option) { return strcasecmp(name, option) == 0; }

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

} // namespace

void PApplication::ProcessCommandLine(bool startup) {
  std::vector<CString> args;
  const int argc = GetArgc();
  char** argv = GetArgv();
  for (int i = 1; i < argc && argv != nullptr; ++i)
    args.push_back(CString::FromUTF8(argv[i] != nullptr ? argv[i] : ""));
  if (args.empty())
    return;
  if (startup)
    ParseStartupArguments(args);
  else
    ParseLaunchArguments(args);
}

void PApplication::ParseStartupArguments(const std::vector<CString>& args) {
  KelvraCommon::LogString("CommandLineArgs:");
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i].UTF8String();
    if (arg.empty())
      continue;
    KelvraCommon::LogString("%s", arg.c_str());
    const char* name = OptionName(arg);
    if (name == nullptr)
      continue;
    const bool hasNext = i + 1 < args.size();
    if (Is(name, "logfile")) {
      if (hasNext)
        GetPreferences()->SetString(CString("LogFileName"), args[i + 1]);
      ++i;
    } else if (Is(name, "nostartupscripts")) {
      fRunStartupScripts = false;
    } else if (Is(name, "stealth")) {
      fStealth = true;
    } else if (Is(name, "exit")) {
      fStealth = true;
      fExitAfterLaunch = true;
    } else if (Is(name, "sender") && hasNext) {
      const std::string sender = args[++i].UTF8String();
      if (StartsWith(sender, "vmf:"))
        fStealth = true;
      KelvraCommon::LogString("%s", sender.c_str());
    }
  }
  KelvraCommon::LogString("End CommandLineArgs:");
}

void PApplication::ParseLaunchArguments(const std::vector<CString>& args) {
  bool resetPrefs = false;
  bool resetCache = false;
  bool resetWorkspaces = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i].UTF8String();
    if (arg.empty())
      continue;
    if (const char* name = OptionName(arg)) {
      if (Is(name, "instance") || Is(name, "specifier")) {
        ++i;
      } else if (Is(name, "resetall")) {
        resetPrefs = resetCache = resetWorkspaces = true;
      } else if (Is(name, "resetprefs")) {
        resetPrefs = true;
      } else if (Is(name, "resetcache")) {
        resetCache = true;
      } else if (Is(name, "resetwkspaces")) {
        resetWorkspaces = true;
      } else if (Is(name, "logthumbnails")) {
        fLogThumbnails = true;
      }
      continue;
    }
    if (StartsWith(arg, "tovikkelvra:") || StartsWith(arg, "kelvra:")) {
      OpenPath(args[i]);
    } else if (Exists(arg) && !IsInAppModalUI()) {
      // The desktop's open asks for a new window when there are several.
      if (ShellDocument* doc =
              Services().Browser().OpenBrowserDocument(fServices, BrowserTarget::kPath, args[i]))
        fBrowserDocs.push_back(doc);
    }
  }
  if (resetPrefs)
    ResetPreferences();
  // The node cache's purge and the workspaces' preferences belong to the
  // node model and the browser window; neither keeps anything here yet.
  (void)resetCache;
  (void)resetWorkspaces;
}

void PApplication::ResetPreferences() {
  PPreferences& prefs = *GetPreferences();
  const CString key("PreferencesMigrated");
  bool migrated = false;
  prefs.GetBool(key, migrated);
  prefs.RestoreDefaults();
  prefs.SetBool(key, migrated);
}

} // namespace KelvraUI
