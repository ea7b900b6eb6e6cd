// The intake of client messages: sequence numbers and header flags, the
// parser's rules (last request element wins, children only after their
// parent, bounds), request ids that go down, the answers given at once
// and the handler's worker (order, pause, failures). Replies are caught by
// a sink in place of the link.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "application/browser/ExportServices.h"
#include "application/webpanels/AppHandler.h"
#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "application/webpanels/RequestManager.h"
#include "application/webpanels/RequestManagerTesting.h"

using namespace KelvraUI;
using Tarvo::CString;

namespace {

// Replies caught so far as pairs of client and text, in order of arrival. Workers add to it while
// the test reads, so every access holds the mutex.
struct Replies {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, std::string>> all;
} gReplies;

// Runs on whichever thread sends the reply: the test's own for answers given at once, a worker's
// for queued requests. The notification wakes Await to count again.
void Catch(const CString& client, const std::string& text) {
  std::lock_guard<std::mutex> hold(gReplies.mutex);
  gReplies.all.emplace_back(client.UTF8String(), text);
  gReplies.changed.notify_all();
}

// Each test starts with no clients, fixed settings and an empty reply list. The tests send
// numbered messages through the real intake and compare what the sink caught. In TearDown the
// manager is reset before the sink is removed, so replies sent until then still end up in Catch.
class Intake : public ::testing::Test {
protected:
  void SetUp() override {
    ResetRequestManagerForTesting();
    RequestManager::SetReplySink(&Catch);
    RemotePanelSettings settings;
    settings.labelNames = {"Red", "Yellow", "Green", "Blue", "Purple"};
    // These two names are what kScriptsAnswer expects, Old as disabled and New as enabled; change
    // them together.
    settings.disabledScripts = {"Old"};
    settings.permittedStartupScripts = {"New"};
    RequestManager::SetSettings(settings);
    std::lock_guard<std::mutex> hold(gReplies.mutex);
    gReplies.all.clear();
  }
  void TearDown() override {
    ResetRequestManagerForTesting();
    RequestManager::SetReplySink(nullptr);
  }
  // Dispatches on the calling thread, so an answer given at once is in the list when this returns.
  // Queued requests are answered later and need Await.
  static void Send(const char* client, int32_t number, const std::string& body, bool mkStart = false,
                   bool relaunch = false) {
    RemotePanelMessage message;
    message.sender = CString(client);
    message.number = number;
    message.mkStart = mkStart;
    message.relaunchKV = relaunch;
    message.body = body;
    RequestManager::DispatchClientMessage(message);
  }
  /// Waits until n replies have come (a guard of a minute keeps a broken
  /// worker from hanging the run).
  static std::vector<std::pair<std::string, std::string>> Await(size_t n) {
    std::unique_lock<std::mutex> hold(gReplies.mutex);
    // The predicate is checked before waiting, so replies that are already there are not missed.
    // After a timeout the list may be shorter than n, and it may also be longer, so callers check
    // the size where it matters.
    gReplies.changed.wait_for(hold, std::chrono::seconds(60), [n] { return gReplies.all.size() >= n; });
    return gReplies.all;
  }
  // Takes a copy without waiting, for answers given at once and for checks that nothing more has
  // come.
  static std::vector<std::pair<std::string, std::string>> Now() {
    std::lock_guard<std::mutex> hold(gReplies.mutex);
    return gReplies.all;
  }
  // The number the client's next message must carry. An unknown client fails the test and gives 0.
  static int32_t Expected(const char* client) {
    int32_t next = 0;
    EXPECT_TRUE(RequestManager::HasClient(CString(client), &next));
    return next;
  }
};

// Handy as a probe: the answer depends on nothing but the settings made in SetUp.
constexpr const char kScripts[] = "<RequestStartupScripts/>";
constexpr const char kScriptsAnswer[] =
    "<StartupScripts>\n\t<Scripts>\n\t\t<Script name = \"Old\" status=\"disabled\"/>\n"
    "\t\t<Script name = \"New\" status=\"enabled\"/>\n\t</Scripts>\n</StartupScripts>";

TEST_F(Intake, FirstMessageNeedsNumberTwoOrMKStart) {
  // A new client is expected to begin at 2, so 5 is out of step. The message is not run and the
  // expected number stays at 2.
  Send("a", 5, kScripts);
  EXPECT_EQ(Now(), (std::vector<std::pair<std::string, std::string>>{{"a", kReInitDocument}}))
      << "no flag: told to start over, yet the handler exists";
  EXPECT_EQ(Expected("a"), 2);
  Send("a", 5, kScripts, false, true);
  EXPECT_EQ(Now().size(), 1u) << "RelaunchKV: nothing answered";
  // MKStart makes the intake take the sender's own number as the new start: 6 is accepted and 7
  // comes next.
  Send("a", 6, kScripts, true);
  EXPECT_EQ(Expected("a"), 7) << "MKStart: accepted";
  EXPECT_EQ(Await(2)[1].second, kScriptsAnswer);
}

TEST_F(Intake, RepeatedNumberGetsReInitAndKeepsTheExpectedNumber) {
  Send("b", 2, kScripts);
  Send("b", 7, kScripts, true);
  // Both worker answers must be in before the repeat is sent, or a late one could take the place
  // of the ReInit at the end of the list.
  Await(2);
  Send("b", 7, kScripts);
  EXPECT_EQ(Now().back().second, "<ReInit>dummy</ReInit>");
  EXPECT_EQ(Expected("b"), 8);
  // With RelaunchKV the same repeat is dropped silently: still three replies, and still 8
  // expected.
  Send("b", 7, kScripts, false, true);
  EXPECT_EQ(Now().size(), 3u);
  EXPECT_EQ(Expected("b"), 8);
}

TEST_F(Intake, MiniKvStartIsAnsweredAtOnceWithThePreferences) {
  Send("c", 2, "<MiniKvStart hostKTid=\"host-1\" useExistingWindow=\"true\"/>", true);
  const auto replies = Now();
  ASSERT_EQ(replies.size(), 1u) << "answered on the intake's thread, not queued";
  EXPECT_EQ(replies[0].second,
            "<Preferences>\n\t<label key=\"Label1\" value=\"Red\"/>\n\t<label key=\"Label2\" value=\"Yellow\"/>\n"
            "\t<label key=\"Label3\" value=\"Green\"/>\n\t<label key=\"Label4\" value=\"Blue\"/>\n"
            "\t<label key=\"Label5\" value=\"Purple\"/>\n</Preferences>");
}

TEST_F(Intake, OnlyTheLastRequestElementOfADocumentRuns) {
  // A handler made directly, outside the manager: ParseRequest leaves its result in currentRequest
  // and these tests look at it there, without sending a message.
  AppHandler handler(CString("d"));
  handler.ParseRequest("<r><GetChildren uri=\"kelvra:x\" requestId=\"4\"/><OpenNode uri=\"kelvra:y\"/></r>");
  ASSERT_TRUE(handler.currentRequest);
  EXPECT_EQ(handler.currentRequest->kind, kOpenNode);
  EXPECT_EQ(handler.currentRequest->requestId, 0u) << "requestId is read on GetChildren only";
  EXPECT_EQ(handler.currentRequest->uri.UTF8String(), "kelvra:y");
}

TEST_F(Intake, ChildElementsFillTheRequestMadeLast) {
  AppHandler handler(CString("e"));
  // A member belongs to the infoset before it, so "name" goes to "item" and "lost" to none. The
  // unknown infoset "odd" is kept with kind 0 instead of being skipped.
  handler.ParseRequest(
      "<GetChildren uri=\"u\" isSearch=\"True\" limit=\"30\"><member name=\"lost\"/>"
      "<infoset name=\"thumbnail\"/><infoset name=\"item\"/><member name=\"name\"/><infoset name=\"odd\"/>"
      "</GetChildren>");
  auto request = boost::dynamic_pointer_cast<GetChildrenRequest>(handler.currentRequest);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->searchMode, 0) << "only \"true\" is true";
  EXPECT_EQ(request->limit, 30u);
  ASSERT_EQ(request->infosets.size(), 3u);
  EXPECT_EQ(request->infosets[0]->kind, 7);
  EXPECT_TRUE(request->infosets[0]->members.empty()) << "a member before any infoset is ignored";
  EXPECT_EQ(request->infosets[1]->members, std::list<CString>{CString("name")});
  EXPECT_EQ(request->infosets[2]->kind, 0);

  // A node element adds both its kelvraUri and its uri, while childNode adds just its kelvraUri,
  // so "e" is missing. Costs are added per node element and not for childNode: four URIs stand
  // beside two costs, and the lists can't be walked in step.
  handler.ParseRequest("<BatchRequestCacheUpdate><infoset name=\"thumbnail\"/>"
                       "<node kelvraUri=\"a\" uri=\"b\" cost=\"5\"/><node uri=\"c\"/><childNode kelvraUri=\"d\" uri=\"e\"/>"
                       "</BatchRequestCacheUpdate>");
  ASSERT_TRUE(handler.currentRequest);
  EXPECT_EQ(handler.currentRequest->nodeUris,
            (std::list<CString>{CString("a"), CString("b"), CString("c"), CString("d")}));
  EXPECT_EQ(handler.currentRequest->nodeCosts, (std::list<int32_t>{0, 0})) << "cost 5 counts as 0; none is 0";
}

TEST_F(Intake, AttributeRules) {
  AppHandler handler(CString("f"));
  struct Case {
    const char* document;
    int32_t kind;
  };
  // A kind of -1 stands for no request at all. A missing action and an unknown one differ:
  // ManageFavorite without an action appends, with "sideways" it inserts after.
  const Case kinds[] = {{"<ManageFavorite uri=\"u\"/>", kFavoriteAppend},
                        {"<ManageFavorite action=\"remove\"/>", kFavoriteRemove},
                        {"<ManageFavorite action=\"insertBefore\"/>", kFavoriteInsertBefore},
                        {"<ManageFavorite action=\"sideways\"/>", kFavoriteInsertAfter},
                        {"<ManageCollection action=\"add\"/>", kCollectionAdd},
                        {"<ManageCollection/>", kCollectionRemove},
                        {"<DadiZizu/>", kFileInfo},
                        {"<Unknown/>", -1}};
  for (const Case& c : kinds) {
    // A document that makes no request leaves the previous one in place, so without the reset the
    // Unknown case would find the request of the case before it.
    handler.currentRequest.reset(); // as the intake does before each message
    handler.ParseRequest(c.document);
    if (c.kind < 0)
      EXPECT_FALSE(handler.currentRequest) << c.document;
    else if (handler.currentRequest)
      EXPECT_EQ(handler.currentRequest->kind, c.kind) << c.document;
    else
      ADD_FAILURE() << c.document;
  }
  handler.ParseRequest("<ManageFavorite/>");
  EXPECT_EQ(handler.currentRequest->uri.UTF8String(), "kelvra:favorites:/");
  // Case is ignored here, unlike for isSearch above: "TRUE" counts as true, though "yes" does not.
  handler.ParseRequest("<ExecuteMenuCommand cmdID=\"x\" exitStealthMode=\"TRUE\" bringKelvraToFront=\"yes\"/>");
  auto menu = boost::dynamic_pointer_cast<ExecuteMenuCommandRequest>(handler.currentRequest);
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->exitStealthMode);
  EXPECT_FALSE(menu->bringKelvraToFront);
  // The new name is percent-decoded while parsing, so the request already holds the plain text.
  handler.ParseRequest("<RenameNode uri=\"u\" name=\"a%20b.jpg\"/>");
  EXPECT_EQ(handler.currentRequest->argument.UTF8String(), "a b.jpg");
  handler.ParseRequest("<VerifyExternalChanges origId=\"3\" preload=\"no\"/>");
  EXPECT_TRUE(handler.currentRequest->canChangeSlide) << "preload counts by its presence";
}

TEST_F(Intake, RequestsOverTheBoundsAreRefusedWhole) {
  AppHandler handler(CString("g"));
  handler.ParseRequest("<GetChildren uri=\"" + std::string(kMaxRequestUriBytes + 1, 'u') + "\"/>");
  EXPECT_FALSE(handler.currentRequest);
  handler.ParseRequest("<GetChildren uri=\"u\" limit=\"100001\"/>");
  EXPECT_FALSE(handler.currentRequest);
  std::string many = "<OpenNodeList>";
  // The <= makes one node more than the bound allows. The request begun by OpenNodeList must then
  // be dropped as a whole, not cut to the permitted length.
  for (size_t i = 0; i <= kMaxRequestNodes; ++i)
    many += "<node uri=\"n\"/>";
  handler.ParseRequest(many + "</OpenNodeList>");
  EXPECT_FALSE(handler.currentRequest);
  handler.ParseRequest("<GetChildren uri=\"u\" limit=\"100000\"/>");
  EXPECT_TRUE(handler.currentRequest) << "the bounds themselves are allowed";
  handler.ParseRequest("<OpenNode uri=\"u\"><broken");
  EXPECT_TRUE(handler.currentRequest) << "what came before the XML error stands";
  // Cleared so that the next check can't see an older request. Either outcome passes there: the
  // parser may refuse the document or leave the entity's text out.
  handler.currentRequest.reset();
  handler.ParseRequest("<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><OpenNode uri=\"&e;\"/>");
  if (handler.currentRequest)
    EXPECT_TRUE(handler.currentRequest->uri.IsEmpty()) << "external entities are never read";
}

TEST_F(Intake, LowerRequestIdCancelsTheOpenListingsFirst) {
  // The message numbers go up as they must while the request ids fall from 9 to 5. Both listings
  // are still answered, in order; the URI leads nowhere, so each reply is a single document that
  // is start and end at once.
  Send("h", 2, "<GetChildren requestId=\"9\" uri=\"kelvra:none:\"/>");
  Send("h", 3, "<GetChildren requestId=\"5\" uri=\"kelvra:none:\"/>");
  const auto replies = Await(2);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].second, "<ChildrenList uri = \"kelvra:none:\" requestId = \"9\" start= \"true\" end = \"true\" "
                               "exists = \"false\">\n</ChildrenList>");
  EXPECT_NE(replies[1].second.find("requestId = \"5\""), std::string::npos);
  uint64_t last = 0;
  // The remembered id follows the newest request down to 5 instead of keeping the highest one
  // seen.
  RequestManager::WithHandler(CString("h"), [&last](AppHandler& h) { last = h.lastRequestId; });
  EXPECT_EQ(last, 5u);
}

TEST_F(Intake, CancelAllRequestsDropsTheHandler) {
  Send("i", 2, kScripts);
  // The first answer has to arrive before the cancel, which could otherwise drop the request while
  // it is still queued.
  Await(1);
  Send("i", 3, "<CancelAllRequests/>");
  EXPECT_FALSE(RequestManager::HasClient(CString("i")));
  // 9 fits neither the old count, which would go on at 4, nor a new one.
  Send("i", 9, kScripts);
  EXPECT_EQ(Now().back().second, kReInitDocument) << "a fresh handler expects 2 again";
  EXPECT_EQ(Expected("i"), 2);
}

TEST_F(Intake, RequestsOfOneClientRunInOrderAndPauseHoldsThem) {
  Send("j", 2, kScripts);
  Send("j", 3, "<RequestPublishPresets/>");
  const auto replies = Await(2);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].second, kScriptsAnswer);
  EXPECT_EQ(replies[1].second.rfind("<PublishPresets>", 0), 0u);

  RequestManager::PauseAll();
  Send("j", 4, kScripts);
  // Gives a worker that ignored the pause time to show itself; without the wait the check could
  // pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Now().size(), 2u) << "paused: queued, not run";
  // The purge notice also sets the paused workers going: ResumeAll is not called here, yet the
  // held request is answered. The notice comes first, so a client hears of the purge before any
  // newer answer.
  RequestManager::NotifyPurgeAll();
  const auto after = Await(4);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2].second, kPurgeAllDocument);
  EXPECT_EQ(after[3].second, kScriptsAnswer);
}

TEST_F(Intake, TerminateStopsEveryoneAndNotifyQuitTellsThem) {
  Send("k", 2, kScripts);
  Send("l", 2, kScripts);
  Await(2);
  // Terminate drops the handlers, but the clients' names outlive them: NotifyQuit still reaches k
  // and l.
  RequestManager::Terminate();
  EXPECT_EQ(RequestManager::ClientCount(), 0u);
  Send("k", 3, kScripts);
  EXPECT_EQ(RequestManager::ClientCount(), 0u) << "nothing is taken in after Terminate";
  RequestManager::NotifyQuit();
  const auto replies = Now();
  ASSERT_EQ(replies.size(), 4u);
  // The first two replies come from two workers and may arrive in either order, so just the quit
  // notices are compared by position.
  EXPECT_EQ(replies[2], (std::pair<std::string, std::string>{"k", kKvQuitDocument}));
  EXPECT_EQ(replies[3], (std::pair<std::string, std::string>{"l", kKvQuitDocument}));
}

TEST_F(Intake, TerminateWhileWorkersRunEndsThemAllAndNothingFollows) {
  // Three clients with 100 requests each, numbered 2 to 101, and no Await, so Terminate meets
  // queues that may still be partly full. How many answers got out is left open, up to all 300;
  // what counts is that the number no longer grows.
  for (int i = 0; i < 100; ++i)
    for (const char* client : {"m", "n", "o"})
      Send(client, 2 + i, kScripts);
  RequestManager::Terminate();
  const size_t after = Now().size();
  EXPECT_LE(after, 300u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Now().size(), after) << "no worker runs after Terminate";
}

TEST_F(Intake, AQueueHoldsAThousandRequestsAtMost) {
  RequestManager::PauseAll();
  // The client has to exist before its worker can be paused. Whether this first request is still
  // queued or already answered doesn't matter, as the 1100 that follow fill the queue either way.
  Send("p", 2, kScripts);
  RequestManager::PauseAll(); // the new client's worker too
  for (int i = 0; i < 1100; ++i)
    Send("p", 3 + i, kScripts);
  size_t queued = 0;
  // Read while the worker is paused, so nothing drains the queue during the count. The surplus
  // requests are dropped and the queue stays at its bound.
  RequestManager::WithHandler(CString("p"), [&queued](AppHandler& h) { queued = h.QueuedCount(); });
  EXPECT_EQ(queued, kMaxQueuedRequests);
  RequestManager::ResumeAll();
}

TEST(RemoteRenameNames, PlainLeavesOnly) {
  for (const char* bad : {"", ".", "..", "x/../y", "a/b"})
    EXPECT_FALSE(IsAcceptableLeafName(bad)) << bad;
  // The length is passed explicitly to keep the zero byte; built from the literal alone, the
  // string would end after "a" and test something else.
  EXPECT_FALSE(IsAcceptableLeafName(std::string("a\0b", 3)));
  EXPECT_TRUE(IsAcceptableLeafName("b.CR2"));
  // Leading dots are fine: "." and ".." are refused as whole names, not as beginnings.
  EXPECT_TRUE(IsAcceptableLeafName("...a"));
}

} // namespace

TEST_F(Intake, ThePublishServicesAreTheExportPanelsServices) {
  // The names are reset before the folder is made, so that the request looks at the installed
  // services afresh. The folder mail_Upload must come back as the service "mail", without its
  // ending.
  ResetExportServiceNames();
  std::filesystem::create_directories(std::filesystem::path(GetInstalledExportServicesFolder()) /
                                      "mail_Upload");
  Send("s", 2, "<RequestPublishServices/>");
  EXPECT_EQ(Await(1).back().second, "<PublishServices>\n\t<Service name = \"mail\"/>\n</PublishServices>");
  // Reset again so that the names found here don't carry over into later tests.
  ResetExportServiceNames();
}
