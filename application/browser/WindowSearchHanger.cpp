//===- application/browser/WindowSearchHanger.cpp - What a search shows --===//
//
// The search hanger's description of a search in words (the quick-search
// text, folder and property, or the conditions joined by AND or OR), its
// frames for a running search, a finished one and a smart collection; the
// linked-files hanger's missing-files report with its dialog; the list
// view's header; and whether a search is a folder's own flat view.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowHangers.h"

#include "application/browser/BrowserWindow.h"

#include <algorithm>
#include <charconv>
#include <list>
#include <string>
#include <vector>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/HangerIDs.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/shell/InterfaceTheme.h"
#include "core/fs/SearchDefinition.h"
#include "core/metadata/DateFormatting.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "core/query/SearchSpecification.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CStaticText.h"
#include "framework/drawing/CFont.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using KelvraCore::SearchCriteria;
using KelvraCore::SearchDefinition;
using KelvraCore::SearchSpecification;
using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

// Turns a "$$$/key=text" literal into the text to show. Patterns have to pass through here before
// they reach FillPattern, which knows only the "^n" markers and would copy the key part into its
// result.
CString HangerText(const char* key) { return CString(key).ConvertZString(); }

// The same for a text that comes from a search definition or from GetOperatorText. The conversion
// runs on a copy, so the caller's string keeps its key.
CString HangerText(const CString& text) {
  CString out(text);
  return out.ConvertZString();
}

/// The pattern with each "^n" replaced by values[n], in one pass, so a
/// value holding "^1" stays as it is. Markers without a value stay.
CString FillPattern(const CString& pattern, const std::vector<CString>& values) {
  // Working byte by byte on UTF-8 is sound because '^' and the digits are ASCII and never occur
  // inside a multi-byte character.
  const std::string text = pattern.UTF8String();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A marker is '^' and one digit with a value behind it, so at most ten values can be reached.
    // With the values "a^1" and "b", "^0 AND ^1" becomes "a^1 AND b". "^U" is no marker and passes
    // through unchanged, as does a '^' that ends the pattern.
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' &&
        static_cast<size_t>(text[i + 1] - '0') < values.size()) {
      out += values[static_cast<size_t>(text[i + 1] - '0')].UTF8String();
      // Steps over the digit as well; otherwise it would be copied out behind the value.
      ++i;
      continue;
    }
    out += text[i];
  }
  return CString::FromUTF8(out);
}

/// The criterion of that name in the scope's search definition; false
/// without a definition or criterion.
bool FindSearchCriterion(const CString& name, const KelvraNodeRef& scope, SearchCriteria& out) {
  SearchDefinition definition;
  if (!scope || !scope->GetSearchDefinition(definition))
    return false;
  // The first criterion of that name wins. When the result is false, out has not been written, so
  // callers see the defaults they constructed it with.
  for (const SearchCriteria& criterion : definition.criteriaList)
    if (criterion.searchField == name) {
      out = criterion;
      return true;
    }
  return false;
}

// Gives a static text the foreground of the current theme: light on the dark interface, black on
// the light one. The font is changed as a copy and has to be set back to take effect. Null is
// accepted, since the callers pass the result of a dynamic_cast.
void SetHangerTextColour(Tarvo::CStaticText* text) {
  if (text == nullptr)
    return;
  Tarvo::CFont font = text->Font();
  font.SetForeground(Tarvo::CColor(IsUIDark() ? 0xFFF0F0F0 : 0xFF000000));
  text->SetFont(font, false);
}

/// The search hanger's part of that name; null when the layout has none.
Tarvo::CPane* SearchHangerPart(BrowserWindow& window, const char* id) {
  // The id is only the last part of the pane's name: "Title" looks up
  // "Kelvra/BrowserWindow/SearchHanger/Title".
  return window.FindChildPane(
      CObjID((std::string("Kelvra/BrowserWindow/SearchHanger/") + id).c_str()), true);
}

// Null is accepted, so callers can switch parts that the layout may not have without testing each
// one.
void ShowOrHidePart(Tarvo::CPane* pane, bool show) {
  if (pane == nullptr)
    return;
  if (show)
    pane->Show();
  else
    pane->Hide();
}

} // namespace

// Description texts -----------------------------------------------------------------------------

CString WindowHangers::GetOperatorText(int32_t type) {
  // The index is the operator type, 0 for "exists" up to 11 for "ends with", so the order of the
  // entries must follow the numbering of the operators. The result is still an unconverted "$$$/"
  // string; MakeSearchDescription converts it.
  static const char* const kTexts[] = {
      "$$$/Kelvra/BrowserWindow/Operator/Exists=exists",
      "$$$/Kelvra/BrowserWindow/Operator/DoesNotExist=does not exist",
      "$$$/Kelvra/BrowserWindow/Operator/Equals=equals",
      "$$$/Kelvra/BrowserWindow/Operator/DoesNotEqual=does not equal",
      "$$$/Kelvra/BrowserWindow/Operator/IsLessThan=is less than",
      "$$$/Kelvra/BrowserWindow/Operator/IsLessThanOrEqual=is less than or equal to",
      "$$$/Kelvra/BrowserWindow/Operator/IsGreaterThan=is greater than",
      "$$$/Kelvra/BrowserWindow/Operator/IsGreaterThanOrEqual=is greater than or equal to",
      "$$$/Kelvra/BrowserWindow/Operator/Contains=contains",
      "$$$/Kelvra/BrowserWindow/Operator/DoesNotContain=does not contain",
      "$$$/Kelvra/BrowserWindow/Operator/StartsWith=starts with",
      "$$$/Kelvra/BrowserWindow/Operator/EndsWith=ends with",
  };
  // A type outside the table, negative ones included, gives an empty text instead of reading past
  // the array.
  if (type < 0 || type >= static_cast<int32_t>(std::size(kTexts)))
    return CString();
  return CString(kTexts[type]);
}

// 0 joins with AND, 1 with OR, and another value gives an empty pattern. Unlike GetOperatorText,
// the result is already converted and can go straight to FillPattern.
CString WindowHangers::GetConjunctionPattern(int32_t conjunction) {
  if (conjunction == 0)
    return HangerText("$$$/Kelvra/BrowserWindow/Conjunction/And=^0 AND ^1");
  if (conjunction == 1)
    return HangerText("$$$/Kelvra/BrowserWindow/Conjunction/Or=^0 OR ^1");
  return CString();
}

// 0 stands both for a criterion that was not found and for one whose operandType is 0; a caller
// that must tell them apart needs FindSearchCriterion, as FormatCriterionValue does.
int32_t WindowHangers::GetCriterionType(const CString& name, const KelvraNodeRef& scope) {
  SearchCriteria criterion;
  return FindSearchCriterion(name, scope, criterion) ? criterion.operandType : 0;
}

// Returns the display text as the definition holds it, not yet converted, and an empty string when
// the scope has no such criterion.
CString WindowHangers::GetCriterionLabel(const CString& name, const KelvraNodeRef& scope) {
  SearchCriteria criterion;
  return FindSearchCriterion(name, scope, criterion) ? criterion.searchFieldDisplay : CString();
}

// Puts a condition's operand into words according to the criterion's type: dates through the date
// formatter, sizes in KB, and values from a fixed list by their display text. A value that fits
// none of these comes back unchanged, also when the scope does not know the criterion.
CString WindowHangers::FormatCriterionValue(const CString& value, const CString& name,
                                            const KelvraNodeRef& scope) {
  SearchCriteria criterion;
  const bool found = FindSearchCriterion(name, scope, criterion);
  const int32_t type = found ? criterion.operandType : 0;
  if (type == KelvraCore::kOperandDate)
    return KelvraCore::FormatDateString(value);
  if (type == KelvraCore::kOperandBytes) {
    // Sizes are read in 64 bits, so a size of 2 GB or more keeps its sign.
    const std::string text = value.UTF8String();
    // Stays 0 when from_chars finds no number or one too large for 64 bits, so such a value reads
    // "0 KB".
    int64_t bytes = 0;
    const char* begin = text.data();
    // from_chars does not skip leading white space itself and would fail on " 2048".
    while (begin != text.data() + text.size() && (*begin == ' ' || *begin == '\t'))
      ++begin;
    std::from_chars(begin, text.data() + text.size(), bytes);
    // The division drops the remainder: 2048 gives "2 KB", 1500 gives "1 KB" and 500 gives "0 KB".
    return FillPattern(HangerText("$$$/Kelvra/BrowserWindow/FileSize/KB=^0 KB"),
                {CString::FromUTF8(std::to_string(bytes / 1024))});
  }
  // Values and display texts are paired by index, which only makes sense when both lists have the
  // same length. Otherwise the raw value is returned.
  if (found && !criterion.operandValues.empty() &&
      criterion.operandValues.size() == criterion.operandDisplayTexts.size())
    for (size_t i = 0; i < criterion.operandValues.size(); ++i)
      if (criterion.operandValues[i] == value)
        return HangerText(criterion.operandDisplayTexts[i]);
  return value;
}

// Builds the sentence for the results text and its tip. A quick search has its own pattern with
// the text, the folder and the property; other searches are put together from their conditions.
// The "^U" pairs around names and values stay in the result.
CString WindowHangers::MakeSearchDescription(const SearchSpecification& search,
                                             const KelvraNodeRef& scope) {
  const CString scopeName = scope ? scope->GetName() : CString();
  SearchDefinition definition;
  // The quick-search wording needs the scope's definition for the property's label. Without a
  // scope or definition the search is described by its conditions instead.
  if (!search.quickSearchValue.IsEmpty() && scope && scope->GetSearchDefinition(definition)) {
    CString label;
    // Names and display texts are parallel lists, so the loop ends with the shorter one. If the
    // item is not among them, the label stays empty.
    for (size_t i = 0; i < definition.quickSearchItemNames.size() &&
                       i < definition.quickSearchItemDisplayTexts.size();
         ++i)
      if (definition.quickSearchItemNames[i] == search.quickSearchItem) {
        label = HangerText(definition.quickSearchItemDisplayTexts[i]);
        break;
      }
    return FillPattern(HangerText("$$$/Kelvra/BrowserWindow/QuickSearchString=Find ^U^0^U in ^U^1^U and "
                          "all subfolders with ^2"),
                {search.quickSearchValue, scopeName, label});
  }
  // Subfolders are mentioned only when the scope specifiers contain "recursive"; it selects the
  // outer pattern and has no effect on the conditions.
  bool recursive = false;
  for (const CString& option : search.scopeSpecifiers)
    if (option == CString("recursive"))
      recursive = true;
  const CString outer =
      HangerText(recursive ? "$$$/Kelvra/BrowserWindow/SearchStringWithSubfolders=^0 in ^U^1^U "
                            "and all subfolders"
                          : "$$$/Kelvra/BrowserWindow/SearchString=^0 in ^U^1^U");
  // Both patterns are converted once before the loop. The second is for conditions whose formatted
  // value is empty, so that no empty "^U^U" pair is left after the operator.
  const CString field = HangerText("$$$/Kelvra/BrowserWindow/SearchField=^0 ^1 ^U^2^U");
  const CString fieldWithoutValue =
      HangerText("$$$/Kelvra/BrowserWindow/SearchFieldWithoutValue=^0 ^1");
  CString running;
  bool first = true;
  for (const KelvraCore::SearchCondition& condition : search.conditionList) {
    const CString label = HangerText(GetCriterionLabel(condition.searchField, scope));
    const CString op = HangerText(GetOperatorText(condition.operatorType));
    const CString value = FormatCriterionValue(condition.operand, condition.searchField, scope);
    const CString piece = value.IsEmpty() ? FillPattern(fieldWithoutValue, {label, op})
                                          : FillPattern(field, {label, op, value});
    // Folds from the left: the first piece stands alone, and each later one is joined to all the
    // text so far. With conjunction 0, "Rating equals ^U3^U" and "Name contains ^Ucat^U" become
    // "Rating equals ^U3^U AND Name contains ^Ucat^U". The running text holds user values, which
    // is why FillPattern must not expand what it inserts.
    running = first ? piece : FillPattern(GetConjunctionPattern(search.conjunction), {running, piece});
    first = false;
  }
  return FillPattern(outer, {running, scopeName});
}

// The search hanger --------------------------------------------------------------------------------

void WindowHangers::UpdateSearchHanger() {
  // Does nothing while the hanger is not shown, so it has to be called again once the hanger
  // appears.
  const HangerRecord* record = FindHanger(SearchHangerID());
  if (record == nullptr || !record->shown)
    return;
  try {
    auto find = [this](const char* id) { return SearchHangerPart(fWindow, id); };
    Tarvo::CPane* finished = find("SearchControlFinishedSearchFrame");
    Tarvo::CPane* collection = find("SearchControlFinishedCollectionFrame");
    Tarvo::CPane* progress = find("SearchControlInProgressFrame");
    Tarvo::CPane* save = find("SaveAsSmartCollectionButton");
    auto* results = dynamic_cast<Tarvo::CStaticText*>(find("SearchResults"));
    auto* title = dynamic_cast<Tarvo::CStaticText*>(find("Title"));

    CString description;
    SearchSpecification search;
    // Stays false when the watched node is not an assortment or has no search details. The
    // description is then empty, which clears the results text below.
    bool searching = false;
    const KelvraNodeRef& watched = fWindow.GetWatchedNode();
    if (watched && watched->IsAssortment()) {
      CString target;
      if (watched->GetSearchDetails(search, target)) {
        searching = true;
        // The scope is looked up from the target on each update, because the searched folder can
        // disappear while its results are still displayed.
        KelvraNodeRef scope = KelvraCore::KelvraNode::GetNode(target);
        if (!scope) {
          // The searched folder is gone: the window goes home.
          BrowserDocument* document = fWindow.GetDocument();
          BrowserController* controller =
              document != nullptr ? document->GetController() : nullptr;
          if (controller != nullptr)
            Tarvo::CMessageEvent::Post(BrowserMessage(&fWindow, BrowserIDs::SetTarget(),
                                                      KelvraCore::KelvraNode::GetHomeNode()),
                                       controller, 0, 1);
          // Leaves before a frame or text is touched; the posted message, not this call, changes
          // the window's target.
          return;
        }
        description = MakeSearchDescription(search, scope);
      }
    }

    // One of the three frames is shown at a time. A pending request for the children comes first,
    // even for a saved search; then a search with a saved path shows the collection frame, and the
    // rest show the finished frame. The description is complete by now, so a failure while
    // building it leaves the frames as they were.
    if (fWindow.IsChildrenRequestPending()) {
      ShowOrHidePart(finished, false);
      ShowOrHidePart(collection, false);
      ShowOrHidePart(progress, true);
    } else if (searching && !search.savedSearchPath.IsEmpty()) {
      ShowOrHidePart(finished, false);
      ShowOrHidePart(collection, true);
      ShowOrHidePart(progress, false);
    } else {
      ShowOrHidePart(finished, true);
      ShowOrHidePart(collection, false);
      ShowOrHidePart(progress, false);
      // A quick search is not offered for saving as a smart collection: the button shows only when
      // there is no quick-search text.
      ShowOrHidePart(save, search.quickSearchValue.IsEmpty());
    }
    if (results != nullptr) {
      results->SetText(description, false);
      // Tips are added, not replaced, so the one from the previous search is removed first. The
      // tip repeats the whole description.
      results->DeleteAllTips();
      results->AddTip(description, 0);
    }
    SetHangerTextColour(results);
    SetHangerTextColour(title);
  } catch (...) {
    // A hanger that cannot be filled keeps what it showed.
  }
}

// Places the collection and progress frames on the right edge of the finished frame, so the three
// share one spot and UpdateSearchHanger can swap them. All three must exist; if one is absent,
// nothing is moved.
void WindowHangers::LayoutSearchHanger() {
  auto find = [this](const char* id) { return SearchHangerPart(fWindow, id); };
  Tarvo::CPane* finished = find("SearchControlFinishedSearchFrame");
  Tarvo::CPane* collection = find("SearchControlFinishedCollectionFrame");
  Tarvo::CPane* progress = find("SearchControlInProgressFrame");
  if (finished == nullptr || collection == nullptr || progress == nullptr)
    return;
  const CRectL anchor = finished->EnclosureView();
  for (Tarvo::CPane* frame : {collection, progress}) {
    CRectL r = frame->EnclosureView();
    // The width is taken before the right edge changes, so the frame moves without being resized.
    // With an anchor ending at 600, a frame 150 wide goes to 450 through 600.
    const int32_t width = r.Width();
    r.right = anchor.right;
    r.left = anchor.right - width;
    frame->SetEnclosureView(r);
  }
  if (Tarvo::CPane* results = find("SearchResults")) {
    CRectL r = results->EnclosureView();
    // Runs after the frames have moved, since it reads the collection frame's new left edge. With
    // left edges at 420 and 450 the results text ends at 415, 5 pixels before the nearer one.
    r.right = std::min(anchor.left, collection->EnclosureView().left) - 5;
    results->SetEnclosureView(r);
  }
}

// The linked-files hanger ----------------------------------------------------------------------

void WindowHangers::UpdateLinkedFilesHanger() {
  const HangerRecord* record = FindHanger(LinkedFilesHangerID());
  auto* text = dynamic_cast<Tarvo::CStaticText*>(
      fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/LinkedFilesHanger/MissingFileText"), true));
  Tarvo::CPane* button =
      fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/LinkedFilesHanger/ShowMissingFilesButton"), true);
  if (record == nullptr || !record->shown || text == nullptr || button == nullptr)
    return;
  try {
    std::list<CString> missing;
    if (const KelvraNodeRef& watched = fWindow.GetWatchedNode())
      watched->GetLinkedMembers(&missing);
    // With no missing file the text disappears, while the button is only disabled and keeps its
    // place.
    if (missing.empty()) {
      text->Hide();
      button->SetAble(false);
      return;
    }
    text->SetText(MissingFilesText(missing.size(), fWindow.IsScanning()), false);
    SetHangerTextColour(text);
    text->Show();
    button->SetAble(true);
    button->Show();
  } catch (...) {
    // A hanger that cannot be filled keeps what it showed.
  }
}

// Returns true only when a removal was made and put on the undo stack. A leaf that is not an
// arbitrary collection, an empty selection or a RemoveFrom that yields no operator gives false.
bool WindowHangers::RemoveSelectionFromCollection() {
  BrowserDocument* document = fWindow.GetDocument();
  const KelvraNodeRef collection = document != nullptr ? document->GetLeaf() : KelvraNodeRef();
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  if (!collection || adapter == nullptr || !collection->IsArbitraryCollection(nullptr))
    return false;
  const KelvraCore::NodeList selection = adapter->GetSelection(true);
  if (selection.empty())
    return false;
  const KelvraCore::OperatorRef op =
      collection->RemoveFrom(selection, KelvraCore::CallbackRef(), 0, true, CString(), {});
  if (!op)
    return false;
  // The task carries the operator, which makes the removal part of the undo history; the
  // collection lists are redrawn only after that.
  GetUndoStack().Do(new CollectionRemoveTask(op));
  fWindow.WindowCommands().RedrawCollectionLists(fWindow);
  return true;
}

// Reports true even without a watched node, in which case no table opens. The list is fetched anew
// here, so it can differ from the count UpdateLinkedFilesHanger last showed.
bool WindowHangers::ShowMissingFilesDialog() {
  const KelvraNodeRef& watched = fWindow.GetWatchedNode();
  if (!watched)
    return true;
  std::list<CString> missing;
  watched->GetLinkedMembers(&missing);
  fWindow.WindowCommands().ShowDetailsTable(
      fWindow, HangerText("$$$/Kelvra/ShowMissingFileDialog/Title=Missing Files"),
      std::vector<CString>(missing.begin(), missing.end()));
  return true;
}

// The list-view header -----------------------------------------------------------------------------

void WindowHangers::UpdateListViewHeader() {
  const HangerRecord* record = FindHanger(ListViewHangerID());
  Tarvo::CPane* header =
      fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/ListViewHanger/ListViewHeader"), true);
  // Without a record the header keeps its present state; it is not hidden.
  if (record == nullptr || header == nullptr)
    return;
  ShowOrHidePart(header, record->shown);
}

bool WindowHangers::IsListViewHangerShown() const {
  const HangerRecord* record = FindHanger(ListViewHangerID());
  return record != nullptr && record->shown;
}

// Flat views ---------------------------------------------------------------------------------------

bool WindowHangers::IsFlatViewSearch(const SearchSpecification& search, const KelvraNodeRef& node) {
  // Two searches count as the same when their query strings match, so a difference that does not
  // enter the query string does not matter here. A null node or one without flat-view support
  // never matches.
  if (!node || !node->SupportsFlatView())
    return false;
  SearchSpecification flat;
  node->GetFlatViewCriteria(flat);
  return flat.MakeQueryString() == search.MakeQueryString();
}

} // namespace KelvraUI
