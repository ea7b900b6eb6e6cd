// The folder cache object: loading, lookup, storing, space reuse, reading
// back, disk alerts and optimisation, over files put together by hand.
#include <atomic>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include <boost/shared_ptr.hpp>

#include "FolderCacheTestSupport.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/MessageData.h"
#include "core/services/CoreSettings.h"
#include "core/foldercache/FolderCache.h"
#include "core/foldercache/FolderCacheFileTesting.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraCore::test {
namespace {

// Global because RecordAlert is a free function with no fixture to reach; SetUp empties it for the
// next test.
std::vector<std::pair<int32_t, std::string>> gAlerts;

// An alert without a message is still recorded, with empty text, so the tests' alert counts
// include it.
void RecordAlert(int32_t kind, const boost::shared_ptr<MessageData>& message) {
  gAlerts.emplace_back(kind, message ? S(message->GetName()) : std::string());
}

// The next gFaultsLeft writes to gFaultPath fail with gFault.
std::atomic<int32_t> gFault{0};
std::atomic<int32_t> gFaultsLeft{0};
std::string gFaultPath;

// Returning 0 reports no fault. A different path leaves the counter alone, so index writes don't
// use up faults meant for the data file.
int32_t Fault(const std::string& path) {
  if (path != gFaultPath || gFaultsLeft.load() <= 0)
    return 0;
  --gFaultsLeft;
  return gFault.load();
}

class FolderCacheTest : public TempFolderTest {
protected:
  void SetUp() override {
    // Must come first: it creates the folder that Path builds on.
    TempFolderTest::SetUp();
    index = Path(".KelvraCache");
    data = Path(".KelvraCacheT");
    gAlerts.clear();
    gFault = 0;
    gFaultsLeft = 0;
    gFaultPath.clear();
    // The hook and the init parameters are set outside the fixture object, so TearDown has to put
    // them back or the next test would inherit them.
    SetFolderCacheFaultHookForTesting(&Fault);
    CoreInitParams params;
    params.appMessage = &RecordAlert;
    SetCoreInitParams(params);
  }
  void TearDown() override {
    SetFolderCacheFaultHookForTesting(nullptr);
    SetCoreInitParams(CoreInitParams());
    TempFolderTest::TearDown();
  }
  // Each call builds a separate cache object over the same two files, so opening a second one
  // shows what reached the disk and not what the first holds in memory. Whether loading worked is
  // left for the test to check through IsEnabled.
  TFolderCacheRef Open(bool readOnly) {
    TFolderCacheRef cache = new TFolderCache(C(index), C(data), C(folder), readOnly);
    cache->Load();
    return cache;
  }
  /// Data file: header then n bytes, byte i of the body = (i / 100) + 1.
  void WriteData(size_t body) {
    Bytes b = DataHeader();
    // Blocks of 100 bytes are uniform: file offsets 8 to 107 hold 1, 108 to 207 hold 2, and so on.
    // A moved block can thus be recognised by its contents.
    for (size_t i = 0; i < body; ++i)
      b.push_back(uint8_t(i / 100 + 1));
    WriteAll(data, b);
  }

  std::string index, data;
};

TEST_F(FolderCacheTest, NewWritableCacheWritesBothHeaders) {
  TFolderCacheRef cache = Open(false);
  EXPECT_TRUE(cache->IsEnabled());
  // In little-endian: version 0x15 = 21, order byte 0, count 0, and record size 0x0286 = 646.
  EXPECT_EQ(ReadAll(index),
            (Bytes{0x68, 0x63, 0x61, 0x63, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x86, 0x02, 0, 0}));
  EXPECT_EQ(ReadAll(data), (Bytes{0x6C, 0x6E, 0x62, 0x74, 0x02, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(cache->IsCurrentVersion());
}

TEST_F(FolderCacheTest, TakeEmptyRecordGrowsByFortyAndWritesTheCount) {
  TFolderCacheRef cache = Open(false);
  TFolderCacheEntryRef entry = cache->TakeEmptyRecord(true);
  ASSERT_TRUE(entry);
  const Bytes bytes = ReadAll(index);
  // The file grows by 40 whole records at once, 18 + 40 * 646 = 25858 bytes, although one was
  // asked for. The count in the header covers the empty ones too.
  EXPECT_EQ(bytes.size(), 18u + 40 * 646);
  EXPECT_EQ(Get32(bytes, 10, false), 40u);
  // The first record handed out is the one directly behind the 18-byte header.
  EXPECT_EQ(entry->GetRecordPosition(), 18u);
  EXPECT_EQ(cache->GetEmptyCount(), 39u);
  // Passing false still succeeds here, because 39 empty records are left to take from.
  EXPECT_FALSE(cache->TakeEmptyRecord(false) == nullptr);
}

TEST_F(FolderCacheTest, ReadOnlyCacheMakesNoFileAndRefusesBadFiles) {
  {
    TFolderCacheRef cache = Open(true);
    EXPECT_FALSE(cache->IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(index));
    EXPECT_FALSE(std::filesystem::exists(data));
  }
  struct Case {
    const char* what;
    Bytes header;
  } cases[] = {
      {"magic 'cach'",
       [] {
         Bytes b = IndexHeader(21, false, 0, 646);
         // The same four letters in reading order. IndexHeader puts them down reversed, as 68 63
         // 61 63, so this order has to be refused.
         b[0] = 'c', b[1] = 'a', b[2] = 'c', b[3] = 'h';
         return b;
       }()},
      {"version 18", IndexHeader(18, false, 0, 646)},
      {"empty", Bytes()},
      {"count past the end", IndexHeader(21, false, 5, 646)},
      {"record size below the layout", IndexHeader(21, false, 0, 600)},
  };
  // Each bad index is paired with a good data file, so the index alone is what makes the cache
  // refuse.
  for (const Case& c : cases) {
    WriteAll(index, c.header);
    WriteAll(data, DataHeader());
    TFolderCacheRef cache = Open(true);
    EXPECT_FALSE(cache->IsEnabled()) << c.what;
    EXPECT_FALSE(cache->FindEntry(C("a"))) << c.what;
    EXPECT_EQ(ReadAll(index), c.header) << c.what << ": a read-only cache wrote";
  }
}

TEST_F(FolderCacheTest, Version17IsReadOnlyOnly) {
  Bytes idx = IndexHeader(17, false, 1, 342);
  // Built by hand because this layout differs from AppendRecord21: 342 bytes in all, with the
  // in-use byte at 326 and the name-form byte at 341, two further on than in version 21.
  const size_t at = idx.size();
  idx.resize(at + 342);
  Put32(idx, at, 1, false);
  Put16(idx, at + 4, 'z', false);
  idx[at + 326] = 1;
  idx[at + 341] = 1;
  WriteAll(index, idx);
  WriteAll(data, DataHeader());
  {
    // Read-only must come first. The writable open below replaces the old files, after which "z"
    // could no longer be found.
    TFolderCacheRef cache = Open(true);
    ASSERT_TRUE(cache->IsEnabled());
    EXPECT_TRUE(cache->FindEntry(C("z")));
    EXPECT_FALSE(cache->HasQuickMetadata());
  }
  TFolderCacheRef cache = Open(false);
  EXPECT_TRUE(cache->IsEnabled());
  EXPECT_FALSE(cache->FindEntry(C("z")));
  EXPECT_EQ(ReadAll(index).size(), 18u); // replaced by an empty cache
}

TEST_F(FolderCacheTest, Version19IsRewrittenBeforeAnyWrite) {
  // One 648-byte record "a" with a 4-byte thumbnail block at 8, big-endian.
  Bytes idx = IndexHeader(19, true, 1, 648);
  const size_t at = idx.size();
  idx.resize(at + 648);
  Put32(idx, at, 1, true);
  Put16(idx, at + 4, 'a', true);
  Put32(idx, at + 256, 8, true);
  Put32(idx, at + 264, 4, true);
  Put16(idx, at + 324, 7, true); // colour mode
  idx[at + 326] = 1;             // in use
  Put32(idx, at + 329, 5, true); // rating
  idx[at + 341] = 1;
  // The cookie is length-prefixed: 2, then its two characters.
  idx[at + 342] = 2, idx[at + 343] = 'q', idx[at + 344] = 'm';
  // The last two bytes of the 648, which version 21 no longer has at this place; the value must
  // survive the rewrite.
  Put16(idx, at + 646, 300, true);
  WriteAll(index, idx);
  // Makes a 12-byte data file, so the thumbnail block at 8 with 4 bytes ends exactly at its end.
  WriteData(4);
  {
    TFolderCacheRef cache = Open(false);
    ASSERT_TRUE(cache->IsEnabled());
    // Read before anything is stored, so loading alone has converted the file: one record shrinks
    // from 648 to 646 bytes, and the order byte turns from big (1) to little (0).
    const Bytes rewritten = ReadAll(index);
    EXPECT_EQ(rewritten.size(), 18u + 646);
    EXPECT_EQ(Get32(rewritten, 4, false), 21u);
    EXPECT_EQ(rewritten[8], 0);
    // Storing a second entry checks that the converted index can be written to without harming
    // "a".
    CacheElementData b(C("b"));
    b.rating = 2;
    ASSERT_TRUE(cache->StoreEntry(b, true));
  }
  TFolderCacheRef cache = Open(true);
  // Read through a new cache, so these values come from the rewritten index. The old fields sat at
  // other offsets or in the other byte order and must arrive unchanged.
  TFolderCacheEntryRef a = cache->FindEntry(C("a"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetColorMode(), 7);
  EXPECT_EQ(a->GetRating(), 5);
  EXPECT_EQ(S(a->GetQuickMetadataCookie()), "qm");
  EXPECT_EQ(a->GetYResolution(), 300);
  EXPECT_EQ(a->Record().offset[0], 8);
  TFolderCacheEntryRef b = cache->FindEntry(C("b"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetRating(), 2);
}

TEST_F(FolderCacheTest, BlocksOutsideTheDataFileOrOverlappingMakeTheFileInvalid) {
  // The data file has 108 bytes, 8 of them header. Offset 4 lies in the header, 8 + 101 = 109 is
  // one byte too far, and the third pair covers 8 to 67 and 50 to 69.
  struct Case {
    const char* what;
    uint32_t off0, size0, off1, size1;
  } cases[] = {
      {"inside the header", 4, 10, 0, 0},
      {"past the end", 8, 101, 0, 0},
      {"overlapping blocks in use", 8, 60, 50, 20},
  };
  for (const Case& c : cases) {
    Bytes idx = IndexHeader(21, false, 1, 646);
    AppendRecord21(idx, "a", true, c.off0, c.size0, c.off1, c.size1);
    WriteAll(index, idx);
    WriteData(100);
    // The read-only attempt has to precede the writable one, which would replace the bad files and
    // leave nothing to refuse.
    EXPECT_FALSE(Open(true)->IsEnabled()) << c.what;
    TFolderCacheRef writable = Open(false);
    EXPECT_TRUE(writable->IsEnabled());
    EXPECT_EQ(writable->GetEntryCount(), 0) << c.what;
    // The replacement cuts the data file back to its bare header, so the 100 bytes written above
    // are gone.
    EXPECT_EQ(ReadAll(data).size(), 8u) << c.what;
  }
  // Two free blocks may overlap; a block in use may not overlap a free one.
  Bytes idx = IndexHeader(21, false, 2, 646);
  AppendRecord21(idx, "", false, 8, 50);
  AppendRecord21(idx, "", false, 8, 60);
  WriteAll(index, idx);
  WriteData(100);
  EXPECT_TRUE(Open(true)->IsEnabled());
}

TEST_F(FolderCacheTest, StoreEntryUpdatesInPlaceOrTakesANewRecord) {
  TFolderCacheRef cache = Open(false);
  CacheElementData item(C("x.jpg"));
  item.width = 10;
  TFolderCacheEntryRef first = cache->StoreEntry(item, true);
  ASSERT_TRUE(first);
  // The record bit stays set after StoreEntry, even though the index on disk already has the
  // entry, as the reopening below shows.
  EXPECT_EQ(first->GetPending() & kPendingRecord, kPendingRecord);
  item.width = 20;
  // With true, an entry of the same name is updated: the same object comes back, and the empty
  // count stays at 39.
  TFolderCacheEntryRef again = cache->StoreEntry(item, true);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ(cache->GetEmptyCount(), 39u);
  EXPECT_EQ(cache->GetEntryCount(), 1);
  // With false, no existing entry is looked up, so a second record of the same name is taken and
  // the empty count drops to 38.
  TFolderCacheEntryRef other = cache->StoreEntry(item, false);
  EXPECT_NE(other.get(), first.get());
  EXPECT_EQ(cache->GetEmptyCount(), 38u);
  TFolderCacheRef back = Open(true);
  ASSERT_TRUE(back->FindEntry(C("x.jpg")));
  // Two records now carry this name, but both have width 20, so the check holds whichever one is
  // found.
  EXPECT_EQ(back->FindEntry(C("x.jpg"))->GetWidth(), 20);
}

TEST_F(FolderCacheTest, LongNameIsWrittenLengthPrefixed) {
  TFolderCacheRef cache = Open(false);
  // In UTF-16 this name would need 4 + 2 * 127 = 258 bytes and run into the block offset at 256.
  const std::string name(127, 'n');
  TFolderCacheEntryRef entry = cache->StoreEntry(CacheElementData(C(name)), true);
  ASSERT_TRUE(entry);
  const Bytes bytes = ReadAll(index);
  // 0 marks the other name form, in which the first byte of the record is the length, rather than
  // a 32-bit count.
  EXPECT_EQ(bytes[18 + 339], 0);
  EXPECT_EQ(bytes[18], 127);
  EXPECT_TRUE(Open(true)->FindEntry(C(name)));
}

TEST_F(FolderCacheTest, LiveListStaysInByteOrder) {
  TFolderCacheRef cache = Open(false);
  // Stored out of order on purpose, so that the list has to place them itself.
  for (const char* name : {"m", "b", "z", "a", "B", "ab"})
    cache->StoreEntry(CacheElementData(C(name)), true);
  std::vector<std::string> names;
  for (const TFolderCacheEntryRef& e : cache->LiveList())
    names.push_back(S(e->GetName()));
  // Byte values decide: "B" (0x42) sorts before "a" (0x61), and a name sorts before a longer one
  // that begins with it.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "m", "z"}));
  for (const std::string& n : names)
    EXPECT_TRUE(cache->FindEntry(C(n))) << n;
  EXPECT_FALSE(cache->FindEntry(C("c")));
}

TEST_F(FolderCacheTest, SingleFormImageReadsBackFromSlotTwo) {
  const Bytes jpeg = MakeJpeg(300, 200);
  const Bytes record = ImageRecord(300, 200, jpeg);
  Bytes idx = IndexHeader(21, false, 1, 646);
  AppendRecord21(idx, "p.jpg", true, 8, uint32_t(record.size()));
  WriteAll(index, idx);
  Bytes body = DataHeader();
  body.insert(body.end(), record.begin(), record.end());
  WriteAll(data, body);

  TFolderCacheRef cache = Open(true);
  TFolderCacheEntryRef entry = cache->FindEntry(C("p.jpg"));
  ASSERT_TRUE(entry);
  Velmira::PixelsPtr preview = entry->GetImage(cache, 2);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 300u);
  EXPECT_EQ(preview->height, 200u);
  // The record holds a single image, which answers for slot 2; slot 0 stays empty and isn't filled
  // from it.
  EXPECT_FALSE(entry->GetImage(cache, 0));
  // Nothing stays in memory: the next read decodes again.
  EXPECT_NE(entry->GetImage(cache, 2).get(), preview.get());
  Tarvo::CMemoryBlock bytes;
  // Gives back the bare JPEG, without the fields and the closing marker that ImageRecord put
  // around it.
  ASSERT_TRUE(entry->ReadImageData(cache, 0, bytes));
  EXPECT_EQ(Bytes(static_cast<const uint8_t*>(bytes.Data()),
                  static_cast<const uint8_t*>(bytes.Data()) + bytes.Size()),
            jpeg);
}

TEST_F(FolderCacheTest, WrittenImagesAndMetadataReadBack) {
  {
    TFolderCacheRef cache = Open(false);
    TFolderCacheEntryRef entry = cache->StoreEntry(CacheElementData(C("w.jpg")), true);
    ASSERT_TRUE(entry);
    // Slot 1 is left null to check that a gap between images is kept when they are read back.
    Velmira::PixelsPtr images[3] = {Velmira::Pixels::Make(64, 48, false, Velmira::kRGB,
                                                          Velmira::Pixels::kChunky, false, 0, true),
                                    nullptr,
                                    Velmira::Pixels::Make(320, 240, false, Velmira::kRGB,
                                                          Velmira::Pixels::kChunky, false, 0,
                                                          true)};
    for (auto& image : images)
      if (image)
        std::memset(image->Base(), 0x80, image->ByteCount());
    ASSERT_TRUE(entry->SetImages(*cache, images));
    // The test marks what it changed itself; WritePendingData below then finds both kinds of data
    // waiting.
    entry->MarkPending(kPendingThumbnails);
    // Comes back as the state from GetMetadata after the reopening below.
    entry->Record().metadataState = 1;
    SXMPMeta packet;
    packet.SetProperty(kXMP_NS_XMP, "Label", "Blue");
    boost::shared_ptr<Metadata> metadata(new Metadata());
    metadata->AssignPacket(packet);
    entry->SetMetadata(metadata, C("JPEG"));
    entry->MarkPending(kPendingMetadata);
    boost::shared_ptr<Metadata> pending;
    int32_t state = 0;
    EXPECT_TRUE(entry->GetMetadata(cache, pending, state));
    EXPECT_EQ(pending, metadata); // pending: the one in memory, not the file
    cache->WritePendingData(entry, false);
    // A completed write clears the marks. Offset 0 means that there is no block, which can't clash
    // with a real one because blocks start behind the 8-byte header.
    EXPECT_EQ(entry->GetPending(), 0u);
    EXPECT_NE(entry->Record().offset[0], 0);
    EXPECT_NE(entry->Record().offset[1], 0);
    EXPECT_TRUE(gAlerts.empty());
  }
  TFolderCacheRef cache = Open(true);
  TFolderCacheEntryRef entry = cache->FindEntry(C("w.jpg"));
  ASSERT_TRUE(entry);
  Velmira::PixelsPtr images[3];
  entry->GetImages(cache, images);
  ASSERT_TRUE(images[0] && images[2]);
  EXPECT_FALSE(images[1]);
  EXPECT_EQ(images[0]->width, 64u);
  EXPECT_EQ(images[2]->height, 240u);
  boost::shared_ptr<Metadata> metadata;
  int32_t state = 0;
  EXPECT_TRUE(entry->GetMetadata(cache, metadata, state));
  ASSERT_TRUE(metadata);
  std::string label;
  EXPECT_TRUE(metadata->GetXMP().GetProperty(kXMP_NS_XMP, "Label", &label, nullptr));
  EXPECT_EQ(label, "Blue");
  EXPECT_EQ(state, 1);
  EXPECT_EQ(S(entry->GetFileFormatName()), "JPEG");
}

TEST_F(FolderCacheTest, FreedThumbnailBlockIsReusedFromItsStart) {
  // "a" owns a 100-byte thumbnail block at 8; new thumbnails free it.
  Bytes idx = IndexHeader(21, false, 1, 646);
  AppendRecord21(idx, "a", true, 8, 100);
  WriteAll(index, idx);
  WriteData(100);
  TFolderCacheRef cache = Open(false);
  TFolderCacheEntryRef a = cache->FindEntry(C("a"));
  ASSERT_TRUE(a);
  // Three null images: the old thumbnails are dropped and nothing takes their place.
  Velmira::PixelsPtr none[3];
  ASSERT_TRUE(a->SetImages(*cache, none));
  EXPECT_EQ(a->Record().offset[0], 0);
  ASSERT_EQ(cache->GetFreeCount(), 1u);
  // The freed block has moved to a different record, which now owns it on the free list, while "a"
  // stays live with offset 0.
  TFolderCacheEntryRef holder = cache->FreeList()[0];
  EXPECT_EQ(holder->Record().offset[0], 8);
  EXPECT_EQ(holder->Record().size[0], 100u);

  // A 30-byte block is carved from the start; the rest stays free.
  int32_t slot = -1;
  const int32_t at = cache->FindFreeBlock(30, slot);
  ASSERT_EQ(at, 0);
  // The caller gets the old start, 8. The holder keeps the rest: offset 8 + 30 = 38 and size 100 -
  // 30 = 70.
  EXPECT_EQ(cache->CarveFreeBlock(at, 30, slot), 8);
  EXPECT_EQ(holder->Record().offset[0], 38);
  EXPECT_EQ(holder->Record().size[0], 70u);
  // The exact rest uses the block up: the record owns nothing and is empty.
  EXPECT_EQ(cache->CarveFreeBlock(cache->FindFreeBlock(70, slot), 70, slot), 38);
  EXPECT_EQ(cache->GetFreeCount(), 0u);
  EXPECT_EQ(holder->Record().offset[0], 0);
  // A second cache reads the index from disk, so the used-up block must have been written out as
  // well.
  TFolderCacheRef back = Open(true);
  EXPECT_EQ(back->GetFreeCount(), 0u);
}

TEST_F(FolderCacheTest, FreeBlocksMergeWhenTheyTouchOrShareAnOffset) {
  Bytes idx = IndexHeader(21, false, 4, 646);
  AppendRecord21(idx, "", false, 8, 50);
  AppendRecord21(idx, "", false, 8, 70);  // same offset: the larger wins
  AppendRecord21(idx, "", false, 78, 30); // touches the merged block
  AppendRecord21(idx, "", false, 200, 8); // apart
  WriteAll(index, idx);
  WriteData(200);
  TFolderCacheRef cache = Open(false);
  // 8 to 57 and 8 to 77 share a start and become 8 to 77; 78 to 107 touches that, giving 8 to 107,
  // or 100 bytes. The block at 200 is too far off to join.
  ASSERT_TRUE(cache->CoalesceFreeBlocks());
  std::vector<std::pair<int64_t, uint32_t>> blocks;
  for (const TFolderCacheEntryRef& e : cache->FreeList())
    blocks.emplace_back(e->Record().offset[0], e->Record().size[0]);
  EXPECT_EQ(blocks, (std::vector<std::pair<int64_t, uint32_t>>{{8, 100}, {200, 8}}));
  // Two of the four records gave up their blocks and are now empty. The free bytes are 100 + 8.
  EXPECT_EQ(cache->GetEmptyCount(), 2u);
  EXPECT_EQ(cache->GetFreeDataBytes(), 108u);
}

TEST_F(FolderCacheTest, DiskErrorAlertsOnceAndReplacesTheCache) {
  TFolderCacheRef cache = Open(false);
  TFolderCacheEntryRef entry = cache->StoreEntry(CacheElementData(C("e")), true);
  // Captures entry by reference, so after entry is assigned again below, the same lambda writes
  // through the new one.
  auto writeMetadata = [&] {
    entry->SetMetadata(boost::shared_ptr<Metadata>(new Metadata()), C("JPEG"));
    entry->MarkPending(kPendingMetadata);
    cache->WritePendingData(entry, false);
  };
  // Set after the cache was opened and the entry stored, so the fault hits just the metadata write
  // to the data file.
  gFaultPath = data;
  gFault = -36;
  gFaultsLeft = 1;
  writeMetadata();
  ASSERT_EQ(gAlerts.size(), 1u);
  EXPECT_EQ(gAlerts[0].first, 1);
  EXPECT_NE(gAlerts[0].second.find("because of a disk error.  The cache will be replaced."),
            std::string::npos);
  EXPECT_NE(gAlerts[0].second.find(data), std::string::npos);
  EXPECT_TRUE(cache->IsEnabled());
  // The cache object stays in use, but its entries are gone and the index is back to its 18-byte
  // header.
  EXPECT_EQ(cache->GetEntryCount(), 0);
  EXPECT_EQ(ReadAll(index).size(), 18u);

  // A second failure in a row: no alert, and the cache is not replaced.
  entry = cache->StoreEntry(CacheElementData(C("g")), true);
  gFaultsLeft = 1;
  writeMetadata();
  // The mark of a shown alert outlives the replacement, which is why this failure is silent. "g"
  // is still there, so the cache wasn't emptied again.
  EXPECT_EQ(gAlerts.size(), 1u);
  EXPECT_TRUE(cache->FindEntry(C("g")));
  // A write that succeeds clears the mark; the next failure alerts again.
  writeMetadata();
  // With the mark cleared by a good write, the failure that follows counts as a new one and brings
  // the second alert.
  EXPECT_FALSE(cache->IsAlertShown());
  gFaultsLeft = 1;
  writeMetadata();
  EXPECT_EQ(gAlerts.size(), 2u);
}

TEST_F(FolderCacheTest, FullDiskAlertsOnceAndKeepsTheCache) {
  TFolderCacheRef cache = Open(false);
  TFolderCacheEntryRef entry = cache->StoreEntry(CacheElementData(C("f")), true);
  gFaultPath = data;
  gFault = -34;
  // Both rounds of the loop fail, yet one alert is expected. Unlike the error in the test above,
  // this one leaves the entries in place.
  gFaultsLeft = 2;
  for (int i = 0; i < 2; ++i) {
    entry->SetMetadata(boost::shared_ptr<Metadata>(new Metadata()), C("JPEG"));
    entry->MarkPending(kPendingMetadata);
    cache->WritePendingData(entry, false);
  }
  ASSERT_EQ(gAlerts.size(), 1u);
  EXPECT_EQ(gAlerts[0].first, 3);
  EXPECT_NE(gAlerts[0].second.find("not enough disk space."), std::string::npos);
  // Neither failed write left bytes behind: the data file is still just its header.
  EXPECT_EQ(ReadAll(data).size(), 8u);
  gFault = 0;
  EXPECT_TRUE(cache->FindEntry(C("f")));
}

TEST_F(FolderCacheTest, DataFilePastSignedOffsetsTakesNoMoreBlocks) {
  TFolderCacheRef cache = Open(false);
  TFolderCacheEntryRef entry = cache->StoreEntry(CacheElementData(C("big")), true);
  // The file's size is about to change behind the cache's back, so its own handles are closed
  // first.
  cache->CloseFiles();
  // 15 bytes short of 0x7FFFFFFF, the largest signed 32-bit value, so a metadata block of ordinary
  // size would end beyond it.
  std::filesystem::resize_file(data, 0x7FFFFFF0); // sparse
  SXMPMeta packet;
  packet.SetProperty(kXMP_NS_XMP, "Label", "Green");
  boost::shared_ptr<Metadata> metadata(new Metadata());
  metadata->AssignPacket(packet);
  entry->SetMetadata(metadata, C("JPEG"));
  entry->MarkPending(kPendingMetadata);
  cache->WritePendingData(entry, false);
  ASSERT_EQ(gAlerts.size(), 1u);
  // The same alert kind as for a full disk. The file doesn't grow, and the entry is left without a
  // metadata block.
  EXPECT_EQ(gAlerts[0].first, 3);
  EXPECT_EQ(std::filesystem::file_size(data), 0x7FFFFFF0u);
  EXPECT_EQ(entry->Record().offset[1], 0);
}

TEST_F(FolderCacheTest, CompactionSlidesUsedBlocksDown) {
  // free, used, free, used: 100 bytes each from offset 8.
  Bytes idx = IndexHeader(21, false, 4, 646);
  AppendRecord21(idx, "", false, 8, 100);
  AppendRecord21(idx, "a", true, 108, 100);
  AppendRecord21(idx, "", false, 208, 100);
  AppendRecord21(idx, "b", true, 308, 100);
  WriteAll(index, idx);
  WriteData(400);
  TFolderCacheRef cache = Open(false);
  ASSERT_TRUE(cache->Optimize());
  EXPECT_TRUE(cache->IsOptimized());
  const Bytes body = ReadAll(data);
  // Asserted, not just expected, since the lines below index up to byte 207.
  ASSERT_EQ(body.size(), 208u);
  // "a" was filled with 2 and "b" with 4. Finding them at 8 to 107 and 108 to 207 shows that the
  // contents moved along with the offsets and kept their order.
  EXPECT_EQ(body[8], 2);
  EXPECT_EQ(body[107], 2);
  EXPECT_EQ(body[108], 4);
  EXPECT_EQ(body[207], 4);
  TFolderCacheRef back = Open(true);
  EXPECT_EQ(back->FindEntry(C("a"))->Record().offset[0], 8);
  EXPECT_EQ(back->FindEntry(C("b"))->Record().offset[0], 108);
  EXPECT_EQ(back->GetFreeCount(), 0u);
}

TEST_F(FolderCacheTest, IndexIsRewrittenWithMoreThanFortyEmptyRecords) {
  // Covers both sides of the limit: 39 + 1 = 40 empty records leave the index as long as it was,
  // 40 + 1 = 41 get it rewritten with the one live record.
  for (uint32_t empties : {39u, 40u}) {
    // One free block that compaction cuts off, then empties: 40 or 41
    // empty records after compaction.
    Bytes idx = IndexHeader(21, false, 2 + empties, 646);
    AppendRecord21(idx, "a", true, 8, 100);
    AppendRecord21(idx, "", false, 108, 100);
    for (uint32_t i = 0; i < empties; ++i)
      AppendRecord21(idx, "", false, 0, 0);
    WriteAll(index, idx);
    WriteData(200);
    TFolderCacheRef cache = Open(false);
    ASSERT_TRUE(cache->Optimize());
    // The free block was last in the file, so compaction cuts it off at 108 without moving "a".
    EXPECT_EQ(ReadAll(data).size(), 108u);
    const Bytes after = ReadAll(index);
    if (empties + 1 > 40) {
      EXPECT_EQ(after.size(), 18u + 646) << empties;
      EXPECT_EQ(Get32(after, 10, false), 1u);
    } else {
      EXPECT_EQ(after.size(), idx.size()) << empties;
    }
    EXPECT_TRUE(Open(true)->FindEntry(C("a")));
  }
}

TEST_F(FolderCacheTest, AbortPendingStopsOptimisation) {
  Bytes idx = IndexHeader(21, false, 2, 646);
  AppendRecord21(idx, "", false, 8, 100);
  AppendRecord21(idx, "a", true, 108, 100);
  WriteAll(index, idx);
  WriteData(200);
  TFolderCacheRef cache = Open(false);
  {
    // Holds the request to abort for as long as it lives; the closing brace takes it back.
    CAbortPending hold(cache);
    EXPECT_TRUE(cache->IsAbortPending());
    EXPECT_FALSE(cache->Optimize());
  }
  EXPECT_FALSE(cache->IsAbortPending());
  EXPECT_FALSE(cache->IsOptimized());
  // The interrupted run left the file at its full length. The second run, with nothing holding it
  // back, removes the 100 free bytes.
  EXPECT_EQ(ReadAll(data).size(), 208u);
  EXPECT_TRUE(cache->Optimize());
  EXPECT_EQ(ReadAll(data).size(), 108u);
}

TEST_F(FolderCacheTest, LinkInPlaceOfACacheFileIsNotFollowed) {
  const std::string target = Path("elsewhere");
  WriteAll(target, Bytes{'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(target, index);
  TFolderCacheRef cache = Open(false);
  // Adds a record write to the header write, so both would show in the target if the link were
  // followed.
  cache->StoreEntry(CacheElementData(C("x")), true);
  EXPECT_EQ(ReadAll(target), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(FolderCacheTest, CompactionKeepsEveryBlockWhileForegroundReadsInterrupt) {
  // 60 used blocks of 10 to 69 bytes, each filled with its own number,
  // with a free block of 1 to 5 bytes (and sometimes none) before each.
  Bytes idx = IndexHeader(21, false, 0, 646);
  Bytes body = DataHeader();
  uint32_t records = 0;
  for (uint32_t i = 0; i < 60; ++i) {
    // Every fourth block follows the one before it directly; the others get a gap of 1 + i % 5
    // bytes, so moves are short and often overlap their source.
    const uint32_t gap = i % 4 == 3 ? 0 : 1 + i % 5;
    if (gap) {
      AppendRecord21(idx, "", false, uint32_t(body.size()), gap);
      // 0xEE is 238, which no block uses as its number (0 to 59), so a gap byte that ended up
      // inside a block would be noticed.
      body.resize(body.size() + gap, 0xEE);
      ++records;
    }
    // Starting at 100 keeps the names at three digits and therefore unique and evenly sorted.
    AppendRecord21(idx, "n" + std::to_string(100 + i), true, uint32_t(body.size()), 10 + i);
    body.resize(body.size() + 10 + i, uint8_t(i));
    ++records;
  }
  // The header was built with count 0 because the number of records depends on the gaps: 60 used
  // and 45 free make 105.
  Put32(idx, 10, records, false);
  WriteAll(index, idx);
  WriteAll(data, body);

  TFolderCacheRef cache = Open(false);
  std::atomic<bool> done{false};
  std::thread optimiser([&] {
    // Optimize returns false when it was interrupted, so it is called until one run gets through
    // to the end.
    while (!cache->Optimize())
      std::this_thread::yield();
    done = true;
  });
  // The hold is taken and dropped in each round, which interrupts the optimiser at changing points
  // but leaves it moments to get on.
  while (!done) {
    CAbortPending hold(cache);
    std::this_thread::yield();
  }
  optimiser.join();
  // The thread is joined before the cache is closed, so no optimisation is still running, and the
  // check below reads the finished files.
  cache->Close();

  TFolderCacheRef back = Open(true);
  ASSERT_EQ(back->GetEntryCount(), 60);
  const Bytes after = ReadAll(data);
  // Starts at 8 for the header. The block sizes, 10 to 69, add 2370, so a file without gaps has
  // 2378 bytes.
  uint64_t used = 8;
  for (uint32_t i = 0; i < 60; ++i) {
    TFolderCacheEntryRef entry = back->FindEntry(C("n" + std::to_string(100 + i)));
    ASSERT_TRUE(entry);
    const FolderCacheRecord& r = entry->Record();
    ASSERT_EQ(r.size[0], 10 + i);
    // Bounds the block before the loop below indexes into the file's bytes.
    ASSERT_LE(uint64_t(r.offset[0]) + r.size[0], after.size());
    for (uint32_t k = 0; k < r.size[0]; ++k)
      ASSERT_EQ(after[size_t(r.offset[0]) + k], uint8_t(i)) << "block " << i;
    used += r.size[0];
  }
  EXPECT_EQ(after.size(), used);
  EXPECT_EQ(back->GetFreeCount(), 0u);
}

TEST_F(FolderCacheTest, RecentListKeepsSixteenOpen) {
  std::vector<TFolderCacheRef> caches;
  for (int i = 0; i < 17; ++i) {
    // A folder of its own for each cache, so that the 17 don't share files.
    const std::string sub = Path("f" + std::to_string(i));
    std::filesystem::create_directory(sub);
    caches.push_back(
        new TFolderCache(C(sub + "/.KelvraCache"), C(sub + "/.KelvraCacheT"), C(sub), false));
    caches.back()->Load();
  }
  for (int i = 0; i < 16; ++i)
    caches[size_t(i)]->Activate();
  // Moves cache 0 from the oldest place to the newest, which makes cache 1 the next to go.
  caches[0]->Activate(); // already in: moves to the front
  EXPECT_EQ(GetRecentFolderCaches().size(), 16u);
  EXPECT_EQ(GetRecentFolderCaches().front(), caches[0].get());
  // The seventeenth pushes out cache 1. Leaving the list also closes its files, while cache 0
  // keeps its own open.
  caches[16]->Activate();
  // Holds plain pointers, which are valid just until caches is cleared below.
  const std::vector<TFolderCache*> recent = GetRecentFolderCaches();
  EXPECT_EQ(recent.size(), 16u);
  EXPECT_EQ(recent.front(), caches[16].get());
  EXPECT_EQ(std::find(recent.begin(), recent.end(), caches[1].get()), recent.end());
  EXPECT_FALSE(caches[1]->AreFilesOpen());
  EXPECT_TRUE(caches[0]->AreFilesOpen());
  caches.clear(); // closing removes each from the list
  EXPECT_TRUE(GetRecentFolderCaches().empty());
  ShutdownFolderCaches();
}

} // namespace
} // namespace KelvraCore::test
