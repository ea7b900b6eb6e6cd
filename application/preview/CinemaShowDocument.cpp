//===- application/preview/CinemaShowDocument.cpp - The slideshow document -===//
#include "application/preview/CinemaShowDocument.h"

#include <algorithm>
#include <iterator>

#include "framework/runtime/CObjID.h"

namespace KelvraUI {

namespace {
// Runs one slideshow window at a time for its document. DoOpen turns the stored start flag,
// options and nodes into a Setup, and MakeWindow passes that to the installed maker, a pointer
// shared by all these documents that must be set before one opens. When the window closes,
// JustClosed either ends the document or builds a new Setup from what the closed window saved and
// opens a replacement. SetNodes only stores its values, so it has to come before DoOpen.
CinemaShowDocument::WindowMaker gWindowMaker = nullptr;
} // namespace

CinemaShowDocument::CinemaShowDocument(const ApplicationServices& services,
                                       Tarvo::CExecutable* application, ShellDocument* origin,
                                       bool start, const ShowOptions& options)
    : FullscreenDocument(services, application, origin,
                         Tarvo::CObjID(Tarvo::CItemID("Kelvra/Document/CinemaShow")), true, 1, 0),
      fStart(start), fOptions(options) {}

CinemaShowDocument::~CinemaShowDocument() = default;

// Hands back the maker it replaces, so a caller can restore it later.
CinemaShowDocument::WindowMaker CinemaShowDocument::SetWindowMaker(WindowMaker maker) {
  WindowMaker previous = gWindowMaker;
  gWindowMaker = maker;
  return previous;
}

CinemaShowWindow* CinemaShowDocument::GetShowWindow() const {
  return dynamic_cast<CinemaShowWindow*>(GetWindow());
}

// The setup is stored after the maker returns, and JustClosed later reads the options from it.
// Null when no maker is installed or the maker gives none.
CinemaShowWindow* CinemaShowDocument::MakeWindow(const CinemaShowWindow::Setup& setup) {
  CinemaShowWindow* window = gWindowMaker != nullptr ? gWindowMaker(*this, setup) : nullptr;
  if (window != nullptr)
    window->SetSetup(setup);
  return window;
}

void CinemaShowDocument::SetNodes(const KelvraCore::NodeList& nodes, const KelvraCore::KelvraNodeRef& first) {
  fNodes = nodes;
  fFirst = first;
}

void CinemaShowDocument::DoOpen() {
  CinemaShowWindow::Setup setup;
  setup.options = fOptions;
  setup.start = fStart;
  setup.nodes = fNodes;
  setup.first = fFirst;
  setup.shown = fFirst;
  const auto at = std::find(fNodes.begin(), fNodes.end(), fFirst);
  // A first node that is missing from the list, or an empty list, gives 0; the third node gives 2.
  setup.index = at == fNodes.end() ? 0 : static_cast<int32_t>(std::distance(fNodes.begin(), at));
  if (CinemaShowWindow* window = MakeWindow(setup))
    window->Open();
}

bool CinemaShowDocument::HandleOther(const Tarvo::CMessage& msg) {
  CinemaShowWindow* window = GetShowWindow();
  return window != nullptr && window->Receive(msg);
}

void CinemaShowDocument::ShowMessage(const Tarvo::CString& text, const Tarvo::CString& explanation) {
  if (CinemaShowWindow* window = GetShowWindow())
    window->ShowText(text, explanation);
}

void CinemaShowDocument::Resume(bool flag) {
  // While the show is stopping, activation changes are not passed to the base class.
  if (!fStopping)
    FullscreenDocument::Resume(flag);
}

void CinemaShowDocument::JustClosed(Tarvo::CExecutable* child) {
  FullscreenDocument::JustClosed(child);
  auto* closed = dynamic_cast<CinemaShowWindow*>(child);
  if (closed == nullptr)
    return;
  // Forgets the closed window before a new one is made; a different current window is left alone.
  if (closed == GetWindow())
    SetWindow(nullptr);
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
  // The first three option bytes carry over and the fourth is cleared: {1, 2, 3, 4} becomes {1, 2,
  // 3, 0}.
  setup.options = {old[0], old[1], old[2], 0};
  setup.finalOption = true;
  setup.start = saved.playing;
  CinemaShowWindow* window = nullptr;
  try {
    window = MakeWindow(setup);
    if (window == nullptr) {
      SetClosing(true);
      return;
    }
    window->Open();
    if (saved.playing)
      window->Play();
    else
      window->Pause();
  } catch (...) {
    // Without its window the slideshow cannot go on: it closes.
    if (GetWindow() == window)
      SetWindow(nullptr);
    // Still null when the maker itself threw, and deleting null does nothing.
    delete window;
    SetClosing(true);
  }
}

} // namespace KelvraUI
