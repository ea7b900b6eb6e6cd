//===- application/shell/CinemaShowDocument.cpp - The slideshow document ---===//
#include "application/shell/CinemaShowDocument.h"

#include "framework/runtime/CObjID.h"

namespace KelvraUI {

namespace {
CinemaShowDocument::WindowMaker gWindowMaker = nullptr;
} // namespace

CinemaShowDocument::CinemaShowDocument(Tarvo::CExecutable* application, void* origin, bool start,
                                       const ShowOptions& options)
    : CDocument(application, Tarvo::CObjID(Tarvo::CItemID("Kelvra/Document/CinemaShow")), true),
      fOrigin(origin), fStart(start), fOptions(options) {}

CinemaShowDocument::~CinemaShowDocument() = default;

CinemaShowDocument::WindowMaker CinemaShowDocument::SetWindowMaker(WindowMaker maker) {
  WindowMaker previous = gWindowMaker;
  gWindowMaker = maker;
  return previous;
}

CinemaShowWindow* CinemaShowDocument::MakeWindow(const CinemaShowWindow::Setup& setup) {
  return gWindowMaker != nullptr ? gWindowMaker(*this, setup) : new CinemaShowWindow(this, setup);
}

void CinemaShowDocument::DoOpen() {
  CinemaShowWindow::Setup setup;
  setup.options = fOptions;
  setup.start = fStart;
  fWindow = MakeWindow(setup);
  if (fWindow != nullptr)
    fWindow->Open();
}

bool CinemaShowDocument::HandleOther(const Tarvo::CMessage& msg) {
  return fWindow != nullptr && fWindow->Receive(msg);
}

void CinemaShowDocument::ShowMessage(const Tarvo::CString& text, const Tarvo::CString& explanation) {
  if (fWindow != nullptr)
    fWindow->ShowText(text, explanation);
}

void CinemaShowDocument::Resume(bool flag) {
  if (!fStopping)
    CDocument::Resume(flag);
}

void CinemaShowDocument::JustClosed(Tarvo::CExecutable* child) {
  CDocument::JustClosed(child);
  auto* closed = dynamic_cast<CinemaShowWindow*>(child);
  if (closed == nullptr)
    return;
  if (closed == fWindow)
    fWindow = nullptr;
  if (!closed->HasReopenMark()) {
    SetClosing(true); // the show has ended
    return;
  }
  const CinemaShowWindow::SavedShow& saved = closed->GetSavedShow();
  CinemaShowWindow::Setup setup;
  setup.fullScreen = true;
  setup.nodes = saved.nodes;
  setup.first = saved.first;
  setup.shown = saved.shown;
  setup.index = saved.index;
  const ShowOptions& old = closed->GetSetup().options;
  setup.options = {old[0], old[1], old[2], 0};
  setup.finalOption = true;
  CinemaShowWindow* window = nullptr;
  try {
    window = MakeWindow(setup);
    if (window == nullptr) {
      SetClosing(true);
      return;
    }
    window->Open();
    if (saved.playing)
      window->Play(true);
    else
      window->Pause();
    fWindow = window;
  } catch (...) {
    // Without its window the slideshow cannot go on: it closes.
    delete window;
    fWindow = nullptr;
    SetClosing(true);
  }
}

} // namespace KelvraUI
