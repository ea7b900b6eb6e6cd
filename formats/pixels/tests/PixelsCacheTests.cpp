// Tests of the pixel caches: eviction order and limits, re-keying, charges, file-backed keys and threads.
#include "formats/pixels/PixelsCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/pixels/PixelStreams.h"
#include "framework/files/CContainer.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

// Each call gives a distinct key, even at the same size. The default has rows of 12 bytes and so
// 48 bytes of samples.
PixelsPtr Key(uint32_t w = 4, uint32_t h = 4) {
  return Pixels::Make(w, h, false, kRGB, Pixels::kChunky, false, -1, true);
}

/// Which of keys have entries, in the cache's order of use.
std::string Order(PixelsCache& cache, const std::vector<PixelsPtr>& keys) {
  // The letters follow the order of the vector, A for index 0, so the string tells which keys
  // survived and not which is oldest. Probing with Get is harmless here because it does not
  // refresh an entry.
  std::string present;
  for (size_t i = 0; i < keys.size(); ++i)
    if (cache.Get(keys[i]))
      present += char('A' + i);
  return present;
}

std::string JpegFile(const char* name) {
  static const std::string folder = [] {
    std::string t = (fs::temp_directory_path() / "kelvra-cache-XXXXXX").string();
    return std::string(mkdtemp(t.data()));
  }();
  const std::string path = folder + "/" + name;
  PixelsPtr p = Key(8, 8);
  // One flat value over all bytes, padding included.
  std::fill(p->Base(), p->Base() + p->ByteCount(), 90);
  Tarvo::CMemoryContainer out(4096);
  EXPECT_TRUE(p->ToJPEGStream(&out, 10, false));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is handed out.
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(out.Block().Data()), std::streamsize(out.GetLength()));
  return path;
}

} // namespace

TEST(PixelsCache, EntryLimitsKeepAtLeastThree) {
  PixelsCache fullsize(6);
  std::vector<PixelsPtr> keys;
  for (int i = 0; i < 7; ++i) {
    keys.push_back(Key());
    EXPECT_EQ(fullsize.Add(keys.back()), 0);
  }
  // The seventh key pushes out the oldest entry, keys[0].
  EXPECT_EQ(fullsize.GetNumItems(), 6);
  EXPECT_FALSE(fullsize.Get(keys[0]));
  EXPECT_EQ(fullsize.Get(keys[1]), keys[1]); // an in-memory key is its own value

  PixelsCache one(1);
  keys.resize(4);
  for (int i = 0; i < 3; ++i)
    one.Add(keys[i]);
  // The limit of 1 is overruled by the floor of three entries. Only the fourth key causes an
  // eviction.
  EXPECT_EQ(one.GetNumItems(), 3);
  one.Add(keys[3]);
  EXPECT_EQ(Order(one, keys), "BCD");

  // A byte limit of 1 is passed by every entry, yet three stay.
  PixelsCache bytes(100, 1);
  for (int i = 0; i < 3; ++i)
    bytes.Add(keys[i]);
  EXPECT_EQ(bytes.GetNumItems(), 3);
  // Each entry is charged its samples, 12 * 4 = 48 bytes, plus 40, so three come to 264.
  EXPECT_EQ(bytes.GetMemUsage(), 3 * (12 * 4 + 40u));
  bytes.Add(keys[3]);
  EXPECT_EQ(Order(bytes, keys), "BCD");
  // The evicted entry's charge has to be taken off again, or the sum would grow to 352.
  EXPECT_EQ(bytes.GetMemUsage(), 3 * (12 * 4 + 40u));
  bytes.Clear();
  EXPECT_EQ(bytes.GetNumItems(), 0);
  EXPECT_EQ(bytes.GetMemUsage(), 0u);

  // A limit set later charges the entries there are and evicts at once.
  PixelsCache later(100);
  for (int i = 0; i < 4; ++i)
    later.Add(keys[i]);
  // Four entries cost 352 bytes against a limit of 264, so the oldest goes without waiting for
  // another Add.
  later.SetByteLimit(3 * (12 * 4 + 40u));
  EXPECT_EQ(later.GetByteLimit(), 3 * (12 * 4 + 40u));
  EXPECT_EQ(Order(later, keys), "BCD");
  EXPECT_EQ(later.GetMemUsage(), 3 * (12 * 4 + 40u));
}

TEST(PixelsCache, GetKeepsTheOrderExistsAndAddRefreshIt) {
  std::vector<PixelsPtr> keys = {Key(), Key(), Key(), Key()};
  PixelsCache got(3);
  for (int i = 0; i < 3; ++i)
    got.Add(keys[i]);
  // Finding A does not make it newer, so it is still the first to go when D arrives.
  EXPECT_TRUE(got.Get(keys[0]));
  got.Add(keys[3]);
  EXPECT_EQ(Order(got, keys), "BCD");

  PixelsCache existed(3);
  for (int i = 0; i < 3; ++i)
    existed.Add(keys[i]);
  PixelsPtr value;
  // Unlike Get, this moves A to the newest place, so B is evicted in its stead. The value is
  // returned through the second argument, which may be null.
  EXPECT_TRUE(existed.Exists(keys[0], &value));
  EXPECT_EQ(value, keys[0]);
  existed.Add(keys[3]);
  EXPECT_EQ(Order(existed, keys), "ACD");

  PixelsCache added(3);
  for (int i = 0; i < 3; ++i)
    added.Add(keys[i]);
  // Adding a present key creates no second entry. It answers 0 and makes A the newest.
  EXPECT_EQ(added.Add(keys[0]), 0); // present: refreshed
  EXPECT_EQ(added.GetNumItems(), 3);
  added.Add(keys[3]);
  EXPECT_EQ(Order(added, keys), "ACD");
  EXPECT_FALSE(added.Exists(Key(), nullptr));
}

TEST(PixelsCache, RekeyingKeepsTheValueAndPlace) {
  std::vector<PixelsPtr> keys = {Key(), Key(), Key(), Key(), Key()};
  PixelsCache cache(10);
  cache.Add(keys[0]);
  cache.Add(keys[1]);
  // The in-memory image was written out and stands as a file-backed one.
  cache.ReplaceIfExists(keys[0], keys[2]);
  EXPECT_FALSE(cache.Get(keys[0]));
  // The entry is now found under the new key but still holds the old image, so key and value
  // differ.
  EXPECT_EQ(cache.Get(keys[2]), keys[0]);
  // With no entry under the old key nothing is inserted, and the count stays at 2.
  cache.ReplaceIfExists(keys[3], keys[4]); // not present
  EXPECT_EQ(cache.GetNumItems(), 2);

  // The arguments are the key to remove, the key to add and the value. A null key skips its half
  // of the work.
  cache.RemoveAndAdd(PixelsPtr(), keys[3], keys[1]); // only appends
  EXPECT_EQ(cache.Get(keys[3]), keys[1]);
  EXPECT_EQ(cache.GetNumItems(), 3);
  cache.RemoveAndAdd(keys[3], PixelsPtr(), keys[1]); // only removes
  EXPECT_FALSE(cache.Get(keys[3]));
  cache.RemoveAndAdd(keys[1], keys[4], PixelsPtr());
  EXPECT_FALSE(cache.Get(keys[1]));
  // One entry went and one came: a null value is still stored under keys[4] and counts as an item.
  EXPECT_EQ(cache.GetNumItems(), 2);
}

TEST(PixelsCache, ChargesAndFileBackedKeys) {
  PixelsPtr big = Pixels::Make(100, 100, true, kRGB, Pixels::kChunky, false, -1, true);
  // Four bytes per pixel make rows of 400 bytes, so the charge is 400 * 100 + 40.
  EXPECT_EQ(PixelsCache::GetPixelsMemUsage(big), 40040u);
  EXPECT_EQ(PixelsCache::GetPixelsMemUsage(Pixels::MakeErrorPixels(2)), 0u);
  EXPECT_EQ(PixelsCache::GetPixelsMemUsage(PixelsPtr()), 0u);
  // 50000 rows of 100000 bytes: the 32-bit product would wrap.
  PixelsPtr tall = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, false);
  // The fields are set by hand on a buffer without samples, so the large charge is computed
  // without allocating that much memory.
  tall->rowBytes = 100000;
  tall->height = 50000;
  EXPECT_EQ(PixelsCache::GetPixelsMemUsage(tall), 5000000040u);

  PixelsCache cache(10);
  cache.Add(big);
  cache.RemoveAndAdd(PixelsPtr(), Key(), Pixels::MakeErrorPixels(2));
  PixelsPtr model = Key(8, 8);
  cache.RemoveAndAdd(PixelsPtr(), Key(), Pixels::Make(model, Tarvo::CString("/nowhere.jpg")));
  // The charge follows the value and not the key: error pixels and a file-backed value add
  // nothing, although their keys are ordinary buffers with samples.
  EXPECT_EQ(cache.GetMemUsage(), 40040u);

  // A file-backed key is decoded once; a missing file answers −43.
  PixelsPtr missing = Pixels::Make(model, Tarvo::CString("/nowhere/thumb.jpg"));
  // A failed decode is reported to the caller and leaves no entry behind, so a later Get finds
  // nothing.
  EXPECT_EQ(cache.Add(missing), -43);
  EXPECT_FALSE(cache.Get(missing));
  PixelsPtr backed = Pixels::Make(model, Tarvo::CString(JpegFile("thumb.jpg").c_str()));
  EXPECT_EQ(cache.Add(backed), 0);
  PixelsPtr decoded = cache.Get(backed);
  ASSERT_TRUE(decoded);
  // For a file-backed key the cache keeps the decoded image as a separate buffer, while an
  // in-memory key serves as its own value.
  EXPECT_NE(decoded, backed);
  EXPECT_TRUE(decoded->data);
  EXPECT_EQ(decoded->width, 8u);
  EXPECT_EQ(cache.Add(backed), 0);
  EXPECT_EQ(cache.Get(backed), decoded); // not decoded again
}

TEST(PixelsCache, EightThreadsAddGetAndRekeySharedKeys) {
  // Twelve keys compete for six places, so evictions run all the time alongside the other calls.
  PixelsCache cache(6);
  std::vector<PixelsPtr> keys;
  for (int i = 0; i < 12; ++i)
    keys.push_back(Key(2, 2));
  PixelsPtr model = Key(8, 8);
  const PixelsPtr backed = Pixels::Make(model, Tarvo::CString(JpegFile("shared.jpg").c_str()));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // The indices depend on both thread and step, so the threads keep meeting on the same
        // keys.
        const PixelsPtr& a = keys[size_t((t + i) % 12)];
        const PixelsPtr& b = keys[size_t((t * 5 + i * 7) % 12)];
        switch ((t + i) % 6) {
        case 0:
          if (cache.Add(a) != 0)
            ++failures;
          break;
        case 1:
          // Re-keying may leave another key's image under a, so its identity cannot be demanded.
          // Its width can: the shared small keys are all 2 wide.
          if (PixelsPtr v = cache.Get(a); v && v != a && v != b && v->width != 2)
            ++failures;
          break;
        case 2:
          cache.Exists(b, nullptr);
          break;
        case 3:
          cache.ReplaceIfExists(a, b);
          break;
        case 4:
          cache.RemoveAndAdd(b, a, a);
          break;
        default:
          // This branch needs (t + i) % 6 == 5, and i % 60 == 5 then leaves just threads 0 and 6,
          // at i = 5, 65, 125, 185 and 245. That keeps the adds of the file-backed key down to
          // ten.
          if (i % 60 == 5 && cache.Add(backed) != 0)
            ++failures;
          cache.GetMemUsage();
          break;
        }
      }
    });
  // All threads must have ended before the counts are read and before the locals they captured by
  // reference go away.
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LE(cache.GetNumItems(), 6);
  EXPECT_GE(cache.GetNumItems(), 3);
}

TEST(PixelsCache, TheProcessCachesAndTheirClearMask) {
  std::vector<PixelsPtr> keys;
  for (int i = 0; i < 7; ++i) {
    keys.push_back(Key());
    // The caches are global to the process, so the counts below rely on them being empty when this
    // test starts.
    gFullsizeCache.Add(keys.back());
    gPreviewCache.Add(keys.back());
  }
  gThumbnailCache.Add(keys[0]);
  EXPECT_EQ(gFullsizeCache.GetNumItems(), 6);
  EXPECT_FALSE(gFullsizeCache.Get(keys[0]));
  // The same seven keys all fit here, so the two caches have different entry limits.
  EXPECT_EQ(gPreviewCache.GetNumItems(), 7);
  // The bits combine, and a cache whose bit is not set keeps its entries, as the preview count
  // shows.
  ClearPixelsCaches(kFullsizeCacheBit | kThumbnailCacheBit);
  EXPECT_EQ(gFullsizeCache.GetNumItems(), 0);
  EXPECT_EQ(gThumbnailCache.GetNumItems(), 0);
  EXPECT_EQ(gPreviewCache.GetNumItems(), 7);
  // With this call all three caches are empty again for whatever runs next in the process.
  ClearPixelsCaches(kPreviewCacheBit);
  EXPECT_EQ(gPreviewCache.GetNumItems(), 0);
}
