//===- application/find/PSearchDialog.cpp - The Find dialog ----------------===//
#include "application/find/PSearchDialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/KelvraTaskStack.h"
#include "application/find/CollectionTasks.h"
#include "application/find/PSearchCriteriaPane.h"
#include "application/shell/PPreferences.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SmartCollection.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/windows/CWindowBuilder.h"
#include "application/browser/WindowHangers.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Runs the search dialog and turns its controls into a search specification and back. The Run
// functions load the layout, set the dialog up and then call Run; the search button goes through
// HandleCommand to Find, which takes the specification from MakeSearch, shows the results in the
// browser window and lets the dialog close only on success. FillSources has to come before the
// scope boxes and rows are built, since it replaces fDefinition, which both of them index into.
// Pop-up stations count from 1, while fSources, fRows and the definition's lists count from 0.
constexpr uint32_t kScopeBinding = Tarvo::kBind_Left | Tarvo::kBind_Top;
constexpr char kLookPopupID[] = "Kelvra/SearchDialog/LookPopup";
constexpr char kMatchPopupID[] = "Kelvra/SearchDialog/MatchPopup";
constexpr char kScopePaneID[] = "Kelvra/SearchDialog/ScopeContainerPane";
constexpr char kScopeCheckID[] = "Kelvra/SearchDialog/ScopeContainerPane/ScopeCheckBox";
constexpr char kCriteriaID[] = "Kelvra/SearchDialog/CriteriaEnclosure";
constexpr char kResultsID[] = "Kelvra/SearchDialog/ResultsDisplayEnclosure";
constexpr char kButtonsID[] = "Kelvra/SearchDialog/FindCancelEnclosure";
constexpr char kSearchButtonID[] = "Kelvra/SearchDialog/SearchButton";
constexpr char kCancelButtonID[] = "Kelvra/SearchDialog/CancelButton";
// Caps the boxes made by FillScopeChecks and is also passed to CObjID when each box gets its own
// ID, so the two uses change together.
constexpr int32_t kMaxScopeChecks = 10;

class SearchDialogBuilder : public Tarvo::CWindowBuilder<PSearchDialog> {
public:
  SearchDialogBuilder() : Tarvo::CWindowBuilder<PSearchDialog>("PSearchDialog") {}
};

// A key has the form "$$$/path=text", and ConvertZString turns the copy made here into the shown
// text, so the caller's key stays as it is.
CString DialogText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// Shifts a pane without resizing it: a positive dy moves it down, a negative one up. A layout that
// lacks the pane is accepted and nothing moves.
void MoveDialogPart(Tarvo::CView* view, int32_t dy) {
  if (view == nullptr || dy == 0)
    return;
  CRectL frame = view->EnclosureView();
  frame.Offset(0, dy);
  view->SetEnclosureView(frame);
}

bool IsSearchableSource(const KelvraNodeRef& node) {
  if (!node)
    return false;
  // The home and desktop folders may not be known yet when the dialog
  // opens: their capabilities are read first, never taken as "no".
  node->WaitForInfoset(KelvraCore::kItemInfoset);
  // Only an answer of exactly 1 lets the node into the source list; any other answer counts as not
  // searchable.
  return node->TestCapability(KelvraCore::kItemCanSearch, KelvraCore::CallbackRef()) == 1;
}

/// The node a search or smart collection searches; the node itself for
/// any other.
KelvraNodeRef SearchedNodeOf(const KelvraNodeRef& node) {
  KelvraCore::SearchSpecification search;
  CString target;
  if (!node || !node->GetSearchDetails(search, target))
    return node;
  // The stored target wins; otherwise the first scope that holds a colon and resolves to a node is
  // taken. Scopes without a colon, such as "recursive", are switches and name no place. A search
  // whose places all fail to resolve gives a null node, which FillSources then passes over.
  if (target.NotEmpty())
    if (KelvraNodeRef found = KelvraNode::GetNode(target, CString()))
      return found;
  for (const CString& scope : search.scopeSpecifiers)
    if (scope.UTF8String().find(':') != std::string::npos)
      if (KelvraNodeRef found = KelvraNode::GetNode(scope, CString()))
        return found;
  return KelvraNodeRef();
}

BrowserWindow* CurrentSearchWindow() {
  Tarvo::CApplication* application = Tarvo::CApplication::Get();
  // The cast of a null pointer is null, so a missing application, no current document and a
  // document of another class all end in a null window.
  auto* document =
      dynamic_cast<BrowserDocument*>(application ? application->GetCurrentDocument() : nullptr);
  return document != nullptr ? document->GetWindow() : nullptr;
}

} // namespace

PSearchDialog::PSearchDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {
  fWindow = dynamic_cast<BrowserWindow*>(owner);
  // An owner that is not a browser window still leaves the dialog somewhere to show results: the
  // window of the current document, or null when there is none.
  if (fWindow == nullptr)
    fWindow = CurrentSearchWindow();
}

PSearchDialog::~PSearchDialog() = default;

Tarvo::CViewBuilderBase* PSearchDialog::GetBuilder() {
  // One builder serves every dialog and lives until the program ends; callers get a pointer they
  // must not delete.
  static SearchDialogBuilder builder;
  return &builder;
}

Tarvo::CView* PSearchDialog::Find(const char* id) const { return FindChildPane(CObjID(id), true); }

Tarvo::CPushButton* PSearchDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(Find(kSearchButtonID));
}

Tarvo::CPushButton* PSearchDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(Find(kCancelButtonID));
}

void PSearchDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  // Taken before the first row is added, because LayOutRows adds each change of the criteria area
  // to this height and sizes the window to the sum.
  fWindowHeight = GetBoundsSize().y;
  if (auto* match = dynamic_cast<Tarvo::CRadioPopup*>(Find(kMatchPopupID))) {
    match->RemoveAllItems(false, false);
    for (const char* key : {"$$$/Kelvra/SearchDialog/MatchAny=If any criteria are met",
                            "$$$/Kelvra/SearchDialog/MatchAll=If all criteria are met"})
      match->AppendNewItem(new Tarvo::CRadioPopupItem(match, DialogText(key), 0, 0, nullptr), false,
                           false);
    match->UpdateItems(false);
    // Station 2 is the second item, "all", so a new dialog makes a search with conjunction 0.
    match->SetStation(2, false);
  }
  KelvraNodeRef first;
  if (fWindow != nullptr && fWindow->GetDocument() != nullptr)
    first = SearchedNodeOf(fWindow->GetDocument()->GetLeaf());
  // FillSources comes first because it loads the definition that names the scope switches and the
  // criteria used by the next two calls.
  FillSources(first);
  FillScopeChecks({CString("recursive")});
  if (PSearchCriteriaPane* row = AddRowAfter(nullptr))
    row->FocusValue();
}

void PSearchDialog::SetBrowserWindow(BrowserWindow* window) {
  fWindow = window;
  if (fWindow != nullptr && fWindow->GetDocument() != nullptr)
    FillSources(SearchedNodeOf(fWindow->GetDocument()->GetLeaf()));
}

void PSearchDialog::FillSources(const KelvraNodeRef& first) {
  fSources.clear();
  // The order decides the default: the first searchable node is selected and supplies the
  // definition. Duplicates are dropped, so a window on the home folder lists home and desktop, not
  // home twice. A null or unsearchable node is left out.
  for (const KelvraNodeRef& node : {first, KelvraNode::GetHomeNode(), KelvraNode::GetDesktopNode()})
    if (IsSearchableSource(node) && std::find(fSources.begin(), fSources.end(), node) == fSources.end())
      fSources.push_back(node);
  fDefinition = KelvraCore::SearchDefinition();
  if (!fSources.empty())
    fSources.front()->GetSearchDefinition(fDefinition);
  auto* look = dynamic_cast<Tarvo::CRadioPopup*>(Find(kLookPopupID));
  if (look == nullptr)
    return;
  look->RemoveAllItems(false, false);
  // Items are appended in the order of fSources, which is what lets Source turn station n into
  // fSources[n - 1].
  for (const KelvraNodeRef& node : fSources)
    look->AppendNewItem(new Tarvo::CRadioPopupItem(look, node->GetName(), 0, 0, nullptr), false,
                        false);
  look->UpdateItems(false);
  if (!fSources.empty())
    look->SetStation(1, false);
}

void PSearchDialog::FillScopeChecks(const std::vector<CString>& switchesOn) {
  Tarvo::CView* pane = Find(kScopePaneID);
  // The boxes of an earlier call are deleted before the vector is cleared, as the dialog holds the
  // only list of them and calls this again for each search it shows.
  for (Tarvo::CCheckButton* check : fScopeChecks)
    delete check;
  fScopeChecks.clear();
  if (pane == nullptr)
    return;
  // The shortest list sets the count, so index i is valid in both lists: 3 names with 2 texts give
  // 2 boxes. Box i therefore always stands for scopeNames[i], which MakeSearch relies on.
  const size_t count = std::min<size_t>(
      {fDefinition.scopeNames.size(), fDefinition.scopeDisplayTexts.size(), kMaxScopeChecks});
  const CRectL bounds = pane->View();
  int32_t x = bounds.left;
  for (size_t i = 0; i < count; ++i) {
    CString title = fDefinition.scopeDisplayTexts[i];
    title.ConvertZString();
    const bool on = std::find(switchesOn.begin(), switchesOn.end(), fDefinition.scopeNames[i]) !=
                    switchesOn.end();
    // With two switches in a pane running from 0 to 500, the first box covers 0 to 200 and the
    // second starts at 210 and is 290 wide.
    const int32_t width = i == 0 ? 200 : bounds.right - x;
    fScopeChecks.push_back(new Tarvo::CCheckButton(
        *pane, CRectL(x, bounds.top, x + width, bounds.top + 18), 0, kScopeBinding,
        CObjID(kScopeCheckID, kMaxScopeChecks, static_cast<unsigned long>(i)), pane->LabelFont(),
        title, on ? Tarvo::kOn : Tarvo::kOff, false));
    x += width + 10;
  }
}

KelvraNodeRef PSearchDialog::Source() const {
  auto* look = dynamic_cast<Tarvo::CRadioPopup*>(Find(kLookPopupID));
  const unsigned long station = look != nullptr ? look->GetStation() : 1;
  // Station 0 or one past the list falls back to the first source, and an empty list gives a null
  // node, which makes Find return false. A layout without the pop-up counts as station 1.
  if (station == 0 || station > fSources.size())
    return fSources.empty() ? KelvraNodeRef() : fSources.front();
  return fSources[station - 1];
}

// Rows ---------------------------------------------------------------------------------------

PSearchCriteriaPane* PSearchDialog::AddRowAfter(PSearchCriteriaPane* row) {
  Tarvo::CView* enclosure = Find(kCriteriaID);
  if (enclosure == nullptr ||
      fRows.size() >= static_cast<size_t>(PSearchCriteriaPane::kMaxRows))
    return nullptr;
  auto at = std::find(fRows.begin(), fRows.end(), row);
  // A null or unknown row means the end. With rows A and B, adding after A gives index 1 and the
  // order A, new, B.
  const size_t index = at == fRows.end() ? fRows.size() : static_cast<size_t>(at - fRows.begin()) + 1;
  const int32_t width = enclosure->View().Width() - 12;
  auto* made = new PSearchCriteriaPane(
      *enclosure, CRectL(6, 4, 6 + width, 4 + PSearchCriteriaPane::kLineHeight), this, fDefinition);
  // A row added after another takes over its field but not its operator or value. The first row
  // starts on "filename" when the definition has it, else on criterion 0.
  CriteriaRow start;
  if (row != nullptr)
    start.criterion = row->GetRow().criterion;
  else
    for (size_t i = 0; i < fDefinition.criteriaList.size(); ++i)
      if (fDefinition.criteriaList[i].searchField.EqualsASCII("filename"))
        start.criterion = static_cast<int32_t>(i);
  made->SetRow(start);
  fRows.insert(fRows.begin() + static_cast<long>(index), made);
  made->Show();
  LayOutRows();
  return made;
}

void PSearchDialog::RemoveRow(PSearchCriteriaPane* row) {
  // The last row stays, so the dialog keeps a criterion to edit.
  if (fRows.size() < 2)
    return;
  auto at = std::find(fRows.begin(), fRows.end(), row);
  if (at == fRows.end())
    return;
  // The row leaves fRows before it is deleted, so LayOutRows does not reach a freed pane. The
  // caller's pointer is dead afterwards.
  fRows.erase(at);
  delete row;
  LayOutRows();
}

void PSearchDialog::LayOutRows() {
  Tarvo::CView* enclosure = Find(kCriteriaID);
  if (enclosure == nullptr)
    return;
  int32_t y = 4;
  for (PSearchCriteriaPane* row : fRows) {
    CRectL frame = row->EnclosureView();
    frame.top = y;
    frame.bottom = y + PSearchCriteriaPane::kLineHeight;
    row->SetEnclosureView(frame);
    y = frame.bottom;
    row->UpdateAddRemoveButtons(static_cast<int32_t>(fRows.size()));
  }
  CRectL frame = enclosure->EnclosureView();
  // The area needs 4 pixels above and below its rows. Going from one row to two, the height grows
  // from kLineHeight + 8 to 2 * kLineHeight + 8, so change is kLineHeight; the panes below move
  // down and the window grows by that much. Removing a row gives a negative change.
  const int32_t change = y + 4 - frame.Height();
  if (change != 0) {
    frame.bottom += change;
    enclosure->SetEnclosureView(frame);
    MoveDialogPart(Find(kResultsID), change);
    MoveDialogPart(Find(kButtonsID), change);
    fWindowHeight += change;
    Size(GetBoundsSize().x, fWindowHeight);
  }
  RedrawView(false);
}

// The search ---------------------------------------------------------------------------------

void PSearchDialog::SetSearch(const KelvraCore::SearchSpecification& search) {
  KelvraNodeRef source;
  std::vector<CString> switches;
  for (const CString& scope : search.scopeSpecifiers) {
    if (scope.UTF8String().find(':') != std::string::npos) {
      if (!source)
        source = KelvraNode::GetNode(scope, CString());
    } else {
      switches.push_back(scope);
    }
  }
  // When no place resolves, the present sources and definition stay. Boxes and rows are rebuilt
  // after this point because a new source can bring another definition.
  if (source)
    FillSources(source);
  FillScopeChecks(switches);
  if (auto* match = dynamic_cast<Tarvo::CRadioPopup*>(Find(kMatchPopupID)))
    match->SetStation(search.conjunction == 1 ? 1 : 2, false);
  std::vector<CriteriaRow> rows = RowsFromSearch(fDefinition, search);
  // A search with no condition the definition knows still gets one default row, which keeps
  // rows.front() valid below.
  if (rows.empty())
    rows.push_back(CriteriaRow());
  while (fRows.size() > 1)
    RemoveRow(fRows.back());
  if (!fRows.empty())
    fRows.front()->SetRow(rows.front());
  // AddRowAfter gives null once kMaxRows is reached, so rows beyond that are not shown.
  for (size_t i = 1; i < rows.size(); ++i)
    if (PSearchCriteriaPane* made = AddRowAfter(fRows.back()))
      made->SetRow(rows[i]);
  if (!fRows.empty())
    fRows.front()->FocusValue();
  RedrawView(false);
}

bool PSearchDialog::LoadSmartCollection(const CString& path) {
  // A file that is not there reads as an empty search: nothing to edit.
  struct stat st;
  if (::stat(path.UTF8String().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  SmartCollectionFile file;
  file.SetFileLocation(path);
  if (!file.Read())
    return false;
  KelvraCore::SearchSpecification search = file.GetSearch();
  if (file.GetTargetNode()) {
    bool named = false;
    for (const CString& scope : search.scopeSpecifiers)
      named = named || scope.UTF8String().find(':') != std::string::npos;
    // A file can keep its place only as the target node. Put first among the scopes, it is the
    // place SetSearch tries first.
    if (!named)
      search.scopeSpecifiers.insert(search.scopeSpecifiers.begin(), file.GetTargetNode()->GetURI());
  }
  SetSearch(search);
  // Set only once the search is shown. A non-empty path is what makes IsEditingCollection true and
  // sends Find down the branch that writes the file.
  fCollectionPath = path;
  SetTitle(DialogText("$$$/Kelvra/Search/EditSmartCollection=Edit Smart Collection"));
  if (Tarvo::CPushButton* save = GetOKButton())
    save->SetTitle(DialogText("$$$/Kelvra/SearchDialog/Save=Save"));
  return true;
}

void PSearchDialog::SetMakesNewCollection() {
  // Find tests this flag before the collection path, so a dialog with both set makes a new
  // collection.
  fNewCollection = true;
  if (Tarvo::CPushButton* save = GetOKButton())
    save->SetTitle(DialogText("$$$/Kelvra/SearchDialog/Save=Save"));
}

KelvraCore::SearchSpecification PSearchDialog::MakeSearch() const {
  std::vector<CriteriaRow> rows;
  for (const PSearchCriteriaPane* row : fRows)
    rows.push_back(row->GetRow());
  auto* match = dynamic_cast<Tarvo::CRadioPopup*>(Find(kMatchPopupID));
  const bool any = match != nullptr && match->GetStation() == 1;
  std::vector<CString> switches;
  for (size_t i = 0; i < fScopeChecks.size() && i < fDefinition.scopeNames.size(); ++i)
    if (fScopeChecks[i]->IsOn())
      switches.push_back(fDefinition.scopeNames[i]);
  return MakeSearchFromRows(fDefinition, rows, any, Source(), switches);
}

bool PSearchDialog::Find() {
  const KelvraNodeRef source = Source();
  KelvraCore::SearchSpecification search = MakeSearch();
  // Rows without a needed value give no condition, so an untouched dialog ends here and
  // HandleCommand leaves it open.
  if (!source || search.conditionList.empty())
    return false;
  KelvraNodeRef results;
  if (fNewCollection) {
    // The undo stack is handed the task, whose result is read afterwards, so the task has to
    // outlive Do. A task that is not done, for example after a cancelled name, keeps the dialog
    // open.
    auto* task = new CollectionNewSmartTask(source, search, CString(), true);
    GetUndoStack().Do(task);
    if (!task->IsDone())
      return false;
    SmartCollectionFile saved;
    saved.SetFileLocation(task->GetFilePath());
    if (saved.Read())
      results = saved.ResolveSearchNode();
  } else if (IsEditingCollection()) {
    // The path travels inside the search: this file object is given no location of its own before
    // Write.
    search.savedSearchPath = fCollectionPath;
    SmartCollectionFile file(source);
    file.SetSearch(search);
    if (!file.Write())
      return false;
    // The window shows the collection as it now reads.
    SmartCollectionFile saved;
    saved.SetFileLocation(fCollectionPath);
    if (saved.Read())
      results = saved.ResolveSearchNode();
  } else {
    results = source->GetSearchNode(search);
  }
  if (!results)
    return false;
  // The panels' Find starts from this search.
  if (PPreferences* prefs = GetPreferences())
    prefs->SetLastSearchSpec(search.MakeQueryString(), true);
  if (fWindow != nullptr && fWindow->GetDocument() != nullptr) {
    fWindow->GetDocument()->SetPath(KelvraCore::NodeList{results}, false);
    fWindow->Hangers().UpdateSearchHanger();
    fWindow->UpdateStatusText(false);
  }
  return true;
}

bool PSearchDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  if (id == CObjID(kSearchButtonID)) {
    if (Find())
      SetClosing(true);
    return true;
  }
  if (id == CObjID(kCancelButtonID)) {
    SetClosing(true);
    return true;
  }
  if (msg.Posted())
    if (auto* row = dynamic_cast<PSearchCriteriaPane*>(msg.Messenger()))
      if (std::find(fRows.begin(), fRows.end(), row) != fRows.end()) {
        RemoveRow(row);
        return true;
      }
  return Tarvo::CDialog::HandleCommand(msg);
}

bool PSearchDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  // The sources are folders of one kind, with one search definition: a
  // change of source keeps the rows as they are.
  if (msg.ID() == CObjID(kLookPopupID))
    return true;
  return Tarvo::CMessenger::HandleValue(msg);
}

// Running ------------------------------------------------------------------------------------

namespace {

std::unique_ptr<PSearchDialog> MakeSearchDialog(BrowserWindow* window) {
  PSearchDialog::GetBuilder();
  std::unique_ptr<Tarvo::CWindow> made(Tarvo::MakeWindowFromResourceName("PSearchDialog.yvo", window));
  // A layout of another class is freed by made on the early return. On success ownership moves to
  // the typed pointer, and release keeps the window from being deleted twice.
  auto* dialog = dynamic_cast<PSearchDialog*>(made.get());
  if (dialog == nullptr)
    return nullptr;
  made.release();
  std::unique_ptr<PSearchDialog> owned(dialog);
  if (window != nullptr)
    owned->SetBrowserWindow(window);
  return owned;
}

} // namespace

KelvraCore::SearchSpecification SearchFromLastSearch(const CString& last,
                                                     const KelvraCore::SearchCondition& condition) {
  KelvraCore::SearchSpecification search;
  if (last.IsEmpty() || !KelvraCore::SearchSpecification::ParseQueryString(last, search)) {
    // Starts over so that nothing a failed parse left in search carries into the fresh one.
    search = KelvraCore::SearchSpecification();
    search.scopeSpecifiers.push_back(CString("recursive"));
  }
  search.conditionList.clear();
  search.conditionList.push_back(condition);
  return search;
}

bool RunSearchDialog(BrowserWindow* window) {
  std::unique_ptr<PSearchDialog> dialog = MakeSearchDialog(window);
  if (!dialog)
    return false;
  dialog->Run();
  return true;
}

bool RunSearchDialogWith(BrowserWindow* window, const KelvraCore::SearchSpecification& search) {
  std::unique_ptr<PSearchDialog> dialog = MakeSearchDialog(window);
  if (!dialog)
    return false;
  dialog->SetSearch(search);
  dialog->Run();
  return true;
}

bool RunNewSmartCollectionDialog(BrowserWindow* window) {
  std::unique_ptr<PSearchDialog> dialog = MakeSearchDialog(window);
  if (!dialog)
    return false;
  dialog->SetMakesNewCollection();
  dialog->Run();
  return true;
}

bool RunEditSmartCollection(BrowserWindow* window, const CString& path) {
  std::unique_ptr<PSearchDialog> dialog = MakeSearchDialog(window);
  // The file is loaded before Run, so a collection that cannot be read destroys the dialog without
  // showing it.
  if (!dialog || !dialog->LoadSmartCollection(path))
    return false;
  dialog->Run();
  return true;
}

} // namespace KelvraUI
