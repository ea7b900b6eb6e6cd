//===- application/browser/BrowserStandIns.cpp ----------------------------===//
#include "application/browser/BrowserStandIns.h"

#include <algorithm>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "application/browser/BrowserWorkspace.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {
namespace {


} // namespace

// Rebuilds the list at each call in two passes: first the workspaces' own order, read from the
// application's lists, then the rearrangement by the user's preference. Without an application the
// result is empty; without a usable preference the first pass is returned as it stands.
std::vector<Tarvo::CString> OrderedWorkspaceNames() {
  std::vector<Tarvo::CString> names;
  PApplication* app = PApplication::Get();
  if (app == nullptr)
    return names;
  WorkspaceLists& lists = app->Workspaces();
  for (const WorkspaceList& list : {lists.ListUserWorkspaces(false), lists.ListExtensionWorkspaces(false)})
    for (BrowserWorkspace* workspace : list)
      if (workspace != nullptr && workspace->IsVisible())
        names.push_back(workspace->GetName());
  WorkspaceList standard = lists.GetStandardWorkspaces();
  // The sort is stable, so workspaces with equal key indexes keep the order in which the list gave
  // them.
  std::stable_sort(standard.begin(), standard.end(), [](BrowserWorkspace* a, BrowserWorkspace* b) {
    return a->GetKeyIndex() < b->GetKeyIndex();
  });
  for (BrowserWorkspace* workspace : standard)
    if (workspace != nullptr && workspace->IsVisible())
      names.push_back(workspace->GetName());
  // The user's order: names it does not hold first, then its own, in turn.
  std::vector<Tarvo::CString> order;
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr || !prefs->GetStringArray(Tarvo::CString("orderedWorkspaceNames"), order) ||
      order.empty())
    return names;
  // Names A, B, C with the order C, X, A give B, C, A: B is unknown to the order and leads, X
  // names no visible workspace and drops out.
  std::vector<Tarvo::CString> out;
  for (const Tarvo::CString& name : names)
    if (std::find(order.begin(), order.end(), name) == order.end())
      out.push_back(name);
  // The search in out also drops a name that the preference holds twice.
  for (const Tarvo::CString& name : order)
    if (std::find(names.begin(), names.end(), name) != names.end() &&
        std::find(out.begin(), out.end(), name) == out.end())
      out.push_back(name);
  return out;
}

} // namespace KelvraUI
