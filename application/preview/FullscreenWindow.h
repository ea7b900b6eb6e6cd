//===- application/preview/FullscreenWindow.h - Presentations on one monitor -===//
//
// FullscreenDocument and FullscreenWindow are the bases of the slideshow
// and of review mode: a document that is the application's one full-screen
// document while it lives (registering replaces the previous one), deletes
// itself when closed and, when it goes, tells its listeners
// "Note/FullscreenClosed" once; and its window, which covers one whole
// monitor (the one that holds most of the source browser window, else the
// main one) above the desktop's panels and docks, and suspends the Preview
// panels of every browser window while it exists. The Preview panels are
// resumed when it goes, also when a derived window's construction throws,
// unless a replacement presentation cleared the resume flag; the flag is
// set again in any case.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_FULLSCREENWINDOW_H
#define APPLICATION_PREVIEW_FULLSCREENWINDOW_H

#include <array>
#include <cstdint>

#include "application/shell/ShellDocument.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

class ApplicationServices;
class FullscreenWindow;

class FullscreenDocument : public Tarvo::CDocument, public Tarvo::CBroadcaster, public ShellDocument {
public:
  /// On the application (may be null during shutdown) with the browser
  /// document the presentation started from (may be null), handed the
  /// services (not owned) its windows and views ask.
  FullscreenDocument(const ApplicationServices& services, Tarvo::CExecutable* application,
                     ShellDocument* sourceDocument, Tarvo::CObjID id, bool autoOpen, int32_t kind,
                     uint8_t option);
  ~FullscreenDocument() override;

  /// The framework's; then, as the full-screen document, selected.
  void Resume(bool flag) override;
  void SetClosing(bool on) override { Tarvo::CExecutable::SetClosing(on); }

  FullscreenWindow* GetWindow() const { return fWindow; }
  Tarvo::CWindow* GetDocumentWindow() const override;
  /// The document owns the window from here on.
  void SetWindow(FullscreenWindow* window) { fWindow = window; }
  ShellDocument* GetSourceDocument() const { return fSource; }
  const ApplicationServices& GetServices() const { return fServices; }
  int32_t GetKind() const { return fKind; }
  /// Kind 1 is the slideshow, the others review mode.
  ShellDocumentKind GetShellKind() const override {
    return fKind == 1 ? ShellDocumentKind::kSlideshow : ShellDocumentKind::kReview;
  }
  uint8_t GetOption() const { return fOption; }

  /// The application's full-screen document; null when none.
  static FullscreenDocument* Current();

private:
  const ApplicationServices& fServices;
  int32_t fKind;
  FullscreenWindow* fWindow = nullptr;
  ShellDocument* fSource;
  uint8_t fOption;
};

class FullscreenWindow : public Tarvo::CWindow {
public:
  /// Frameless (kind 14 unless given); suspends the Preview panels.
  FullscreenWindow(Tarvo::CExecutable* owner, ShellDocument* sourceDocument, long kind,
                   Tarvo::CFlags<unsigned long> features, const Tarvo::CWindowState& state,
                   Tarvo::CObjID id, bool autoOpen, const std::array<uint8_t, 4>& options);
  /// Leaves full screen and resumes the Preview panels (see above).
  ~FullscreenWindow() override;

  void Select() override { Tarvo::CWindow::Select(); }
  void DoSuspend() override { Tarvo::CWindow::DoSuspend(); }
  void DoResume(bool flag) override { Tarvo::CWindow::DoResume(flag); }
  /// Empty in both presentations.
  virtual void FullscreenHook() {}

  /// Covers the chosen monitor (PlaceOnMonitor first) without frame, above
  /// the desktop's panels and docks; and back.
  void HideSystemUI();
  void RestoreSystemUI();
  /// The main monitor, or with more than one and a source window, the one
  /// that holds most of that window; the window takes its whole bounds.
  void PlaceOnMonitor();
  /// The monitor bounds PlaceOnMonitor would choose.
  Tarvo::CRectL ChooseMonitorBounds() const;

  Tarvo::CExecutable* GetOwnerDocument() const { return fOwnerDocument; }
  ShellDocument* GetSourceDocument() const { return fSource; }
  const std::array<uint8_t, 4>& GetOptions() const { return fOptions; }
  /// Its owner document's services (every part unset for another owner).
  const ApplicationServices& GetServices() const { return fServices; }

private:
  Tarvo::CExecutable* fOwnerDocument;
  const ApplicationServices& fServices;
  ShellDocument* fSource;
  uint8_t fSpare[2] = {0, 0};
  std::array<uint8_t, 4> fOptions;
};

} // namespace KelvraUI

#endif
