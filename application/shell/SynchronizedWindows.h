//===- application/shell/SynchronizedWindows.h - Windows that go together --===//
//
// SynchronizedWindowGroup is the group of browser windows that navigate
// together (the "NewSynchronizedWindow" command): its members in order,
// the first the window it was made from, each titled "<title> - <n>:<count>"
// while there is more than one. A navigation in one member is passed to
// the others once: the group does not pass on what it is passing on.
//
// The browser window is the browser's; the group reaches it through the
// WindowGroupMembers it is made with, which the browser implements: its
// document's title, setting its title, navigating its document, passing it
// the application-hidden notice, and pointing it at its group. The
// workspace files are the browser's too: the members drop one window's
// entry from the stored workspaces of the group's size.
//
// The pending-operator list holds every running operator, in order of
// starting, under one re-entrant mutex: StartOperator adds one on the main
// thread and starts it in the form its type asks for; its runner takes it
// off again (a background runner from its own thread).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SYNCHRONIZEDWINDOWS_H
#define APPLICATION_SHELL_SYNCHRONIZEDWINDOWS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class Operator;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;
class SynchronizedWindowGroup;

/// What a group asks of its members' windows. Only the hidden-application
/// notice has a body of its own, which does nothing.
class WindowGroupMembers {
public:
  virtual ~WindowGroupMembers() = default;

  virtual Tarvo::CString DocumentTitle(BrowserWindow* window) = 0;
  virtual void SetTitle(BrowserWindow* window, const Tarvo::CString& title) = 0;
  virtual void Navigate(BrowserWindow* window, const KelvraCore::NodeList& path) = 0;
  virtual void AppHidden(BrowserWindow* window, int32_t notice);
  virtual void SetGroup(BrowserWindow* window, SynchronizedWindowGroup* group) = 0;
  /// Drops entry index from every stored workspace of count windows and
  /// saves each; whether every save succeeded.
  virtual bool RemoveWorkspaceEntry(int32_t index, size_t count) = 0;
};

class SynchronizedWindowGroup {
public:
  /// first becomes the only member and points to the group; the members'
  /// windows are reached through windows, which outlives the group.
  SynchronizedWindowGroup(BrowserWindow* first, WindowGroupMembers& windows);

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

  WindowGroupMembers& fWindows;
  bool fNavigating = false;
  bool fHiding = false;
  std::vector<BrowserWindow*> fMembers;
};

// Running operators ----------------------------------------------------------------------------

using OperatorRef = boost::shared_ptr<KelvraCore::Operator>;

/// The runners and the progress dialog of StartOperator: the
/// application's (ApplicationServices.h), which the dialogs implement. An
/// application given none answers false or null and starts nothing.
class OperatorRunners {
public:
  virtual ~OperatorRunners() = default;

  /// Posts the event that runs the operator modally (with its dialog, or
  /// null).
  virtual bool RunModal(const OperatorRef& op, void* dialog) = 0;
  /// Starts a background runner for the operator.
  virtual bool RunInBackground(const OperatorRef& op) = 0;
  /// The operator's progress dialog, which becomes the operator's callback;
  /// context is the caller's (a browser window or null). Null when none.
  virtual void* MakeProgressDialog(const OperatorRef& op, void* context) = 0;
  /// Tells the dialog which operator it watches.
  virtual void WatchOperator(void* dialog, const OperatorRef& op) = 0;
};

/// The pending-operator list's mutex (re-entrant, no time-out). Every read
/// and change of the list holds it.
Tarvo::CMutex& PendingOperatorMutex();
/// A copy of the list, taken under its mutex.
std::vector<OperatorRef> GetPendingOperators();
/// Takes every entry that points to op off the list; any thread.
void RemovePendingOperator(const OperatorRef& op);
bool HasPendingOperators();
/// Refuses (false) a null operator or one already in the list; otherwise
/// adds it to the list and starts it by its type: 1 modal, 2 modal with a
/// progress dialog, 3 background, 4 background with a progress dialog.
/// An operator of another type, or one whose runner could not be made,
/// leaves the list again and answers false. The runners given start it.
/// Main thread.
bool StartOperator(OperatorRunners& runners, const OperatorRef& op, void* context);

} // namespace KelvraUI

#endif
