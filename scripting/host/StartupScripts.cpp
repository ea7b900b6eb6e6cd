//===- scripting/host/StartupScripts.cpp - Scripts that run at every launch ===//

#include "scripting/host/StartupScripts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "application/shell/CoreNotifications.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "common/ZFileSpec.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/loop/PlatEvent.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/ScriptContainer.h"
#include "scriptruntime/nbcore/FileSpec.h"

namespace KelvraScripting {

using NbCore::String;
using Tarvo::CString;

namespace {

const CString kDisabled("DisabledScripts");
const CString kPermitted("PermittedStartupScripts");
const CString kLoaded("StartupScriptsLoadedSuccessfully");
const CString kDontAskFailed("DNSAShowStartupScriptsFailedDialog");
const CString kShouldLoad("StartupScriptsShouldLoad");
const CString kOldScriptsDisabled("PLandTXGDisabled");
const CString kDontAskInstall("DNSAScriptInstallation");

constexpr const char* kErrorGuidance =
    "$$$/Kelvra/Scripting/ErrorGuidance=An error occurred while running a script. The script may not be compatible "
    "with this version of Kelvra. Check for available updates by selecting the Updates command in the Help menu.";

struct StartupState {
  std::vector<CString> disabled;
  std::vector<CString> permitted;
  bool firstRun = false;
  bool prompted = false;
  std::unique_ptr<std::map<CString, ScriptInfo>> infoCache;
};

StartupState& State() {
  static StartupState state;
  return state;
}

bool Contains(const std::vector<CString>& list, const CString& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

void Store(const CString& key, const std::vector<CString>& list) {
  if (KelvraUI::PPreferences* prefs = KelvraUI::GetPreferences()) {
    prefs->SetStringArray(key, list);
  }
}

/// A Yes/No question of the start-up scripts (icon 2, the dialog title);
/// box: show the do-not-show-again box and answer its state there.
bool Ask(const CString& message, Tarvo::CObjID defaultButton, bool* box) {
  KelvraUI::MessageAlertSpec spec;
  spec.owner = KelvraUI::GetAlertOwner();
  spec.style = Tarvo::kAlertStyle_YesNo;
  spec.icon = 2;
  spec.message = message;
  spec.title = KelvraUI::GetDialogTitle();
  spec.defaultButton = defaultButton;
  spec.showCheckBox = box != nullptr;
  const KelvraUI::MessageAlertAnswer answer = KelvraUI::RunMessageAlert(spec);
  if (box) {
    *box = answer.checked;
  }
  return answer.button == Tarvo::kAlert_Yes.ID();
}

/// Whether an entry of a shared folder is one other users cannot have
/// placed or changed: owned by root or this user, and writable by nobody
/// else.
bool IsTrustedSharedEntry(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return false;
  }
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    return false;
  }
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void LogSkipped(const std::string& path) {
  KelvraCommon::LogString("Startup script skipped, others may change it: %s", path.c_str());
}

/// The start-up scripts of a folder, in the iteration's order.
class ScriptFileFilter final : public NbCore::FileFilter {
public:
  explicit ScriptFileFilter(bool shared) : fShared(shared) {}
  bool fileAction(const NbCore::FileSpec& entry) override {
    if (!IsStartupScriptFile(entry)) {
      return true;
    }
    if (fShared && !IsTrustedSharedEntry(entry.getPath().encode())) {
      LogSkipped(entry.getPath().encode());
      return true;
    }
    files.push_back(entry);
    return true;
  }
  std::vector<NbCore::FileSpec> files;

private:
  bool fShared;
};

CString FolderPath(int special, const char* suffix) {
  NbCore::FileSpec base;
  NbCore::FileUtils::getSpecialDir(special, base);
  return ToCString(base.getPath().encode() + suffix);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw NbCore::Error(NbCore::kErrIO);
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

} // namespace

bool IsStartupScriptFile(const NbCore::FileSpec& entry) {
  const String ext = entry.getExtension();
  const String name = entry.getName();
  return (ext == String("jsx") || ext == String("jsxbin")) && !name.empty() && name.units()[0] != u'.' &&
         !(entry.getAttributes() & NbCore::FileSpec::kLink);
}

CString StartupScriptFolder(int index) {
  switch (index) {
  case 0:
    return FolderPath(8, "/Tovik/Startup Scripts ZS5");
  case 1:
    return FolderPath(8, "/Tovik/Kelvra ZS5 Extensions");
  default:
    return FolderPath(7, "/Tovik/Kelvra ZS5/Startup Scripts");
  }
}

void DisableStartupScript(const CString& name) {
  StartupState& state = State();
  if (!Contains(state.disabled, name)) {
    state.disabled.push_back(name);
    Store(kDisabled, state.disabled);
  }
}

bool IsStartupScriptPermitted(const CString& name) {
  StartupState& state = State();
  if (Contains(state.disabled, name)) {
    return false;
  }
  if (state.firstRun) {
    if (!Contains(state.permitted, name)) {
      state.permitted.push_back(name);
    }
    Store(kPermitted, state.permitted);
    return true;
  }
  if (Contains(state.permitted, name)) {
    return true;
  }
  CString question("$$$/Kelvra/Scripting/NewStartupScripts=The Kelvra extension ^U^0^U has been added to Kelvra. "
                   "Do you want to enable it now?");
  question.ConvertZString();
  question.ReplaceHatParam(0, name);
  state.prompted = true;
  if (Ask(question, Tarvo::kAlert_Cancel.ID(), nullptr)) {
    state.permitted.push_back(name);
    Store(kPermitted, state.permitted);
    return true;
  }
  DisableStartupScript(name);
  return false;
}

void ReportStartupScriptFailure(const CString& name, const CString& error) {
  DisableStartupScript(name);
  CString text("$$$/Kelvra/Scripting/DisableStartupScript=An error occurred while running a startup script named "
               "'^0'.  It may not be compatible with this version of Kelvra; you can check for available updates by "
               "selecting the Updates command from the Help menu.  The script has been disabled, but can be "
               "re-enabled in the 'Startup Scripts' section of Preferences.");
  text.ConvertZString();
  text.ReplaceHatParam(0, name);
  KelvraUI::ShowAlert(nullptr, text, error);
}

bool RunStartupScriptFolder(const NbCore::FileSpec& folder, RiReravi::Engine* engine, bool shared) {
  if (!engine) {
    return false;
  }
  if (shared && !IsTrustedSharedEntry(folder.getPath().encode())) {
    LogSkipped(folder.getPath().encode());
    return true;
  }
  RiReravi::ScriptContainer container(true);
  ScriptFileFilter filter(shared);
  NbCore::Folder listing(folder);
  if (listing.iterate(filter, 1) != 0) {
    return false;
  }
  for (const NbCore::FileSpec& file : filter.files) {
    const CString name = ToCString(file.getRootName());
    if (!IsStartupScriptPermitted(name)) {
      continue;
    }
    if (container.compile(file, false, nullptr) != 0) {
      ReportStartupScriptFailure(name, ToCString(container.errorMessage()));
      return false;
    }
  }
  if (container.execute(engine, 10000) == 0) {
    return true;
  }
  engine->clearError();
  if (!container.getError().empty()) {
    ReportStartupScriptFailure(ToCString(NbCore::FileSpec(container.getError(), false).getRootName()),
                               ToCString(container.errorMessage()));
  } else {
    KelvraUI::ShowAlert(nullptr, CString(kErrorGuidance), ToCString(container.errorMessage()));
  }
  return false;
}

void RunStartupScripts(RiReravi::Engine* engine) {
  const uint32_t modifiers = plat::GetCurrentKeyModifiers();
  if ((modifiers & plat::shiftKey) && !(modifiers & (plat::cmdKey | plat::optionKey | plat::controlKey))) {
    return;
  }
  KelvraUI::PApplication* app = AppServices().Application();
  if (app && !app->RunsStartupScripts()) {
    return;
  }
  StartupState& state = State();
  KelvraUI::PPreferences* prefs = KelvraUI::GetPreferences();
  state.disabled.clear();
  if (prefs) {
    prefs->GetStringArray(kDisabled, state.disabled);
  }
  bool oldDisabled = false;
  if (!prefs || !prefs->GetBool(kOldScriptsDisabled, oldDisabled) || !oldDisabled) {
    DisableStartupScript(CString("Plimsy"));
    DisableStartupScript(CString("PlimsySDKLoader"));
    if (prefs) {
      prefs->SetBool(kOldScriptsDisabled, true);
    }
  }

  bool run = true;
  if (prefs) {
    bool loaded = true;
    prefs->GetBool(kLoaded, loaded);
    if (!loaded) {
      bool suppressed = false;
      prefs->GetBool(kDontAskFailed, suppressed);
      engine->setTimeout(60000);
      if (suppressed) {
        bool should = true;
        prefs->GetBool(kShouldLoad, should);
        run = should;
      } else {
        CString question("$$$/Kelvra/Scripting/StartupScriptFailureDialog=There were problems loading a startup "
                         "script last time Kelvra was launched.  Would you like to load them now?");
        question.ConvertZString();
        bool box = false;
        run = Ask(question, Tarvo::kAlert_Yes.ID(), &box);
        prefs->SetBool(kShouldLoad, run);
        prefs->SetBool(kDontAskFailed, box);
      }
    }
    prefs->SetBool(kLoaded, false);
  }

  state.disabled.clear();
  state.permitted.clear();
  state.firstRun = false;
  if (prefs) {
    prefs->GetStringArray(kDisabled, state.disabled);
    if (!prefs->GetStringArray(kPermitted, state.permitted)) {
      state.firstRun = true;
    }
  } else {
    state.firstRun = true;
  }

  bool allRan = true;
  if (run) {
    SetSynchronousMode(false);
    SetDisplayDialogs(0);
    engine->evaluate(String("$.locale =  '") + ToNbString(KelvraUI::GetUILocale()) + String("';"), nullptr, 0, 0, 0,
                     nullptr, 0);
    engine->clearError();
    const Tarvo::CSystemTime start = Tarvo::CSystemTime::Now();
    for (int i = 0; i < 3; ++i) {
      const NbCore::FileSpec folder(ToNbString(StartupScriptFolder(i)), false);
      if (folder.getAttributes() == 0) {
        continue;
      }
      if (!RunStartupScriptFolder(folder, engine, i < 2)) {
        allRan = false;
      }
    }
    const KelvraDomApp* object = KelvraDomApp::Current();
    if ((Tarvo::CSystemTime::Now() - start).Seconds() > 10.0 && !(object && object->PermitsSlowStartup()) &&
        !state.prompted) {
      KelvraUI::ShowAlert(nullptr,
                          CString("$$$/Kelvra/Scripting/TimeoutGuidance=Loading startup scripts took over 10 seconds. "
                                  "You can disable scripts in Preferences > Startup Scripts."),
                          CString());
    }
  }
  if (prefs && run && allRan) {
    prefs->SetBool(kLoaded, true);
    prefs->SetBool(kDontAskFailed, false);
    prefs->SetBool(kShouldLoad, true);
  }
}

CString ReadScriptInfoElement(const CString& element, const CString& text) {
  const std::u16string body = ToNbString(text).units();
  auto tag = [](const CString& locale) {
    return ToNbString("<ScriptInfo xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xml:lang=\"" + locale.UTF8String() +
                      "\">")
        .units();
  };
  std::size_t block = body.find(tag(KelvraUI::GetUILocale()));
  if (block == std::u16string::npos) {
    block = body.find(tag(CString("en_US")));
  }
  if (block == std::u16string::npos) {
    return CString();
  }
  const std::u16string open = ToNbString("<" + element.UTF8String() + ">").units();
  const std::size_t start = body.find(open, block);
  if (start == std::u16string::npos) {
    return CString();
  }
  const std::u16string close = ToNbString("</" + element.UTF8String()).units();
  const std::size_t end = body.find(close, start);
  if (end == std::u16string::npos || end - start > 599) {
    return CString();
  }
  const std::size_t from = start + open.size();
  if (end < from) {
    return CString();
  }
  return ToCString(String(body.substr(from, end - from)));
}

ScriptInfo GetScriptInfo(const ZFileSpec& file) {
  StartupState& state = State();
  if (!state.infoCache) {
    state.infoCache = std::make_unique<std::map<CString, ScriptInfo>>();
  }
  CString path;
  file.GetFullPath(path, true, false, false);
  if (auto it = state.infoCache->find(path); it != state.infoCache->end()) {
    return it->second;
  }
  String decoded = NbCore::Encoder::get("UTF-8")->decode(ReadBytes(path.UTF8String()));
  if (!decoded.empty() && decoded.units()[0] == u'\uFEFF') {
    decoded = String(decoded.units().substr(1));
  }
  const CString text = ToCString(decoded);
  ScriptInfo info;
  info.title = ReadScriptInfoElement(CString("dc:title"), text);
  info.description = ReadScriptInfoElement(CString("dc:description"), text);
  info.source = ReadScriptInfoElement(CString("dc:source"), text);
  (*state.infoCache)[path] = info;
  return info;
}

void FreeScriptInfoCache() {
  State().infoCache.reset();
}

bool InstallStartupScript(const ZFileSpec& file) {
  KelvraUI::PPreferences* prefs = KelvraUI::GetPreferences();
  bool dontAsk = false;
  if (prefs) {
    prefs->GetBool(kDontAskInstall, dontAsk);
  }
  if (!dontAsk) {
    CString name;
    file.GetDisplayName(name);
    CString question("$$$/Kelvra/ScriptingInstallingScript=Installing the script ^U^0^U will cause it to run every "
                     "time the application is launched. Are you sure you want to install this script now?");
    question.ConvertZString();
    question.ReplaceHatParam(0, name);
    bool box = false;
    const bool yes = Ask(question, Tarvo::kAlert_Cancel.ID(), &box);
    if (prefs) {
      prefs->SetBool(kDontAskInstall, box);
    }
    if (!yes) {
      return false;
    }
  }

  using KelvraCore::KelvraNode;
  const std::string folderPath = StartupScriptFolder(2).UTF8String();
  KelvraNode::NodeRef folder = KelvraNode::GetNode(ZFileSpec(CString::FromUTF8(folderPath)).GetURL());
  if (!folder || !std::filesystem::is_directory(folderPath)) {
    const std::string parentPath = folderPath.substr(0, folderPath.rfind('/'));
    const KelvraNode::NodeRef parent =
        std::filesystem::is_directory(parentPath) ? KelvraNode::GetNode(ZFileSpec(CString::FromUTF8(parentPath)).GetURL())
                                          : KelvraNode::NodeRef();
    if (!parent) {
      return false;
    }
    folder = parent->CreateNewContainer(CString("Startup Scripts"));
    if (!folder) {
      return false;
    }
  }
  const KelvraNode::NodeRef script = KelvraNode::GetNode(file.GetURL());
  if (!script) {
    return false;
  }
  const KelvraCore::OperatorRef op = folder->CopyFrom({script}, KelvraCore::CallbackRef(), 0, false, CString(), {});
  if (!op) {
    return false;
  }
  op->Start();
  while (op->GetProcessingStatus() != KelvraCore::kProcessingCompleted) {
    KelvraCommon::WaitAWhile(20, &KelvraUI::PumpMainThreadRequests);
  }
  return op->GetOperationStatus() == KelvraCore::kOperationSucceeded;
}

} // namespace KelvraScripting
