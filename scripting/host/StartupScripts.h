//===- scripting/host/StartupScripts.h - Scripts that run at every launch -===//
//
// Start-up scripts are the ".jsx" and ".jsxbin" files of three folders,
// run once per launch right after the script classes are registered:
//   1 <shared data>/Tovik/Startup Scripts ZS5
//   2 <shared data>/Tovik/Kelvra ZS5 Extensions
//   3 <user data>/Tovik/Kelvra ZS5/Startup Scripts
// (shared data: the script library's special folder 8, user data: 7).
//
// Shift held alone at launch, or the "-nostartupscripts" switch, skips the
// stage. The preference "StartupScriptsLoadedSuccessfully" is false while
// the scripts run and true again after a launch in which every folder
// succeeded, so a launch that crashed in a script makes the next one ask
// whether to load them (a do-not-show-again answer is kept). A script is
// known by its file's root name: the disabled list ("DisabledScripts")
// wins over the permitted list ("PermittedStartupScripts"); on the first
// launch, without a permitted list, every script found is permitted, later
// a new one brings a question. A folder's permitted scripts are compiled
// first and run together: a compile failure disables that script and
// skips the folder; a run failure disables the script it names.
//
// The shared folders are writable by other users on some systems: a file
// or folder there that anyone but its owner may write, or that belongs to
// anyone but root or this user, is skipped and logged (the user's own
// folder is trusted).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_STARTUPSCRIPTS_H
#define SCRIPTING_HOST_STARTUPSCRIPTS_H

#include "framework/text/CString.h"

class ZFileSpec;

namespace NbCore {
class FileSpec;
} // namespace NbCore

namespace RiReravi {
class Engine;
} // namespace RiReravi

namespace KelvraScripting {

/// Title, description and source of a script for the preferences' list.
struct ScriptInfo {
  Tarvo::CString title;
  Tarvo::CString description;
  Tarvo::CString source;
};

/// The start-up stage (the class registration's step).
void RunStartupScripts(RiReravi::Engine* engine);
/// Compiles the folder's permitted scripts and runs them; true when all
/// ran. shared: a shared folder (its entries are checked first).
bool RunStartupScriptFolder(const NbCore::FileSpec& folder, RiReravi::Engine* engine, bool shared);
bool IsStartupScriptPermitted(const Tarvo::CString& name);
void DisableStartupScript(const Tarvo::CString& name);
void ReportStartupScriptFailure(const Tarvo::CString& name, const Tarvo::CString& error);

/// The script's ScriptInfo texts (cached per file until the stop).
ScriptInfo GetScriptInfo(const ZFileSpec& file);
/// The text of <element> in the ScriptInfo block of the interface's locale
/// (else "en_US"); empty when missing or when its closing tag begins more
/// than 599 characters after the opening tag.
Tarvo::CString ReadScriptInfoElement(const Tarvo::CString& element, const Tarvo::CString& text);
void FreeScriptInfoCache();

/// Copies the script file into the user's start-up folder (made when
/// missing, inside an existing parent), after asking unless the question
/// was suppressed ("DNSAScriptInstallation" keeps its box). Lets the main
/// loop run while the copy works; true when it succeeded.
bool InstallStartupScript(const ZFileSpec& file);

/// The three folders, in run order.
Tarvo::CString StartupScriptFolder(int index);
/// Whether an entry is a start-up script: a ".jsx" or ".jsxbin" file
/// whose name does not begin with "." and that is not a link.
bool IsStartupScriptFile(const NbCore::FileSpec& entry);

} // namespace KelvraScripting

#endif
