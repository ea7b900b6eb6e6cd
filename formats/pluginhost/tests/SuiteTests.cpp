// Suite providers, error codes, message info, file-backed streams and the
// host's image, bottleneck, purge, abort, string and parser-support suites.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "formats/kernels/core/BNSuites.h"
#include "formats/pixels/ThumbPixels.h"
#include "formats/pluginhost/FileBackedZIBStream.h"
#include "formats/pluginhost/HostSuites.h"
#include "formats/pluginhost/QZHostErrors.h"
#include "formats/pluginhost/StringSuites.h"
#include "framework/runtime/CError.h"
#include "platform/port/PlatPort.h"

using namespace Velmira;

namespace {

// The array parameter takes exactly four characters plus the terminator, so a key of another
// length fails to compile. The trailing space in "err " therefore counts as part of the key.
constexpr uint32_t SuiteK(const char (&s)[5]) { return uint32_t(QZ_FOURCC(s[0], s[1], s[2], s[3])); }

// Host tables hold untyped procedure pointers, so the cast back to a callable type happens here.
// Nothing checks it: the slot number and the signature F must both match the entry, or the call is
// undefined behaviour.
template <class F> F Slot(const HostProc* table, int slot) {
  return reinterpret_cast<F>(table[slot]);
}

} // namespace

TEST(HostErrors, ExceptionsBecomePluginCodes) {
  EXPECT_EQ(ConvertExceptionToQZErr(Tarvo::CAbort(true, false)), kQZUserCancel);
  EXPECT_EQ(ConvertExceptionToQZErr(Tarvo::CAbort(false, true)),
            kQZUserCancel); // a cancel, silent or not
  EXPECT_EQ(ConvertExceptionToQZErr(QZErrException(QZ_FOURCC('l', 'e', 'r', 'r'))),
            QZ_FOURCC('l', 'e', 'r', 'r'));
  EXPECT_EQ(ConvertExceptionToQZErr(Tarvo::CException()), -1);
  EXPECT_EQ(ConvertExceptionToQZErr(std::bad_alloc()), -148);
  EXPECT_EQ(ConvertExceptionToQZErr(std::runtime_error("x")), -1);
  // An int does not derive from std::exception, so this shows that the guard also turns unrelated
  // thrown types into -1 instead of letting them escape.
  EXPECT_EQ(QZGuard([]() -> int32_t { throw 5; }), -1);
  EXPECT_EQ(QZGuard([]() -> int32_t { throw std::bad_alloc(); }), -148);
}

TEST(HostErrors, CancelCodesThrowTheUsersCancel) {
  // Both codes must surface as Tarvo::CAbort, not as QZErrException, so that callers see a user's
  // cancel rather than an error. FAIL() inside the try is reached only if ThrowErr returns.
  for (int32_t code : {-128, int32_t(kQZUserCancel)}) {
    try {
      QZErrException::ThrowErr(code);
      FAIL();
    } catch (const QZErrException&) {
      FAIL() << code;
    } catch (const Tarvo::CAbort& a) {
      EXPECT_TRUE(a.IsSilent());
    }
  }
  try {
    QZErrException::ThrowErr(QZ_FOURCC('l', 'e', 'r', 'r'));
  } catch (const QZErrException& e) {
    EXPECT_EQ(e.Code(), QZ_FOURCC('l', 'e', 'r', 'r'));
  }
}

TEST(MessageInfo, StoresOneValuePerKeyAndOwnersClearTheirMessage) {
  QZMessageData message = {}, other = {};
  // The count is compared with this starting value, so entries already present do not disturb the
  // test.
  const std::size_t before = MessageInfoEntryCount();
  int a = 1, b = 2;
  void* value = nullptr;
  EXPECT_EQ(sXJMessageInfo->GetData(&message, SuiteK("imag"), &value), kQZDataNotFound);
  EXPECT_EQ(sXJMessageInfo->AddData(nullptr, SuiteK("imag"), &a), -1);
  {
    // The second argument makes this object the owner: its destructor removes what is stored for
    // the message, which the HasData checks after the block confirm.
    StMessageInfo owner(&message, true);
    owner.Associate(SuiteK("imag"), &a);
    // A second value under the same key replaces the first. Three Associate calls thus add two
    // entries, and the lookup of "imag" answers &b.
    owner.Associate(SuiteK("imag"), &b);
    owner.Associate(SuiteK("err "), &a);
    EXPECT_EQ(MessageInfoEntryCount(), before + 2);
    ASSERT_EQ(sXJMessageInfo->GetData(&message, SuiteK("imag"), &value), 0);
    EXPECT_EQ(value, &b);
    EXPECT_EQ(sXJMessageInfo->GetData(&message, SuiteK("brnf"), &value), kQZDataNotFound);
    EXPECT_EQ(sXJMessageInfo->GetData(&message, SuiteK("imag"), nullptr), -1);
    // This temporary dies at the end of the statement without owning its message, so the entry
    // outlives it. The stored value is null, yet HasData still reports the key: presence and a
    // non-null value are separate things.
    StMessageInfo(&other, false).Associate(SuiteK("thrd"), nullptr);
  }
  EXPECT_FALSE(sXJMessageInfo->HasData(&message, SuiteK("imag")));
  EXPECT_FALSE(sXJMessageInfo->HasData(&message, SuiteK("err ")));
  EXPECT_TRUE(sXJMessageInfo->HasData(&other, SuiteK("thrd"))); // not owned: stays
  // Nobody owns the entry for this message, so it has to be removed by hand before the count can
  // return to its starting value.
  sXJMessageInfo->RemoveAllData(&other);
  EXPECT_EQ(MessageInfoEntryCount(), before);
}

TEST(FileBackedStream, ReadsStopAtTheSizeAndViewsKeepTheirPositions) {
  FileBackedZIBStream stream;
  const char ten[] = "0123456789";
  stream.Write(ten, 10);
  // From position 4 of 10 bytes, a request for 100 is cut to the 6 that remain. The next read, at
  // the end, answers 0.
  stream.Seek(4, 0);
  char buffer[100] = {};
  EXPECT_EQ(stream.Read(buffer, 100), 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(stream.Read(buffer, 100), 0u);
  // Mode 2 counts from the end, so -3 lands on 10 - 3 = 7; mode 0 counts from the start.
  stream.Seek(-3, 2);
  EXPECT_EQ(stream.Mark(), 7u);
  stream.Seek(100, 0);
  EXPECT_EQ(stream.Read(buffer, 10), 0u); // past the end
  stream.Seek(2, 0);

  // New views start at 0 although the stream itself stands at 2. The caller owns each returned
  // view, hence the unique_ptr.
  std::unique_ptr<ZIB_T_MT::ZIBClientPositionableStream> a(
      stream.CreateIndependentlyPositionableStream());
  std::unique_ptr<ZIB_T_MT::ZIBClientPositionableStream> b(
      stream.CreateIndependentlyPositionableStream());
  EXPECT_EQ(a->Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "012");
  b->Seek(-2, 2);
  EXPECT_EQ(b->Read(buffer, 5), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  // View a goes on from 3 even though b has meanwhile read to the end, so the views share the data
  // but not a position.
  EXPECT_EQ(a->Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_EQ(stream.Mark(), 2u); // the stream's own position is untouched
}

TEST(FileBackedStream, FilesAreUnlinkedAndFreedAtShutdown) {
  // Only this process's files count: the folder may be shared with others.
  const std::string mine = std::to_string(getpid()) + "-";
  // Counts directory entries whose names start with this process's prefix. A folder that cannot be
  // opened counts as 0.
  auto count = [&mine] {
    int n = 0;
    if (DIR* d = opendir(FileBackedZIBStream::TemporaryFolder().c_str())) {
      while (dirent* e = readdir(d))
        n += std::string(e->d_name).compare(0, mine.size(), mine) == 0;
      closedir(d);
    }
    return n;
  };
  const int before = count();
  // Held by a raw pointer because the stream object must outlive the shutdown call below: that
  // call releases the stream's resources, while the object itself is still read from and then
  // deleted here.
  auto* forgotten = new FileBackedZIBStream;
  forgotten->Write("abc", 3);
  EXPECT_EQ(count(), before); // unlinked once open
  EXPECT_GE(FileBackedZIBStream::OpenStreamCount(), 1u);
  FileBackedZIBStream::FreeStreamsJustInCase();
  EXPECT_EQ(FileBackedZIBStream::OpenStreamCount(), 0u);
  char c;
  EXPECT_EQ(forgotten->Read(&c, 1), 0u); // freed: reads answer 0
  delete forgotten;
}

TEST(ImageSuite, LayoutsMapToColourSpaceAndChannels) {
  const HostProc* image = ImageSuiteTable();
  auto setLayout = Slot<ImageSetLayoutProc>(image, ImageSuiteSlot::kSetLayout);
  struct Case {
    const char* code;
    int32_t answer, space;
    uint32_t channels;
  } cases[] = {{"rgbl", 0, 3, 3},
               {"cmyl", 0, 4, 4},
               {"gr16", 0, 1, 1},
               {"labl", 0, 9, 3},
               {"rg96", kHostLayoutError, -2, 0},
               {"xxxx", kHostLayoutError, -2, 0}};
  for (const Case& c : cases) {
    ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
    // -2 serves as a marker: a refused layout must leave colorSpace as it was, so the failing
    // cases expect -2 again.
    tiles.colorSpace = -2;
    void* result = nullptr;
    const uint32_t code = uint32_t(QZ_FOURCC(c.code[0], c.code[1], c.code[2], c.code[3]));
    EXPECT_EQ(setLayout(&tiles, code, 0, 40, 30, 0, &result), c.answer) << c.code;
    EXPECT_EQ(tiles.colorSpace, c.space) << c.code;
    if (c.answer == 0) {
      EXPECT_EQ(tiles.channels, c.channels) << c.code;
      EXPECT_EQ(result, &tiles);
    }
  }
  // K("othr") asks for colour space 255 with no channels.
  ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
  const int32_t answer =
      setLayout(&tiles, uint32_t(QZ_FOURCC('o', 't', 'h', 'r')), 0, 40, 30, 0, nullptr);
  EXPECT_TRUE(answer == 0 || answer == kHostLayoutError);
  if (answer == 0) {
    EXPECT_EQ(tiles.colorSpace, 255);
    EXPECT_EQ(tiles.channels, 0u);
  }
  EXPECT_EQ(Slot<QZBool (*)(uint32_t)>(image, 71)(uint32_t(QZ_FOURCC('x', 'm', 'p', 'd'))), 1);
  EXPECT_EQ(Slot<int32_t (*)()>(image, 38)(), 12000);
  EXPECT_EQ(image[65], nullptr);
}

TEST(ImageSuite, SixteenBitTilesSetTheDepthAndCopyTheHighBytes) {
  const HostProc* image = ImageSuiteTable();
  ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
  ASSERT_EQ(Slot<ImageSetLayoutProc>(image, 20)(&tiles, uint32_t(QZ_FOURCC('g', 'r', '1', '6')), 0,
                                                2, 1, 0, nullptr),
            0);
  // The plane keeps the upper byte of each sample: 0x12AB becomes 0x12 and 0x34CD becomes 0x34. On
  // a little-endian machine that is the second byte in memory, so copying the first byte of each
  // pair would give 0xAB.
  const uint16_t samples[2] = {0x12AB, 0x34CD};
  EXPECT_EQ(Slot<ImageChannelTileProc>(image, 69)(&tiles, 0, 0, 2, 1, samples, 0, 4, 2), 0);
  EXPECT_EQ(tiles.bitsPerChannel, 16);
  EXPECT_EQ(tiles.Plane(0)[0], 0x12);
  EXPECT_EQ(tiles.Plane(0)[1], 0x34);
}

TEST(HostSuites, BottleneckPurgeAndAbort) {
  const HostProc* bn = BottleneckSuiteTable();
  EXPECT_EQ(Slot<int32_t (*)()>(bn, 0)(), 18);
  auto record = Slot<const BNSuiteRecord* (*)(uint32_t)>(bn, 1);
  // Valid indexes run from 0 to 17. Both 18 and -1, which turns into the largest uint32_t, must
  // answer null rather than read outside the table.
  EXPECT_EQ(record(18), nullptr);
  EXPECT_EQ(record(uint32_t(-1)), nullptr);
  EXPECT_EQ(record(17), &sXJSuites[17]);
  const BNSuiteRecord& r = sXJSuites[3];
  EXPECT_EQ(Slot<const BNSuiteRecord* (*)(uint32_t)>(bn, 2)(r.code), &r);
  auto find = Slot<const void* (*)(uint32_t, int32_t)>(bn, 3);
  EXPECT_EQ(find(r.code, r.version), r.table);
  // The version must match exactly; one higher than the record's own finds nothing.
  EXPECT_EQ(find(r.code, r.version + 1), nullptr);

  auto purge = Slot<int32_t (*)(int32_t)>(PurgeControlSuiteTable(), 0);
  // Zero and negative requests get the default of 0x40000000; a positive one comes back unchanged.
  EXPECT_EQ(purge(0), 0x40000000);
  EXPECT_EQ(purge(-5), 0x40000000);
  EXPECT_EQ(purge(77), 77);

  // Marks the calling thread as the main one. This has to come before the abort checks, which
  // answer differently for the main thread and for a worker.
  SetHostMainThread();
  auto abortTest = Slot<QZBool (*)()>(AbortSuiteTable(), 0);
  KelvraCommon::GlobalHaltSignal::fHalted = true;
  EXPECT_EQ(abortTest(), 0); // the main thread is never asked to stop
  // The starting values are the opposite of the expected answers, so a call that did not happen
  // would show. The join comes before the values are read, which keeps the two threads from racing
  // on them.
  QZBool worker = 0, workerMain = 1;
  std::thread([&] {
    worker = abortTest();
    workerMain = Slot<QZBool (*)()>(AbortSuiteTable(), 1)();
  }).join();
  // The halt flag is global, so it is cleared again before other tests run.
  KelvraCommon::GlobalHaltSignal::fHalted = false;
  EXPECT_EQ(worker, 1);
  EXPECT_EQ(workerMain, 0);
}

TEST(StringSuite, CountsUsersAndCopiesIntoBuffers) {
  const HostProc* s = StringSuiteTable();
  using Imp = ZStringImp*;
  const int32_t live = LiveZStrings();
  Imp str = nullptr;
  ASSERT_EQ(Slot<int32_t (*)(const char*, uint32_t, Imp*)>(s, 1)("abcdef", 6, &str), 0);
  EXPECT_EQ(str->Users(), 1);
  EXPECT_EQ(str->AddUser(), 2);
  // Slot 13 gives up one user. Creation and AddUser made two, so the string is still alive after
  // this call and goes away with the second one further down.
  Slot<int32_t (*)(Imp)>(s, 13)(str);
  EXPECT_EQ(LiveZStrings(), live + 1);
  // The size counts the terminator: 4 units hold "abc" and a 0. Filling with 9 first proves that
  // the 0 was really written.
  unsigned short units[4] = {9, 9, 9, 9};
  Slot<int32_t (*)(Imp, unsigned short*, int32_t)>(s, 18)(str, units, 4);
  EXPECT_EQ(units[0], 'a');
  EXPECT_EQ(units[2], 'c');
  EXPECT_EQ(units[3], 0);
  unsigned short untouched = 7;
  Slot<int32_t (*)(Imp, unsigned short*, int32_t)>(s, 18)(str, &untouched,
                                                          0); // size 0 writes nothing
  EXPECT_EQ(untouched, 7);
  // The first byte is the length, so 4 bytes leave room for three characters: 3, 'a', 'b', 'c'.
  unsigned char pascal[4] = {};
  Slot<int32_t (*)(Imp, unsigned char*, int32_t)>(s, 22)(str, pascal, 4);
  EXPECT_EQ(pascal[0], 3);
  EXPECT_EQ(std::memcmp(pascal + 1, "abc", 3), 0);
  // Six characters plus the terminator make 7.
  EXPECT_EQ(Slot<int32_t (*)(Imp)>(s, 17)(str), 7);
  Slot<int32_t (*)(Imp)>(s, 13)(str);
  EXPECT_EQ(LiveZStrings(), live);

  const std::string long300(300, 'x');
  ASSERT_EQ(Slot<int32_t (*)(const char*, uint32_t, Imp*)>(s, 1)(long300.data(), 300, &str), 0);
  unsigned char big[1000] = {};
  Slot<int32_t (*)(Imp, unsigned char*, int32_t)>(s, 22)(str, big, 1000);
  // A length byte cannot exceed 255, so 300 characters are cut to 255 even though the buffer has
  // room. Slot 21 still reports all 300.
  EXPECT_EQ(big[0], 255);
  EXPECT_EQ(Slot<int32_t (*)(Imp)>(s, 21)(str), 300);
  Slot<int32_t (*)(Imp)>(s, 13)(str);

  Imp hat = nullptr, value = nullptr;
  Slot<int32_t (*)(const char*, uint32_t, Imp*)>(s, 1)("open ^1 now", 11, &hat);
  Slot<int32_t (*)(const char*, uint32_t, Imp*)>(s, 1)("it", 2, &value);
  EXPECT_TRUE(Slot<QZBool (*)(Imp, int32_t)>(s, 16)(hat, 1));
  // Replaces the "^1" mark inside hat itself. The caller keeps its own use of value, so both
  // strings are released below and the live count must return to where it began.
  Slot<int32_t (*)(Imp, int32_t, Imp)>(s, 8)(hat, 1, value);
  EXPECT_EQ(hat->fText.UTF8String(), "open it now");
  Slot<int32_t (*)(Imp)>(s, 13)(hat);
  Slot<int32_t (*)(Imp)>(s, 13)(value);
  EXPECT_EQ(LiveZStrings(), live);
}

TEST(ParserSupport, FitSizeAndNoStreamsWithoutTheLibrary) {
  struct Case {
    // The longer side is brought to 1024 and the other follows in proportion: 3000 x 1500 gives
    // 1500 * 1024 / 3000 = 512. A size whose longer side is already 1024 stays as it is.
    int32_t w, h, ew, eh;
  } cases[] = {{3000, 1500, 1024, 512},
               {800, 1024, 800, 1024},
               {1500, 3000, 512, 1024},
               {2048, 2048, 1024, 1024}};
  auto fit = Slot<void (*)(void*, int32_t*, int32_t*)>(ParserSupportSuiteTable(), 11);
  for (const Case& c : cases) {
    // Work on copies, because the procedure writes its answer over its inputs and the failure
    // messages still need the original size.
    int32_t w = c.w, h = c.h;
    fit(nullptr, &w, &h);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
  // Without the image-block library there are no streams and no ports
  // (with it: ParserSupportTests.cpp).
  EXPECT_EQ(Slot<void* (*)()>(ParserSupportSuiteTable(), 1)(), nullptr);
  Slot<void (*)(void*)>(ParserSupportSuiteTable(), 2)(nullptr);
  // The address is not a real object, so the call has to recognise it as unknown without reading
  // through it.
  Slot<void (*)(void*)>(ParserSupportSuiteTable(),
                        5)(reinterpret_cast<void*>(0x1234)); // never opened
  EXPECT_EQ(Slot<void* (*)(void*)>(ParserSupportSuiteTable(), 4)(nullptr), nullptr);
}

namespace {

/// A 4 × 4 port over bits, the current port while it lives.
class CurrentPort {
public:
  CurrentPort() {
    // 0xEE in each byte marks pixels that no drawing has touched.
    std::memset(bits, 0xEE, sizeof bits);
    port = plat::CreateNewPort();
    // One row is 16 bytes: 4 pixels of 32 bits. The port draws straight into bits, so it must not
    // be used after this object is gone.
    plat::SetPortPixels(port, bits, 16, 32, plat::Rect{0, 0, 4, 4});
    plat::GetPort(&old);
    plat::SetPort(port);
  }
  ~CurrentPort() {
    // The former port is put back before this one is disposed of, so that the current port does
    // not refer to a disposed one.
    plat::SetPort(old);
    plat::DisposePort(port);
  }
  /// The pixel as the port keeps it: a native word 0xAARRGGBB.
  uint32_t Pixel(int x, int y) const {
    uint32_t word;
    // Pixel (3, 1) starts at byte 1 * 16 + 3 * 4 = 28.
    std::memcpy(&word, bits + y * 16 + x * 4, 4);
    return word;
  }

  alignas(4) uint8_t bits[4 * 4 * 4];
  plat::CGrafPtr port = nullptr;
  plat::CGrafPtr old = nullptr;
};

using GloamDrawProc = int32_t (*)(const uint8_t*, const int32_t*, int32_t, int32_t);

/// An image description over interleaved X, Y, Z samples, one row.
struct XYZImage {
  explicit XYZImage(std::vector<uint16_t> xyz) : samples(std::move(xyz)) {
    // Steps are in bytes: a column is three 16-bit samples, so 6, and a row is the whole vector,
    // so 12 for two pixels.
    const int32_t rowStep = int32_t(samples.size() * 2), columnStep = 6;
    const uint16_t* origin = samples.data();
    std::memcpy(description + 16, &rowStep, 4);
    std::memcpy(description + 20, &columnStep, 4);
    // The description keeps the address of the samples' buffer. It is valid only while this vector
    // lives and is not reallocated; copying the struct would leave the copy pointing at the
    // original's buffer.
    std::memcpy(description + 24, &origin, sizeof origin);
  }
  std::vector<uint16_t> samples;
  uint8_t description[32] = {};
};

} // namespace

TEST(GloamSupport, TheRegionIsDrawnIntoTheCurrentPortAtItsPlace) {
  auto draw = Slot<GloamDrawProc>(GloamSuiteTable(), 0);
  // 15798 / 16384 is about 0.9642 and 13515 / 16384 about 0.8249, the X and Z of D50 relative to
  // Y, so the result should be neutral.
  XYZImage image({0, 0, 0, 15798, 16384, 13515}); // black, then a grey of D50's chromaticity
  // The order is top, left, bottom, right, with the far edges excluded: one row and two columns.
  // The last two arguments of draw are the target row and column, so 1, 2 fills pixels (2, 1) and
  // (3, 1).
  const int32_t both[4] = {0, 0, 1, 2};
  {
    CurrentPort current;
    EXPECT_EQ(draw(image.description, both, 1, 2), 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        if (y == 1 && (x == 2 || x == 3))
          continue;
        EXPECT_EQ(current.Pixel(x, y), 0xEEEEEEEEu) << x << "," << y;
      }
    EXPECT_EQ(current.Pixel(2, 1), 0xFF000000u); // opaque black
    const uint32_t grey = current.Pixel(3, 1);
    EXPECT_EQ(grey >> 24, 0xFFu);
    EXPECT_GT(grey & 0xFF, 0x60u);
    // The three channels only have to agree within 3, which leaves room for rounding in the colour
    // conversion.
    EXPECT_NEAR(int((grey >> 16) & 0xFF), int(grey & 0xFF), 3);
    EXPECT_NEAR(int((grey >> 8) & 0xFF), int(grey & 0xFF), 3);

    // Past the port's right edge: the part inside is drawn.
    std::memset(current.bits, 0xEE, sizeof current.bits);
    // Starting at column 3 of 4, only the black sample fits; the grey one would fall on column 4
    // and is clipped.
    EXPECT_EQ(draw(image.description, both, 0, 3), 0);
    EXPECT_EQ(current.Pixel(3, 0), 0xFF000000u);
    EXPECT_EQ(current.Pixel(2, 0), 0xEEEEEEEEu);
  }

  // Without a current port nothing is drawn, and nothing fails.
  plat::CGrafPtr old = nullptr;
  plat::GetPort(&old);
  plat::SetPort(nullptr);
  EXPECT_EQ(draw(image.description, both, 0, 0), 0);
  plat::SetPort(old);
}

TEST(GloamSupport, EmptyOrNegativeRegionsDrawNothing) {
  CurrentPort current;
  XYZImage image({1000, 2000, 3000});
  auto draw = Slot<GloamDrawProc>(GloamSuiteTable(), 0);
  // In turn: no area, bottom above top, left beyond right, and a height of 4294967295, which does
  // not fit in an int32_t. Each must return 0 and leave the pixels alone.
  const int32_t regions[][4] = {
      {0, 0, 0, 0}, {0, 0, -3, 1}, {0, 5, 1, 2}, {INT32_MIN, 0, INT32_MAX, 1}};
  for (const auto& r : regions)
    EXPECT_EQ(draw(image.description, r, 0, 0), 0);
  for (uint8_t b : current.bits)
    ASSERT_EQ(b, 0xEE);
}
