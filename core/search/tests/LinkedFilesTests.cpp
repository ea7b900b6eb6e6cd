//===- core/search/tests/LinkedFilesTests.cpp -----------------------------===//
//
// The linked files of a document: which URIs get a container, finding
// moved links through the document's folders and remembered mappings,
// the child list with its missing links, and invalidation after file
// operations.
//
//===----------------------------------------------------------------------===//
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/LinkedFiles.h"
#include "core/search/tests/ElementSupport.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Runs the linked-files container of one document against a real temporary folder. SetUp registers
// the file-system extension before the linked-files one, makes Project/layout.indd and gets the
// model for it from the handler. The tests call that model directly and read the outcome from the
// shared element's children infoset. TearDown drops the element and the model while both
// extensions are still registered, then unregisters them in reverse order.
class LinkedFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    RegisterLinkedFilesExtension();
    folder.Make("Project/img");
    document = folder.Touch("Project/layout.indd");
    // The container's URI is the prefix followed by the URI of the document's node, not its path.
    // The file has to be there first, since the handler refuses a document that does not exist.
    uri = C(std::string(kLinkedFilesPrefix) + S(KelvraNode::GetNode(C(document))->GetURI()));
    model = boost::dynamic_pointer_cast<LinkedFilesContainerModel>(
        GetLinkedFilesHandler()->MakeModel(uri));
    // A refused URI or a model of another class gives null; the fatal assertion then leaves SetUp
    // before the model is used.
    ASSERT_TRUE(model);
    element = InterestedElement(GetLinkedFilesHandler(), uri, model);
    model->RegisterInterest(element);
  }
  void TearDown() override {
    element.reset();
    model.reset();
    UnregisterLinkedFilesExtension();
    UnregisterFileSystemExtension();
  }
  std::string UriOf(const std::string& path) { return S(KelvraNode::GetNode(C(path))->GetURI()); }

  TempFolder folder;
  std::string document;
  CString uri;
  boost::shared_ptr<LinkedFilesContainerModel> model;
  CacheElementRef element;
};

TEST_F(LinkedFilesTest, ContainersNeedAnExistingDocument) {
  auto linked = GetLinkedFilesHandler();
  EXPECT_FALSE(linked->MakeModel(C("kelvra:link:")));
  EXPECT_FALSE(linked->MakeModel(C(std::string(kLinkedFilesPrefix) + "kelvra:fs:file:///no/such.indd")));
  EXPECT_EQ(S(model->GetDisplayName()), "Linked Files of layout.indd");
  // The container hangs below the folder that holds the document, so going up from it leads to
  // Project.
  EXPECT_EQ(S(model->GetParent()), UriOf(folder.Path() + "/Project"));
  SearchSpecification flat;
  // The flat-view condition alone names the bare prefix, a URI that MakeModel refuses above. One
  // condition more makes it an ordinary search, which this handler answers with an empty URI.
  flat.conditionList.push_back({C("flat-view"), 0, CString(), CString()});
  EXPECT_EQ(S(linked->GetKelvraUriForSearch(KelvraNodeRef(), flat)), "kelvra:link:");
  flat.conditionList.push_back({C("filename"), 8, C("x"), CString()});
  EXPECT_EQ(S(linked->GetKelvraUriForSearch(KelvraNodeRef(), flat)), "");
}

TEST_F(LinkedFilesTest, MovedLinksAreFoundBelowTheDocumentsFolderAndTheMappingIsKept) {
  // The recorded paths lie below /Volumes/Old, so the files can be found just by the tail they
  // share with the real ones, such as img/a.tif.
  const std::string a = folder.Touch("Project/img/a.tif"), b = folder.Touch("Project/img/b.tif");
  const CString documentPath = C(document);
  EXPECT_EQ(S(model->ResolveLinkedPath(documentPath, C("/Volumes/Old/Project/img/a.tif"))), UriOf(a));
  // The first lookup may take several checks, so the count is compared as a difference. The second
  // link moved in the same way, and the remembered mapping must lead to it with a single check.
  const uint32_t before = model->GetCheckCount();
  EXPECT_EQ(S(model->ResolveLinkedPath(documentPath, C("/Volumes/Old/Project/img/b.tif"))), UriOf(b));
  EXPECT_EQ(model->GetCheckCount() - before, 1u);

  struct Case {
    const char* recorded;
    bool found;
  } cases[] = {
      {"C:\\Work\\img\\a.tif", true},          // split at backslashes
      {"/Old/img/./a.tif", true},              // "." takes no part
      {"/Old/img/../img/a.tif", true},         // nor ".."
      {"/Old/img/missing.tif", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model->ResolveLinkedPath(documentPath, C(c.recorded)).NotEmpty(), c.found) << c.recorded;
  // Without a document path there is no folder to start from: the result is empty although a.tif
  // exists and was resolved above.
  EXPECT_TRUE(model->ResolveLinkedPath(CString(), C("/Old/img/a.tif")).IsEmpty());
}

TEST_F(LinkedFilesTest, MissingLinksAreListedInOrderBesideTheFoundChildren) {
  std::vector<CString> paths;
  std::vector<std::string> missing;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "img/" + std::to_string(i) + ".tif";
    // Indices 2, 5, ... 29 are missing, 10 of the 30 links, which leaves 20 children. No file
    // named 2.tif is made anywhere in the folder, so it cannot turn up as a moved link either.
    if (i % 3 == 2) {
      missing.push_back(folder.Path() + "/Gone/" + std::to_string(i) + ".tif");
      paths.push_back(C(missing.back()));
    } else {
      paths.push_back(C(folder.Touch("Project/" + name)));
    }
  }
  model->ListLinks(paths, nullptr);
  EXPECT_EQ(ListedChildren(element).size(), 20u);
  std::vector<CString> reported;
  model->GetLinkedMembers(reported);
  std::vector<std::string> texts;
  for (const CString& path : reported)
    texts.push_back(S(path));
  // Compared without sorting: the missing paths must come back in the order of the links.
  EXPECT_EQ(texts, missing);
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), S(model->GetChildrenCookie()));

  // A file operation anywhere: every open container lists again.
  InvalidateAllLinkedFilesContainers();
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusBad);
}

TEST_F(LinkedFilesTest, AChildRequestStartsTheThreadOnceAndACancelEndsIt) {
  model->RefreshChildren(element, 2);
  // Read with no wait, so the status has to be set before RefreshChildren returns, not later by
  // the thread.
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusInProgress);
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), "linkedfiles-in-progress");
  model->RefreshChildren(element, 2);  // still in progress: nothing new
  // The document's metadata never comes here: the thread waits until
  // it is cancelled, and the list is then published as it stands.
  model->CancelRefresh(element, kChildrenInfoset, CString(), CString());
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
}

} // namespace
} // namespace KelvraCore
