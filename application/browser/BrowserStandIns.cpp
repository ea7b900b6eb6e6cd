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

bool IsCacheVolumeLow() { return gCacheVolumeLow; }
void SetCacheVolumeLow(bool low) { gCacheVolumeLow = low; }

Tarvo::CString GetTargetDisplayName(const Tarvo::CString&) { return Tarvo::CString(); }

} // namespace KelvraUI
