//===- application/shell/CinemaShowDocument.h - The slideshow document ----===//
//
// The slideshow's document, "Kelvra/Document/CinemaShow": made on the
// application with the browser document the show started from, a start
// flag and four option bytes, it owns the show's full-screen window and
// makes it with the same values when it opens. Messages it does not handle
// go to the window; alert texts show inside the running show.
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
#ifndef APPLICATION_SHELL_CINEMASHOWDOCUMENT_H
#define APPLICATION_SHELL_CINEMASHOWDOCUMENT_H

#include <cstdint>

#include "application/shell/DocumentStandIns.h"
#include "framework/runtime/CApplication.h"

namespace KelvraUI {

/// STAND-IN for the slideshow's full-screen window (preview, review and
/// slideshow subsystem): the values it is made with, its show's play and
/// pause, its text route and its re-open mark with the saved show state.
/// The preview's own window replaces it.
class CinemaShowWindow : public Tarvo::CExecutable {
public:
  struct Setup {
    bool fullScreen = true;
    KelvraCore::NodeList nodes;
    KelvraCore::KelvraNodeRef first;
    KelvraCore::KelvraNodeRef shown;
    int32_t index = 0;
    ShowOptions options{};
    bool finalOption = false;
    bool start = false;
  };
  /// What the window saved when it closed to restart the show.
  struct SavedShow {
    KelvraCore::NodeList nodes;
    KelvraCore::KelvraNodeRef first;
    KelvraCore::KelvraNodeRef shown;
    int32_t index = 0;
    bool playing = false;
  };

  CinemaShowWindow(Tarvo::CExecutable* owner, const Setup& setup)
      : CExecutable(owner, true, true), fSetup(setup) {}

  const Setup& GetSetup() const { return fSetup; }
  bool HasReopenMark() const { return fReopen; }
  /// The window closes itself to restart the show with this state.
  void MarkForReopen(const SavedShow& saved) {
    fReopen = true;
    fSaved = saved;
  }
  const SavedShow& GetSavedShow() const { return fSaved; }

  // The show
  virtual void Play(bool flag) {
    fPlaying = true;
    (void)flag;
  }
  virtual void Pause() { fPlaying = false; }
  bool IsPlaying() const { return fPlaying; }
  virtual void ShowText(const Tarvo::CString&, const Tarvo::CString&) {}

private:
  Setup fSetup;
  bool fReopen = false;
  SavedShow fSaved;
  bool fPlaying = false;
};

class CinemaShowDocument : public Tarvo::CDocument {
public:
  CinemaShowDocument(Tarvo::CExecutable* application, void* origin, bool start,
                     const ShowOptions& options);
  ~CinemaShowDocument() override;

  CinemaShowWindow* GetShowWindow() const { return fWindow; }
  void* GetOrigin() const { return fOrigin; }
  /// The texts inside the running show.
  void ShowMessage(const Tarvo::CString& text, const Tarvo::CString& explanation);
  /// Marked while the show is stopping.
  void SetStopping(bool on) { fStopping = on; }
  bool IsStopping() const { return fStopping; }

  void DoOpen() override;
  bool HandleOther(const Tarvo::CMessage& msg) override;
  void Resume(bool flag) override;
  void JustClosed(Tarvo::CExecutable* child) override;

  /// Makes a slideshow window (tests make ones that fail); null: the
  /// window itself.
  using WindowMaker = CinemaShowWindow* (*)(CinemaShowDocument& owner,
                                            const CinemaShowWindow::Setup& setup);
  static WindowMaker SetWindowMaker(WindowMaker maker);

private:
  CinemaShowWindow* MakeWindow(const CinemaShowWindow::Setup& setup);

  void* fOrigin;
  bool fStart;
  ShowOptions fOptions;
  CinemaShowWindow* fWindow = nullptr;
  bool fStopping = false;
};

} // namespace KelvraUI

#endif
