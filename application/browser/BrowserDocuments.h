//===- application/browser/BrowserDocuments.h - The shell's browser hooks --===//
//
// The browser's side of the shell: the browser documents' host the shell
// drives them through and the application's calls into the browser's
// windows (the program's entry hands both to the application object).
//
// Start-up opens the stored target path (the preference "target"); with
// none stored, the user's Pictures folder; the document itself falls back
// to the home folder when neither can be shown.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERDOCUMENTS_H
#define APPLICATION_BROWSER_BROWSERDOCUMENTS_H

#include <vector>

#include "application/shell/BrowserServices.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class ApplicationServices;
class BrowserDocument;
class BrowserDocumentHost;
class BrowserWindow;
class WindowGroupMembers;

/// The browser windows as members of synchronized window groups.
WindowGroupMembers& GetBrowserGroupMembers();
/// The browser's documents as the shell drives them (DocumentHost.h); one
/// for the program, which its entry hands to the application object.
BrowserDocumentHost& GetBrowserDocumentHost();
/// The application's calls into the browser's windows
/// (ApplicationServices.h). The current browser document behind a current
/// presentation is the one it started from.
class BrowserWindowServices : public BrowserServices {
public:
  ShellDocument* OpenBrowserDocument(const ApplicationServices& services, BrowserTarget kind,
                                     const Tarvo::CString& target) override;
  void CloseBrowserDocument(ShellDocument* document) override;
  ShellDocument* CurrentBrowserDocument(const DocumentHost& documents) override;
  boost::shared_ptr<KelvraCore::KelvraNode> FolderNodeOf(ShellDocument* document) override;
  bool RunsOperation(ShellDocument* document) override;
  void SetJobStatusText(ShellDocument* document, const Tarvo::CString& text) override;
  BrowserMenuState MenuState() override;
  int32_t WindowGroupSize(ShellDocument* document) override;
  void RepaintBrowserWindows() override;
  void RefreshGloamPresetMenus() override;
  void RecentFoldersChanged(int32_t count) override;
  Tarvo::CTaskStack* MakeTaskStack(const DocumentHost& documents) override;
  Tarvo::CMenuBar* MakeMainMenuBar(const ApplicationServices& services) override;
  void SetStatusText(const Tarvo::CString& text) override;
};

/// One for the program, which its entry hands to the application object.
BrowserWindowServices& GetBrowserServices();

/// The start-up window's path: the stored target's nodes, each found by
/// its URI (or with "kelvra:script:" in front); the home folder alone when
/// one is missing; the Pictures folder when nothing is stored.
KelvraCore::NodeList GetStartupPath();

/// The windows of the application's browser documents, in their order.
std::vector<BrowserWindow*> OpenBrowserWindows();

/// Opens the smart collection of the file in a new window of the services'
/// application on its search (as a file the desktop or a second start
/// hands over); false when it cannot be read or searched.
bool OpenCollectionFile(const ApplicationServices& services, const Tarvo::CString& path);

/// Makes and opens a document on the path, handed the services; null when
/// it could not open.
BrowserDocument* OpenBrowserDocument(const ApplicationServices& services,
                                     const KelvraCore::NodeList& path);

} // namespace KelvraUI

#endif
