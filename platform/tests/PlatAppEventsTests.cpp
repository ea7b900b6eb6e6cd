//===- platform/tests/PlatAppEventsTests.cpp ------------------------------===//
//
// Tests of the Apple-event layer: descriptors and lists, file items, required
// parameters, the handler table, delivery through the main queue, the launch
// event and the quit signals.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/appevents/PlatAppEvents.h"
#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoop.h"

namespace {

using namespace plat::appevents;
using plat::FourCharCode;

// Drives the Apple-event calls from the outside: builds descriptors, lists and events, reads them
// back, then sends events and checks which handler ran. Delivery tests install a handler whose
// refcon points at a local record, send or announce an event, and process queued ones with
// ProcessNext. The queue, the waiting events and the handler table outlive a single test, so the
// fixture clears them around it. Handlers have to be removed before the next test, because their
// refcons point into a finished test's stack.
std::string TempFolder() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/plat-ae-XXXXXX";
  const char* made = mkdtemp(tmpl);
  EXPECT_NE(made, nullptr);
  // made points into tmpl; the conversion to std::string copies the name before the array goes out
  // of scope.
  return made ? made : "/tmp";
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// A failed coercion comes back as an empty string, so comparing the result with a real path also
// checks that the coercion worked.
std::string PathOfItem(const AEDesc& item) {
  plat::fs::Ref ref;
  return AEGetFSRef(&item, ref) == noErr ? ref.path : std::string();
}

TEST(AEDescTest, ListsCountPutReplaceAndIndexErrors) {
  AEDescList list;
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  int32_t values[] = {10, 20, 30};
  // Index 0 appends, so the three values land at positions 1, 2 and 3.
  for (int32_t v : values)
    ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &v, sizeof v), noErr);
  int32_t replaced = 99;
  // Positions count from 1: index 2 overwrites 20 with 99 and the count stays 3. Index 5 lies past
  // the end and is refused without growing the list.
  ASSERT_EQ(AEPutPtr(&list, 2, typeSInt32, &replaced, sizeof replaced), noErr);
  EXPECT_EQ(AEPutPtr(&list, 5, typeSInt32, &replaced, sizeof replaced), errAEIllegalIndex);

  long count = 0;
  ASSERT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 3);
  std::vector<int32_t> got;
  for (long i = 1; i <= count; ++i) {
    int32_t v = 0;
    size_t size = 0;
    DescType type = 0;
    // The wildcard asks for the item as it is stored, so the type handed back is the one it was
    // put in with.
    ASSERT_EQ(AEGetNthPtr(&list, i, typeWildCard, nullptr, &type, &v, sizeof v, &size), noErr);
    EXPECT_EQ(type, typeSInt32);
    EXPECT_EQ(size, 4u);
    got.push_back(v);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{10, 99, 30}));
  AEDesc item;
  EXPECT_EQ(AEGetNthDesc(&list, 0, typeWildCard, nullptr, &item), errAEIllegalIndex);
  EXPECT_EQ(AEGetNthDesc(&list, 4, typeWildCard, nullptr, &item), errAEIllegalIndex);
  // Index 1 exists, so the error here is about the type: a number cannot be turned into a file
  // reference.
  EXPECT_EQ(AEGetNthDesc(&list, 1, typeFSRef, nullptr, &item), errAECoercionFail);

  // A copy is a value of its own.
  AEDescList copy = list;
  AEPutPtr(&copy, 0, typeSInt32, &replaced, sizeof replaced);
  // The append went to the copy, which leaves the first list at three items.
  AECountItems(&list, &count);
  EXPECT_EQ(count, 3);

  AEDesc plain;
  AECreateDesc(typeSInt32, &replaced, 4, &plain);
  // Counting needs a list; a single value is an error here and not a list of one, unlike a
  // parameter read as typeAEList.
  EXPECT_EQ(AECountItems(&plain, &count), errAEWrongDataType);
  ASSERT_EQ(AEDisposeDesc(&list), noErr);
  EXPECT_EQ(list.descriptorType, typeNull);
}

TEST(AEDescTest, FileItemsBecomeReferencesOnlyWhileTheyExist) {
  std::string dir = TempFolder();
  // The space, the percent sign and the accented letter have to survive being escaped into a file
  // URL and decoded again.
  std::string name = dir + "/a b%c é.jpg";
  Touch(name);

  AEDesc item;
  ASSERT_EQ(AECreateFileItem(name, &item), noErr);
  EXPECT_EQ(item.descriptorType, typeFileURL);
  EXPECT_EQ(PathOfItem(item), name);

  // Relative paths are taken from the current folder.
  std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  AEDesc relative;
  ASSERT_EQ(AECreateFileItem("a b%c é.jpg", &relative), noErr);
  // The folder is changed back before the item is resolved, so the check below passes only if the
  // full path was fixed when the item was made.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(PathOfItem(relative), name);

  AEDesc asRef, back;
  ASSERT_EQ(AECoerceDesc(&item, typeFSRef, &asRef), noErr);
  ASSERT_EQ(AECoerceDesc(&asRef, typeFileURL, &back), noErr);
  EXPECT_EQ(PathOfItem(back), name);

  // The URL text is unchanged, but a reference needs an existing file, so the coercion that worked
  // above now fails.
  unlink(name.c_str());
  EXPECT_EQ(AECoerceDesc(&item, typeFSRef, &asRef), errAECoercionFail);
  EXPECT_EQ(AECoerceDesc(&item, typeFSS, &asRef), errAECoercionFail);

  // In order: a scheme that is not file, a host other than this machine, an escape cut off after
  // one digit, an escaped zero byte, and a path without a leading slash.
  const char* bad[] = {"http://x/tmp", "file://otherhost/tmp", "file:///tmp%2", "file:///tmp%00x",
                       "file:tmp"};
  for (const char* url : bad) {
    AEDesc d;
    AECreateDesc(typeFileURL, url, strlen(url), &d);
    EXPECT_EQ(AECoerceDesc(&d, typeFSRef, &asRef), errAECoercionFail) << url;
  }
  rmdir(dir.c_str());
}

TEST(AppleEventTest, MissedKeywordNamesTheFirstUnreadRequiredParameter) {
  AppleEvent e;
  ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, -1, 0, &e), noErr);
  // Asks the event which parameter is still unread; key is filled only when there is one, and
  // otherwise the answer is errAEDescNotFound.
  auto missed = [&](uint32_t& key) {
    DescType type = 0;
    size_t size = 0;
    return AEGetAttributePtr(&e, keyMissedKeywordAttr, typeWildCard, &type, &key, 4, &size);
  };
  uint32_t key = 0;
  EXPECT_EQ(missed(key), errAEDescNotFound); // no parameters at all

  AEDescList files;
  AECreateList(nullptr, 0, false, &files);
  AEPutParamDesc(&e, keyDirectObject, &files);
  int32_t extra = 1;
  AEPutParamPtr(&e, FourCharCode("xtra"), typeSInt32, &extra, 4);
  // Both parameters are unread now, and the direct object, put first, is the one named.
  ASSERT_EQ(missed(key), noErr);
  EXPECT_EQ(key, keyDirectObject);

  AEDesc got;
  // Reading a parameter marks it as read, so the same question now moves on to 'xtra'.
  ASSERT_EQ(AEGetParamDesc(&e, keyDirectObject, typeAEList, &got), noErr);
  ASSERT_EQ(missed(key), noErr);
  EXPECT_EQ(key, FourCharCode("xtra"));

  // Listed as optional, the second parameter need not be read.
  AEDescList optional;
  AECreateList(nullptr, 0, false, &optional);
  uint32_t xtra = FourCharCode("xtra");
  AEPutPtr(&optional, 0, typeKeyword, &xtra, 4);
  AEPutAttributeDesc(&e, keyOptionalKeywordAttr, &optional);
  EXPECT_EQ(missed(key), errAEDescNotFound);

  EXPECT_EQ(AEGetParamDesc(&e, FourCharCode("none"), typeWildCard, &got), errAEDescNotFound);
  // A single item read as a list is a list of one.
  AEDesc item;
  AECreateFileItem("/tmp", &item);
  // Putting under a keyword already in use replaces its value: the empty list is gone, and the
  // count of 1 below comes from this item.
  AEPutParamDesc(&e, keyDirectObject, &item);
  ASSERT_EQ(AEGetParamDesc(&e, keyDirectObject, typeAEList, &got), noErr);
  long count = 0;
  AECountItems(&got, &count);
  EXPECT_EQ(count, 1);

  uint32_t cls = 0;
  ASSERT_EQ(AEGetAttributePtr(&e, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr), noErr);
  EXPECT_EQ(cls, kCoreEventClass);
}

// Delivery ----------------------------------------------------------------------

struct Seen {
  // Ids in the order the handler received them, so a test can check both which events arrived and
  // how many.
  std::vector<uint32_t> ids;
  // What Note returns for the events it handles; a test changes it to play a failing handler.
  OSErr answer = noErr;
};

// Handler shared by the delivery tests. refcon must point at a Seen that lives as long as the
// handler stays installed.
OSErr Note(const AppleEvent* e, AppleEvent*, void* refcon) {
  auto* seen = static_cast<Seen*>(refcon);
  uint32_t id = 0;
  AEGetAttributePtr(e, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
  seen->ids.push_back(id);
  return seen->answer;
}

// Never installed; it serves to show that removal with the wrong function is refused.
OSErr Other(const AppleEvent*, AppleEvent*, void*) { return noErr; }

/// Waits for the next announcement on the main queue and processes it.
OSErr ProcessNext() {
  plat::EventTypeSpec spec{plat::kEventClassAppleEvent, plat::kEventAppleEvent};
  plat::EventPtr e;
  // The wait is bounded, so a missing event gives -1, which differs from noErr and fails the test
  // instead of hanging it.
  if (plat::ReceiveNextEvent(1, &spec, 2.0, true, e) != plat::noErr)
    return -1;
  plat::EventRecord record;
  EXPECT_TRUE(plat::ConvertEventRefToEventRecord(e.get(), record));
  return AEProcessAppleEvent(record);
}

class DeliveryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Announcements in the main queue and the events they stand for are kept apart, so both are
    // emptied; a leftover of either would upset the counts.
    plat::FlushEventQueue(plat::GetMainEventQueue());
    FlushWaitingAppleEvents();
  }
  void TearDown() override {
    for (uint32_t id :
         {kAEOpenApplication, kAEOpenDocuments, kAEQuitApplication, kAEPrintDocuments})
      AERemoveEventHandler(kCoreEventClass, id, nullptr, false);
    // The wildcard entry is separate from those of the four ids. Results are ignored because a
    // test installs just some of these handlers.
    AERemoveEventHandler(kCoreEventClass, typeWildCard, nullptr, false);
    FlushWaitingAppleEvents();
  }
};

TEST_F(DeliveryTest, QueuedEventsReachTheirHandlerThroughTheMainQueue) {
  Seen seen;
  ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, Note, &seen, false), noErr);
  AppleEvent e;
  AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, -1, 0, &e);
  ASSERT_EQ(AESend(&e, nullptr, kAENoReply, 0, 0, nullptr, nullptr), noErr);
  // Sending without a reply only queues: the event waits until ProcessNext picks up its
  // announcement.
  EXPECT_EQ(WaitingAppleEvents(), 1u);
  EXPECT_EQ(ProcessNext(), noErr);
  EXPECT_EQ(seen.ids, std::vector<uint32_t>{kAEOpenDocuments});
  EXPECT_EQ(WaitingAppleEvents(), 0u);

  // Without a handler the event is not handled.
  AECreateAppleEvent(kCoreEventClass, kAEPrintDocuments, nullptr, -1, 0, &e);
  AESend(&e, nullptr, kAENoReply, 0, 0, nullptr, nullptr);
  // The event was taken from the queue normally; the error tells that no entry in the table
  // matched it.
  EXPECT_EQ(ProcessNext(), errAEEventNotHandled);
}

TEST_F(DeliveryTest, HandlerErrorsReachTheSenderInTheReply) {
  Seen seen;
  seen.answer = errAEEventNotHandled;
  AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, Note, &seen, false);
  AppleEvent e, reply;
  AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, -1, 0, &e);
  // Waiting for a reply runs the handler inside AESend, so no ProcessNext is needed. AESend itself
  // succeeds, and the handler's error travels in the reply's keyErrorNumber.
  ASSERT_EQ(AESend(&e, &reply, kAEWaitReply, 0, 0, nullptr, nullptr), noErr);
  int32_t code = 0;
  ASSERT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &code, 4, nullptr), noErr);
  EXPECT_EQ(code, errAEEventNotHandled);

  seen.answer = noErr;
  ASSERT_EQ(AESend(&e, &reply, kAEWaitReply, 0, 0, nullptr, nullptr), noErr);
  // Success leaves no error number at all, and the reused reply does not keep the one from the
  // first send.
  EXPECT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &code, 4, nullptr),
            errAEDescNotFound);
  EXPECT_EQ(seen.ids.size(), 2u);
}

TEST_F(DeliveryTest, HandlerTableReplacesAndFallsBackToTheWildcard) {
  Seen first, second, any;
  AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, Note, &first, false);
  AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, Note, &second, false);
  AEInstallEventHandler(kCoreEventClass, typeWildCard, Note, &any, false);
  AppleEvent e, reply;
  AECreateAppleEvent(kCoreEventClass, kAEOpenApplication, nullptr, -1, 0, &e);
  AESend(&e, &reply, kAEWaitReply, 0, 0, nullptr, nullptr);
  // A second install for the same class and id takes the place of the first, so the one event
  // reaches second alone.
  EXPECT_TRUE(first.ids.empty());
  EXPECT_EQ(second.ids.size(), 1u);

  // The function given must match the installed one, so this refusal leaves second's entry in
  // place for the next line to remove.
  EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, kAEOpenApplication, Other, false),
            errAEHandlerNotFound);
  EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, kAEOpenApplication, Note, false), noErr);
  AESend(&e, &reply, kAEWaitReply, 0, 0, nullptr, nullptr);
  // One id and not two: the first send had an exact match and skipped the wildcard, which took
  // over once that entry was gone.
  EXPECT_EQ(any.ids, std::vector<uint32_t>{kAEOpenApplication});
}

TEST_F(DeliveryTest, CommandLineFilesBecomeOneOpenDocumentsEvent) {
  struct Opened {
    std::vector<std::string> urls;
    uint32_t id = 0;
  } opened;
  // The lambda captures nothing, so it converts to a plain handler function; its state comes in
  // through refcon.
  auto handler = [](const AppleEvent* e, AppleEvent*, void* refcon) -> OSErr {
    auto* o = static_cast<Opened*>(refcon);
    AEGetAttributePtr(e, keyEventIDAttr, typeType, nullptr, &o->id, 4, nullptr);
    AEDescList list;
    // An event without a direct object has its id recorded and leaves urls empty.
    if (AEGetParamDesc(e, keyDirectObject, typeAEList, &list) != noErr)
      return noErr;
    long n = 0;
    AECountItems(&list, &n);
    for (long i = 1; i <= n; ++i) {
      char buffer[512] = {};
      size_t size = 0;
      AEGetNthPtr(&list, i, typeFileURL, nullptr, nullptr, buffer, sizeof buffer - 1, &size);
      o->urls.emplace_back(buffer, size);
    }
    return noErr;
  };
  AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, handler, &opened, false);
  AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, handler, &opened, false);

  // The program name and the option before "--" are not files. After "--" a leading dash no longer
  // marks an option, so "-two.jpg" is opened.
  const char* argv[] = {"kelvra", "-resetprefs", "/a/one.jpg", "--", "-two.jpg", "/b/three"};
  ASSERT_EQ(LaunchEventsFromCommandLine(6, argv), noErr);
  ASSERT_EQ(ProcessNext(), noErr);
  EXPECT_EQ(opened.id, kAEOpenDocuments);
  std::string cwd = std::filesystem::current_path().string();
  // Order is kept, and the relative name is completed with the current folder.
  EXPECT_EQ(opened.urls,
            (std::vector<std::string>{"file:///a/one.jpg", "file://" + cwd + "/-two.jpg",
                                      "file:///b/three"}));

  // Cleared so that the id checked below cannot be left over from the first launch.
  opened = Opened();
  const char* bare[] = {"kelvra", "-x"};
  ASSERT_EQ(LaunchEventsFromCommandLine(2, bare), noErr);
  ASSERT_EQ(ProcessNext(), noErr);
  // With no file named, the launch becomes an open-application event.
  EXPECT_EQ(opened.id, kAEOpenApplication);
}

TEST_F(DeliveryTest, TermAndIntSignalsArriveAsQuitEvents) {
  Seen seen;
  AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, Note, &seen, false);
  // This has to come before the signals are raised, since their default action ends the process.
  ASSERT_TRUE(InstallQuitSignalHandlers());
  // Both signals are raised before either is processed, so the second must not be merged into the
  // first.
  raise(SIGTERM);
  raise(SIGINT);
  EXPECT_EQ(ProcessNext(), noErr);
  EXPECT_EQ(ProcessNext(), noErr);
  EXPECT_EQ(seen.ids, (std::vector<uint32_t>{kAEQuitApplication, kAEQuitApplication}));
  // TearDown does not cover the signal handlers, so the test puts them back itself.
  RemoveQuitSignalHandlers();
}

} // namespace
