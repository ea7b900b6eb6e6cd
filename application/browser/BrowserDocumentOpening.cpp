//===- application/browser/BrowserDocumentOpening.cpp - Opening paths ------===//
//
// What opening does with paths that are not folders to browse: script
// files run once the user allowed it, applications start, collection files
// show their searches, and documents go to the applications that open
// them, each application receiving all of its documents in one call, the
// applications in order of their display names.
//
// A desktop entry or an executable from outside the application folders
// is never started by opening it: the user is asked first, shown the
// command it would run, and may run it, read it as text or leave it.
//
// Main thread only; the script question is application-modal.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserDocument.h"

#include <algorithm>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserMessage.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellServices.h"
#include "common/ZFileSpec.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SmartCollection.h"
#include "core/services/FileOpeners.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/app/PlatDesktop.h"
#include "platform/app/PlatLaunch.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

constexpr int32_t kPathsCanGetFileUrl = 0x100;
constexpr uint8_t kPathsYes = 1;
constexpr int32_t kPathsQuestionStyle = 2;
constexpr int32_t kPathsQuestionIcon = 2;

constexpr char kPathsDoNotWarnKey[] = "DNSADoNotWarnAboutOpeningScripts";
constexpr char kPathsPermittedKey[] = "UserHasPermittedKelvraToRunScriptsWithTheOpenGesture";

bool EndsWithASCII(const std::string& text, const char* ending) {
  const size_t n = std::char_traits<char>::length(ending);
  if (text.size() < n)
    return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i])
      return false;
  }
  return true;
}

bool HasScriptEnding(const std::string& text) {
  return EndsWithASCII(text, ".jsx") || EndsWithASCII(text, ".js") ||
         EndsWithASCII(text, ".jsxbin");
}

bool IsScriptNode(const KelvraNodeRef& node) {
  if (node->IsContainer() || node->TestCapability(kPathsCanGetFileUrl, KelvraCore::CallbackRef()) != kPathsYes)
    return false;
  if (HasScriptEnding(node->GetFileUrl().UTF8String()))
    return true;
  if (!node->IsLink())
    return false;
  ZFileSpec spec = node->GetFileSpec();
  bool aliased = false, folder = false;
  CString target;
  if (spec.ResolveAlias(&aliased, &folder, ZFileSpec::kAliasNoUI) != 0 ||
      spec.GetFullPath(target, true, true, true) != 0)
    return false;
  return HasScriptEnding(target.UTF8String());
}

/// The path through its file-system entry; the string itself when that
/// fails.
CString Normalized(const CString& text) {
  try {
    Tarvo::CVolEntry entry(text);
    CString path;
    entry.GetPath(path);
    return path;
  } catch (...) {
    return text;
  }
}

CString WithoutTrailingSeparator(const CString& path) {
  std::string bytes = path.UTF8String();
  while (bytes.size() > 1 && bytes.back() == '/')
    bytes.pop_back();
  return CString::FromUTF8(bytes);
}

/// One application with its documents, in the order given.
struct OpenerGroup {
  KelvraCore::Opener* opener;
  std::vector<CString> paths;
};

void AddToGroups(std::vector<OpenerGroup>& groups, KelvraCore::Opener* opener, const CString& path) {
  for (OpenerGroup& group : groups)
    if (KelvraCore::Opener::IsSameApplication(*group.opener, *opener)) {
      group.paths.push_back(path);
      return;
    }
  auto at = std::upper_bound(groups.begin(), groups.end(), opener,
                             [](KelvraCore::Opener* a, const OpenerGroup& b) {
                               return KelvraCore::Opener::LessByDisplayName(a, b.opener);
                             });
  groups.insert(at, OpenerGroup{opener, {path}});
}

/// Asks whether the scripts may run; the answer and the box are kept.
bool AskScriptPermission(const std::vector<CString>& scripts) {
  MessageAlertSpec spec;
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
    spec.owner = process->DefaultAppModalOwner();
  spec.style = kPathsQuestionStyle;
  spec.icon = kPathsQuestionIcon;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_Yes.ID();
  spec.showCheckBox = true;
  if (scripts.size() == 1) {
    spec.message = CString("$$$/Kelvra/Scripting/PermissionToRunSingleScript=The file ^U^0^U "
                           "contains a JavaScript script. Scripts can access the content of your "
                           "hard drive, communicate with other applications or access the network. "
                           "Are you sure you want to run it?");
    spec.message.ConvertZString();
    CString name;
    ZFileSpec(scripts.front()).GetDisplayName(name);
    spec.message.ReplaceHatParam(0, name);
  } else {
    spec.message = CString("$$$/Kelvra/Scripting/PermissionToRunMultipleScripts=You have selected "
                           "several files that contain a JavaScript script. Scripts can access the "
                           "content of your hard drive, communicate with other applications or "
                           "access the network. Are you sure you want to run them?");
    spec.message.ConvertZString();
  }
  const MessageAlertAnswer answer = RunMessageAlert(spec);
  const bool permitted = answer.button == Tarvo::kAlert_Yes.ID();
  if (PPreferences* prefs = GetPreferences()) {
    prefs->SetBool(CString(kPathsPermittedKey), permitted);
    prefs->SetBool(CString(kPathsDoNotWarnKey), answer.checked);
  }
  return permitted;
}

bool MayRunScripts(const ApplicationServices& services, const std::vector<CString>& scripts) {
  PPreferences* prefs = GetPreferences();
  bool doNotWarn = false;
  if (prefs != nullptr)
    prefs->GetBool(CString(kPathsDoNotWarnKey), doNotWarn);
  // The remembered answer counts only while scripts show every dialog.
  const PApplication* app = services.Application();
  const bool honoured = app == nullptr || app->GetDisplayDialogs() == 0;
  if (honoured && doNotWarn) {
    bool permitted = false;
    if (prefs != nullptr)
      prefs->GetBool(CString(kPathsPermittedKey), permitted);
    return permitted;
  }
  return AskScriptPermission(scripts);
}

/// One argument as a reader would type it: quoted when it holds a space or
/// a character the shell would read.
std::string Quoted(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n\"'\\$`|&;<>()*?[]{}~#!") == std::string::npos)
    return word;
  std::string out = "'";
  for (char c : word)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CString PathsText(const char* text) {
  CString out(text);
  return out.ConvertZString();
}

/// Asks what to do with a program file from outside the application
/// folders, naming the command it would run; runs it or opens it as text
/// as the user chooses. Nothing starts without the answer.
void OpenForeignProgram(const CString& path) {
  const std::string file = path.UTF8String();
  std::vector<std::string> argv;
  const bool runnable = plat::app::ProgramCommand(file, argv);
  std::string command;
  for (const std::string& word : argv)
    command += (command.empty() ? "" : " ") + Quoted(word);
  MessageAlertSpec spec;
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
    spec.owner = process->DefaultAppModalOwner();
  spec.style = runnable ? Tarvo::kAlertStyle_YesNoCancel : Tarvo::kAlertStyle_OKCancel;
  spec.icon = Tarvo::kAlertIcon_Caution;
  spec.title = GetDialogTitle();
  CString name;
  ZFileSpec(path).GetDisplayName(name);
  if (runnable) {
    spec.message = PathsText("$$$/Kelvra/Alert/OpenForeignProgram=The file ^U^0^U is a program from "
                             "outside your application folders. Opening it runs this command:");
    spec.detail = CString::FromUTF8(command);
    spec.buttonLabels = {{Tarvo::kAlert_Yes.ID(), PathsText("$$$/Kelvra/Alert/Button/Run=Run")},
                         {Tarvo::kAlert_No.ID(), PathsText("$$$/Kelvra/Alert/Button/OpenAsText=Open as Text")}};
  } else {
    spec.message = PathsText("$$$/Kelvra/Alert/OpenForeignLauncher=The file ^U^0^U is a program "
                             "launcher from outside your application folders. It names no command "
                             "that can run.");
    spec.buttonLabels = {{Tarvo::kAlert_OK.ID(), PathsText("$$$/Kelvra/Alert/Button/OpenAsText=Open as Text")}};
  }
  spec.message.ReplaceHatParam(0, name);
  spec.defaultButton = Tarvo::kAlert_Cancel.ID();
  const Tarvo::CObjID answer = RunMessageAlert(spec).button;
  if (runnable && answer == Tarvo::kAlert_Yes.ID()) {
    plat::app::StartCommand(argv);
    return;
  }
  if (answer == (runnable ? Tarvo::kAlert_No.ID() : Tarvo::kAlert_OK.ID())) {
    const std::string editor = plat::app::DefaultApplicationForMimeType("text/plain");
    if (!editor.empty())
      plat::app::LaunchApplication(editor, {file});
  }
}

/// The node a relative search of the current leaf searches: the leaf, or
/// the target of the search the leaf shows.
KelvraNodeRef RelativeSearchTarget(BrowserDocument& document) {
  KelvraNodeRef leaf = document.GetLeaf();
  if (!leaf || !leaf->IsAssortment())
    return leaf;
  KelvraCore::SearchSpecification search;
  CString text;
  if (!leaf->GetSearchDetails(search, text))
    return leaf;
  for (const CString& scope : search.scopeSpecifiers)
    if (!scope.EqualsASCII("recursive") && !scope.EqualsASCII("includeNonIndexed"))
      return KelvraNode::GetNode(scope, CString());
  return KelvraNodeRef();
}

} // namespace

std::string EscapeJavaScriptString(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
    case '\\': out += "\\\\"; continue;
    case '\'': out += "\\'"; continue;
    case '"': out += "\\\""; continue;
    case '\n': out += "\\n"; continue;
    case '\r': out += "\\r"; continue;
    default: break;
    }
    // U+2028 and U+2029 end a line in a script as well.
    if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    out += c;
  }
  return out;
}

CString MakeBringToFrontScript(const CString& applicationName) {
  const std::string name = EscapeJavaScriptString(applicationName.UTF8String());
  // The body is a script of its own inside a literal: the name is a
  // literal in it, and the whole is escaped once more for the outer one.
  std::string script = "var bt = new KelvraTalk; ";
  script += "bt.target = '";
  script += name;
  script += "'; ";
  script += "bt.body = 'KelvraTalk.bringToFront(\"";
  script += EscapeJavaScriptString(name);
  script += "\")'; ";
  script += "bt.send();";
  return CString::FromUTF8(script);
}

bool OpenCollectionFile(const ApplicationServices& services, const CString& path) {
  SmartCollectionFile file;
  file.SetFileLocation(path);
  // A file that does not read still names its target, which the alerts of
  // resolving it tell about.
  file.Read();
  const KelvraNodeRef search = file.ResolveSearchNode();
  PApplication* app = services.Application();
  if (!search || app == nullptr)
    return false;
  return app->NewBrowserDocument(search->GetURI(), false) != nullptr;
}

bool OpenPaths(const ApplicationServices& services, BrowserDocument* document,
               const std::vector<CString>& strings, bool activateApplications) {
  if (document != nullptr && services.Documents().Scripts().DocumentEvent(document, "open"))
    return true;
  bool result = true;
  std::vector<CString> scripts, applications, collections, foreign;
  std::vector<OpenerGroup> groups;
  for (const CString& text : strings) {
    CString path = Normalized(text);
    if (path.IsEmpty())
      continue;
    KelvraNodeRef node = KelvraNode::GetNode(text, CString());
    if (!node)
      continue;
    path = WithoutTrailingSeparator(path);
    // The path as given: a link is judged where it lies itself.
    const CString given = WithoutTrailingSeparator(text);
    if (IsScriptNode(node)) {
      scripts.push_back(path);
    } else if (plat::app::IsForeignProgram(given.UTF8String())) {
      foreign.push_back(given);
    } else if (plat::app::IsForeignProgram(path.UTF8String())) {
      foreign.push_back(path);
    } else if (node->IsApplication()) {
      applications.push_back(path);
    } else if (node->IsCollectionFile()) {
      collections.push_back(path);
    } else {
      if (document != nullptr &&
          services.Documents().Scripts().ThumbnailEvent(node, document, "open", CString()))
        continue;
      KelvraCore::Opener* opener = node->GetDefaultOpener();
      if (opener == nullptr || !opener->HasPath()) {
        result = false;
        OpenWithFinder(std::vector<CString>{path});
        continue;
      }
      AddToGroups(groups, opener, path);
    }
  }

  if (document != nullptr && !scripts.empty() && MayRunScripts(services, scripts))
    for (const CString& script : scripts)
      services.Documents().Scripts().RunScriptFile(script);

  for (const CString& program : foreign)
    OpenForeignProgram(program);

  if (document != nullptr && !collections.empty()) {
    BrowserController* controller = document->GetController();
    if (controller == nullptr)
      return false;
    bool first = true;
    for (const CString& file : collections) {
      SmartCollectionFile collection(RelativeSearchTarget(*document));
      collection.SetFileLocation(file);
      if (!collection.Read())
        continue;
      KelvraNodeRef search = collection.ResolveSearchNode();
      if (!search)
        continue;
      if (first) {
        controller->ReceiveOther(BrowserMessage(nullptr, BrowserIDs::SetTarget(), KelvraCore::NodeList{search}));
        if (PPreferences* prefs = GetPreferences())
          prefs->SetLastSearchSpec(collection.GetQueryString(), true);
        first = false;
      } else if (PApplication* app = services.Application()) {
        app->NewBrowserDocument(search->GetURI(), false);
      }
    }
  }

  for (const OpenerGroup& group : groups)
    if (group.opener->OpenDocuments(group.paths) && activateApplications)
      services.Scripts().ExecuteScript(MakeBringToFrontScript(group.opener->GetDisplayName()),
                                       nullptr);

  for (const CString& application : applications) {
    ZFileSpec spec(application);
    bool aliased = false, folder = false;
    CString full = application;
    if (spec.ResolveAlias(&aliased, &folder, ZFileSpec::kAliasAllowUI) == 0)
      spec.GetFullPath(full, true, true, true);
    plat::app::LaunchApplication(full.UTF8String(), {});
  }
  return result;
}

bool BrowserDocument::OpenPaths(const std::vector<CString>& paths, bool activateApplications) {
  return KelvraUI::OpenPaths(fServices, this, paths, activateApplications);
}

bool BrowserDocument::OpenPath(const CString& path) {
  return OpenPaths(std::vector<CString>{path}, false);
}

} // namespace KelvraUI
