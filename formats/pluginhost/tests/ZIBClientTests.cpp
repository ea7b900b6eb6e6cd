// The image-block client glue over the in-process host: start and stop,
// cached interface tables and the generation counter, errors both ways,
// the registry of lazily terminated objects, atoms, method tables and
// program streams handed to the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "formats/pluginhost/FileBackedZIBStream.h"
#include "formats/pluginhost/ZIBClient.h"
#include "platform/zib/PlatZIBTesting.h"

using namespace ZIB_T_MT;
namespace zp = plat::zib::procs;

namespace {

// Blocks with their size in front.
void* Allocate(size_t size) {
  auto* p = static_cast<size_t*>(std::malloc(size + 16));
  if (!p)
    return nullptr;
  *p = size;
  return reinterpret_cast<char*>(p) + 16;
}
void Release(void* block) {
  if (block)
    std::free(static_cast<char*>(block) - 16);
}
void* Reallocate(void* block, size_t size) {
  if (!block)
    return Allocate(size);
  auto* p = static_cast<size_t*>(std::realloc(static_cast<char*>(block) - 16, size + 16));
  if (!p)
    return nullptr;
  *p = size;
  return reinterpret_cast<char*>(p) + 16;
}
size_t Size(const void* block) { return *reinterpret_cast<const size_t*>(static_cast<const char*>(block) - 16); }

class ZIBClientTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(StartClient(&Allocate, &Reallocate, &Release, &Size, nullptr), nullptr); }
  void TearDown() override { StopClient(); }

  /// Moves the generation as the library does when it drops an interface.
  static void BumpGeneration() {
    reinterpret_cast<zp::UnregisterInterface>(LookupProc("ZIB", "ZIBUnregisterInterface", "ZIBUnregisterInterface"))(
        "NoSuchInterface");
  }
};

ZIBErrorRef Fake() { return nullptr; }

TEST_F(ZIBClientTest, AGenerationChangeRefetchesEveryCachedTable) {
  CZIBInterface* all[] = {&ProgressInterface(), &StreamFactoryInterface(), &SharedBuffInterface(),
                          &ContainerInterface(), &MemoryInterface(),       &ErrorInterface(),
                          &StringInterface()};
  std::vector<uint32_t> before;
  for (CZIBInterface* i : all) {
    ASSERT_TRUE(i->Fetch()) << i->Name();
    before.push_back(i->Fetches());
    ASSERT_TRUE(i->Fetch());
    EXPECT_EQ(i->Fetches(), before.back()) << i->Name() << ": a current table is not fetched again";
  }
  const ZIBProc old = ProgressInterface().Proc(0);
  plat::zib::RegisterForTesting("ZIBProgressInterface", "NewNullProgress", "ZIBNewNullProgressProc",
                                reinterpret_cast<ZIBProc>(&Fake));
  EXPECT_EQ(ProgressInterface().Proc(0), old) << "the cached table stands until the generation moves";
  BumpGeneration();
  for (size_t n = 0; n < std::size(all); ++n) {
    ASSERT_TRUE(all[n]->Fetch());
    EXPECT_EQ(all[n]->Fetches(), before[n] + 1) << all[n]->Name();
  }
  EXPECT_EQ(ProgressInterface().Proc(0), reinterpret_cast<ZIBProc>(&Fake));
}

TEST_F(ZIBClientTest, AMissingProcedureAfterTheStartThrows) {
  plat::zib::RegisterForTesting("ZIBProgressInterface", "Update", "ZIBUpdateProc", nullptr);
  BumpGeneration();
  try {
    ProgressInterface().Fetch();
    FAIL() << "no exception";
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "");
    EXPECT_EQ(e.Component(), "ZIB");
  }
}

TEST(ZIBClientStart, AMissingProcedureDuringTheStartFailsQuietly) {
  struct Case {
    const char* interfaceName;
    const char* method;
    const char* procedure;
  } cases[] = {{"ZIB", "ZIBIsMultiThreaded", "ZIBIsMultiThreaded"},
               {"ZIBErrorInterface", "GetErrorInfo", "ZIBGetErrorInfoProc"},
               {"ZIBStringInterface", "GetText", "ZIBGetTextProc"}};
  for (const Case& c : cases) {
    const plat::zib::ZIBHostCallbacks callbacks{&Allocate, &Reallocate, &Release, &Size, nullptr};
    ZIBLookupProc lookup = plat::zib::ZIBInitialize3(nullptr, callbacks, 1);
    ASSERT_NE(lookup, nullptr);
    plat::zib::RegisterForTesting(c.interfaceName, c.method, c.procedure, nullptr);
    bool started = true;
    EXPECT_NO_THROW(started = InitializeClient(lookup)) << c.procedure;
    EXPECT_FALSE(started) << c.procedure;
    EXPECT_FALSE(IsClientStarted());
    StopClient();
  }
  // Without container or memory interface the start throws.
  const plat::zib::ZIBHostCallbacks callbacks{&Allocate, &Reallocate, &Release, &Size, nullptr};
  ZIBLookupProc lookup = plat::zib::ZIBInitialize3(nullptr, callbacks, 1);
  plat::zib::RegisterForTesting("ZIBMemoryInterface", "Free", "ZIBFreeProc", nullptr);
  try {
    InitializeClient(lookup);
    ADD_FAILURE() << "no exception";
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "Missing Interface");
  }
  EXPECT_FALSE(IsClientStarted());
  StopClient();
}

TEST_F(ZIBClientTest, ErrorsCrossTheLibraryBothWays) {
  ZIBErrorRef core1 = reinterpret_cast<zp::GetCoreError>(
      LookupProc("ZIBErrorInterface", "GetCoreError", "ZIBGetCoreErrorProc"))(1);
  EXPECT_THROW(ThrowZIBError(core1), std::bad_alloc) << "KVV error 1";
  ZIBErrorRef other = reinterpret_cast<zp::NewError>(LookupProc("ZIBErrorInterface", "NewError", "ZIBNewErrorProc"))(
      "disk full", "KVV", 2, 0, 0);
  try {
    ThrowZIBError(other);
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "disk full");
    EXPECT_EQ(e.Identifier(), 2);
  }
  EXPECT_STREQ(CZIBError().what(), "Invalid CZIBError");
  EXPECT_FALSE(UnknownError().IsEmpty());

  // A program stream's exceptions come back out of the library's calls.
  struct Throwing : ZIBClientPositionableStream {
    int mode = 0;
    uint32_t Read(void*, uint32_t) override {
      if (mode == 0)
        throw std::bad_alloc();
      if (mode == 1)
        throw CZIBError("bad sector", "Test", 7);
      throw 42;
    }
    void Write(const void*, uint32_t) override {}
    uint64_t Mark() override { return 0; }
    void Seek(int64_t, int32_t) override {}
  };
  auto* stream = new Throwing;
  ZIBContainer c = WrapPositionableStream(stream);
  ASSERT_NE(c, nullptr);
  char buffer[4];
  EXPECT_THROW(StreamRead(c, buffer, 4), std::bad_alloc);
  stream->mode = 1;
  try {
    StreamRead(c, buffer, 4);
    ADD_FAILURE();
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "bad sector");
    EXPECT_EQ(e.Component(), "Test");
  }
  stream->mode = 2;
  try {
    StreamRead(c, buffer, 4);
    ADD_FAILURE();
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "unknown error");
  }
  // The positionable base makes no independent streams.
  EXPECT_THROW(stream->CreateIndependentlyPositionableStream(), CZIBError);
  reinterpret_cast<zp::ContainerRelease>(LookupProc("ZIBContainerInterface", "Release", "ZIBReleaseProc"))(c);
  EXPECT_EQ(PositionableStreamTerminate().Live(), 0u) << "the library's release deleted the stream";
}

struct Recorder : LazyTerminate {
  Recorder(std::vector<std::string>& log, std::string name, bool ok) : log(log), name(std::move(name)), ok(ok) {}
  bool Start() override {
    log.push_back("start " + name);
    return ok;
  }
  void Terminate() override { log.push_back("terminate " + name); }
  std::vector<std::string>& log;
  std::string name;
  bool ok;
};

TEST(ZIBClientStart, AFailingRegistryStartTerminatesOnlyTheEarlierOnes) {
  std::vector<std::string> log;
  {
    // Each links itself at the head: the start pass meets c, b, a.
    Recorder a(log, "a", true), b(log, "b", false), c(log, "c", true);
    EXPECT_EQ(StartClient(&Allocate, &Reallocate, &Release, &Size, nullptr), nullptr);
    StopClient();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"start c", "start b", "terminate c"}));
  ASSERT_NE(StartClient(&Allocate, &Reallocate, &Release, &Size, nullptr), nullptr) << "the recorders unlinked";
  StopClient();
}

TEST_F(ZIBClientTest, AddressAtomsAndAutoRegistration) {
  const void* p = reinterpret_cast<const void*>(uintptr_t(0x12345678abcdef01ull));
  EXPECT_EQ(ZIBObjectPair::AddressText(p), "0x12345678abcdef01");
  EXPECT_EQ(ZIBObjectPair::AddressText(nullptr), "0x0000000000000000");
  const size_t atoms = plat::zib::LiveAtoms();
  {
    ZIBObjectPair a("hello");
    ZIBObjectPair b = a;
    EXPECT_EQ(a.Atom(), b.Atom());
    EXPECT_STREQ(b.Text(), "hello");
  }
  EXPECT_EQ(plat::zib::LiveAtoms(), atoms) << "copies add references, destruction removes them";

  TZIBAutoRegister reg("GetBlock", "ZIBDataStoreGetBlockProcV2", reinterpret_cast<ZIBProc>(&Fake));
  ASSERT_TRUE(reg.Start());
  const std::string name = reg.InterfaceName();
  EXPECT_EQ(name, ZIBObjectPair::AddressText(&reg));
  EXPECT_EQ(LookupProc(name.c_str(), "GetBlock", "ZIBDataStoreGetBlockProcV2"), reinterpret_cast<ZIBProc>(&Fake));
  const uint32_t generation = plat::zib::Generation();
  reg.Terminate();
  EXPECT_NE(plat::zib::Generation(), generation);
  EXPECT_THROW(LookupProc(name.c_str(), "GetBlock", "ZIBDataStoreGetBlockProcV2"), CZIBError);
}

TEST_F(ZIBClientTest, MethodTablesAreCachedPerClassAndRefilledByGeneration) {
  ZIBContainer stream = nullptr;
  ASSERT_EQ(reinterpret_cast<zp::NewPositionableMemoryStream>(LookupProc(
                "ZIBStreamFactoryInterface", "NewPositionableMemoryStream", "ZIBNewPositionableMemoryStreamProc"))(
                &stream),
            nullptr);
  StreamWrite(stream, "abcdef", 6);
  StreamSeek(stream, 2, 0);
  EXPECT_EQ(StreamMark(stream), 2u);
  char got[8] = {};
  EXPECT_EQ(StreamRead(stream, got, 8), 4u);
  EXPECT_STREQ(got, "cdef");
  StreamRewind(stream);
  EXPECT_EQ(StreamRead(stream, got, 1), 1u);
  EXPECT_EQ(SimpleStreamMethods().TableCount(), 1u);
  BumpGeneration();
  EXPECT_EQ(StreamRead(stream, got, 1), 1u);
  EXPECT_EQ(SimpleStreamMethods().TableCount(), 1u) << "refilled in place";

  // A class without the methods: "invalid container"; no object: no signature.
  auto newContainer =
      reinterpret_cast<zp::NewContainerV2>(LookupProc("ZIBContainerInterface", "NewContainerV2", "ZIBNewContainerV2Proc"));
  ZIBContainer bare = newContainer(0x7465737);
  try {
    StreamRead(bare, got, 1);
    ADD_FAILURE();
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "invalid container");
  }
  try {
    StreamRead(nullptr, got, 1);
    ADD_FAILURE();
  } catch (const CZIBError& e) {
    EXPECT_STREQ(e.what(), "couldn't get signature");
  }
  auto release =
      reinterpret_cast<zp::ContainerRelease>(LookupProc("ZIBContainerInterface", "Release", "ZIBReleaseProc"));
  release(bare);
  release(stream);
}

TEST_F(ZIBClientTest, AFileBackedStreamReadsBackThroughTheLibraryAndDiesAtTheStop) {
  ZIBContainer c = WrapPositionableStream(new Velmira::FileBackedZIBStream);
  ASSERT_NE(c, nullptr);
  StreamWrite(c, "0123456789", 10);
  StreamSeek(c, -3, 2);
  char got[4] = {};
  EXPECT_EQ(StreamRead(c, got, 3), 3u);
  EXPECT_STREQ(got, "789");
  EXPECT_EQ(PositionableStreamTerminate().Live(), 1u);
  auto release =
      reinterpret_cast<zp::ContainerRelease>(LookupProc("ZIBContainerInterface", "Release", "ZIBReleaseProc"));
  TerminateClient();
  EXPECT_EQ(PositionableStreamTerminate().Live(), 0u) << "terminate deletes what the library still held";
  EXPECT_EQ(Velmira::FileBackedZIBStream::OpenStreamCount(), 0u);
  // The library lets its container go later; its delete call then finds
  // nothing of ours left to delete.
  release(c);
}

TEST_F(ZIBClientTest, ProgressAndColourEngine) {
  struct Progress : ZIBClientProgress {
    bool Update(float fraction, const char*, int32_t) override { return fraction > 0.5f; }
  };
  ZIBProgress p = WrapProgress(new Progress);
  auto update = ProgressInterface().Get<zp::ProgressUpdate>(4);
  EXPECT_FALSE(update(p, 0.25f, "", 0));
  EXPECT_TRUE(update(p, 0.75f, "", 0));
  ProgressInterface().Get<zp::ProgressRelease>(3)(p);

  EXPECT_TRUE(CYCX::EnsureInitialized());
  EXPECT_NE(CYCX::Proc("ProfileFromCode"), nullptr);
  StopClient();
  EXPECT_THROW(CYCX::EnsureInitialized(), KVVException);
  try {
    CYCX::EnsureInitialized();
  } catch (const KVVException& e) {
    EXPECT_STREQ(e.what(), "couldn't init CYCX");
  }
  SetUp();
}

TEST_F(ZIBClientTest, TablesAreReadWhileTheyAreRefilled) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      while (!stop.load()) {
        if (MemoryInterface().Fetch() && MemoryInterface().Proc(0) == nullptr)
          ADD_FAILURE() << "a current table with an empty slot";
      }
    });
  for (int i = 0; i < 200; ++i)
    BumpGeneration();
  stop = true;
  for (auto& t : readers)
    t.join();
}

} // namespace
