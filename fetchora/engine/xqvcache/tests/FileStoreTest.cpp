// FileStoreTest.cpp - the cache file: extents, allocation, free space, erases during writes, reload and the checked reader.
#include "fetchora/engine/xqvcache/XqvCacheFile.h"
#include "fetchora/engine/xqvcache/XqvErrors.h"
#include "fetchora/engine/xqvcache/XqvFileManager.h"
#include "fetchora/engine/xqvcache/tests/XqvTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace XqvCacheFile;

namespace {

// A file that can't be opened gives an empty array, so a comparison against expected bytes fails
// in the test instead of crashing.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads through the same Get32 the store's format code provides. The offset isn't checked, so four
// bytes must exist from it onward.
uint32_t At(const QByteArray& bytes, int offset) {
  return Get32(reinterpret_cast<const unsigned char*>(bytes.constData()) + offset);
}

// ASSERT_TRUE needs a void function and leaves only this helper when it fails. The QFile closes on
// return, so the bytes are in place before a test calls Open.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Built with the format's own encoder, so the expected bytes follow the format when it changes.
QByteArray FileHeader() {
  unsigned char h[kFileHeaderSize];
  MakeFileHeader(h);
  return QByteArray(reinterpret_cast<const char*>(h), kFileHeaderSize);
}

// An extent at offset 16 with every slot free.
QByteArray EmptyExtent() {
  // An all-zero slot is what the reader takes as free, so clearing the array leaves 4096 free
  // slots.
  QByteArray extent(kExtentSize, 0);
  // The first slot lies at 32: the extent starts at 16 and its own header takes 16 bytes. The
  // final 0 means that no extent follows.
  MakeExtentHeader(reinterpret_cast<unsigned char*>(extent.data()), 32, 0);
  return extent;
}

// Runs each test against a cache file in its own temporary directory. SetUp only prepares the
// factories and the path. A test calls Open itself, so it can put bytes in the file first, or call
// Close and Open again to see what a reload finds.
class FileStore : public ::testing::Test {
protected:
  void SetUp() override {
    factories = new XqvFactoryManager;
    factories->add(PtSmartPointer<XqvCacheableFactory>(new TestFactory(std::string()))); // reads back
    path = dir.path() + QStringLiteral("/thumbs.xqv");
  }
  void Open(int minimumAllocation = 64) {
    XqvConfig config;
    config.minimumAllocation = minimumAllocation;
    manager = std::make_unique<XqvManager>(path.toStdU16String(), config, factories);
    store = manager->fileStore();
  }
  // The store pointer is borrowed from the manager, so it is cleared as soon as the manager is
  // gone.
  void Close() {
    manager.reset();
    store = nullptr;
  }
  // Harmless after a test that has already closed, since resetting an empty pointer does nothing.
  void TearDown() override { Close(); }

  // Declared first and so destroyed last: the directory is removed only after the members that use
  // the file.
  QTemporaryDir dir;
  QString path;
  PtSmartPointer<XqvFactoryManager> factories;
  std::unique_ptr<XqvManager> manager;
  XqvFileManager* store = nullptr;
};

// Checks the layout on disk, field by field, for the first extent and then for the link to a
// second one.
TEST_F(FileStore, TheFirstEntryAppendsAnExtentAndLaterOnesChainOn) {
  Open();
  EXPECT_EQ(ReadAll(path), FileHeader()); // a new file is the header alone
  Xqv cache(manager.get());
  cache.insert(Key("first"), Secondary("s"), Object(100, 0x5A).get());
  // File writes run asynchronously, so the file's contents may be read only once they have
  // settled.
  XqvFileReceiverBase::WaitForIdle();

  const QByteArray file = ReadAll(path);
  // An ASSERT, because the lines below read at fixed offsets and need the file to be this long.
  // The 112 is the 100-byte object rounded up to a multiple of 16.
  ASSERT_GE(file.size(), 16 + kExtentSize + 112);
  EXPECT_EQ(At(file, 16), 64u);
  EXPECT_EQ(At(file, 20), 4096u);
  EXPECT_EQ(At(file, 24), 16u + 16u);
  EXPECT_EQ(At(file, 28), 0u);
  // One of the 4096 slots now holds "first".
  EXPECT_EQ(store->freeHeaderCount(), 4095u);
  EntryHeader header;
  ASSERT_TRUE(header.decode(reinterpret_cast<const unsigned char*>(file.constData()) + 32));
  EXPECT_TRUE(header.key == Key("first"));
  EXPECT_TRUE(header.secondary == Secondary("s"));
  EXPECT_EQ(header.dataOffset, uint32_t(16 + kExtentSize));
  EXPECT_EQ(header.dataLength, 100u);
  EXPECT_EQ(header.allocated, 112u);
  // The allocation is written in full: 100 data bytes, then 12 zero bytes up to 112.
  EXPECT_EQ(file.mid(int(header.dataOffset), 112), QByteArray(100, 0x5A) + QByteArray(12, 0));

  // The 4097th slot needs a second extent; the first then points to it.
  for (int i = 0; i < 4096; ++i)
    store->insertIntoHash(Key("slot" + std::to_string(i)), Secondary("s"), "", 1);
  // Only insertIntoHash was called for these keys, with no data written, yet the new extent and
  // the link to it must reach the file.
  XqvFileReceiverBase::WaitForIdle();
  const std::vector<FileExtentDescriptor> extents = store->extents();
  ASSERT_EQ(extents.size(), 2u);
  const QByteArray grown = ReadAll(path);
  // Offset 28 is the link field of the first extent, 12 bytes into its header at 16. It held 0
  // until the second extent was added.
  EXPECT_EQ(At(grown, 28), uint32_t(extents[1].offset));
  EXPECT_EQ(At(grown, extents[1].offset + 8), uint32_t(extents[1].offset + 16));
  EXPECT_EQ(At(grown, extents[1].offset + 12), 0u);
}

// The length is rounded up to 16 first and then raised to the minimum. So 1 becomes 16 and then
// 64, 100 becomes 112, and 128 stays. A length of 0 still takes the minimum of 64.
TEST_F(FileStore, AllocationsRoundUpToSixteenAndTheMinimum) {
  Open(64);
  const struct {
    const char* key;
    int length;
    uint32_t allocated;
  } cases[] = {{"one", 1, 64}, {"hundred", 100, 112}, {"sixty-four", 64, 64}, {"zero", 0, 64}, {"exact", 128, 128}};
  // insertIntoHash settles the allocation at once, so the entry can be checked without waiting for
  // any I/O.
  for (const auto& c : cases) {
    store->insertIntoHash(Key(c.key), Secondary("s"), "", c.length);
    FileEntryDescriptor entry;
    ASSERT_TRUE(store->entry(Key(c.key), entry)) << c.key;
    EXPECT_EQ(entry.header.allocated, c.allocated) << c.key;
    EXPECT_EQ(entry.header.dataLength, uint32_t(c.length)) << c.key;
  }
  // A key already recorded keeps its entry.
  FileEntryDescriptor before, after;
  store->entry(Key("one"), before);
  // A fresh entry of 500 bytes would take 512. The recorded one must stay at 64 bytes and in the
  // same slot.
  store->insertIntoHash(Key("one"), Secondary("s"), "", 500);
  store->entry(Key("one"), after);
  EXPECT_EQ(after.header.allocated, before.header.allocated);
  EXPECT_EQ(after.headerOffset, before.headerOffset);
}

// The list is passed in, so the merging is tested on plain numbers, apart from the store's own
// free space. Pairs are offset and length.
TEST_F(FileStore, FreedNeighboursMerge) {
  Open();
  std::list<std::pair<int, int>> list;
  store->addFreeSpace_L(0, 64, list);
  store->addFreeSpace_L(128, 64, list);
  // This block touches both others, 0 to 64 and 128 to 192, so three blocks must become one and
  // not two.
  store->addFreeSpace_L(64, 64, list);
  EXPECT_EQ(list, (std::list<std::pair<int, int>>{{0, 192}}));
  store->addFreeSpace_L(400, 16, list); // apart
  store->addFreeSpace_L(192, 8, list);  // joins the first
  store->addFreeSpace_L(384, 16, list); // joins the last from the front
  EXPECT_EQ(list, (std::list<std::pair<int, int>>{{0, 200}, {384, 32}}));
}

// The same file is prepared twice, once for a request that leaves a usable rest and once for one
// that doesn't.
TEST_F(FileStore, ABestFitBlockGivesBackOnlyARestLargerThanTheMinimum) {
  // A file with one empty extent and a 1000-byte gap after it.
  const int gap = 16 + kExtentSize;
  WriteFile(path, FileHeader() + EmptyExtent() + QByteArray(1000, 0));
  Open(64);
  // Opening the file finds the gap by itself: whatever lies outside the extents and the entries'
  // data counts as free.
  EXPECT_EQ(store->freeSpace(), (std::list<std::pair<int, int>>{{gap, 1000}}));
  EXPECT_EQ(store->freeHeaderCount(), 4096u);
  store->insertIntoHash(Key("a"), Secondary("s"), "", 100); // needs 112
  FileEntryDescriptor a;
  ASSERT_TRUE(store->entry(Key("a"), a));
  EXPECT_EQ(a.header.dataOffset, uint32_t(gap));
  EXPECT_EQ(a.headerOffset, 32);
  // The rest of 1000 - 112 = 888 bytes is larger than the minimum of 64, so it goes back to the
  // free list.
  EXPECT_EQ(store->freeSpace(), (std::list<std::pair<int, int>>{{gap + 112, 888}}));
  // The manager must let go of the file before it is rewritten for the second half.
  Close();

  WriteFile(path, FileHeader() + EmptyExtent() + QByteArray(1000, 0));
  Open(64);
  store->insertIntoHash(Key("b"), Secondary("s"), "", 960); // 960 + 64 reaches 1000: no rest
  FileEntryDescriptor b;
  ASSERT_TRUE(store->entry(Key("b"), b));
  EXPECT_EQ(b.header.dataOffset, uint32_t(gap));
  // The 40 bytes left over are not added to the entry. They don't appear in the free list either.
  EXPECT_EQ(b.header.allocated, 960u);
  EXPECT_TRUE(store->freeSpace().empty());
}

// An entry is in its write phase from insertIntoHash until the data passed to insertIntoFile is
// written. An erase in between can't free the space yet, or another entry could be given a block
// that is still being written.
TEST_F(FileStore, AnEraseDuringTheDataWriteWaitsAndWritesNoHeader) {
  Open();
  Xqv cache(manager.get());
  cache.insert(Key("keep"), Secondary("s"), Object(10).get()); // makes the extent
  XqvFileReceiverBase::WaitForIdle();
  // Taken after "keep" has its slot and before "doomed" takes one, so the count must return to
  // exactly this value.
  const size_t freeSlots = store->freeHeaderCount();

  store->insertIntoHash(Key("doomed"), Secondary("s"), "", 100); // the write phase begins
  FileEntryDescriptor doomed;
  ASSERT_TRUE(store->entry(Key("doomed"), doomed));
  int h, d, a;
  // With a false result the three outputs are not used, which is why they have no starting values.
  EXPECT_FALSE(store->eraseFromHash(Key("doomed"), &h, &d, &a)); // waits for the write
  // The entry stays visible until its write has finished, although the erase has been asked for.
  EXPECT_TRUE(store->existsInFile(Key("doomed")));
  const std::vector<unsigned char> bytes(100, 0xEE);
  store->insertIntoFile(Key("doomed"), 100, bytes.data());
  XqvFileReceiverBase::WaitForIdle();

  EXPECT_FALSE(store->existsInFile(Key("doomed")));
  EXPECT_EQ(store->freeHeaderCount(), freeSlots);
  const QByteArray file = ReadAll(path);
  // The slot is still all zero, the state of a free slot, so a reload would not bring the erased
  // entry back.
  EXPECT_EQ(file.mid(doomed.headerOffset, 64), QByteArray(64, 0)); // never written
  bool spaceFree = false;
  // The freed 112 bytes may have merged with a neighbour, so the test looks for a block that
  // covers them, not for an exact match.
  for (const auto& [offset, length] : store->freeSpace())
    spaceFree |= offset <= int(doomed.header.dataOffset) && offset + length >= int(doomed.header.dataOffset) + 112;
  EXPECT_TRUE(spaceFree);
}

TEST_F(FileStore, EntriesComeBackAfterReopeningInKeyOrder) {
  Open();
  Xqv cache(manager.get());
  const XqvCacheKey<16> media5 = Secondary("\x05\x00\x00\x00");
  cache.insert(Key("5+320+240 (0)"), media5, Object(300, 3).get());
  cache.insert(Key("5+160+120 (1)"), media5, Object(120, 1).get());
  cache.insert(Key("other"), Secondary("x"), Object(50, 9).get());
  // Erased before the close, so the reload must not bring it back.
  cache.erase(Key("other"));
  Close(); // waits for the file's I/O

  Open();
  std::vector<XqvCacheKey<32>> keys;
  // The keys were inserted in the opposite order. They come back sorted, "5+160" before "5+320",
  // because '1' is lower than '3'.
  manager->findPrimaryKeys(media5, keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0] == Key("5+160+120 (1)"));
  EXPECT_TRUE(keys[1] == Key("5+320+240 (0)"));
  EXPECT_FALSE(manager->isCached(Key("other")));

  Xqv reopened(manager.get());
  PtSmartPointer<Recorder> r(new Recorder);
  // The entry is known from the reload but its object isn't in memory. The id comes back first and
  // the receiver hears the object later, hence the waitFor.
  const int id = reopened.find(Key("5+320+240 (0)"), r.get()); // read from the file
  EXPECT_GT(id, 0);
  const std::vector<Heard> heard = r->waitFor(1);
  EXPECT_EQ(heard[0].kind, "notify");
  EXPECT_EQ(heard[0].id, id);
  EXPECT_EQ(Bytes(heard[0].object), std::string(300, '\x03'));
  EXPECT_EQ(manager->counters().reads, 1);
  XqvSerialize serial(&reopened);
  EXPECT_EQ(Bytes(serial.find(Key("5+160+120 (1)"))), std::string(120, '\x01'));
}

// Opening a file that isn't a cache file must not fail. The store starts afresh with a bare header
// and reports the old contents through the application's exception queue.
TEST_F(FileStore, AFileTheReaderRefusesIsReplaced) {
  WriteFile(path, QByteArray("definitely not a cache file"));
  Open();
  EXPECT_EQ(ReadAll(path), FileHeader());
  ASSERT_NE(AppGlobalEx_, nullptr);
  bool posted = false;
  // poll gives the exceptions one at a time and null at the end. The caller deletes each one, and
  // other kinds may be queued, so the result is gathered with |=.
  while (PtException* e = AppGlobalEx_->poll()) {
    posted |= dynamic_cast<XqvExCacheFileCorrupt*>(e) != nullptr;
    delete e;
  }
  EXPECT_TRUE(posted);
}

//===-- The checked reader ------------------------------------------------------===//

// A valid file with one extent and two entries, built in memory.
struct Image {
  std::vector<unsigned char> bytes;
  Image() {
    // The 256 data bytes after the extent are laid out as a at 0 to 64, a gap, b at 128 to 192,
    // and a gap to the end.
    bytes.resize(16 + kExtentSize + 256, 0);
    MakeFileHeader(bytes.data());
    MakeExtentHeader(bytes.data() + 16, 32, 0);
    add(0, "a", 16 + kExtentSize, 10, 64);
    add(1, "b", 16 + kExtentSize + 128, 64, 64); // a gap of 64 before it
  }
  // Nothing is checked here, so a test can also use it to write an entry that breaks the rules.
  void add(int slot, const char* key, uint32_t offset, uint32_t length, uint32_t allocated) {
    EntryHeader h;
    h.key = Key(key);
    h.secondary = Secondary("s");
    h.dataOffset = offset;
    h.dataLength = length;
    h.allocated = allocated;
    h.encode(slotAt(slot));
  }
  // Slot 2 lies at 32 + 2 * 64 = 160. The pointer is worked out on each call because resizing the
  // vector may move its bytes.
  unsigned char* slotAt(int slot) { return bytes.data() + 32 + slot * 64; }
  bool read(Contents& out, std::string* why = nullptr) const {
    // The callback doesn't check the range it is asked for, so Read has to stay within the size
    // passed as its first argument.
    return XqvCacheFile::Read(int64_t(bytes.size()), [this](int64_t offset, int length, unsigned char* to) {
      std::memcpy(to, bytes.data() + offset, size_t(length));
      return true;
    }, out, why);
  }
};

TEST(CacheFileReader, AcceptsAValidFileAndFindsItsGaps) {
  Image image;
  Contents c;
  ASSERT_TRUE(image.read(c));
  ASSERT_EQ(c.extents.size(), 1u);
  EXPECT_EQ(c.entries.size(), 2u);
  // Two of the 4096 slots are in use, and the first free one is slot 2.
  EXPECT_EQ(c.freeHeaders.size(), 4094u);
  EXPECT_EQ(c.freeHeaders.front(), 32 + 2 * 64);
  // Both the hole between the entries and the tail after the last one count as free space.
  EXPECT_EQ(c.freeSpace,
            (std::vector<std::pair<int, int>>{{16 + kExtentSize + 64, 64}, {16 + kExtentSize + 192, 64}}));
  EXPECT_EQ(c.endOfFile, int64_t(image.bytes.size()));
}

TEST(CacheFileReader, RefusesEveryInconsistency) {
  // Each case breaks one rule of an otherwise valid image. Entries added in slot 2 show the
  // method: the gap at +64 is free, so a length of 65 in 64 bytes there is wrong only in its
  // length, while an offset of +32 runs into a's block from 0 to 64.
  const struct {
    const char* what;
    std::function<void(Image&)> spoil;
  } cases[] = {
      {"magic", [](Image& i) { i.bytes[0] = 'Y'; }},
      {"version", [](Image& i) { Put32(i.bytes.data() + 8, 2); }},
      {"extent cut short", [](Image& i) { i.bytes.resize(16 + kExtentSize - 1); }},
      {"header size", [](Image& i) { Put32(i.bytes.data() + 16, 65); }},
      {"first entry", [](Image& i) { Put32(i.bytes.data() + 24, 48); }},
      {"chain backwards", [](Image& i) { Put32(i.bytes.data() + 28, 16); }},
      {"chain beyond the end", [](Image& i) { Put32(i.bytes.data() + 28, uint32_t(16 + kExtentSize)); }},
      {"data beyond the end", [](Image& i) { i.add(2, "c", uint32_t(i.bytes.size()) - 16, 10, 64); }},
      {"data in the extent", [](Image& i) { i.add(2, "c", 100, 10, 64); }},
      {"data over data", [](Image& i) { i.add(2, "c", 16 + kExtentSize + 32, 10, 64); }},
      {"length over allocation", [](Image& i) { i.add(2, "c", 16 + kExtentSize + 64, 65, 64); }},
      {"key twice", [](Image& i) { i.add(2, "a", 16 + kExtentSize + 64, 10, 64); }},
      {"key length", [](Image& i) { i.slotAt(0)[2] = 33; }},
      {"bytes after the key", [](Image& i) { i.slotAt(0)[4 + 5] = 1; }},
      {"leading word", [](Image& i) { i.slotAt(0)[0] = 1; }},
      {"data before the extents", [](Image& i) { i.add(2, "c", 8, 4, 16); }},
  };
  for (const auto& c : cases) {
    // A new image for each case, so that one case's damage can't make the next one fail for the
    // wrong reason.
    Image image;
    c.spoil(image);
    Contents contents;
    std::string why;
    EXPECT_FALSE(image.read(contents, &why)) << c.what;
  }
  Contents none;
  // The cast comes before the addition, so the sum 2147483648 is formed in 64 bits. Offsets are
  // kept as int, so a file of this size must be refused. The null shows that the reason is
  // optional.
  EXPECT_FALSE(XqvCacheFile::Read(
      int64_t(INT32_MAX) + 1, [](int64_t, int, unsigned char*) { return true; }, none, nullptr));
}

} // namespace
