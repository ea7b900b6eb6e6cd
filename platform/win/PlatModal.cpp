//===- platform/win/PlatModal.cpp - Application-modal runs of windows -----===//
#include <algorithm>
#include <vector>

#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinInternal.h"

namespace plat {

namespace {

struct ModalRun {
  WindowRef window;
  bool quit = false;
};

/// The runs under way, innermost last.
std::vector<ModalRun*>& Runs() {
  static std::vector<ModalRun*> runs;
  return runs;
}

/// App-modal states per window: runs and pumps together.
std::vector<std::pair<WindowRef, uint32_t>>& Saved() {
  static std::vector<std::pair<WindowRef, uint32_t>> saved;
  return saved;
}

// The wait ends after 0.05 seconds at the latest, so the loop looks at its quit flag and window
// again even when no event comes.
void DefaultStep(void*) {
  EventPtr event;
  if (ReceiveNextEvent(0, nullptr, 0.05, true, event) == noErr && event)
    SendEventToEventTarget(event.get(), GetEventDispatcherTarget());
}

/// Puts the window's modality back when the run or pump ends.
class ModalState {
public:
  explicit ModalState(WindowRef window) : fWindow(window) { BeginAppModalStateForWindow(window); }
  ~ModalState() { EndAppModalStateForWindow(fWindow); }
  ModalState(const ModalState&) = delete;
  ModalState& operator=(const ModalState&) = delete;

private:
  WindowRef fWindow;
};

} // namespace

OSStatus BeginAppModalStateForWindow(WindowRef window) {
  if (LiveWindow(window) == nullptr)
    return errInvalidWindowRef;
  // Read before the next line overwrites it. Each begin adds an entry, so one window may have
  // several.
  Saved().emplace_back(window, GetWindowModality(window));
  SetWindowModality(window, kWindowModalityAppModal, nullptr);
  return noErr;
}

OSStatus EndAppModalStateForWindow(WindowRef window) {
  auto& saved = Saved();
  // The latest entry goes first, as on a stack: after two begins on a non-modal window, the first
  // end puts back app-modal and the second non-modal.
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    if (it->first != window)
      continue;
    const uint32_t modality = it->second;
    // Turns the reverse iterator into the forward one for the same element; it.base() alone would
    // name the element after it.
    saved.erase(std::next(it).base());
    if (LiveWindow(window) != nullptr)
      SetWindowModality(window, modality, nullptr);
    return noErr;
  }
  return paramErr;
}

OSStatus RunAppModalLoopForWindow(WindowRef window, ModalLoopStep step, void* userData) {
  if (LiveWindow(window) == nullptr)
    return errInvalidWindowRef;
  ModalRun run{window};
  Runs().push_back(&run);
  struct Leave {
    ModalRun* run;
    ~Leave() { std::erase(Runs(), run); }
  } leave{&run};
  // Destroyed before leave, so the modality is put back while the run still stands in Runs(), also
  // when a step throws.
  ModalState modal(window);
  if (!IsWindowVisible(window))
    ShowWindow(window);
  SelectWindow(window);
  while (!run.quit && LiveWindow(window) != nullptr)
    (step ? step : DefaultStep)(userData);
  return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  auto& runs = Runs();
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    // Runs already told to quit are passed over, so a second call before the inner loop returns
    // ends the next outer run of the same window.
    if ((*it)->window == window && !(*it)->quit) {
      (*it)->quit = true;
      // A step that waits for an event wakes up.
      QuitEventLoop(GetMainEventLoop());
      return noErr;
    }
  }
  return paramErr;
}

} // namespace plat
