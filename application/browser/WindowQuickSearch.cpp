//===- application/browser/WindowQuickSearch.cpp - Quick search ----------===//
//
// The tool bar's quick-search field: Return searches the current location
// (or a saved search's target) for the field's text in the chosen
// criterion and shows the results; the last five texts are kept, most
// recent first. The text reaches the search only as a value of its
// specification.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowQuickSearch.h"

#include "application/browser/BrowserWindow.h"

#include <algorithm>
#include <cmath>

#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/QuickSearchFlyout.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "core/fs/SearchDefinition.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/query/SearchSpecification.h"
#include "framework/controls/CEditString.h"
#include "framework/drawing/CFont.h"
#include "application/browser/WindowHangers.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

constexpr size_t kRecentQuickSearches = 5;
constexpr char kFieldID[] = "Kelvra/BrowserWindow/QuickSearchEditString";

/// The target of a search or collection node with search details; empty
/// for any other node.
KelvraNodeRef SearchTargetOf(const KelvraNodeRef& node) {
  KelvraCore::SearchSpecification search;
  CString text;
  if (!node || !node->GetSearchDetails(search, text))
    return KelvraNodeRef();
  // The target named by the search details is tried first. If it is empty or yields no node, the
  // scope specifiers are searched.
  if (!text.IsEmpty())
    if (KelvraNodeRef target = KelvraNode::GetNode(text))
      return target;
  // Scopes without a colon are passed over. The first one with a colon decides, even when no node
  // comes of it.
  for (const CString& scope : search.scopeSpecifiers)
    if (scope.UTF8String().find(':') != std::string::npos)
      return KelvraNode::GetNode(scope);
  return KelvraNodeRef();
}

bool HasSearchDetails(const KelvraNodeRef& node) {
  KelvraCore::SearchSpecification search;
  CString text;
  return node && node->GetSearchDetails(search, text);
}

} // namespace

// Moves a known text to the front and otherwise drops the oldest to make room. From a, b, c, d, e,
// adding c gives c, a, b, d, e, while adding f gives f, a, b, c, d.
std::vector<CString> AddRecentQuickSearch(std::vector<CString> recent, const CString& text) {
  const auto known = std::find(recent.begin(), recent.end(), text);
  if (known != recent.end())
    recent.erase(known);
  else if (recent.size() >= kRecentQuickSearches)
    recent.resize(kRecentQuickSearches - 1);
  recent.insert(recent.begin(), text);
  return recent;
}

WindowQuickSearch::WindowQuickSearch(BrowserWindow& window) : fWindow(window) {}
// Defined here, where QuickSearchMenu is a complete type, as the owning pointer needs to delete
// it.
WindowQuickSearch::~WindowQuickSearch() = default;

void WindowQuickSearch::ChooseField(const CString& field) {
  fQuickSearchField = field;
  // Stored at once, so a window with no field chosen yet starts from it in UpdateQuickSearchMenu.
  if (PPreferences* prefs = GetPreferences())
    prefs->SetString(CString("QuickSearchMenuItem"), fQuickSearchField);
}

void WindowQuickSearch::RunRecent(const CString& text) {
  // The field must be filled before the search runs, because RunQuickSearch reads its text back
  // from the field and takes an empty one as a request to close the search.
  if (auto* field = dynamic_cast<Tarvo::CEditString*>(fWindow.FindChildPane(CObjID(kFieldID), true)))
    field->SetString(text, false, true);
  fQuickSearchText = text;
  RunQuickSearch();
}

void WindowQuickSearch::FieldTextChanged(const CString& text) {
  const bool hadText = !fQuickSearchText.IsEmpty();
  fQuickSearchText = text;
  // Equal values mean the text went from empty to not empty or back. Typing "a" into an empty
  // field redraws the popup; going on to "ab" does not.
  if (hadText == fQuickSearchText.IsEmpty())
    RedrawQuickSearchPopup();
}

CString WindowQuickSearch::GetQuickSearchFieldText() const {
  auto* field = dynamic_cast<Tarvo::CEditString*>(fWindow.FindChildPane(CObjID(kFieldID), true));
  return field != nullptr ? field->GetString() : CString();
}

// Empties the field but leaves any results on show; running the search with an empty field is what
// closes them.
void WindowQuickSearch::ClearQuickSearch() {
  if (auto* field = dynamic_cast<Tarvo::CEditString*>(fWindow.FindChildPane(CObjID(kFieldID), true)))
    field->SetString(CString(), false, true);
  fQuickSearchText.Clear();
  RedrawQuickSearchPopup();
}

void WindowQuickSearch::RedrawQuickSearchPopup() {
  if (QuickSearchFlyoutPopup* popup = fWindow.GetQuickSearchPopup())
    popup->Redraw();
}

void WindowQuickSearch::SetUpQuickSearch() {
  QuickSearchFlyoutPopup* popup = fWindow.GetQuickSearchPopup();
  if (popup == nullptr)
    return;
  popup->SetWindow(&fWindow);
  // The menu is made once and stays owned here; the popup gets a plain pointer. A later call keeps
  // the same menu.
  if (!fQuickSearchMenu) {
    fQuickSearchMenu = std::make_unique<QuickSearchMenu>();
    popup->SetMenu(fQuickSearchMenu.get());
  }
  auto* field = dynamic_cast<Tarvo::CEditString*>(fWindow.FindChildPane(CObjID(kFieldID), true));
  if (field == nullptr)
    return;
  field->ChangeEnclosureView(CRectL(0, 3, 0, 0));
  Tarvo::CFont font = GetPanelItemTextStyle(false).font;
  // The text is 0.625 of the field's height, read after the frame was changed. A height of 20
  // gives 12.5, rounded to 13.
  font.SetSize(static_cast<int32_t>(std::lround(field->EnclosureView().Height() * 0.625)));
  field->SetFont(font);
  // The window's function keys (the workspaces) and the arrows reach the
  // window while the text cursor stands in the field.
  field->SetIgnoreFKeys(true);
  field->SetIgnoreYArrows(true);
}

void WindowQuickSearch::UpdateQuickSearchMenu() {
  const KelvraNodeRef& watched = fWindow.GetWatchedNode();
  if (fWindow.GetQuickSearchPopup() == nullptr || !watched)
    return;
  KelvraNodeRef scope = watched;
  // For search results the criteria come from the place that was searched, or from the home node
  // when that cannot be found.
  if (HasSearchDetails(scope)) {
    scope = SearchTargetOf(watched);
    if (!scope)
      scope = KelvraNode::GetHomeNode();
  }
  KelvraCore::SearchDefinition definition;
  // Names and display texts are matched by index, so lists of unequal length are refused. The menu
  // and the chosen field then stay as they were.
  if (!scope || !scope->GetSearchDefinition(definition) ||
      definition.quickSearchItemNames.empty() ||
      definition.quickSearchItemNames.size() != definition.quickSearchItemDisplayTexts.size())
    return;
  PPreferences* prefs = GetPreferences();
  // The preference is read only while this window has no field, so its own choice wins.
  if (fQuickSearchField.IsEmpty() && prefs != nullptr)
    prefs->GetString(CString("QuickSearchMenuItem"), fQuickSearchField);
  const auto& names = definition.quickSearchItemNames;
  if (fQuickSearchField.IsEmpty() ||
      std::find(names.begin(), names.end(), fQuickSearchField) == names.end())
    fQuickSearchField = names.front();
  // A field the scope does not offer gives way to its first one above, without touching the stored
  // preference.
  std::vector<CString> recent;
  if (prefs != nullptr)
    prefs->GetStringArray(CString("recentQuickSearches"), recent);
  if (fQuickSearchMenu)
    fQuickSearchMenu->Rebuild(names, definition.quickSearchItemDisplayTexts, recent);
}

bool WindowQuickSearch::RunQuickSearch() {
  BrowserDocument* const document = fWindow.GetDocument();
  if (document == nullptr || document->GetController() == nullptr)
    return false;
  // A request still pending for the old container is stopped first, before the path changes.
  if (fWindow.IsChildrenRequestPending()) {
    fWindow.StopSearch();
    fWindow.SetChildrenRequestPending(false);
  }
  const CString text = GetQuickSearchFieldText();
  fQuickSearchText = text;
  RedrawQuickSearchPopup();
  // An empty text ends the search and counts as success; it is not added to the recent texts.
  if (text.IsEmpty()) {
    fWindow.CloseSearch();
    return true;
  }
  // Must come before the specification is filled, since it may replace fQuickSearchField with one
  // the current scope offers.
  UpdateQuickSearchMenu();
  KelvraCore::SearchSpecification search;
  search.quickSearchValue = text;
  search.quickSearchItem = fQuickSearchField;

  const KelvraNodeRef leaf = document->GetLeaf();
  KelvraNodeRef scope;
  // A leaf that cannot be searched itself but shows search results passes the search on to its
  // target, so a second search covers the original place. The desktop is the last resort.
  if (leaf && leaf->TestCapability(KelvraCore::kItemCanSearch, KelvraCore::CallbackRef()) == 1)
    scope = leaf;
  else if (HasSearchDetails(leaf))
    scope = SearchTargetOf(leaf);
  if (!scope)
    scope = KelvraNode::GetDesktopNode();
  // Without a result node the path stays, yet the text is still remembered and the call returns
  // true.
  if (scope)
    if (KelvraNodeRef results = scope->GetSearchNode(search))
      document->SetPath(KelvraCore::NodeList{results}, false);

  if (PPreferences* prefs = GetPreferences()) {
    std::vector<CString> recent;
    // The list is read afresh before it is changed, so texts stored since the menu was built are
    // kept.
    prefs->GetStringArray(CString("recentQuickSearches"), recent);
    prefs->SetStringArray(CString("recentQuickSearches"), AddRecentQuickSearch(recent, text));
  }
  fWindow.Hangers().UpdateSearchHanger();
  fWindow.UpdateStatusText(false);
  // With everything selected, the next typing replaces the old text.
  if (auto* field = dynamic_cast<Tarvo::CEditString*>(fWindow.FindChildPane(CObjID(kFieldID), true)))
    field->SelectAll();
  return true;
}

} // namespace KelvraUI
