// Listings, renames and the favourites node over real files: documents of
// at most 16 items with their run flags, an empty folder, the favourites'
// order, and renames that take companion files along or refuse names that
// are no plain leaf.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "application/panels/PlacesModel.h"
#include "application/webpanels/AppHandler.h"
#include "application/webpanels/FavoritesExtension.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "application/webpanels/RequestManager.h"
#include "application/webpanels/RequestManagerTesting.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/support/CException.h"

using namespace KelvraUI;
using namespace KelvraCore;
using namespace KelvraCore::test;
using Tarvo::CString;

namespace {

// Guards gListingReplies, since replies may be sent from a thread other than the test's.
std::mutex gListingMutex;
std::vector<std::string> gListingReplies;

// Drops the client's name, which is enough while the fixture has a single client.
void CatchListing(const CString&, const std::string& text) {
  std::lock_guard<std::mutex> hold(gListingMutex);
  gListingReplies.push_back(text);
}

// Hands over the replies and empties the store in one step under the lock, so each call sees just
// what came since the last one.
std::vector<std::string> TakeListing() {
  std::lock_guard<std::mutex> hold(gListingMutex);
  std::vector<std::string> out;
  out.swap(gListingReplies);
  return out;
}

// Moves on by one character after each hit, so overlapping hits count too. "<ADD a><ADD b>" holds
// "<ADD " twice.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

/// A file model whose rename moves the file (-48 when the name is taken).
class RenamingModel : public FsModel {
public:
  using FsModel::FsModel;
  // Puts the new name in the old one's folder: "/d/a.CR2" with "b.CR2" becomes "/d/b.CR2". The
  // answer is the new URI; path itself stays as it was.
  CString SetName(const CString& name) override {
    const std::string target = path.substr(0, path.find_last_of('/') + 1) + name.UTF8String();
    // Looked at first because rename replaces an existing file without a word, and the test's
    // "taken" file would be lost.
    if (::access(target.c_str(), F_OK) == 0)
      throw Tarvo::CSystemError(-48);
    if (std::rename(path.c_str(), target.c_str()) != 0)
      throw Tarvo::CSystemError(-36);
    return C(kFsPrefix + target);
  }
};

class RenamingHandler : public FsHandler {
public:
  ExtensionModelRef MakeModel(const CString& uri) override {
    // A URI without a path, or one whose file isn't there, falls back to the base handler, so it
    // acts as in the other node tests.
    const std::string path = PathOfUri(S(uri));
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
      return FsHandler::MakeModel(uri);
    // shared_from_this needs a handler that a shared pointer already owns, as the fixture's reset
    // arranges.
    return ExtensionModelRef(new RenamingModel(boost::static_pointer_cast<FsHandler>(shared_from_this()), path));
  }
};

/// "kelvra:list:/" lists the URIs it was given, complete at once.
class ListModel : public BaseExtensionModel {
public:
  // Keeps its own copy of the children, so the handler's list must be filled before the node is
  // made. The handler is held weakly: a model that outlives it gives an empty GetHandler instead
  // of keeping it alive.
  ListModel(const CString& uri, std::vector<CString> children, const ExtensionHandlerRef& handler)
      : BaseExtensionModel(uri), fChildren(std::move(children)), fHandler(handler) {}
  ExtensionHandlerRef GetHandler() override { return fHandler.lock(); }
  void RefreshImmediate(const CacheElementRef& element) override {
    element->SetName(CString("List"));
    element->AddDescriptors(kDescContainer);
    element->SetImmediateStatus(InfosetStatus(GetItemCookie(), kStatusGood, 0));
  }
  void RefreshChildren(const CacheElementRef& element, int32_t) override {
    // A URI that gives no node is skipped, so the container may show fewer children than it was
    // given.
    for (const CString& uri : fChildren)
      if (KelvraNodeRef node = KelvraNode::GetNode(uri))
        element->AddChild(uri, node->GetModel(), 2, 0);
    // The cookie is raised after the children are in and before the status is made, so that the
    // status carries the new cookie.
    BumpChildrenCookie();
    element->SetChildrenStatus(InfosetStatus(GetChildrenCookie(), kStatusGood, 0));
  }

private:
  std::vector<CString> fChildren;
  boost::weak_ptr<ExtensionHandler> fHandler;
};

class ListHandler : public BaseExtensionHandler {
public:
  ListHandler() { SetName(CString("list")); }
  ExtensionModelRef MakeModel(const CString& uri) override {
    // The whole "kelvra:list:" prefix leads here, yet just the root with its slash has a model;
    // other URIs get an empty reference.
    if (uri.UTF8String() != "kelvra:list:/")
      return {};
    return ExtensionModelRef(new ListModel(uri, children, shared_from_this()));
  }
  std::vector<CString> children;
};

// Runs listing and rename requests on the test's own thread. Documents go in through Run or Parse,
// replies are caught by the sink, and TakeListing hands them out.
class Listing : public NodeTest {
protected:
  void SetUp() override {
    NodeTest::SetUp();
    // Files whose models rename them on disk.
    UnregisterExtensionHandler(handler);
    // Takes the place of the base fixture's handler in the same member and under the same empty
    // prefix, so plain file URIs now reach models that can rename.
    handler.reset(new RenamingHandler());
    RegisterExtensionHandler(handler);
    RegisterExtensionPrefix(CString(), handler);
    list.reset(new ListHandler());
    RegisterExtensionHandler(list);
    RegisterExtensionPrefix(CString("kelvra:list:"), list);
    ResetRequestManagerForTesting();
    RequestManager::SetReplySink(&CatchListing);
    RequestManager::SetSettings(RemotePanelSettings{"proof", 0, 0, 0, {}, {}, {}});
    // Throws away replies that an earlier test may have left.
    TakeListing();
    server = std::make_unique<AppHandler>(CString("client"));
    server->Worker().Pause(); // the tests execute the requests themselves
  }
  void TearDown() override {
    // Open requests are cancelled while the server they point to still exists. After it go the
    // warmed node, the sink and the extensions, and the base fixture comes last.
    server->CancelOpenRequests(true);
    server.reset();
    warm.reset();
    RequestManager::SetReplySink(nullptr);
    ReleaseFavoritesExtension();
    UnregisterExtensionHandler(list);
    NodeTest::TearDown();
  }
  AppRequestRef Parse(const std::string& document) {
    server->ParseRequest(document);
    // ParseRequest leaves its result in currentRequest, which may be null. The handler set below
    // is a plain pointer to the fixture's server, so a request can't be executed once the server
    // is gone.
    AppRequestRef request = server->currentRequest;
    if (request)
      request->handler = server.get();
    return request;
  }
  /// Reads the container's children before the listing: a warm cache.
  void Warm(const CString& uri) {
    NodeList children;
    bool complete = false;
    // Kept in a member so that the container and the children it has read stay alive until
    // TearDown. Held locally, the node could leave the cache before the listing asks for it. A URI
    // without a node warms nothing and fails nothing.
    if ((warm = KelvraNode::GetNode(uri))) {
      warm->RequestInfoset(kChildrenInfoset, kPriorityNormal, kLevelUnlimited);
      warm->GetChildren(&children, &complete, CallbackRef(), kPriorityNormal, kLevelUnlimited);
      ASSERT_TRUE(complete);
    }
  }
  KelvraNodeRef warm;
  // Executes at once in the calling thread, past the queue and the paused worker. A document that
  // parses to no request does nothing.
  void Run(const std::string& document) {
    if (AppRequestRef request = Parse(document))
      server->ExecuteRequest(request);
  }

  boost::shared_ptr<ListHandler> list;
  std::unique_ptr<AppHandler> server;
};

TEST_F(Listing, TwentyChildrenComeInDocumentsOfSixteenAndFour) {
  // f100.jpg to f119.jpg are equally long, so their order by name is also the order in the list.
  for (int i = 0; i < 20; ++i)
    list->children.push_back(C(kFsPrefix + File("f" + std::to_string(100 + i) + ".jpg")));
  Warm(CString("kelvra:list:/"));
  Run("<GetChildren requestId=\"5\" uri=\"kelvra:list:/\"><infoset name=\"immediate\"/><member name=\"name\"/>"
      "</GetChildren>");
  const std::vector<std::string> replies = TakeListing();
  // With all 20 known beforehand the split is exact: a full document of 16, then the remaining 4.
  // The first carries start, the last carries end.
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].rfind("<ChildrenList uri = \"kelvra:list:/\" requestId = \"5\" start= \"true\" end = \"false\">\n<ADD uri = \"", 0), 0u)
      << replies[0];
  EXPECT_EQ(Count(replies[0], "<ADD "), 16u);
  EXPECT_EQ(replies[1].rfind("<ChildrenList uri = \"kelvra:list:/\" requestId = \"5\" start= \"false\" end = \"true\">\n", 0), 0u);
  EXPECT_EQ(Count(replies[1], "<ADD "), 4u);
  EXPECT_NE(replies[0].find("\t<IS id=\"1\" s=\"4\" c=\"i\">\n\t\t<M nm=\"f100.jpg\" />\n\t</IS>\n</ADD>\n"), std::string::npos)
      << replies[0];
  // "</ChildrenList>" has 15 characters.
  EXPECT_EQ(replies[1].substr(replies[1].size() - 15), "</ChildrenList>");
  EXPECT_EQ(server->OpenRequestCount(), 1u) << "the listing stays open";

  Run("<CancelRequest origId=\"5\"/>");
  EXPECT_EQ(server->OpenRequestCount(), 0u);
}

TEST_F(Listing, ALowerRequestIdCancelsTheOpenListingsBeforeItIsQueued) {
  Warm(CString("kelvra:list:/"));
  AppRequestRef nine = Parse("<GetChildren requestId=\"9\" uri=\"kelvra:list:/\"/>");
  server->ExecuteRequest(nine);
  // Parse and ExecuteRequest go around ProcessRequestMessage, so the test sets the id that the
  // next message is compared with.
  server->lastRequestId = 9;
  ASSERT_EQ(server->OpenRequestCount(), 1u);
  RemotePanelMessage message;
  message.sender = CString("client");
  server->ProcessRequestMessage("<GetChildren requestId=\"12\" uri=\"kelvra:list:/\"/>", 2, message);
  EXPECT_EQ(server->OpenRequestCount(), 1u) << "a higher id cancels nothing";
  // Puts back the open listing's id, so that 5 is compared with 9 and not with the 12 just
  // handled.
  server->lastRequestId = 9;
  server->ProcessRequestMessage("<GetChildren requestId=\"5\" uri=\"kelvra:list:/\"/>", 3, message);
  EXPECT_EQ(server->OpenRequestCount(), 0u);
  // The test's own reference keeps the request readable after the server has let it go.
  EXPECT_TRUE(nine->cancelled.load());
  // The paused worker takes nothing out, so 12 and 5 both wait here. Cancelling touched the open
  // listing and not the queue.
  EXPECT_EQ(server->QueuedCount(), 2u) << "both requests still go through the queue";
  EXPECT_EQ(server->lastRequestId, 5u);
}

TEST_F(Listing, ChildrenReportedWhileTheyAreReadComeAsARunThatStarts) {
  for (int i = 0; i < 20; ++i)
    list->children.push_back(C(kFsPrefix + File("g" + std::to_string(i) + ".jpg")));
  // No Warm before this: the children are found while the listing runs, so the number of documents
  // isn't fixed. What holds is at least two, since 20 don't fit in 16, no more than 16 in each,
  // and 20 in all.
  Run("<GetChildren requestId=\"6\" uri=\"kelvra:list:/\"/>");
  const std::vector<std::string> replies = TakeListing();
  ASSERT_GE(replies.size(), 2u);
  EXPECT_NE(replies.front().find("start= \"true\""), std::string::npos) << replies.front();
  EXPECT_NE(replies.back().find("start= \"false\" end = \"true\""), std::string::npos) << replies.back();
  size_t adds = 0;
  for (const std::string& reply : replies) {
    EXPECT_LE(Count(reply, "<ADD "), 16u);
    adds += Count(reply, "<ADD ");
  }
  EXPECT_EQ(adds, 20u);
}

TEST_F(Listing, AnEmptyKnownFolderAnswersOneDocument) {
  // Reading the empty container first makes it known to be empty, so a single document can be
  // start and end at once.
  Warm(CString("kelvra:list:/"));
  Run("<GetChildren requestId=\"2\" uri=\"kelvra:list:/\"/>");
  EXPECT_EQ(TakeListing(), std::vector<std::string>{"<ChildrenList uri = \"kelvra:list:/\" requestId = \"2\" start= \"true\" "
                                             "end = \"true\">\n</ChildrenList>"});
}

TEST_F(Listing, SearchesThatFindNoContainerSayItDoesNotExist) {
  // One URI has a container that isn't a search, the other is a search nobody here answers. The
  // &amp; is the XML form of the & in the query.
  for (const char* document : {"<GetChildren requestId=\"3\" isSearch=\"true\" uri=\"kelvra:list:/\"/>",
                               "<GetChildren requestId=\"3\" isSearch=\"true\" uri=\"kelvra:special:quickSearch=a&amp;b\"/>"}) {
    Run(document);
    const auto replies = TakeListing();
    ASSERT_EQ(replies.size(), 1u) << document;
    EXPECT_NE(replies[0].find("exists = \"false\""), std::string::npos) << document;
  }
  // Unlike a listing that was answered, a refused search leaves nothing open.
  EXPECT_EQ(server->OpenRequestCount(), 0u);
}

TEST_F(Listing, RenamesTakeCompanionsAlongAndRefuseBadNames) {
  const std::string raw = File("a.CR2");
  File("a.xmp");
  File("taken.CR2");
  struct Case {
    const char* name;
    int err;
  };
  // The order matters: the three refused names leave a.CR2 in place for the next case, and the one
  // that succeeds moves it away, so it stands last. The answers are 5 for a name that is no plain
  // leaf, 1 for a taken one and 0 for success.
  const Case cases[] = {{"x/../y", 5}, {"..", 5}, {"taken.CR2", 1}, {"b.CR2", 0}};
  for (const Case& c : cases) {
    Run("<RenameNode uri=\"" + std::string(kFsPrefix) + raw + "\" name=\"" + c.name + "\"/>");
    const auto replies = TakeListing();
    ASSERT_EQ(replies.size(), 1u) << c.name;
    EXPECT_NE(replies[0].find("err = \"" + std::to_string(c.err) + "\""), std::string::npos) << replies[0];
  }
  EXPECT_EQ(::access((folder.path + "/b.CR2").c_str(), F_OK), 0);
  EXPECT_EQ(::access((folder.path + "/b.xmp").c_str(), F_OK), 0) << "the sidecar follows";
  // The old sidecar is gone, so it was moved and not copied.
  EXPECT_NE(::access((folder.path + "/a.xmp").c_str(), F_OK), 0);
  // Here the name is fine but the file to rename doesn't exist, which has its own answer, 4.
  Run("<RenameNode uri=\"" + std::string(kFsPrefix) + folder.path + "/gone.jpg\" name=\"c.jpg\"/>");
  const auto replies = TakeListing();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find("err = \"4\""), std::string::npos);
}

TEST_F(Listing, RenameAnswersTheNewUri) {
  const std::string path = File("one.jpg");
  // The %20 is decoded before use: both the name in the answer and the new URI hold a plain space.
  Run("<RenameNode uri=\"" + std::string(kFsPrefix) + path + "\" name=\"t%20wo.jpg\"/>");
  EXPECT_EQ(TakeListing(), std::vector<std::string>{"<RenameResult uri = \"" + std::string(kFsPrefix) + path +
                                             "\" name = \"t wo.jpg\" err = \"0\" result = \"" + kFsPrefix +
                                             folder.path + "/t wo.jpg\">\n</RenameResult>"});
}

TEST_F(Listing, TheFavouritesNodeListsTheFavouritesInTheirOrder) {
  RegisterFavoritesExtension();
  auto extension = GetFavoritesExtension();
  ASSERT_TRUE(extension);
  EXPECT_FALSE(extension->MakeModel(CString("kelvra:favorites:"))) << "only the root with its slash";
  EXPECT_FALSE(extension->MakeModel(CString("kelvra:favorites:/deeper")));
  EXPECT_TRUE(extension->GetKelvraUriForPath(CString("kelvra:favorites:")).IsEmpty());

  PlacesModel* places = PlacesModel::Instance();
  const std::string user = kFsPrefix + File("mine.jpg");
  ::mkdir((folder.path + "/Pictures").c_str(), 0700);
  const std::string standard = kFsPrefix + folder.path + "/Pictures";
  // One standard place that is shown and three of the user's own: a real file, a "kelvra:pl:" URI,
  // and a path with nothing behind it.
  places->InsertPlace(PlacesModel::kShown, 0, PlaceEntry(C(standard), C("Pictures"), CString(), {}, CString(), CString(), true));
  places->InsertPlace(PlacesModel::kUser, 0, PlaceEntry(C(user), C("mine"), CString(), {}, CString(), CString(), true));
  places->InsertPlace(PlacesModel::kUser, 1, PlaceEntry(C("kelvra:pl:/x"), C("x"), CString(), {}, CString(), CString(), true));
  places->InsertPlace(PlacesModel::kUser, 2, PlaceEntry(C(kFsPrefix + folder.path + "/missing"), C("m"), CString(), {}, CString(), CString(), true));

  Warm(CString("kelvra:favorites:/"));
  Run("<GetChildren requestId=\"7\" uri=\"kelvra:favorites:/\"/>");
  const auto replies = TakeListing();
  // Deleted before the first assertion on the reply, so that a failing one can't leave these
  // favourites to the next test.
  PlacesModel::DeleteInstance();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find("<ADD uri = \"" + standard + "\">"), std::string::npos) << replies[0];
  EXPECT_NE(replies[0].find("<ADD uri = \"" + user + "\">"), std::string::npos);
  EXPECT_EQ(replies[0].find("missing"), std::string::npos) << "a favourite without a node is left out";
  // The order names the computer node and then the user's file. The standard folder is added above
  // but has no place in the order, and neither do the other two user entries.
  const std::string order = "<ListOrder>\n<Node uri = \"kelvra:special:computer\"/>\n<Node uri = \"" + user +
                            "\"/>\n</ListOrder>\n</ChildrenList>";
  // Guards the subtraction below: a reply shorter than the expected end would wrap it round.
  ASSERT_GE(replies[0].size(), order.size());
  EXPECT_EQ(replies[0].substr(replies[0].size() - order.size()), order) << replies[0];
}

} // namespace
