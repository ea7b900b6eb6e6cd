//===- application/find/PSearchDialog.h - The Find dialog ------------------===//
//
// The Find dialog, built from "PSearchDialog.yvo": where to look (the
// window's folder, the home folder or the desktop), whether to look in
// subfolders and in files the cache has not indexed (the scope switches
// the source's search definition offers), criteria rows of field,
// operator and value, and whether any or all of them must hold. Find
// shows the results in the window as a search node. Editing a smart
// collection loads its file, shows its search under the title "Edit Smart
// Collection" and Save writes the search back into the file before the
// window shows it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_PSEARCHDIALOG_H
#define APPLICATION_FIND_PSEARCHDIALOG_H

#include <vector>

#include "application/find/SearchCriteriaRows.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CCheckButton;
class CPushButton;
class CRadioPopup;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class PSearchCriteriaPane;

class PSearchDialog : public Tarvo::CDialog {
public:
  PSearchDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~PSearchDialog() override;
  /// The builder registered under "PSearchDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;

  /// The window the results show in; its folder is the first source.
  void SetBrowserWindow(BrowserWindow* window);
  BrowserWindow* GetBrowserWindow() const { return fWindow; }
  /// Shows the search: its source, switches, rows and conjunction.
  void SetSearch(const KelvraCore::SearchSpecification& search);
  /// Loads the smart collection of the file to edit; false when it cannot
  /// be read or its target is gone.
  bool LoadSmartCollection(const Tarvo::CString& path);
  bool IsEditingCollection() const { return fCollectionPath.NotEmpty(); }
  /// Save makes a new smart collection of the search (its name asked
  /// first) and the window shows it.
  void SetMakesNewCollection();
  bool MakesNewCollection() const { return fNewCollection; }

  // Rows
  PSearchCriteriaPane* AddRowAfter(PSearchCriteriaPane* row);
  void RemoveRow(PSearchCriteriaPane* row);
  const std::vector<PSearchCriteriaPane*>& Rows() const { return fRows; }

  /// The search the dialog's choices describe.
  KelvraCore::SearchSpecification MakeSearch() const;
  /// Find (or Save): false when the search could not be made.
  bool Find();

  const KelvraCore::SearchDefinition& Definition() const { return fDefinition; }
  const std::vector<KelvraCore::KelvraNodeRef>& Sources() const { return fSources; }

private:
  Tarvo::CView* Find(const char* id) const;
  void FillSources(const KelvraCore::KelvraNodeRef& first);
  void FillScopeChecks(const std::vector<Tarvo::CString>& switchesOn);
  void LayOutRows();
  KelvraCore::KelvraNodeRef Source() const;

  BrowserWindow* fWindow = nullptr;
  KelvraCore::SearchDefinition fDefinition;
  std::vector<KelvraCore::KelvraNodeRef> fSources;
  std::vector<PSearchCriteriaPane*> fRows;
  std::vector<Tarvo::CCheckButton*> fScopeChecks;
  Tarvo::CString fCollectionPath;
  bool fNewCollection = false;
  int32_t fWindowHeight = 0;
};

/// The search a panel's Find opens the dialog with: the last search run
/// (its query string LAST) with its conditions replaced by CONDITION, so
/// that its places, switches and match choice stay; when LAST is empty or
/// does not read as a search, a fresh search for CONDITION in the window's
/// folder and its subfolders.
KelvraCore::SearchSpecification SearchFromLastSearch(const Tarvo::CString& last,
                                                     const KelvraCore::SearchCondition& condition);

/// Runs the Find dialog for the window; false when it could not be built.
bool RunSearchDialog(BrowserWindow* window);
/// Runs the dialog for the window with the search shown.
bool RunSearchDialogWith(BrowserWindow* window, const KelvraCore::SearchSpecification& search);
/// Runs it to make a new smart collection.
bool RunNewSmartCollectionDialog(BrowserWindow* window);
/// Runs it on the smart collection of the file; false when it could not
/// load it.
bool RunEditSmartCollection(BrowserWindow* window, const Tarvo::CString& path);

} // namespace KelvraUI

#endif
