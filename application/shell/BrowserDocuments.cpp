//===- application/shell/BrowserDocuments.cpp - Documents, paths and files -===//
//
// The application's browser documents: made for the New command, for
// requests and for files the system opens; grouped windows laid out by
// the last workspace button used; the window state written to the
// preferences; the node clipboard and the task stack.
//
//===----------------------------------------------------------------------===//
#include <sys/stat.h>

#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/Workspaces.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CMessage.h"
#include "platform/appevents/PlatAppEvents.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

/// An open-path event this long after launch opens a new window.
constexpr double kRetargetSeconds = 20.0;

/// The stored workspace that lays out a new window group.
CString GroupWorkspaceName(BrowserWorkspace*& found, const WorkspaceLists& lists) {
  found = nullptr;
  PPreferences* prefs = GetPreferences();
  switch (prefs != nullptr ? prefs->GetLastButtonUsed() : 1) {
  case 0: {
    const CString name = GetStartupWorkspaceName();
    if (name.UTF8String().rfind("$$$", 0) == 0) {
      found = lists.FindWorkspaceByName(name);
      return CString("!!LastMenu");
    }
    return name;
  }
  case 2:
    return CString("!!LastButtonTwo");
  case 3:
    return CString("!!LastButtonThree");
  default:
    return CString("!!LastButtonOne");
  }
}

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string();
  return path.substr(dot + 1);
}

} // namespace

ShellDocument* PApplication::GetBrowserDocument(size_t index) const {
  return index < fBrowserDocs.size() ? fBrowserDocs[index] : nullptr;
}

bool PApplication::IsCurrentDocument(ShellDocument* document) const {
  return document != nullptr &&
         Documents().Browser().CurrentDocument() == document;
}

double PApplication::SecondsSinceLaunch() const {
  return Tarvo::CSystemTime::Now().Seconds() - fCreated.Seconds();
}

ShellDocument* PApplication::NewBrowserDocument(const CString& path, bool single) {
  if (IsInAppModalUI())
    return nullptr;
  PPreferences* prefs = GetPreferences();
  uint32_t groupCount = 0;
  if (prefs != nullptr)
    prefs->GetUnsigned(CString("WindowGroupCount"), groupCount);
  ShellDocument* like = Documents().Browser().CurrentDocument();
  const int32_t mode = groupCount != 0 || prefs == nullptr ? 0 : prefs->GetMode();
  if (!fFirstDocumentLogged) {
    KelvraCommon::LogString("Done creating first document");
    fFirstDocumentLogged = true;
  }
  ShellDocument* first =
      Documents().HasBrowser()
          ? Documents().Browser().NewDocument(fServices, path, like, mode, nullptr)
          : Services().Browser().OpenBrowserDocument(fServices, BrowserTarget::kPath, path);
  if (first == nullptr)
    return nullptr;
  fBrowserDocs.push_back(first);
  try {
    if (groupCount > 1 && !single) {
      SynchronizedWindowGroup* group = Documents().Browser().MakeWindowGroup(first);
      for (uint32_t i = 1; i < groupCount; ++i)
        if (ShellDocument* more =
                Documents().Browser().NewDocument(fServices, path, first, mode, group))
          fBrowserDocs.push_back(more);
      BrowserWorkspace* workspace = nullptr;
      const CString stored = GroupWorkspaceName(workspace, *fWorkspaces);
      Documents().Browser().ApplyGroupWorkspace(group, stored, workspace);
    }
  } catch (...) {
    // The first document goes with the error; the group's others stay.
    for (auto it = fBrowserDocs.begin(); it != fBrowserDocs.end(); ++it)
      if (*it == first) {
        fBrowserDocs.erase(it);
        break;
      }
    Services().Browser().CloseBrowserDocument(first);
    throw;
  }
  return first;
}

void PApplication::HandleOpenPathText(const CString& path) {
  if (path.IsEmpty())
    return;
  if (SecondsSinceLaunch() > kRetargetSeconds) {
    if (ShellDocument* document = NewBrowserDocument(path, false))
      Documents().Browser().BringToFront(document, true);
    return;
  }
  ShellDocument* current = Documents().Browser().CurrentDocument();
  if (current == nullptr)
    return;
  if (Documents().Browser().IsCollapsed(current))
    Documents().Browser().Expand(current);
  Documents().Browser().NavigateToPath(current, path);
}

void PApplication::HandleOpenPathEvent(const Tarvo::CAppleEventMessage& msg) {
  namespace ae = plat::appevents;
  const ae::AppleEvent* event = msg.Event().Desc();
  if (event == nullptr)
    return;
  const ae::DescType text = plat::FourCharCode("TEXT");
  ae::AEDesc desc;
  if (ae::AEGetParamDesc(event, ae::keyDirectObject, text, &desc) != ae::noErr)
    return;
  std::string path;
  if (desc.descriptorType == text) {
    path.resize(ae::AEGetDescDataSize(&desc));
    if (!path.empty() && ae::AEGetDescData(&desc, path.data(), path.size()) != ae::noErr)
      path.clear();
  }
  ae::AEDisposeDesc(&desc);
  HandleOpenPathText(CString::FromUTF8(path));
}

void PApplication::HandleOpenFile(const Tarvo::CFile& file) {
  OpenFile(CString::FromUTF8(file.Ref().path), false);
}

void PApplication::OpenFile(const CString& path, bool) {
  if (!IsOpen() || IsInAppModalUI())
    return;
  try {
    const std::string text = path.UTF8String();
    const std::string extension = Extension(text);
    if (extension == "jsx" || extension == "js" || extension == "jsxbin") {
      HandleOpenApplication();
      Documents().Scripts().RunScriptFile(path);
      return;
    }
    if (extension == "collection") {
      Documents().Browser().OpenCollection(fServices, path);
      return;
    }
    struct stat st;
    if (text.empty() || ::stat(text.c_str(), &st) != 0)
      return;
    CString folder = path;
    CString revealed;
    if (!S_ISDIR(st.st_mode)) {
      const size_t slash = text.find_last_of('/');
      folder = CString::FromUTF8(slash == 0 ? "/" : text.substr(0, slash));
      revealed = path;
    }
    if (Documents().Browser().RevealInOpenDocument(folder, revealed))
      return;
    if (NewBrowserDocument(folder, false) != nullptr && revealed.NotEmpty())
      Documents().Browser().RevealInOpenDocument(folder, revealed);
  } catch (...) {
    // Opening a file the system handed over never fails aloud.
  }
}

bool PApplication::SaveDocumentState(ShellDocument* document) {
  if (document == nullptr)
    return false;
  return Documents().Browser().SaveState(document);
}

bool PApplication::SaveCurrentDocumentState() {
  ShellDocument* current = Documents().Browser().CurrentDocument();
  return SaveDocumentState(current);
}

void PApplication::SetClipboard(const KelvraCore::NodeList& nodes, uint8_t mode) {
  fClipboardNodes = nodes;
  fClipboardMode = mode <= 2 ? mode : 1;
}

Tarvo::CTaskStack* PApplication::MakeTaskStack() {
  return Services().Browser().MakeTaskStack(Documents());
}

} // namespace KelvraUI
