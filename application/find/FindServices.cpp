//===- application/find/FindServices.cpp - What the program asks of Find --===//
#include "application/find/FindServices.h"

#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowDialogs.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/find/CollectionPane.h"
#include "application/find/CollectionTasks.h"
#include "application/find/FixCollectionDialog.h"
#include "application/find/PSearchDialog.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/PKeywordsPane.h"
#include "application/preview/CinemaReview.h"
#include "application/shell/PApplication.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/search/Collections.h"
#include "core/search/SmartCollection.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

namespace {

/// The Keywords panel's Find: the dialog with a row for the keyword, in
/// the window's folder and its subfolders.
class KeywordSearch : public KeywordSearchOpener {
public:
  void OpenKeywordSearch(BrowserWindow& window, const CString& keyword) override {
    KelvraCore::SearchSpecification search;
    search.conditionList.push_back(
        {CString("keyword"), KelvraCore::SearchCondition::kContains, keyword, CString()});
    search.scopeSpecifiers.push_back(CString("recursive"));
    RunSearchDialogWith(&window, search);
  }
};

/// The Metadata panel's Find: the dialog with a row that looks for a text
/// in any metadata, the text still to be typed, in the window's folder and
/// its subfolders.
class MetadataSearch : public MetadataSearchOpener {
public:
  void OpenMetadataSearch(BrowserWindow& window) override {
    KelvraCore::SearchSpecification search;
    search.conditionList.push_back(
        {CString("xmp"), KelvraCore::SearchCondition::kContains, CString(), CString()});
    search.scopeSpecifiers.push_back(CString("recursive"));
    RunSearchDialogWith(&window, search);
  }
};

bool ReviewCollectionHook(ShellDocument* document, const CinemaNodeList& nodes, const CString& name) {
  return MakeCollectionForDocument(AsBrowserDocument(document), nodes, name);
}

} // namespace

bool MakeCollectionForDocument(BrowserDocument* document, const CinemaNodeList& nodes,
                               const CString& name) {
  const KelvraNodeRef root =
      KelvraNode::GetNode(CString(KelvraCore::kCollectionRootUri), CString());
  if (!root)
    return false;
  const KelvraNodeRef collection = root->CreateNewContainer(name);
  if (!collection)
    return false;
  const KelvraCore::NodeList members(nodes.begin(), nodes.end());
  if (!members.empty())
    if (KelvraCore::OperatorRef op = collection->LinkFrom(members, KelvraCore::CallbackRef(), 0,
                                                          true, CString(), {}))
      GetUndoStack().Do(new CollectionAddTask(op));
  if (document != nullptr)
    document->SetPath(KelvraCore::NodeList{collection}, false);
  return true;
}

void SaveWindowSearchAsSmartCollection(BrowserWindow& window) {
  GetUndoStack().Do(new CollectionNewSmartTask(&window, true));
}

void InstallFind() {
  PSearchDialog::GetBuilder();
  InstallCollectionPanel();
  RegisterWindowDialog("PSearchDialog.yvo",
                       [](BrowserWindow& window) { return RunSearchDialog(&window); });
  RegisterWindowDialog("FixCollectionDialog.yvo",
                       [](BrowserWindow& window) { return RunFixCollectionDialog(&window); });

  SetReviewCollectionMaker(&ReviewCollectionHook);
  static KeywordSearch keywords;
  SetKeywordSearchOpener(&keywords);
  static MetadataSearch metadata;
  SetMetadataSearchOpener(&metadata);
}

} // namespace KelvraUI
