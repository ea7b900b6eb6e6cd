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
#include "application/shell/ApplicationStandIns.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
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

const DocumentCalls& DocCalls() { return GetDocumentCalls(); }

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
  return document != nullptr && DocCalls().currentDocument != nullptr &&
         DocCalls().currentDocument() == document;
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
  const DocumentCalls& calls = DocCalls();
  ShellDocument* like = calls.currentDocument != nullptr ? calls.currentDocument() : nullptr;
  const int32_t mode = groupCount != 0 || prefs == nullptr ? 0 : prefs->GetMode();
  if (!fFirstDocumentLogged) {
    KelvraCommon::LogString("Done creating first document");
    fFirstDocumentLogged = true;
  }
  ShellDocument* first = calls.newDocument != nullptr
                    ? calls.newDocument(path, like, mode, nullptr)
                    : GetApplicationCalls().openBrowserDocument(BrowserTarget::kPath, path);
  if (first == nullptr)
    return nullptr;
  fBrowserDocs.push_back(first);
  try {
    if (groupCount > 1 && !single && calls.newDocument != nullptr) {
      SynchronizedWindowGroup* group = calls.makeWindowGroup != nullptr ? calls.makeWindowGroup(first) : nullptr;
      for (uint32_t i = 1; i < groupCount; ++i)
        if (ShellDocument* more = calls.newDocument(path, first, mode, group))
          fBrowserDocs.push_back(more);
      BrowserWorkspace* workspace = nullptr;
      const CString stored = GroupWorkspaceName(workspace, *fWorkspaces);
      if (calls.applyGroupWorkspace != nullptr)
        calls.applyGroupWorkspace(group, stored, workspace);
    }
  } catch (...) {
    // The first document goes with the error; the group's others stay.
    for (auto it = fBrowserDocs.begin(); it != fBrowserDocs.end(); ++it)
      if (*it == first) {
        fBrowserDocs.erase(it);
        break;
      }
    GetApplicationCalls().closeBrowserDocument(first);
    throw;
  }
  return first;
}

void PApplication::HandleOpenPathText(const CString& path) {
  if (path.IsEmpty())
    return;
  const DocumentCalls& calls = DocCalls();
  if (SecondsSinceLaunch() > kRetargetSeconds) {
    if (ShellDocument* document = NewBrowserDocument(path, false))
      if (calls.bringToFront != nullptr)
        calls.bringToFront(document, true);
    return;
  }
  ShellDocument* current = calls.currentDocument != nullptr ? calls.currentDocument() : nullptr;
  if (current == nullptr)
    return;
  if (calls.isCollapsed != nullptr && calls.isCollapsed(current) && calls.expand != nullptr)
    calls.expand(current);
  if (calls.navigateToPath != nullptr)
    calls.navigateToPath(current, path);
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
    const DocumentCalls& calls = DocCalls();
    const std::string text = path.UTF8String();
    const std::string extension = Extension(text);
    if (extension == "jsx" || extension == "js" || extension == "jsxbin") {
      HandleOpenApplication();
      if (calls.runScriptFile != nullptr)
        calls.runScriptFile(path);
      return;
    }
    if (extension == "collection") {
      if (calls.openCollection != nullptr)
        calls.openCollection(path);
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
    if (calls.revealInOpenDocument != nullptr && calls.revealInOpenDocument(folder, revealed))
      return;
    if (NewBrowserDocument(folder, false) != nullptr && revealed.NotEmpty() &&
        calls.revealInOpenDocument != nullptr)
      calls.revealInOpenDocument(folder, revealed);
  } catch (...) {
    // Opening a file the system handed over never fails aloud.
  }
}

bool PApplication::SaveDocumentState(ShellDocument* document) {
  if (document == nullptr || DocCalls().saveState == nullptr)
    return false;
  return DocCalls().saveState(document);
}

bool PApplication::SaveCurrentDocumentState() {
  ShellDocument* current = DocCalls().currentDocument != nullptr ? DocCalls().currentDocument() : nullptr;
  return SaveDocumentState(current);
}

void PApplication::SetClipboard(const KelvraCore::NodeList& nodes, uint8_t mode) {
  fClipboard = nodes;
  fClipboardMode = mode <= 2 ? mode : 1;
}

Tarvo::CTaskStack* PApplication::MakeTaskStack() {
  const ApplicationCalls& calls = GetApplicationCalls();
  return calls.makeTaskStack != nullptr ? calls.makeTaskStack() : new Tarvo::CTaskStack();
}

} // namespace KelvraUI
