//===- application/browser/BrowserStandIns.cpp ----------------------------===//
#include "application/browser/BrowserStandIns.h"

#include <algorithm>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {
namespace {

bool gCacheVolumeLow = false;

} // namespace

void BrowserWindowGroup::AddWindow(BrowserWindow* window) {
  if (window == nullptr || IndexOf(window) >= 0)
    return;
  fWindows.push_back(window);
  for (BrowserWindow* member : fWindows)
    if (BrowserDocument* document = member->GetDocument())
      if (BrowserController* controller = document->GetController())
        controller->UpdateWindowTitle();
}

bool BrowserWindowGroup::RemoveWindow(BrowserWindow* window) {
  fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), window), fWindows.end());
  return fWindows.empty();
}

int32_t BrowserWindowGroup::IndexOf(const BrowserWindow* window) const {
  for (size_t i = 0; i < fWindows.size(); ++i)
    if (fWindows[i] == window)
      return static_cast<int32_t>(i);
  return -1;
}

Tarvo::CString GetWindowGroupTitle(const BrowserWindowGroup* group, const BrowserWindow* window,
                                   const Tarvo::CString& title) {
  if (group == nullptr || group->Count() <= 1)
    return title;
  const int32_t index = group->IndexOf(window);
  if (index < 0)
    return title;
  Tarvo::CString text("^0 - ^1:^2");
  text.ReplaceHatParam(0, title);
  text.ReplaceHatParam(1, Tarvo::CString::FromUTF8(std::to_string(index + 1)));
  text.ReplaceHatParam(2, Tarvo::CString::FromUTF8(std::to_string(group->Count())));
  return text;
}

bool IsCacheVolumeLow() { return gCacheVolumeLow; }
void SetCacheVolumeLow(bool low) { gCacheVolumeLow = low; }

Tarvo::CString GetTargetDisplayName(const Tarvo::CString&) { return Tarvo::CString(); }

} // namespace KelvraUI
