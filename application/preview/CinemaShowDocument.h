//===- application/preview/CinemaShowDocument.h - The slideshow document --===//
//
// The slideshow's document, "Kelvra/Document/CinemaShow": a full-screen
// document made on the application with the browser document the show
// started from, a start flag and four option bytes; it makes its
// full-screen window with the same values when it opens. Messages it does
// not handle go to the window; alert texts show inside the running show.
//
// When its window closes: a window without its re-open mark ends the show
// and the document closes; a window that closed itself to restart the show
// (with its saved nodes, shown node, index and playing state) is replaced
// by a new full-screen window on that state, playing or paused as the show
// was. When the new window cannot be made or started, the half-made one is
// deleted and the document closes itself, as nothing may use a slideshow
// without its window.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMASHOWDOCUMENT_H
#define APPLICATION_PREVIEW_CINEMASHOWDOCUMENT_H

#include "application/preview/CinemaShow.h"
#include "application/preview/FullscreenWindow.h"
#include "application/shell/DocumentHost.h"

namespace KelvraUI {

class CinemaShowDocument : public FullscreenDocument {
public:
  CinemaShowDocument(const ApplicationServices& services, Tarvo::CExecutable* application,
                     ShellDocument* origin, bool start, const ShowOptions& options);
  ~CinemaShowDocument() override;

  CinemaShowWindow* GetShowWindow() const;
  /// The nodes the show plays, from first (before DoOpen); none: the
  /// origin's items.
  void SetNodes(const KelvraCore::NodeList& nodes, const KelvraCore::KelvraNodeRef& first);
  ShellDocument* GetOrigin() const { return GetSourceDocument(); }
  /// The texts inside the running show (both alert routes).
  void ShowMessage(const Tarvo::CString& text, const Tarvo::CString& explanation);
  /// Marked while the show is stopping.
  void SetStopping(bool on) { fStopping = on; }
  bool IsStopping() const { return fStopping; }

  void DoOpen() override;
  bool HandleOther(const Tarvo::CMessage& msg) override;
  void Resume(bool flag) override;
  void JustClosed(Tarvo::CExecutable* child) override;

  /// Makes a slideshow window; the program's presentations install theirs
  /// (PresentationDocuments.h), tests ones that fail. Null: no window.
  using WindowMaker = CinemaShowWindow* (*)(CinemaShowDocument& owner,
                                            const CinemaShowWindow::Setup& setup);
  static WindowMaker SetWindowMaker(WindowMaker maker);

private:
  CinemaShowWindow* MakeWindow(const CinemaShowWindow::Setup& setup);

  bool fStart;
  ShowOptions fOptions;
  KelvraCore::NodeList fNodes;
  KelvraCore::KelvraNodeRef fFirst;
  bool fStopping = false;
};

} // namespace KelvraUI

#endif
