// Tests of the handler interface, the stand-by handlers and the registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <set>
#include <thread>
#include <vector>

#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/Memory.h"

using namespace Velmira;
using namespace handlers_test;
using Tarvo::CString;

namespace {

// Run by exit after the objects that the stand-by handlers made since. A
// folder's listing on a worker may still ask for them then: the blocks of
// their size are taken and marked first, so that a handler freed by exit
// would be called through the marks.
void AskForTheStandByHandlers() {
  // Blocks stay in this list until both handlers have answered. Freed any earlier, they could be
  // handed out again and lose their marks.
  std::vector<void*> taken;
  // 256 blocks of each size are taken because a freed handler may not be the first block the
  // allocator hands back.
  for (std::size_t size : {sizeof(FBUnknownFileFormat), sizeof(FBNullFileFormat)})
    for (int i = 0; i < 256; ++i) {
      taken.push_back(std::malloc(size));
      std::memset(taken.back(), 0xA5, size);
    }
  // The handlers give opposite answers, false from the unknown one and true from the null one, so
  // a single fixed reply for both cannot pass.
  const bool answered = !FBUnknownFileFormat::Instance()->CanGenerateDraftThumbnail() &&
                        FBNullFileFormat::Instance()->CanGenerateDraftThumbnail();
  for (void* block : taken)
    std::free(block);
  // Exit is already running here, and calling std::exit a second time is undefined. std::_Exit
  // stops at once, and code 3 makes the parent's check for code 0 fail.
  if (!answered)
    std::_Exit(3);
}

TEST(StandByHandlers, TheyStillAnswerWhileTheProcessExits) {
  // A child process of its own, started afresh: the handlers are made in
  // it after the check is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit runs its registrations in reverse order. The check is registered before the first
  // Instance() call, so it runs after the destructor of any static object which those calls
  // construct.
  EXPECT_EXIT(
      {
        std::atexit(&AskForTheStandByHandlers);
        EXPECT_TRUE(FBUnknownFileFormat::Instance() && FBNullFileFormat::Instance());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

/// A handler with a given priority that accepts what its lists say and
/// counts the files it was asked about.
class TestFormat : public FBFileFormat {
public:
  explicit TestFormat(int32_t p = 0, bool throws = false) : fThrows(throws) { priority = p; }
  CString GetName() const override { return "Test"; }
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  PixelsPtr ReadFile(const ZFileSpec&, long size, ThumbnailMetaInfo&) override {
    // Kept so that a test can see which size reached ReadFile when it was called through another
    // method, as RenderPage does.
    lastSize = size;
    return Pixels::Make(1, 1, false, kRGB, Pixels::kChunky, false, 3, true);
  }
  bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                  const CString& extension) override {
    // Counted before the hook and the throw, so a call that fails still counts. Tests rely on 0
    // meaning that the handler was never reached.
    ++asked;
    // The hook runs in the middle of a registry scan, which lets a test call the registry again
    // from there.
    if (onFilter)
      onFilter();
    if (fThrows)
      throw std::runtime_error("cannot look");
    // The base class does the real matching, so the registry tests run against the same pair, type
    // and extension rules as the interface tests.
    return FBFileFormat::FilterFile(spec, creator, type, extension);
  }
  int asked = 0;
  long lastSize = 0;
  std::function<void()> onFilter;

private:
  bool fThrows;
};

// Converts to std::string so that whole lists can be compared with literals and printed by a
// failing check.
std::vector<std::string> Extensions(const FBFileFormat& f) {
  std::vector<std::string> out;
  for (const CString& e : f.GetExtensions())
    out.push_back(e.UTF8String());
  return out;
}

/// Registers handlers for one test and takes them out again afterwards.
class RegistryTest : public testing::Test {
protected:
  boost::shared_ptr<TestFormat> Add(int32_t priority, const char* extensions, bool throws = false) {
    boost::shared_ptr<TestFormat> f(new TestFormat(priority, throws));
    // Priority and extensions are set before registration, since the registry places a handler by
    // its priority.
    f->SetExtensionsString(extensions);
    FileFormatManager::Instance()->AddFormat(f);
    fAdded.push_back(f);
    return f;
  }
  // The registry is one object shared by all tests in the process. A handler left in it would be
  // asked about the files of later tests, and would change their results. TearDown also runs when
  // an ASSERT has ended the test early.
  void TearDown() override {
    for (auto& f : fAdded)
      FileFormatManager::Instance()->RemoveFormat(f.get());
  }
  // Holds a share of each handler, so the pointers that tests compare stay valid until TearDown
  // has removed them.
  std::vector<boost::shared_ptr<TestFormat>> fAdded;
};

} // namespace

// --- The interface -----------------------------------------------------------

TEST(FormatInterface, MatchingByPairsTypesAndExtensions) {
  struct Case {
    std::pair<unsigned long, unsigned long> pair;
    unsigned long creator, type;
    const char* extension;
    bool accepted;
  };
  const unsigned long kAny = kWildcardCode, kCrea = FourCharCode("CREA"), kType = FourCharCode("TYPE");
  // A pair accepts a file when each half is either the wildcard or equal to the file's code. Both
  // halves must agree: CREA/TYPE refuses CREA/XXXX although the creator fits.
  const Case cases[] = {
      {{kAny, kAny}, 0, 0, "", true},                 // accepts every file
      {{kCrea, kAny}, kCrea, FourCharCode("XXXX"), "", true},
      {{kCrea, kAny}, FourCharCode("OTHR"), kType, "", false},
      {{kAny, kType}, FourCharCode("OTHR"), kType, "", true},
      {{kCrea, kType}, kCrea, kType, "", true},
      {{kCrea, kType}, kCrea, FourCharCode("XXXX"), "", false},
  };
  for (const Case& c : cases) {
    // Each row gets a new handler, because pairs add up and an earlier wildcard would accept the
    // later rows.
    TestFormat f;
    f.AddCreatorTypePair(c.pair);
    EXPECT_EQ(f.CanTryToOpenFile(c.creator, c.type, c.extension), c.accepted)
        << std::hex << c.pair.first << " " << c.pair.second << " " << c.creator << " " << c.type;
  }
  TestFormat wildType;
  // A wildcard type on its own accepts even a file with zero codes and no extension.
  wildType.AddType(kWildcardCode);
  EXPECT_TRUE(wildType.CanTryToOpenFile(0, 0, ""));
}

TEST(FormatInterface, ExtensionsAreTrimmedLowerCasedAndMatchedExactly) {
  TestFormat f;
  f.SetExtensionsString(" jpg,  TIFF , ps");
  EXPECT_EQ(Extensions(f), (std::vector<std::string>{"jpg", "tiff", "ps"}));
  EXPECT_TRUE(f.AcceptExtension("JPG"));
  // With both codes zero, the extension alone decides.
  EXPECT_TRUE(f.CanTryToOpenFile(0, 0, "Tiff"));
  EXPECT_FALSE(f.AcceptExtension("jpg ")); // lower-cased, not trimmed
  CString first;
  f.GetExtension(first);
  EXPECT_EQ(first.UTF8String(), "jpg");

  TestFormat g;
  // Tabs, blanks and commas all separate, and a run of them counts as one: "c , d" gives two
  // entries with no empty one between them.
  g.SetExtensionsString("\t a,b  c , d\t");
  EXPECT_EQ(Extensions(g), (std::vector<std::string>{"a", "b", "c", "d"}));
  for (const char* nothing : {"", "   ", " , ,"}) {
    TestFormat h;
    h.SetExtensionsString(nothing);
    EXPECT_TRUE(h.GetExtensions().empty()) << "'" << nothing << "'";
  }
  TestFormat nullList;
  nullList.SetExtensionsString(nullptr);
  EXPECT_TRUE(nullList.GetExtensions().empty());
  // first still holds "jpg" from above, so an empty result proves that GetExtension clears its
  // argument when the list is empty.
  nullList.GetExtension(first);
  EXPECT_TRUE(first.IsEmpty());

  TestFormat longWord;
  // An entry keeps its first four characters, the size of a type code. The rest of the word is
  // dropped and does not become an entry: "jpeg2000" gives "jpeg", not "jpeg" and "2000".
  longWord.SetExtensionsString("jpeg2000 x");
  EXPECT_EQ(Extensions(longWord), (std::vector<std::string>{"jpeg", "x"}));
}

TEST(FormatInterface, DefaultsOfTheBase) {
  TestFormat f;
  ZFileSpec spec(CString("/nonexistent/file.xyz"));
  // The variables start with values other than the defaults, so the checks show that the call
  // writes them even though it returns false.
  unsigned long w = 5, h = 5;
  CString name("x");
  ColorSpace mode = kLab;
  long bits = 0, resolution = 0;
  EXPECT_FALSE(f.GetExtraImageInfo(spec, w, h, name, mode, bits, resolution));
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 0u);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(mode, kRGB);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(resolution, 72);
  EXPECT_EQ(f.DoLosslessRotate(spec, 6), 0);
  FormatRotate rotate = 0;
  f.GetRotateAbility(spec, 6, rotate);
  EXPECT_EQ(rotate, 0);
  EXPECT_EQ(f.DoDirectXMPWrite(spec, TXMPMeta<std::string>(), false), -1);
  EXPECT_EQ(f.PageCount(spec), 1);
  // Pages count from 0. With a page count of 1, page 1 is already past the end and gives a null
  // image.
  EXPECT_FALSE(f.RenderPage(spec, 1, 256));
  // The base renders page 0 by calling ReadFile and hands the size on, which lastSize shows below.
  PixelsPtr page = f.RenderPage(spec, 0, 256);
  ASSERT_TRUE(page);
  EXPECT_EQ(f.lastSize, 256);

  ThumbnailMetaInfo info;
  EXPECT_TRUE(info.wantMetadata);
  EXPECT_EQ(info.backgroundColor, -1);
  EXPECT_EQ(info.colorMode, -1);
  EXPECT_EQ(info.metadataState, 0);
}

TEST(FormatInterface, FileTypeOfTheLists) {
  TestFormat f;
  // The wildcard type arrives three times, through two pairs and AddType, yet is listed once. The
  // wildcard creator is left out altogether, so only CREA remains.
  f.AddCreatorTypePair({kWildcardCode, kWildcardCode});
  f.AddCreatorTypePair({FourCharCode("CREA"), kWildcardCode});
  f.AddType(FourCharCode("TYPE"));
  f.AddType(kWildcardCode);
  f.SetExtensionsString("jpg");
  Tarvo::CFileType t = f.GetFileType();
  EXPECT_EQ(t.Creators(), (std::vector<uint32_t>{FourCharCode("CREA")}));
  EXPECT_EQ(t.Types(), (std::vector<uint32_t>{kWildcardCode, FourCharCode("TYPE")}));
  // An extension becomes a four-character code in upper case, filled up with blanks: "jpg" turns
  // into "JPG ".
  EXPECT_EQ(t.Extensions(), (std::vector<uint32_t>{FourCharCode("JPG ")}));
}

TEST(FormatInterface, BulkInfoCopiesOnlyTheFile) {
  std::unique_ptr<Tarvo::CVolEntry> entry;
  FBBulkInfo a(entry);
  // Flag, value and data all get contents that differ from a new object's, so anything carried
  // over by the copy would show.
  a.resultFlags[0] = true;
  a.resultValue = 7;
  a.resultData = Tarvo::MemAlloc(16, true);
  FBBulkInfo b(a);
  EXPECT_TRUE(b.spec == a.spec);
  EXPECT_FALSE(b.resultFlags[0]);
  EXPECT_EQ(b.resultValue, 0);
  // The copy gets a null pointer and not the address of the 16-byte block, so two objects never
  // refer to the same block.
  EXPECT_EQ(b.resultData, nullptr);
}

TEST(FormatInterface, StandByHandlersAreOneObjectFromEveryThread) {
  // Sized before the threads start: each thread writes only its own element and nothing
  // reallocates, so no lock is needed.
  std::vector<FBFileFormat*> seen(8);
  std::vector<std::thread> threads;
  // i is captured by value, since the loop changes it while the threads are running.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] { seen[i] = FBNullFileFormat::Instance().get(); });
  // seen may be read only after every thread has been joined.
  for (auto& t : threads)
    t.join();
  for (FBFileFormat* f : seen)
    EXPECT_EQ(f, FBNullFileFormat::Instance().get());
  EXPECT_NE(FBNullFileFormat::Instance(), FBUnknownFileFormat::Instance());
  EXPECT_TRUE(FBNullFileFormat::Instance()->CanGenerateDraftThumbnail());
  EXPECT_FALSE(FBUnknownFileFormat::Instance()->CanGenerateDraftThumbnail());
  EXPECT_TRUE(FBNullFileFormat::Instance()->CanDoDirectXMPRead());
  EXPECT_FALSE(FBUnknownFileFormat::Instance()->CanDoDirectXMPRead());
}

// --- The registry ---------------------------------------------------------------

TEST_F(RegistryTest, FilesWithoutImagesGoToTheNullHandler) {
  // The wildcard pair makes this handler accept any file, so only a decision taken before the scan
  // can send these names elsewhere.
  auto all = Add(0, "jpg txt xmp");
  all->AddCreatorTypePair({kWildcardCode, kWildcardCode});
  // "._a.jpg" shows that the prefix outweighs the extension, and "b.TXT" that case is ignored.
  // "e.tif" is refused here because no raw handler is set; RawVerdictsRouteFiles shows the other
  // outcome.
  for (const char* name : {"._a.jpg", "b.TXT", "c.xmp", "d.kelvracache", ".DS_Store", "e.tif"}) {
    const std::string path = WriteFile(name, "bytes");
    EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(path), false, false, nullptr),
              FBNullFileFormat::Instance().get())
        << name;
  }
  EXPECT_EQ(all->asked, 0); // never reached the scan
}

TEST_F(RegistryTest, OnlyAWholeListedExtensionGoesToTheNullHandler) {
  // These extensions are one character longer or shorter than a whole one such as "txt" or "zip".
  // Comparing only a prefix would wrongly send them to the null handler.
  auto near = Add(0, "txtx tx jp zipp");
  for (const char* name : {"a.txtx", "b.TX", "c.jp", "d.zipp"}) {
    const std::string path = WriteFile(name, "bytes");
    EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(path), false, false, nullptr),
              near.get())
        << name;
  }
}

TEST_F(RegistryTest, AHandlerMayAskForAnotherFilesFormatWhileItIsAsked) {
  auto asking = Add(0, "abc");
  // A ".jpg" is resolved without asking registered handlers, so the inner request does not trigger
  // the hook again and cannot recurse without end.
  const std::string photo = WriteFile("inner.jpg", "x");
  FBFileFormat* inner = nullptr;
  asking->onFilter = [&] {
    // This runs inside the outer scan. If the scan kept a non-recursive lock while it calls
    // handlers, the inner request could block on it.
    inner = FileFormatManager::GetBestFormatForFile(SpecFor(photo), false, false, nullptr);
  };
  const std::string outer = WriteFile("outer.abc", "x");
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(outer), false, false, nullptr),
            asking.get());
  EXPECT_EQ(inner, FBJPEGFormat::Instance().get());
}

TEST_F(RegistryTest, JPEGFilesGoToTheJPEGHandlerBeforeAnyPlugIn) {
  // Even priority 100 does not matter, because JPEG files are decided before the scan and this
  // handler is never asked.
  auto high = Add(100, "jpg");
  const std::string byName = WriteFile("photo.JPG", "x");
  const std::string byType = WriteFile("photo-without-extension", "x");
  SetTypeCreator(byType, FourCharCode("JFIF"));
  // Starts as another value, so the check for kRawNone proves that the call wrote the result.
  RawSupportType raw = kRawRejected;
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(byName), false, false, &raw),
            FBJPEGFormat::Instance().get());
  EXPECT_EQ(raw, kRawNone);
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(byType), false, false, nullptr),
            FBJPEGFormat::Instance().get());
  EXPECT_EQ(high->asked, 0);

  // A ".jpg" needs no catalogue read: it resolves for a file that is not there.
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor("/nonexistent/x.jpg"), false, false, nullptr),
            FBJPEGFormat::Instance().get());
}

TEST_F(RegistryTest, EditorDocumentsAndPDFByExtensionOrType) {
  const std::string doc = WriteFile("layers.vqd", "x");
  const std::string typed = WriteFile("typed", "x");
  // The name has no extension, so the type code alone must lead to the handler.
  SetTypeCreator(typed, FourCharCode("8BVQ"));
  const std::string pdf = WriteFile("paper.PDF", "x");
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(doc), false, false, nullptr),
            TessalineLibFormat::Instance().get());
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(typed), false, false, nullptr),
            TessalineLibFormat::Instance().get());
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(pdf), false, false, nullptr),
            FBPDFFormat::Instance().get());
}

TEST_F(RegistryTest, CandidatesComeBestFirstThenInRegistryOrder) {
  // Registered out of priority order, so the expected result can come only from sorting: 10, then
  // the two fives as registered, then 0.
  auto low = Add(0, "abc");
  auto five1 = Add(5, "abc");
  auto ten = Add(10, "abc");
  auto five2 = Add(5, "abc");
  auto other = Add(20, "xyz");
  const std::string path = WriteFile("file.abc", "x");
  std::vector<FBFileFormat*> out;
  FileFormatManager::GetFormatsForFile(SpecFor(path), out, false, false, nullptr);
  EXPECT_EQ(out, (std::vector<FBFileFormat*>{ten.get(), five1.get(), five2.get(), low.get()}));
  // The handler with priority 20 is asked but does not accept "abc", so its higher priority gives
  // it no place in the result.
  EXPECT_EQ(other->asked, 1);

  // Registry order is by priority, equal ones in order of registration.
  std::vector<FBFileFormat*> order;
  // The registry itself runs from low to high, the reverse of the candidates. Equal priorities
  // keep the order five1, five2 in both, so the candidate list is not simply the registry read
  // backwards.
  for (unsigned long i = 0; i < FileFormatManager::GetCount(); ++i)
    order.push_back(FileFormatManager::GetNth(i));
  auto pos = [&](FBFileFormat* f) { return std::find(order.begin(), order.end(), f) - order.begin(); };
  EXPECT_LT(pos(low.get()), pos(five1.get()));
  EXPECT_LT(pos(five1.get()), pos(five2.get()));
  EXPECT_LT(pos(five2.get()), pos(ten.get()));

  const unsigned long count = FileFormatManager::GetCount();
  // Adding a handler that is already registered changes nothing, so a single RemoveFormat is
  // enough to take it out.
  FileFormatManager::Instance()->AddFormat(ten);
  EXPECT_EQ(FileFormatManager::GetCount(), count);
}

TEST_F(RegistryTest, UnacceptedFileGivesOneUnknownEntryOnlyIntoAnEmptyVector) {
  Add(0, "abc");
  const std::string path = WriteFile("file.qqq", "x");
  std::vector<FBFileFormat*> out;
  FileFormatManager::GetFormatsForFile(SpecFor(path), out, false, false, nullptr);
  EXPECT_EQ(out, (std::vector<FBFileFormat*>{FBUnknownFileFormat::Instance().get()}));

  // The call appends to the vector and does not clear it. The unknown handler is added only when
  // the vector would otherwise stay empty, so a list that already has an entry is left as it was.
  std::vector<FBFileFormat*> filled{FBNullFileFormat::Instance().get()};
  FileFormatManager::GetFormatsForFile(SpecFor(path), filled, false, false, nullptr);
  EXPECT_EQ(filled, (std::vector<FBFileFormat*>{FBNullFileFormat::Instance().get()}));
}

TEST_F(RegistryTest, AThrowingFilterEndsTheScanKeepingWhatWasFound) {
  auto first = Add(0, "abc");
  // All three have equal priority and are therefore asked in this order. The exception does not
  // reach the caller: it ends the scan after first was found and before after is asked.
  auto thrower = Add(0, "abc", true);
  auto after = Add(0, "abc");
  const std::string path = WriteFile("scan.abc", "x");
  std::vector<FBFileFormat*> out;
  FileFormatManager::GetFormatsForFile(SpecFor(path), out, false, false, nullptr);
  EXPECT_EQ(out, (std::vector<FBFileFormat*>{first.get()}));
  EXPECT_EQ(after->asked, 0);
}

namespace {

class FakeRaw : public GloamFormat {
public:
  RawSupportType verdict = kRawNone;
  bool minimumVersion = true;
  bool loaded = false, unloaded = false;
  RawSupportType IsGloamHandledFile(const ZFileSpec&, const CString&) override { return verdict; }
  bool HasMinimumRequiredVersion() override { return minimumVersion; }
  void LoadIfPersistent() override { loaded = true; }
  void UnloadIfPersistent() override { unloaded = true; }
};

} // namespace

TEST_F(RegistryTest, RawVerdictsRouteFiles) {
  boost::shared_ptr<FakeRaw> raw(new FakeRaw);
  // The instance is a plain pointer, and the shared pointer of this test remains the owner.
  GloamFormat::SetInstance(raw.get());
  const std::string tif = WriteFile("scan.tif", "x");
  struct Case {
    RawSupportType verdict;
    bool rawJPEG, rawTIFF;
    FBFileFormat* expected;
  };
  // Raw JPEG and raw TIFF files go to the raw handler only when the matching flag is set, and
  // otherwise to the ordinary handler. kRawFile needs no flag, and kRawRejected gives the null
  // handler even with both flags set.
  const Case cases[] = {
      {kRawFile, false, false, raw.get()},
      {kRawJPEG, false, false, FBJPEGFormat::Instance().get()},
      {kRawJPEG, true, false, raw.get()},
      {kRawTIFF, false, false, TessalineLibFormat::Instance().get()},
      {kRawTIFF, false, true, raw.get()},
      {kRawRejected, true, true, FBNullFileFormat::Instance().get()},
  };
  for (const Case& c : cases) {
    raw->verdict = c.verdict;
    // No row has the verdict kRawNone, so equality below means that the call wrote the value.
    RawSupportType seen = kRawNone;
    EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(tif), c.rawJPEG, c.rawTIFF, &seen), c.expected)
        << c.verdict;
    EXPECT_EQ(seen, c.verdict);
  }
  // With a raw handler a TIFF the converter does not claim is not refused.
  raw->verdict = kRawNone;
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(tif), false, false, nullptr),
            FBUnknownFileFormat::Instance().get());
  // Must be cleared before raw is destroyed at the end of the test, or later lookups would use a
  // dead object.
  GloamFormat::SetInstance(nullptr);
}

TEST_F(RegistryTest, AnOldRawConverterIsDroppedAtLoad) {
  FakeRaw* raw = new FakeRaw;
  raw->minimumVersion = false;
  GloamFormat::SetInstance(raw);
  {
    // share lives only in this block. Once it is gone, the registry's copy is the sole owner of
    // the handler.
    boost::shared_ptr<FBFileFormat> share(raw);
    FileFormatManager::Instance()->AddFormat(share);
  }
  const unsigned long count = FileFormatManager::GetCount();
  // HasMinimumRequiredVersion returns false, so loading removes the handler and thereby destroys
  // it. raw must not be used from here on.
  FileFormatManager::LoadPersistentPlugIns();
  EXPECT_EQ(FileFormatManager::GetCount(), count - 1);
  EXPECT_EQ(GloamFormat::Instance(), nullptr); // the registry held the last share
}
