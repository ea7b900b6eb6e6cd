//===- core/nodes/tests/CallbackTests.cpp ---------------------------------===//
//
// Tests of strong, weak and tagged callbacks.
//
//===----------------------------------------------------------------------===//
#include "core/nodes/Callback.h"
#include "core/nodes/MessageData.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

// Checks how callbacks hand their arguments to plain functions and how they hold user data. The
// client functions carry no state of their own, so they write into the Record that gRecord points
// at, and the fixture aims that pointer at a fresh Record for each test. The tests then read call
// counts, arguments and reference counts to tell strong from weak holding.
struct Record {
  int calls = 0;
  int32_t noticeClass = -1;
  int32_t value = -1;
  int32_t tag = -1;
  NoticeRef notice;
  const void* userData = nullptr;
};

Record* gRecord = nullptr;

void Remember(int32_t noticeClass, int32_t value, const NoticeRef& notice,
              const UserDataRef& userData) {
  ++gRecord->calls;
  gRecord->noticeClass = noticeClass;
  gRecord->value = value;
  // The notice is kept as a counted reference, so it stays alive in the record after the call.
  gRecord->notice = notice;
  // Only the raw address is stored, so recording a call does not change the use counts that the
  // tests check.
  gRecord->userData = userData.get();
}

void RememberTagged(int32_t noticeClass, int32_t value, const NoticeRef& notice, int32_t tag,
                    const UserDataRef& userData) {
  Remember(noticeClass, value, notice, userData);
  gRecord->tag = tag;
}

// Stands for a client that fails in the middle of a call.
void Throw(int32_t, int32_t, const NoticeRef&, const UserDataRef&) {
  throw std::runtime_error("client");
}

class CallbackTest : public ::testing::Test {
protected:
  void SetUp() override { gRecord = &fRecord; }
  // Cleared so that no later call can write into a record whose fixture is gone.
  void TearDown() override { gRecord = nullptr; }
  Record fRecord;
};

TEST_F(CallbackTest, StrongFormPassesEverythingAndKeepsItsData) {
  auto data = boost::shared_ptr<int>(new int(3));
  CallbackRef callback = MakeCallback(Remember, data);
  EXPECT_FALSE(callback->HoldsWeakly());
  // One count is the local's and one the callback's.
  EXPECT_EQ(data.use_count(), 2);

  NoticeRef notice = MessageData::Create(CString("n"), {});
  callback->Invoke(2, 17, notice);
  EXPECT_EQ(fRecord.calls, 1);
  EXPECT_EQ(fRecord.noticeClass, 2);
  EXPECT_EQ(fRecord.value, 17);
  EXPECT_EQ(fRecord.notice, notice);
  EXPECT_EQ(fRecord.userData, data.get());

  // The data lives as long as the callback, whoever else lets go.
  boost::weak_ptr<int> watch = data;
  data.reset();
  EXPECT_FALSE(watch.expired());
  callback.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_F(CallbackTest, EmptyCallbacksDoNothing) {
  Callback blank;
  blank.Invoke(1, 0, NoticeRef());
  // A callback object exists here, but its function is null, so Invoke must return without
  // calling.
  MakeCallback(nullptr, UserDataRef())->Invoke(1, 0, NoticeRef());
  MakeCoreCallback(nullptr, 3, UserDataRef())->Invoke(1, 0, NoticeRef());
  EXPECT_EQ(fRecord.calls, 0);
}

TEST_F(CallbackTest, WeakFormSkipsDataThatHasGone) {
  auto data = boost::shared_ptr<int>(new int(3));
  CallbackRef callback = MakeWeakCallback(Remember, data);
  EXPECT_TRUE(callback->HoldsWeakly());
  EXPECT_EQ(data.use_count(), 1); // held weakly

  callback->Invoke(1, 0, NoticeRef());
  EXPECT_EQ(fRecord.calls, 1);
  EXPECT_EQ(fRecord.userData, data.get());

  // The local was the only strong holder, so this ends the data and the next Invoke must skip the
  // client: the count stays at 1.
  data.reset();
  callback->Invoke(1, 0, NoticeRef());
  EXPECT_EQ(fRecord.calls, 1);

  MakeWeakCallback(Remember, boost::weak_ptr<void>())->Invoke(1, 0, NoticeRef()); // never set
  EXPECT_EQ(fRecord.calls, 1);
}

TEST_F(CallbackTest, CoreCallbackPassesItsTag) {
  auto data = boost::shared_ptr<int>(new int(1));
  CoreCallbackRef callback = MakeCoreCallback(RememberTagged, 42, data);
  callback->Invoke(3, 0, NoticeRef());
  EXPECT_EQ(fRecord.calls, 1);
  EXPECT_EQ(fRecord.noticeClass, 3);
  EXPECT_EQ(fRecord.tag, 42);
  EXPECT_EQ(fRecord.userData, data.get());
  EXPECT_EQ(callback->GetTag(), 42);
}

TEST_F(CallbackTest, ClientExceptionsPassThroughAndDropTheCopies) {
  auto data = boost::shared_ptr<int>(new int(1));
  NoticeRef notice = MessageData::Create(CString("n"), {});
  CallbackRef callback = MakeCallback(Throw, data);
  EXPECT_THROW(callback->Invoke(1, 0, notice), std::runtime_error);
  // Still the local and the callback: a strong copy made for the call must be released while the
  // exception unwinds.
  EXPECT_EQ(data.use_count(), 2);
  // Only the local is left, so the callback has not kept the notice.
  EXPECT_EQ(notice.use_count(), 1);
}

} // namespace
