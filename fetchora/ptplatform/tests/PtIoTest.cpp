//===- fetchora/ptplatform/tests/PtIoTest.cpp -----------------------------===//
//
// Asynchronous file I/O: admission by priority, the file pool and file devices.
//
//===----------------------------------------------------------------------===//
#include "TestUtil.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtIoDevice.h"
#include "fetchora/ptplatform/public/includes/PtSemaphore.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The value is the byte count for "completed", the error number for "failed" and 0 for
// "cancelled". The request pointer serves for comparison and does not keep the request alive.
struct Event {
  std::string kind;
  PtIoRequest* request;
  int value;
};

// Records every notification and posts a semaphore after each.
class Recorder : public PtIoNotify {
public:
  void completed(PtIoRequest* r, int bytes) override { record({"completed", r, bytes}); }
  void cancelled(PtIoRequest* r) override { record({"cancelled", r, 0}); }
  void failed(PtIoRequest* r, const PtExSystem& e) override { record({"failed", r, e.error}); }

  // Each wait uses up one post, so n counts the notifications not yet waited for, not the total so
  // far.
  void waitFor(int n) {
    for (int i = 0; i < n; ++i)
      arrived.wait();
  }
  // Hands out a copy made under the lock, so a test can walk through it while pool threads go on
  // recording.
  std::vector<Event> events() {
    std::lock_guard<std::mutex> g(lock);
    return log;
  }

  int throwOnce = 0; // 1: a PtException, 2: a standard exception, 3: anything else

private:
  void record(Event e) {
    int toThrow;
    {
      std::lock_guard<std::mutex> g(lock);
      log.push_back(e);
      // Read and cleared under the lock, so one setting makes exactly one notification throw even
      // when several threads record at once.
      toThrow = std::exchange(throwOnce, 0);
    }
    // Posted before any throw, or a test waiting for this notification would hang. The waiter may
    // therefore run while the exception is still on its way out.
    arrived.post();
    if (toThrow == 1)
      throw PtExSystem(EIO, PT_WHERE, nullptr);
    if (toThrow == 2)
      throw std::runtime_error("receiver broke");
    if (toThrow == 3)
      throw 42;
  }

  std::mutex lock;
  std::vector<Event> log;
  PtSemaphore arrived{0};
};

// A device whose issued requests wait for the test to complete them.
class ManualDevice : public PtIoDevice {
public:
  explicit ManualDevice(int limit) : PtIoDevice(limit, limit) {}
  // Entries are added in the order of issue and never removed, so an index is a position in that
  // order.
  std::vector<PtIoRequest*> issued;
  // Error number for the next issue to throw, 0 for none. The throw clears it and comes before the
  // push_back, so just one request fails and it never appears in issued.
  int failNextIssue = 0;

protected:
  void issueRead_(PtIoRequest* r) override { issue(r); }
  void issueWrite_(PtIoRequest* r) override { issue(r); }

private:
  void issue(PtIoRequest* r) {
    if (failNextIssue)
      throw PtExSystem(std::exchange(failNextIssue, 0), PT_WHERE, nullptr);
    issued.push_back(r);
  }
};

// Gives each test a pool of two threads. TearDown shuts the pool down in any case, so a test that
// does this itself has to start it again.
class FilePool : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(PtIoFileInit(2), 2); }
  void TearDown() override { PtIoFileUninit(); }
  TempFolder tmp;
};

// Only prepares the request and leaves the submitting to the caller, so it serves for writes as
// well as reads.
PtSmartPointer<PtIoRequest> readAt(PtIoNotify* n, int size, std::int64_t offset,
                                   PtIoRequest::ReqPri p = PtIoRequest::PriorityNormal) {
  PtSmartPointer<PtIoRequest> r = PtIoRequest::Create(n, size, p);
  r->offset = offset;
  return r;
}

} // namespace

TEST(PtIoDevice, IssuesWaitingRequestsByPriority) {
  PtSmartPointer<Recorder> notify(new Recorder);
  PtSmartPointer<ManualDevice> device(new ManualDevice(2));
  const PtIoRequest::ReqPri priorities[] = {
      PtIoRequest::PriorityNormal, PtIoRequest::PriorityNormal, PtIoRequest::PriorityNormal,
      PtIoRequest::PriorityLow, PtIoRequest::PriorityHigh};
  // Bare pointers: r goes out of scope in each round, so they may be dereferenced only while the
  // device holds the request and merely compared after that.
  std::vector<PtIoRequest*> submitted;
  for (auto p : priorities) {
    PtSmartPointer<PtIoRequest> r = PtIoRequest::Create(notify.get(), 16, p);
    submitted.push_back(r.get());
    device->read(r); // the device keeps the request alive
  }
  // With a limit of 2, the first two requests are issued at once and the other three wait,
  // whatever their priority.
  ASSERT_EQ(device->issued.size(), 2u);
  EXPECT_EQ(device->issued[0], submitted[0]);
  EXPECT_EQ(device->issued[1], submitted[1]);
  EXPECT_FALSE(submitted[2]->issued);

  // Each completion admits the next: priority 2, then the last 1, then 0.
  const std::vector<PtIoRequest*> expected = {submitted[0], submitted[1], submitted[4],
                                              submitted[2], submitted[3]};
  // The issued list grows while the loop runs. Completing submitted[0] admits submitted[4], whose
  // high priority beats the earlier submitted[2]; completing submitted[1] admits submitted[2];
  // completing submitted[4] admits the low submitted[3].
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_GT(device->issued.size(), i);
    EXPECT_EQ(device->issued[i], expected[i]) << "issue " << i;
    device->completeRequest_(device->issued[i], 0, 16);
  }
  EXPECT_EQ(device->issued.size(), 5u);
  const auto events = notify->events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[2].request, submitted[4]);
  // The one count left is the test's own pointer, so every completed request has let go of the
  // device.
  EXPECT_EQ(device->getRefCount(), 1) << "a completed request still holds the device";
}

TEST(PtIoDevice, FailuresToIssue) {
  PtSmartPointer<Recorder> notify(new Recorder);
  PtSmartPointer<ManualDevice> device(new ManualDevice(1));

  // Issued at submission: the exception reaches the caller, nothing stays held.
  PtSmartPointer<PtIoRequest> r1 =
      PtIoRequest::Create(notify.get(), 4, PtIoRequest::PriorityNormal);
  // No request is outstanding, so write issues r1 directly and the exception passes through it.
  // The slot must be given back too: with a limit of 1, request a could not be issued below
  // otherwise.
  device->failNextIssue = ENOMEM;
  EXPECT_THROW(device->write(r1), PtExSystem);
  EXPECT_EQ(r1->getRefCount(), 1);
  EXPECT_EQ(device->getRefCount(), 1);

  // Admitted later: completed at once as failed, and the next one still runs.
  PtSmartPointer<PtIoRequest> a = PtIoRequest::Create(notify.get(), 4, PtIoRequest::PriorityNormal);
  PtSmartPointer<PtIoRequest> b = PtIoRequest::Create(notify.get(), 4, PtIoRequest::PriorityNormal);
  PtSmartPointer<PtIoRequest> c = PtIoRequest::Create(notify.get(), 4, PtIoRequest::PriorityNormal);
  device->write(a);
  device->write(b);
  device->write(c);
  // Set while a is out and b and c wait, so it hits b. Completing a admits b, whose issue throws
  // EBADF; b ends as failed, which frees the slot for c, and issued holds a and c.
  device->failNextIssue = EBADF;
  device->completeRequest_(a.get(), 0, 4);
  ASSERT_EQ(device->issued.size(), 2u);
  EXPECT_EQ(device->issued[1], c.get());
  const auto events = notify->events();
  // b fails inside a's completion, before a's own notification.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, "failed");
  EXPECT_EQ(events[0].request, b.get());
  EXPECT_EQ(events[0].value, EBADF);
  EXPECT_EQ(events[1].request, a.get());
  EXPECT_TRUE(b->done);
  // Finishes the last outstanding request, so that no reference between it and the device is left
  // behind.
  device->completeRequest_(c.get(), 0, 4);
}

TEST(PtIoDevice, CancelledRequestReportsCancelled) {
  PtSmartPointer<Recorder> notify(new Recorder);
  PtSmartPointer<ManualDevice> device(new ManualDevice(1));
  PtSmartPointer<PtIoRequest> r = PtIoRequest::Create(notify.get(), 4, PtIoRequest::PriorityNormal);
  device->read(r);
  // The flag outranks the error: the request completes with EIO, yet it is reported as cancelled
  // and not as failed.
  r->cancelled = true;
  device->completeRequest_(r.get(), EIO, 0);
  ASSERT_EQ(notify->events().size(), 1u);
  EXPECT_EQ(notify->events()[0].kind, "cancelled");
}

TEST(PtIoDevice, RequestLimits) {
  // Requests in this test are never submitted, so they can do without a receiver. A negative size
  // is refused, while 0 is the smallest one accepted.
  EXPECT_THROW(PtIoRequest::Create(nullptr, -1, PtIoRequest::PriorityNormal), PtExSystem);
  PtSmartPointer<PtIoRequest> empty = PtIoRequest::Create(nullptr, 0, PtIoRequest::PriorityHigh);
  EXPECT_EQ(empty->capacity, 0u);
  PtSmartPointer<PtIoRequest> r = PtIoRequest::Create(nullptr, 3, PtIoRequest::PriorityHigh);
  EXPECT_EQ(r->length, 3u);
  // The buffer begins at the first byte after the request object, so it has no lifetime of its own
  // and must not be freed separately.
  EXPECT_EQ(r->data, reinterpret_cast<unsigned char*>(r.get() + 1));
}

TEST(PtIoPool, NeverMoreThanEightThreads) {
  // The result is the number of threads in the pool, not the number asked for: 20 is cut to 8, and
  // 0 gives a pool without threads that can still be shut down.
  EXPECT_EQ(PtIoFileInit(20), 8);
  EXPECT_EQ(PtIoFileThreadCount(), 8);
  PtIoFileUninit();
  EXPECT_EQ(PtIoFileThreadCount(), 0);
  EXPECT_EQ(PtIoFileInit(0), 0);
  PtIoFileUninit();
}

TEST_F(FilePool, ReadsWritesAndShortReads) {
  const std::string name = tmp.file("data.bin");
  WriteFile(name, std::string(200, 'a'));
  PtSmartPointer<PtIoDeviceFile> file =
      PtIoDeviceFile::Create(U16(name).data(), PtIoDeviceFile::OpenOrCreate);
  EXPECT_EQ(file->getSize(), 200);
  PtSmartPointer<Recorder> notify(new Recorder);

  PtSmartPointer<PtIoRequest> w = PtIoRequest::Create(notify.get(), 5, PtIoRequest::PriorityNormal);
  std::memcpy(w->data, "HELLO", 5);
  // The write covers bytes 10 to 14 of the existing 200, so the file keeps its size and the read
  // at 160 still finds 200 - 160 = 40 bytes.
  w->offset = 10;
  file->write(w);
  // Waiting here fixes the order of the events. With two threads, the read might otherwise
  // complete before the write.
  notify->waitFor(1);
  PtSmartPointer<PtIoRequest> r = readAt(notify.get(), 100, 160); // 40 bytes before the end
  file->read(r);
  notify->waitFor(1);

  const auto events = notify->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, "completed");
  EXPECT_EQ(events[0].value, 5);
  EXPECT_EQ(events[1].kind, "completed");
  // Reading over the end is no error: 100 bytes are asked for and 40 reported, and this number is
  // what tells how much of data is filled.
  EXPECT_EQ(events[1].value, 40);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->data), 40), std::string(40, 'a'));
  // Bytes 8 to 16 show two old letters on each side of the five written ones, so the write hit its
  // offset and did not spill over.
  EXPECT_EQ(ReadFile(name).substr(8, 9), "aaHELLOaa");
}

TEST_F(FilePool, WriteToReadOnlyFileFails) {
  const std::string name = tmp.file("ro.bin");
  WriteFile(name, "x");
  PtSmartPointer<PtIoDeviceFile> file =
      PtIoDeviceFile::Create(U16(name).data(), PtIoDeviceFile::ReadOnly);
  PtSmartPointer<Recorder> notify(new Recorder);
  // The test keeps no pointer to this request, so it must be kept alive until its notification.
  // The error arrives through failed(), not as an exception from write.
  file->write(readAt(notify.get(), 1, 0));
  notify->waitFor(1);
  ASSERT_EQ(notify->events().size(), 1u);
  EXPECT_EQ(notify->events()[0].kind, "failed");
  EXPECT_EQ(notify->events()[0].value, EBADF);
  EXPECT_EQ(ReadFile(name), "x");
}

TEST_F(FilePool, ThrowingNotificationsDoNotStopTheThreads) {
  const std::string name = tmp.file("n.bin");
  WriteFile(name, "abc");
  PtSmartPointer<PtIoDeviceFile> file =
      PtIoDeviceFile::Create(U16(name).data(), PtIoDeviceFile::ReadOnly);
  PtSmartPointer<Recorder> notify(new Recorder);
  StderrCapture capture;
  for (int kind = 1; kind <= 3; ++kind) {
    // No notification is pending at this point, since the round before has waited for its own, so
    // the field can be set without the lock.
    notify->throwOnce = kind;
    PtSmartPointer<PtIoRequest> r = readAt(notify.get(), 3, 0);
    file->read(r);
    notify->waitFor(1);
    // The semaphore is posted before the exception is thrown, so a return from waitFor does not
    // mean the request is finished; done is awaited as well.
    while (!r->done) {
    }
  }
  // The pool has two threads. If a throwing notification ended its thread, none would be left
  // after two rounds and the waits would hang.
  PtSmartPointer<PtIoRequest> last = readAt(notify.get(), 3, 0);
  file->read(last);
  notify->waitFor(1);
  while (!last->done) {
  }
  EXPECT_EQ(notify->events().size(), 4u);
  const std::string log = capture.text();
  EXPECT_NE(
      log.find("Exception in I/O completion notification!\n " + std::string(std::strerror(EIO))),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("\n receiver broke "), std::string::npos) << log;
  EXPECT_NE(log.find("UNHANDLED EXCEPTION IN I/O COMPLETION NOTIFICATION!"), std::string::npos)
      << log;
}

TEST_F(FilePool, ShutdownServesQueuedRequestsFirst) {
  const std::string name = tmp.file("q.bin");
  WriteFile(name, std::string(4096, 'q'));
  PtSmartPointer<PtIoDeviceFile> file =
      PtIoDeviceFile::Create(U16(name).data(), PtIoDeviceFile::ReadOnly);
  PtSmartPointer<Recorder> notify(new Recorder);
  for (int i = 0; i < 200; ++i)
    file->read(readAt(notify.get(), 16, i * 16));
  // The call returns only when the queue has been served, so the events can be counted right away.
  // The 200 reads of 16 bytes end at byte 3200, within the 4096 of the file.
  PtIoFileUninit();
  EXPECT_EQ(notify->events().size(), 200u);
  EXPECT_EQ(file->getRefCount(), 1);
  ASSERT_EQ(PtIoFileInit(2), 2); // for TearDown
}

TEST(PtIoDeviceFile, OpeningFailures) {
  TempFolder tmp;
  try {
    PtIoDeviceFile::Create(U16(tmp.file("missing")).data(), PtIoDeviceFile::ReadOnly);
    FAIL() << "opened a missing file";
  } catch (const PtExSystem& e) {
    EXPECT_EQ(e.error, ENOENT);
  }
  // ReadWrite does not create a missing file either; OpenOrCreate is the flag that does.
  EXPECT_THROW(PtIoDeviceFile::Create(U16(tmp.file("missing")).data(), PtIoDeviceFile::ReadWrite),
               PtExSystem);

  // Too long for the device's path: refused, never cut to another path.
  const std::string longName = tmp.file(std::string(255 - tmp.path().size(), 'n'));
  // The folder, a separator and 255 minus the folder's length in letters give 256 units, however
  // long the temporary folder's name is.
  ASSERT_EQ(longName.size(), 256u);
  try {
    PtIoDeviceFile::Create(U16(longName).data(), PtIoDeviceFile::CreateTruncate);
    FAIL() << "a 256-unit path was accepted";
  } catch (const PtExSystem& e) {
    EXPECT_EQ(e.error, ENAMETOOLONG);
  }
  // Looks for the file a cut path would have made, which is the same name without its last letter.
  EXPECT_FALSE(Exists(longName.substr(0, 255)));

  // Exclusive and temporary creation never touch an existing file.
  const std::string taken = tmp.file("taken");
  WriteFile(taken, "keep");
  for (auto flags : {PtIoDeviceFile::CreateNew, PtIoDeviceFile::Temporary}) {
    try {
      PtIoDeviceFile::Create(U16(taken).data(), flags);
      FAIL() << "flags " << flags;
    } catch (const PtExSystem& e) {
      EXPECT_EQ(e.error, EEXIST);
    }
  }
  EXPECT_EQ(ReadFile(taken), "keep");
}

TEST(PtIoDeviceFile, TemporaryFilesGoWithTheLastReference) {
  TempFolder tmp;
  const std::string name = tmp.file("t.tmp");
  {
    PtSmartPointer<PtIoDeviceFile> file =
        PtIoDeviceFile::Create(U16(name).data(), PtIoDeviceFile::Temporary);
    PtSmartPointer<PtIoDeviceFile> second = file;
    // Assigning 0 drops one of two references. The device lives on through second, so the file
    // must still be there until the block ends.
    file = 0;
    EXPECT_TRUE(Exists(name));
  }
  EXPECT_FALSE(Exists(name));

  std::string made;
  {
    PtSmartPointer<PtIoDeviceFile> file = PtIoDeviceFile::CreateTemporary(U16(tmp.path()).data());
    made = ToUtf8(file->getPath());
    // rfind with a start position of 0 can match only at index 0, which makes this a test for a
    // prefix.
    EXPECT_EQ(made.rfind(tmp.path() + "/fetchora-", 0), 0u) << made;
    EXPECT_TRUE(Exists(made));
    // A null folder is accepted, and the device then picks the place itself.
    PtSmartPointer<PtIoDeviceFile> other = PtIoDeviceFile::CreateTemporary(nullptr);
    EXPECT_NE(ToUtf8(other->getPath()), made);
  }
  EXPECT_FALSE(Exists(made));
}
