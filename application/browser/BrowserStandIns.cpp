//===- application/browser/BrowserStandIns.cpp ----------------------------===//
#include "application/browser/BrowserStandIns.h"

#include <algorithm>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/search/query/SearchSpecification.h"

namespace KelvraUI {
namespace {

bool gCacheVolumeLow = false;
uint32_t gRefreshes = 0;

} // namespace

bool IsCacheVolumeLow() { return gCacheVolumeLow; }
void SetCacheVolumeLow(bool low) { gCacheVolumeLow = low; }

Tarvo::CString GetTargetDisplayName(const Tarvo::CString&) { return Tarvo::CString(); }

bool GetListViewHeaderColumns(BrowserDocument* document, std::vector<Tarvo::CString>& fields,
                              std::vector<Tarvo::CString>& widths) {
  PPreferences* prefs = GetPreferences();
  if (document == nullptr || prefs == nullptr)
    return false;
  fields = prefs->GetListViewHeaderFields();
  widths = prefs->GetListViewFieldWidths();
  // One width a field, as the header keeps them.
  widths.resize(fields.size());
  return true;
}

void SetListViewHeaderColumns(BrowserDocument* document, const std::vector<Tarvo::CString>& fields,
                              const std::vector<Tarvo::CString>& widths) {
  PPreferences* prefs = GetPreferences();
  // An empty list (the built-in layouts') keeps the header's columns.
  if (document == nullptr || prefs == nullptr || fields.empty())
    return;
  prefs->SetListViewHeaderFields(fields, true);
  prefs->SetListViewFieldWidths(widths, true);
}

void UpdateSearchHanger(BrowserWindow&) {}
void UpdateLinkedFilesHanger(BrowserWindow&) {}
void UpdateListViewHeader(BrowserWindow&) {}

bool IsFlatViewSearch(const KelvraCore::SearchSpecification& search,
                      const KelvraCore::KelvraNodeRef& target) {
  if (!target || !target->SupportsFlatView())
    return false;
  KelvraCore::SearchSpecification flat;
  target->GetFlatViewCriteria(flat);
  return flat.MakeQueryString() == search.MakeQueryString();
}

void RefreshWindow(BrowserWindow& window, bool) {
  ++gRefreshes;
  window.StartContentScan();
}

uint32_t CountWindowRefreshes() { return gRefreshes; }

} // namespace KelvraUI
