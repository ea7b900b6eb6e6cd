//===- application/shell/SynchronizedWindows.cpp --------------------------===//
#include "application/shell/SynchronizedWindows.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "core/operators/Operator.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

SynchronizedWindowCalls gCalls;

std::mutex& PendingMutex() {
  static std::mutex mutex;
  return mutex;
}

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

void AddPendingOperator(const OperatorRef& op) {
  if (!op)
    return;
  std::lock_guard<std::mutex> hold(PendingMutex());
  Pending().push_back(op);
}

bool HasPendingOperators() {
  std::lock_guard<std::mutex> hold(PendingMutex());
  return !Pending().empty();
}

bool StartOperator(const OperatorRef& op, void* context) {
  {
    std::lock_guard<std::mutex> hold(PendingMutex());
    auto& pending = Pending();
    const auto it = std::find(pending.begin(), pending.end(), op);
    if (!op || it == pending.end())
      return false;
    pending.erase(it);
  }
  const auto dialog = [&]() -> void* {
    return gStarts.makeProgressDialog != nullptr ? gStarts.makeProgressDialog(op, context) : nullptr;
  };
  switch (op->GetType()) {
  case 1: return gStarts.runModal != nullptr && gStarts.runModal(op, nullptr);
  case 2: {
    void* progress = dialog();
    return gStarts.runModal != nullptr && gStarts.runModal(op, progress);
  }
  case 3: return gStarts.runInBackground != nullptr && gStarts.runInBackground(op);
  case 4: {
    const bool started = gStarts.runInBackground != nullptr && gStarts.runInBackground(op);
    dialog();
    return started;
  }
  default: return false;
  }
}

} // namespace KelvraUI
