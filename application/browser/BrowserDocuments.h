//===- application/browser/BrowserDocuments.h - The shell's browser hooks --===//
//
// The browser's side of the shell: the browser documents' host the shell
// drives them through (the program's entry hands it to the application
// object) and the application's calls into the browser, installed once
// before the application object starts.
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

#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserDocument;
class BrowserDocumentHost;
class BrowserWindow;

/// Installs the browser's window-group calls, the application's calls into
/// the browser and the workspaces.
void InstallBrowserDocuments();
/// The browser's documents as the shell drives them (DocumentHost.h); one
/// for the program, which its entry hands to the application object.
BrowserDocumentHost& GetBrowserDocumentHost();

/// The start-up window's path: the stored target's nodes, each found by
/// its URI (or with "kelvra:script:" in front); the home folder alone when
/// one is missing; the Pictures folder when nothing is stored.
KelvraCore::NodeList GetStartupPath();

/// The windows of the application's browser documents, in their order.
std::vector<BrowserWindow*> OpenBrowserWindows();

/// Opens the smart collection of the file in a new window on its search
/// (as a file the desktop or a second start hands over); false when it
/// cannot be read or searched.
bool OpenCollectionFile(const Tarvo::CString& path);

/// Makes and opens a document on the path; null when it could not open.
BrowserDocument* OpenBrowserDocument(const KelvraCore::NodeList& path);

} // namespace KelvraUI

#endif
