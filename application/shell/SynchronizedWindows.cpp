//===- application/shell/SynchronizedWindows.cpp --------------------------===//
#include "application/shell/SynchronizedWindows.h"

#include <algorithm>
#include <string>

#include "core/services/Operator.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {


// Keeps a set of browser windows in step and tracks the operators that are running. A group holds
// an ordered list of window pointers and acts on the windows only through WindowGroupMembers; a
// change of membership renumbers the titles, and broadcasts go to the members other than the
// source. Separately, StartOperator records an operator in the list behind Pending, then hands it
// to a runner. Pending takes no lock itself, so its callers hold PendingOperatorMutex first.
std::vector<OperatorRef>& Pending() {
  static std::vector<OperatorRef> pending;
  return pending;
}

} // namespace

void WindowGroupMembers::AppHidden(BrowserWindow*, int32_t) {}

SynchronizedWindowGroup::SynchronizedWindowGroup(BrowserWindow* first, WindowGroupMembers& windows)
    : fWindows(windows) {
  fMembers.push_back(first);
  fWindows.SetGroup(first, this);
}

void SynchronizedWindowGroup::Add(BrowserWindow* window) {
  fMembers.push_back(window);
  fWindows.SetGroup(window, this);
  Retitle();
}

bool SynchronizedWindowGroup::Remove(BrowserWindow* window) {
  const auto it = std::find(fMembers.begin(), fMembers.end(), window);
  if (it != fMembers.end())
    fMembers.erase(it);
  // The remaining positions and the count have shifted, so the titles are rebuilt: after the first
  // of three leaves, "2:3" becomes "1:2", and a sole survivor gets its plain document title back.
  Retitle();
  return fMembers.empty();
}

int32_t SynchronizedWindowGroup::IndexOf(const BrowserWindow* window) const {
  for (size_t i = 0; i < fMembers.size(); ++i)
    if (fMembers[i] == window)
      return static_cast<int32_t>(i);
  return -1;
}

BrowserWindow* SynchronizedWindowGroup::At(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < fMembers.size() ? fMembers[index] : nullptr;
}

CString SynchronizedWindowGroup::MakeTitle(const BrowserWindow* window, const CString& documentTitle) const {
  const int32_t index = IndexOf(window);
  if (fMembers.size() <= 1 || index < 0)
    return documentTitle;
  CString title("^0 - ^1:^2");
  title.ReplaceHatParam(0, documentTitle);
  title.ReplaceHatParam(1, CString::FromUTF8(std::to_string(index + 1)));
  title.ReplaceHatParam(2, CString::FromUTF8(std::to_string(fMembers.size())));
  return title;
}

void SynchronizedWindowGroup::Retitle() {
  for (BrowserWindow* member : fMembers)
    fWindows.SetTitle(member, MakeTitle(member, fWindows.DocumentTitle(member)));
}

void SynchronizedWindowGroup::BroadcastNavigation(const KelvraCore::NodeList& path,
                                                  BrowserWindow* source) {
  // A member that navigates may report it back to the group; without this check the windows would
  // keep sending each other the same path.
  if (fNavigating)
    return;
  fNavigating = true;
  try {
    // Walks a copy, so a window that joins or leaves during Navigate cannot invalidate the loop's
    // iterators.
    for (BrowserWindow* member : std::vector<BrowserWindow*>(fMembers))
      if (member != source)
        fWindows.Navigate(member, path);
  } catch (...) {
    // Cleared before rethrowing, or the group would ignore every later navigation.
    fNavigating = false;
    throw;
  }
  fNavigating = false;
}

void SynchronizedWindowGroup::BroadcastAppHidden(int32_t notice, BrowserWindow* source) {
  if (fHiding)
    return;
  fHiding = true;
  for (BrowserWindow* member : std::vector<BrowserWindow*>(fMembers))
    if (member != source)
      fWindows.AppHidden(member, notice);
  fHiding = false;
}

bool SynchronizedWindowGroup::RemoveFromWorkspaces(const BrowserWindow* window) {
  const int32_t index = IndexOf(window);
  if (index < 0)
    return false;
  // The index and the member count together pick the entry, so call this while the window is still
  // a member.
  return fWindows.RemoveWorkspaceEntry(index, fMembers.size());
}

// Operators ------------------------------------------------------------------------------------


Tarvo::CMutex& PendingOperatorMutex() {
  static Tarvo::CMutex mutex;
  return mutex;
}

std::vector<OperatorRef> GetPendingOperators() {
  Tarvo::CMutexLocker hold(PendingOperatorMutex());
  return Pending();
}

void RemovePendingOperator(const OperatorRef& op) {
  Tarvo::CMutexLocker hold(PendingOperatorMutex());
  auto& pending = Pending();
  pending.erase(std::remove(pending.begin(), pending.end(), op), pending.end());
}

bool HasPendingOperators() {
  Tarvo::CMutexLocker hold(PendingOperatorMutex());
  return !Pending().empty();
}

bool StartOperator(OperatorRunners& runners, const OperatorRef& op, void* context) {
  if (!op)
    return false;
  {
    Tarvo::CMutexLocker hold(PendingOperatorMutex());
    auto& pending = Pending();
    if (std::find(pending.begin(), pending.end(), op) != pending.end())
      return false;
    // Added before the runner starts, because a background runner may finish and take the operator
    // off before this function returns. The check and the insertion share one hold of the mutex,
    // so two calls cannot both add it.
    pending.push_back(op);
  }
  bool started = false;
  switch (op->GetType()) {
  case 1: started = runners.RunModal(op, nullptr); break;
  case 2: started = runners.RunModal(op, runners.MakeProgressDialog(op, context)); break;
  case 3: started = runners.RunInBackground(op); break;
  case 4: {
    void* progress = runners.MakeProgressDialog(op, context);
    started = runners.RunInBackground(op);
    if (progress != nullptr)
      runners.WatchOperator(progress, op);
    break;
  }
  default: break;
  }
  if (!started)
    RemovePendingOperator(op);
  return started;
}

} // namespace KelvraUI
