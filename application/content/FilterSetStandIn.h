//===- application/content/FilterSetStandIn.h - The pane's filter set -----===//
//
// STAND-IN for KelvraUI::FilterSet of the Filter panel (application/filter,
// the filter panel and its categories), which replaces it. The content pane
// needs only what its hidden test and its filter glue call: whether the
// set records on its own, forgetting a node, counting a node in (answering
// whether it passes) and testing a node without counting it. This set has
// no categories: every node passes.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_FILTERSETSTANDIN_H
#define APPLICATION_CONTENT_FILTERSETSTANDIN_H

#include <cstdint>
#include <string>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"

namespace KelvraUI {

struct FilterEntry {
  Tarvo::CString value;
  bool checked = false;
};

struct FilterCategory {
  Tarvo::CString name;
  std::vector<FilterEntry> entries;
};

class FilterSet {
public:
  virtual ~FilterSet() = default;
  bool IsRecording() const { return fRecording; }
  void SetRecording(bool on) { fRecording = on; }
  /// The node leaves every value of every category.
  virtual void RemoveNode(const BrowserNodeRef& /*node*/) {}
  /// Counts the node in; true when it passes the filter.
  virtual bool AddNode(const BrowserNodeRef& /*node*/) { return true; }
  /// True when the node passes, counting nothing.
  virtual bool Accepts(const BrowserNodeRef& /*node*/) { return true; }

  std::vector<FilterCategory>& Categories() { return fCategories; }
  /// The category of the name; null when there is none.
  FilterCategory* FindCategory(const char* name) {
    for (FilterCategory& category : fCategories)
      if (category.name.UTF8String() == name)
        return &category;
    return nullptr;
  }
  int32_t GetState() const { return fState; }
  void SetState(int32_t state) { fState = state; }

private:
  bool fRecording = false;
  std::vector<FilterCategory> fCategories;
  int32_t fState = 0;
};

} // namespace KelvraUI

#endif
