// DecoderInterfaceTests.cpp - the flat interface and object layer: host callbacks, handles, errors, files of other encoders.
#include "JpegTestSupport.h"

#include "formats/jpeg/DexJPEGObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <thread>

using namespace jpegtest;

namespace {

// A memory manager that counts what is outstanding per scratch flag.
struct CountingMemory {
  // Holds an entry for each block handed out and not yet released, keyed by address, with the
  // scratch flag it was requested with. An empty map therefore means that the blocks have all come
  // back.
  std::map<void*, uint8_t> blocks;
  int allocations = 0;
  static void* Allocate(void* context, uint32_t size, uint8_t scratch) {
    auto* self = static_cast<CountingMemory*>(context);
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    void* p = std::malloc(size ? size : 1);
    self->blocks[p] = scratch;
    ++self->allocations;
    return p;
  }
  static void Release(void* context, void* pointer, uint8_t scratch) {
    auto* self = static_cast<CountingMemory*>(context);
    auto it = self->blocks.find(pointer);
    // Catches a pointer that did not come from Allocate or was released before: the assertion
    // returns from this function, so free() is not reached with it. The flag check below is
    // non-fatal, and the block is still freed after a mismatch.
    ASSERT_NE(it, self->blocks.end());
    EXPECT_EQ(it->second, scratch);
    self->blocks.erase(it);
    std::free(pointer);
  }
  // The record carries a raw pointer to this object as its context, so the object has to outlive
  // the library's use of the record. The tests declare it ahead of their ScopedLibrary, which is
  // then destroyed first.
  DexJPEGMemoryManager Record() { return {this, &Allocate, &Release}; }
};

// Installs `memory` (and `tasks`) for one test, the defaults again after it.
struct ScopedLibrary {
  // Terminate has to come first: an init on a library that is already set up answers 0 but keeps
  // the earlier records, so the new ones would be ignored.
  ScopedLibrary(DexJPEGMemoryManager memory, DexJPEGTaskManager tasks = defaultDexJPEGTaskManager) {
    DexJPEGLibTerminate();
    DexJPEGLibInit(memory, tasks);
  }
  ~ScopedLibrary() {
    DexJPEGLibTerminate();
    DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  }
};

TEST(DecoderInterface, InitKeepsTheFirstRecordsUntilTerminate) {
  CountingMemory first, second;
  {
    ScopedLibrary library(first.Record());
    EXPECT_EQ(DexJPEGLibInit(second.Record(), defaultDexJPEGTaskManager), 0);
    const auto jpeg = Encode({24, 16, 3, 2, 2, 90}, MakeImage(24, 16, 3));
    // Starts non-zero, so that a Decode which did not store its result could not pass the check
    // for 0.
    DexJPEGResult result = 1;
    Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
    EXPECT_EQ(result, 0);
    EXPECT_GT(first.allocations, 0);
    EXPECT_EQ(second.allocations, 0);
    EXPECT_TRUE(first.blocks.empty());  // every block given back with its own flag
  }
  {
    ScopedLibrary library(second.Record());
    DexJPEGResult result = 1;
    Decode(Encode({24, 16, 1, 1, 1, 90}, MakeImage(24, 16, 1)), DexJPEGColorSpaceGray, 1, false, &result);
    EXPECT_GT(second.allocations, 0);
    EXPECT_TRUE(second.blocks.empty());
  }
}

TEST(DecoderInterface, ArgumentsAndDefaults) {
  EXPECT_EQ(DexJPEGDecodeOptionsInitDefault(nullptr), kDexJPEGErrBadArgument);
  EXPECT_EQ(DexJPEGEncodeOptionsInitDefault(nullptr), kDexJPEGErrBadArgument);
  // Both fields start at 5, so the checks for 1 prove that the call wrote them.
  DexJPEGDecodeOptions decode{5, 5};
  EXPECT_EQ(DexJPEGDecodeOptionsInitDefault(&decode), 0);
  EXPECT_EQ(decode.scaleX, 1);
  EXPECT_EQ(decode.scaleY, 1);
  DexJPEGEncodeOptions encode{};
  // Quality goes from 3 to 8 and frameMode from 2 to 0, while the sampling factor survives. A
  // caller therefore has to set or clear the sampling factors itself.
  encode.quality = 3;
  encode.frameMode = 2;
  encode.hSampling[0] = 2;
  EXPECT_EQ(DexJPEGEncodeOptionsInitDefault(&encode), 0);
  EXPECT_EQ(encode.quality, 8);
  EXPECT_EQ(encode.frameMode, 0);
  EXPECT_EQ(encode.entropyMode, 0);
  EXPECT_EQ(encode.hSampling[0], 2);  // left as it was
  DexJPEGHeader header{};
  EXPECT_EQ(DexJPEGDecoderReadHeader(nullptr, nullptr, &header), kDexJPEGErrBadArgument);
  EXPECT_EQ(DexJPEGDecoderReadContent(nullptr, DexJPEGColorSpaceRGB, {}), kDexJPEGErrBadArgument);
  DexJPEGDecoderRelease(nullptr);
}

TEST(DecoderInterface, FailedAllocationsAnswerOutOfMemoryAndLeakNothing) {
  struct Failing {
    CountingMemory counting;
    // Number of allocations that may still succeed. With 2, the first two calls pass and bring it
    // to 0, the third gets null, and so do the later ones, as the counter goes on below zero.
    int allowed;
    static void* Allocate(void* context, uint32_t size, uint8_t scratch) {
      auto* self = static_cast<Failing*>(context);
      if (self->allowed-- <= 0) return nullptr;
      return CountingMemory::Allocate(&self->counting, size, scratch);
    }
    static void Release(void* context, void* pointer, uint8_t scratch) {
      CountingMemory::Release(&static_cast<Failing*>(context)->counting, pointer, scratch);
    }
  };
  // A sequential and a progressive stream (whole-image stores).
  EncodeSpec progressive{40, 24, 3, 2, 2, 90};
  progressive.progressive = true;
  const std::vector<uint8_t> streams[] = {Encode({40, 24, 3, 2, 2, 90}, MakeImage(40, 24, 3)),
                                          Encode(progressive, MakeImage(40, 24, 3))};
  for (const auto& jpeg : streams) {
    // Let the decode get further each time, until it completes.
    for (int allowed = 0;; ++allowed) {
      Failing failing{{}, allowed};
      DexJPEGResult result = 1;
      {
        // The inner scope ends the library before the map is checked, so blocks given back as late
        // as Terminate still count as returned.
        ScopedLibrary library({&failing, &Failing::Allocate, &Failing::Release});
        Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
      }
      EXPECT_TRUE(failing.counting.blocks.empty()) << allowed;
      if (result == 0) break;
      EXPECT_EQ(result, kDexJPEGErrOutOfMemory) << allowed;
      // Bounds the loop, which otherwise ends only on a successful decode: a stream that still
      // fails with 100 allocations granted stops the test.
      ASSERT_LT(allowed, 100);
    }
  }
}

// A task manager that holds tasks until `wait`, as a pool of `threads`
// workers would, and records the order of events.
struct DeferredTasks {
  // Answered by Count as the number of workers, although the tasks really run on the thread that
  // calls Wait.
  int threads = 1;
  std::deque<std::pair<void*, DexJPEGTaskEntry>> pending;
  // One entry per Wait call: how many tasks were queued at that moment, taken before they are run.
  std::vector<int> batchSizes;
  size_t maxPending = 0;
  static int Run(void* context, void* task, DexJPEGTaskEntry entry) {
    auto* self = static_cast<DeferredTasks*>(context);
    self->pending.emplace_back(task, entry);
    self->maxPending = std::max(self->maxPending, self->pending.size());
    return 1;
  }
  static int Wait(void* context) {
    auto* self = static_cast<DeferredTasks*>(context);
    self->batchSizes.push_back(int(self->pending.size()));
    // Runs the tasks first in, first out, and drops an entry after its task has returned. A task
    // queued meanwhile would also run before Wait answers.
    while (!self->pending.empty()) {
      self->pending.front().second(self->pending.front().first);
      self->pending.pop_front();
    }
    return 1;
  }
  static int Count(void* context) { return static_cast<DeferredTasks*>(context)->threads; }
  static int Init(void*) { return 1; }
  static void Terminate(void*) {}
  DexJPEGTaskManager Record() { return {this, &Init, &Terminate, &Run, &Wait, &Count}; }
};

TEST(DecoderInterface, WorkItemsRunThroughTheTaskManager) {
  // Four full chunks and a rest per band: with three workers, items 0..2 run,
  // the decoder waits, then reuses them.
  const auto jpeg = Encode({1536 * 4 + 100, 20, 3, 2, 2, 85}, MakeImage(1536 * 4 + 100, 20, 3));
  DexJPEGResult result = 1;
  // Baseline from the default task manager. The decode through the deferred tasks has to give
  // exactly these pixels.
  const Image single = Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
  ASSERT_EQ(result, 0);
  DeferredTasks tasks;
  tasks.threads = 3;
  Image pooled;
  {
    ScopedLibrary library(defaultDexJPEGMemoryManager, tasks.Record());
    pooled = Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(tasks.maxPending, 3u);
  // A band splits into five items. Three queue up and are drained by a Wait, then the other two
  // follow with a Wait of their own. The 20 rows reach into a second band, so the pair 3, 2 occurs
  // twice.
  EXPECT_EQ(tasks.batchSizes, (std::vector<int>{3, 2, 3, 2}));  // two bands of 16 rows
  EXPECT_EQ(pooled.pixels, single.pixels);
}

struct FailingReader : DexJPEG::Reader {
  bool Skip(unsigned int) override { return false; }
  bool Read(unsigned char*, unsigned int, unsigned int* got) override {
    *got = 0;
    return false;
  }
  void Close() override {}
};

// A thread keeps the blocks its decodes gave back for its next ones. Decodes
// of different sizes and layouts in turn on one thread take and give back
// blocks of every size, and a decode run by an object that outlives the
// thread's kept blocks (destroyed after them as the thread ends) still works.
TEST(DecoderInterface, DecodesReuseTheirThreadsBlocksAndWorkAfterTheThreadGaveThemBack) {
  const auto large = Encode({900, 600, 3, 2, 2, 90}, MakeImage(900, 600, 3));
  const auto small = Encode({7, 9, 3, 2, 2, 90}, MakeImage(7, 9, 3));
  const auto grey = Encode({130, 70, 1, 1, 1, 90}, MakeImage(130, 70, 1));
  // Returns the image so that callers can compare pixels. The check is an EXPECT because a fatal
  // ASSERT needs a function that returns void.
  const auto expect = [](const std::vector<uint8_t>& jpeg, int channels, DexJPEGColorSpace space, bool reduced) {
    DexJPEGResult result = 1;
    const Image image = Decode(jpeg, space, channels, reduced, &result);
    EXPECT_EQ(result, 0);
    return image;
  };
  // These decodes on the test's own thread supply the pixels that the new thread's decodes are
  // compared with.
  const Image firstLarge = expect(large, 3, DexJPEGColorSpaceRGB, false);
  const Image firstSmall = expect(small, 3, DexJPEGColorSpaceRGB, false);
  const Image firstGrey = expect(grey, 1, DexJPEGColorSpaceGray, true);
  // Joining in the same statement keeps the locals captured by reference alive until the thread,
  // including its thread_local destructors, has finished.
  std::thread([&] {
    struct Late {
      const std::vector<uint8_t>* jpeg;
      const Image* expected;
      ~Late() {
        DexJPEGResult result = 1;
        const Image image = Decode(*jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(image.pixels, expected->pixels);
      }
    };
    // Made before the thread's first decode, so destroyed after its blocks.
    thread_local Late late{&small, &firstSmall};
    (void)late;
    // Small, large and grey follow each other so that a decode meets blocks left by one of another
    // size, and three rounds let every image come after the others. Stale contents of a reused
    // block would show as a pixel difference.
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(expect(small, 3, DexJPEGColorSpaceRGB, false).pixels, firstSmall.pixels);
      EXPECT_EQ(expect(large, 3, DexJPEGColorSpaceRGB, false).pixels, firstLarge.pixels);
      EXPECT_EQ(expect(grey, 1, DexJPEGColorSpaceGray, true).pixels, firstGrey.pixels);
    }
  }).join();
}

TEST(DecoderObjects, ReaderWithoutDataConstructsAndThrowsAtTheHeader) {
  FailingReader reader;
  // Built outside the try block, so an exception from the constructor would fail the test.
  // ReadHeader is the call expected to throw.
  DexJPEG::Decoder decoder(reader, {1, 1}, 0, nullptr);
  try {
    decoder.ReadHeader(nullptr);
    FAIL() << "no exception";
  } catch (const DexJPEG::Exception& e) {
    EXPECT_EQ(e.Code(), kDexJPEGErrNoFrame);
  }
}

TEST(DecoderObjects, ThrownContentErrorReleasesTheHandleOnce) {
  CountingMemory memory;
  {
    ScopedLibrary library(memory.Record());
    // Adapts the callbacks of a MemorySource to the virtual Reader interface, passing the source
    // itself as the callbacks' context.
    struct Bytes : DexJPEG::Reader {
      MemorySource source;
      bool Skip(unsigned int n) override { return source.Reader().skip(&source, n); }
      bool Read(unsigned char* b, unsigned int n, unsigned int* got) override {
        return source.Reader().read(&source, b, n, got);
      }
      void Close() override {}
    };
    const auto jpeg = Encode({24, 16, 3, 2, 2, 90}, MakeImage(24, 16, 3));
    Bytes reader;
    reader.source = {jpeg.data(), jpeg.size()};
    {
      // The header is read first, so the decoder is already in use when ReadContent throws. The
      // end of this scope then destroys it while the reader still lives. A block released a second
      // time there would be unknown to CountingMemory and fail its assertion.
      DexJPEG::Decoder decoder(reader, {1, 1}, 0, nullptr);
      decoder.ReadHeader(nullptr);
      EXPECT_THROW(decoder.ReadContent(3, {}), DexJPEG::Exception);
    }
    EXPECT_TRUE(memory.blocks.empty());
  }
}

TEST(DecoderObjects, AMemoryReaderDecodesItsBytesAndEndsAtTheirEnd) {
  const auto jpeg = Encode({24, 16, 3, 2, 2, 90}, MakeImage(24, 16, 3));
  {
    DexJPEG::MemoryReader reader(jpeg.data(), jpeg.size());
    DexJPEG::Decoder decoder(reader, {1, 1}, 0, nullptr);
    const DexJPEGHeader header = decoder.ReadHeader(nullptr);
    EXPECT_EQ(header.width, 24u);
    EXPECT_EQ(header.height, 16u);
    std::vector<uint8_t> rgb(24 * 16 * 3);
    DexJPEGImageContent content{};
    // The channels share one interleaved buffer and start one byte apart. Channel c of pixel (x,
    // y) lies at y * 72 + x * 3 + c, so channel 2 of pixel (1, 1) is byte 77.
    for (int c = 0; c < 3; ++c) content.channels[c] = rgb.data() + c;
    content.pixelStride = 3;
    content.rowStride = 24 * 3;
    content.channelCount = 3;
    EXPECT_NO_THROW(decoder.ReadContent(DexJPEGColorSpaceRGB, content));
  }
  const uint8_t four[4] = {1, 2, 3, 4};
  DexJPEG::MemoryReader reader(four, 4);
  // Skipping 3 of 4 bytes leaves one. The skip of 2 then fails without moving the position, which
  // the read below proves by still getting the value 4.
  EXPECT_TRUE(reader.Skip(3));
  EXPECT_FALSE(reader.Skip(2));
  uint8_t buffer[4] = {};
  // Starts at a value no read here can give, so the checks show that it is written. A short read
  // counts as success with got = 1; the reader answers false once no byte is left.
  unsigned int got = 9;
  EXPECT_TRUE(reader.Read(buffer, 4, &got));
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_FALSE(reader.Read(buffer, 4, &got));
  EXPECT_EQ(got, 0u);
}

// Files written by other encoders decode to what the reference library gives.
class OtherEncoders : public ::testing::TestWithParam<const char*> {};

TEST_P(OtherEncoders, MatchReference) {
  const auto jpeg = ReadFile(std::string("tests/data/") + GetParam());
  ASSERT_FALSE(jpeg.empty()) << GetParam();
  const Image reference = ReferenceDecode(jpeg, 1);
  // The reference's channel count picks the output space, so that both images have the same
  // channels when they are compared.
  const DexJPEGColorSpace space = reference.channels == 1   ? DexJPEGColorSpaceGray
                                  : reference.channels == 4 ? DexJPEGColorSpaceCMYK
                                                            : DexJPEGColorSpaceRGB;
  DexJPEGResult result = 1;
  const Image ours = Decode(jpeg, space, reference.channels, false, &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(ours.width, reference.width);
  EXPECT_EQ(ours.height, reference.height);
  // Allows a difference of 2 per sample, as two decoders may round the transform and colour
  // conversion differently.
  EXPECT_LE(MaxDifference(ours, reference), 2);
  // One pixel per block: luma against the reference's DC-only luma.
  const Image reduced = Decode(jpeg, DexJPEGColorSpaceNative, reference.channels, true, &result);
  ASSERT_EQ(result, 0);
  EXPECT_LE(MaxDifference(reduced, ReferenceDecode(jpeg, 8, true, true), 1), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, OtherEncoders,
                         ::testing::Values("cjpeg-420-optimized.jpg", "cjpeg-422-restart.jpg", "cjpeg-grey.jpg",
                                           "cjpeg-444.jpg", "cjpeg-scans-restart.jpg", "ffmpeg-420.jpg",
                                           "ffmpeg-422.jpg", "imagemagick-cmyk.jpg", "cjpeg-420-progressive.jpg",
                                           "cjpeg-refinement-script.jpg", "jpegtran-cmyk-progressive.jpg"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "cjpeg-grey.jpg" becomes "cjpeg_grey_jpg". The names must also stay
                           // distinct after this replacement when files are added.
                           std::string name = info.param;
                           for (char& c : name) {
                             // The cast matters where char is signed: isalnum is undefined for
                             // negative values other than EOF.
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
