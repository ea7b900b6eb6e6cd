//===- application/shell/SynchronizedWindows.cpp --------------------------===//
#include "application/shell/SynchronizedWindows.h"

#include <algorithm>
#include <string>

#include "core/operators/Operator.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

SynchronizedWindowCalls gCalls;


std::vector<OperatorRef>& Pending() {
  static std::vector<OperatorRef> pending;
  return pending;
}

OperatorStarts gStarts;

} // namespace

SynchronizedWindowCalls SetSynchronizedWindowCalls(const SynchronizedWindowCalls& calls) {
  const SynchronizedWindowCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

SynchronizedWindowGroup::SynchronizedWindowGroup(BrowserWindow* first) {
  fMembers.push_back(first);
  if (gCalls.setGroup != nullptr)
    gCalls.setGroup(first, this);
}

void SynchronizedWindowGroup::Add(BrowserWindow* window) {
  fMembers.push_back(window);
  if (gCalls.setGroup != nullptr)
    gCalls.setGroup(window, this);
  Retitle();
}

bool SynchronizedWindowGroup::Remove(BrowserWindow* window) {
  const auto it = std::find(fMembers.begin(), fMembers.end(), window);
  if (it != fMembers.end())
    fMembers.erase(it);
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
  if (gCalls.documentTitle == nullptr || gCalls.setTitle == nullptr)
    return;
  for (BrowserWindow* member : fMembers)
    gCalls.setTitle(member, MakeTitle(member, gCalls.documentTitle(member)));
}

void SynchronizedWindowGroup::BroadcastNavigation(const KelvraCore::NodeList& path,
                                                  BrowserWindow* source) {
  if (fNavigating || gCalls.navigate == nullptr)
    return;
  fNavigating = true;
  try {
    for (BrowserWindow* member : std::vector<BrowserWindow*>(fMembers))
      if (member != source)
        gCalls.navigate(member, path);
  } catch (...) {
    fNavigating = false;
    throw;
  }
  fNavigating = false;
}

void SynchronizedWindowGroup::BroadcastAppHidden(int32_t notice, BrowserWindow* source) {
  if (fHiding || gCalls.appHidden == nullptr)
    return;
  fHiding = true;
  for (BrowserWindow* member : std::vector<BrowserWindow*>(fMembers))
    if (member != source)
      gCalls.appHidden(member, notice);
  fHiding = false;
}

bool SynchronizedWindowGroup::RemoveFromWorkspaces(const BrowserWindow* window) {
  const int32_t index = IndexOf(window);
  if (index < 0)
    return false;
  return gCalls.removeWorkspaceEntry == nullptr || gCalls.removeWorkspaceEntry(index, fMembers.size());
}

// Operators ------------------------------------------------------------------------------------

OperatorStarts SetOperatorStarts(const OperatorStarts& starts) {
  const OperatorStarts previous = gStarts;
  gStarts = starts;
  return previous;
}

Tarvo::CMutex& PendingOperatorMutex() {
  static Tarvo::CMutex mutex;
  return mutex;
}

std::vector<OperatorRef> CopyPendingOperators() {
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

bool StartOperator(const OperatorRef& op, void* context) {
  if (!op)
    return false;
  {
    Tarvo::CMutexLocker hold(PendingOperatorMutex());
    auto& pending = Pending();
    if (std::find(pending.begin(), pending.end(), op) != pending.end())
      return false;
    pending.push_back(op);
  }
  const OperatorStarts starts = gStarts;
  const auto dialog = [&]() -> void* {
    return starts.makeProgressDialog != nullptr ? starts.makeProgressDialog(op, context) : nullptr;
  };
  bool started = false;
  switch (op->GetType()) {
  case 1: started = starts.runModal != nullptr && starts.runModal(op, nullptr); break;
  case 2: {
    void* progress = dialog();
    started = starts.runModal != nullptr && starts.runModal(op, progress);
    break;
  }
  case 3: started = starts.runInBackground != nullptr && starts.runInBackground(op); break;
  case 4: {
    void* progress = dialog();
    started = starts.runInBackground != nullptr && starts.runInBackground(op);
    if (progress != nullptr && starts.watchOperator != nullptr)
      starts.watchOperator(progress, op);
    break;
  }
  default: break;
  }
  if (!started)
    RemovePendingOperator(op);
  return started;
}

} // namespace KelvraUI
