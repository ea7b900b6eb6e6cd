//===- application/shell/SynchronizedWindows.h - Windows that go together --===//
//
// SynchronizedWindowGroup is the group of browser windows that navigate
// together (the "NewSynchronizedWindow" command): its members in order,
// the first the window it was made from, each titled "<title> - <n>:<count>"
// while there is more than one. A navigation in one member is passed to
// the others once: the group does not pass on what it is passing on.
//
// The browser window is the browser's; the group reaches it through the
// calls the browser installs (SetSynchronizedWindowCalls): its document's
// title, setting its title, navigating its document, passing it the
// application-hidden notice, and pointing it at its group. The workspace
// files are the browser's too: it installs the call that drops one
// window's entry from the stored workspaces of the group's size.
//
// Operators waiting to start are kept in one process-wide list under one
// mutex: other code adds them from any thread, StartOperator takes one off
// on the main thread and starts it in the form its kind asks for.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SYNCHRONIZEDWINDOWS_H
#define APPLICATION_SHELL_SYNCHRONIZEDWINDOWS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class Operator;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;
class SynchronizedWindowGroup;

struct SynchronizedWindowCalls {
  Tarvo::CString (*documentTitle)(BrowserWindow* window) = nullptr;
  void (*setTitle)(BrowserWindow* window, const Tarvo::CString& title) = nullptr;
  void (*navigate)(BrowserWindow* window, const KelvraCore::NodeList& path) = nullptr;
  void (*appHidden)(BrowserWindow* window, int32_t notice) = nullptr;
  void (*setGroup)(BrowserWindow* window, SynchronizedWindowGroup* group) = nullptr;
  /// Drops entry index from every stored workspace of count windows and
  /// saves each; whether every save succeeded.
  bool (*removeWorkspaceEntry)(int32_t index, size_t count) = nullptr;
};
/// Installs the browser's calls (null entries do nothing); answers the
/// previous ones.
SynchronizedWindowCalls SetSynchronizedWindowCalls(const SynchronizedWindowCalls& calls);

class SynchronizedWindowGroup {
public:
  /// first becomes the only member and points to the group.
  explicit SynchronizedWindowGroup(BrowserWindow* first);

  /// Appends the window and retitles every member.
  void Add(BrowserWindow* window);
  /// Removes the window and retitles the others; true when none is left.
  bool Remove(BrowserWindow* window);
  /// From 0; -1 for a window not in the group.
  int32_t IndexOf(const BrowserWindow* window) const;
  /// Null outside 0 .. Count() - 1.
  BrowserWindow* At(int32_t index) const;
  size_t Count() const { return fMembers.size(); }
  const std::vector<BrowserWindow*>& Members() const { return fMembers; }
  /// "<title> - <position>:<count>" with more than one member, else title.
  Tarvo::CString MakeTitle(const BrowserWindow* window, const Tarvo::CString& documentTitle) const;

  /// Makes every member but source navigate to path, unless the group is
  /// passing on a navigation already.
  void BroadcastNavigation(const KelvraCore::NodeList& path, BrowserWindow* source);
  /// Passes the application-hidden notice to every member but source.
  void BroadcastAppHidden(int32_t notice, BrowserWindow* source);
  /// Drops the window's entry from the user's stored workspaces that have
  /// one entry per member; true when every save succeeded or there was
  /// nothing to change, false when the window is not a member.
  bool RemoveFromWorkspaces(const BrowserWindow* window);

private:
  void Retitle();

  bool fNavigating = false;
  bool fHiding = false;
  std::vector<BrowserWindow*> fMembers;
};

// Operators waiting to start -------------------------------------------------------------------

using OperatorRef = boost::shared_ptr<KelvraCore::Operator>;

/// How the operators are started. STAND-IN for the dialogs subsystem's
/// operator runs (modal runs as process events, background threads,
/// progress dialogs), which it installs when it lands; until then each
/// answers false and starts nothing.
struct OperatorStarts {
  /// Posts the event that runs the operator modally (with its dialog, or
  /// null).
  bool (*runModal)(const OperatorRef& op, void* dialog) = nullptr;
  /// Starts a background thread for the operator.
  bool (*runInBackground)(const OperatorRef& op) = nullptr;
  /// The operator's progress dialog, given the context; null when none.
  void* (*makeProgressDialog)(const OperatorRef& op, void* context) = nullptr;
};
OperatorStarts SetOperatorStarts(const OperatorStarts& starts);

/// Adds an operator to the waiting list; any thread.
void AddPendingOperator(const OperatorRef& op);
bool HasPendingOperators();
/// Takes the operator off the waiting list and starts it by its kind (1
/// modal, 2 modal with a progress dialog, 3 background, 4 background with a
/// progress dialog); false when it was not waiting or its kind is none of
/// these.
bool StartOperator(const OperatorRef& op, void* context);

} // namespace KelvraUI

#endif
