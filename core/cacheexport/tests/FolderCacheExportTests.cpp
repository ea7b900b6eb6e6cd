//===- core/cacheexport/tests/FolderCacheExportTests.cpp ---------===//
//
// Tests of writing a folder's hidden cache pair: new pairs, refreshes by
// cookie, nothing written when nothing changed, pairs left with nothing
// removed, and the files that are not the program's own left alone.
//
//===----------------------------------------------------------------------===//
#include "core/cacheexport/FolderCacheExport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/nodes/MessageData.h"
#include "core/services/CoreSettings.h"
#include "core/services/JobManagers.h"
#include "core/foldercache/FolderCache.h"

using namespace KelvraCore;
using Tarvo::CString;

namespace {

CString FolderCacheExportC(const std::string& s) { return CString::FromUTF8(s); }

// Reads the bytes unchanged, white space included. A file that cannot be opened reads as an empty
// string, and a link is followed, so the text is that of its target.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fills every byte with one value. The tests tell images apart by their width, so images that must
// be distinguished need different sizes.
Velmira::PixelsPtr Image(uint32_t w, uint32_t h, uint8_t value) {
  Velmira::PixelsPtr p =
      Velmira::Pixels::Make(w, h, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
  std::memset(p->Base(), value, p->ByteCount());
  return p;
}

// A complete item with all three parts good. One suffix makes the three cookies, so "1" gives
// "q1", "t1" and "p1", and a test marks a single part as changed by replacing just that cookie.
ExportItem Item(const std::string& name, const std::string& cookie) {
  ExportItem item;
  item.name = FolderCacheExportC(name);
  item.thumbnail = Image(16, 12, 0x40);
  Velmira::PixelsPtr preview = Image(64, 48, 0x80);
  // The lambda holds its own shared pointer, so the preview's pixels live as long as any copy of
  // the item.
  item.preview = [preview] { return preview; };
  item.created = 100;
  item.modified = 200;
  item.size = 12345;
  item.quickMetadataGood = item.thumbnailGood = item.previewGood = true;
  item.quickMetadataCookie = FolderCacheExportC("q" + cookie);
  item.thumbnailCookie = FolderCacheExportC("t" + cookie);
  item.previewCookie = FolderCacheExportC("p" + cookie);
  item.highQualityThumbnail = true;
  item.label = FolderCacheExportC("Blue");
  item.rating = 4;
  item.width = 640;
  item.height = 480;
  item.rotation = 6;
  return item;
}

// Hands out the items in order; skipped ones are marked.
ExportItemSource Source(std::vector<ExportItem> items, std::vector<bool> skips = {}) {
  // The list and the position sit behind a shared pointer, so all copies of the source advance
  // together. A source can be read through once; each export therefore needs a new one.
  auto state =
      std::make_shared<std::pair<std::vector<ExportItem>, std::size_t>>(std::move(items), 0);
  // Missing flags become false: {false, true} for five items turns into false, true, false, false,
  // false. The size comes from the state because the parameter has been moved from.
  skips.resize(state->first.size());
  return [state, skips](ExportItem& out, bool& skip) {
    if (state->second == state->first.size())
      return false;
    // Read before the next line advances the position, so the flag and the item belong to the same
    // index.
    skip = skips[state->second];
    out = state->first[state->second++];
    return true;
  };
}

std::vector<std::string> gAlerts;
// Stores each alert as kind, colon, text, so a notice of kind 5 starts with "5:". The list is
// global and outlives a fixture, which is why SetUp clears it.
void RecordAlert(int32_t kind, const boost::shared_ptr<MessageData>& notice) {
  gAlerts.push_back(std::to_string(kind) + ":" + notice->GetName().UTF8String());
}

class CacheExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    char path[] = "/tmp/kelvra-export-XXXXXX";
    ASSERT_NE(::mkdtemp(path), nullptr);
    fFolder = path;
    fIndex = fFolder + "/.KelvraCache";
    fData = fFolder + "/.KelvraCacheT";
    CoreInitParams params;
    params.appMessage = RecordAlert;
    SetCoreInitParams(params);
    gAlerts.clear();
  }
  void TearDown() override {
    // The parameters are process-wide. Putting the defaults back keeps later tests from reporting
    // into RecordAlert.
    SetCoreInitParams(CoreInitParams());
    std::system(("rm -rf '" + fFolder + "'").c_str());
  }
  // Makes new options for each call, with no cancel flag or space check set. "Trip" is a display
  // name that differs from the path, so a test can look for it in the alert text.
  ExportResult Export(ExportItemSource items, bool report = true) {
    ExportOptions options;
    options.reportFailures = report;
    options.folderName = FolderCacheExportC("Trip");
    return ExportItemsToFolder(FolderCacheExportC(fFolder), items, options);
  }
  // Builds a new cache object and loads it from disk on each call, so what the tests check is what
  // reached the files and not state left in memory by the export.
  TFolderCacheRef Reader() {
    TFolderCacheRef cache(new TFolderCache(FolderCacheExportC(fIndex), FolderCacheExportC(fData), FolderCacheExportC(fFolder), true));
    cache->Load();
    return cache;
  }
  // Uses lstat, so a link counts as existing even when its target does not.
  bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  std::string fFolder, fIndex, fData;
};

TEST_F(CacheExportTest, NewPairHoldsEveryFileWithAThumbnail) {
  // Complete like the others; only the skip flag at its position keeps it out.
  ExportItem folder = Item("Sub", "0");
  ExportItem noThumb = Item("c.jpg", "3");
  noThumb.thumbnail.reset();
  ExportItem notGood = Item("d.jpg", "4");
  notGood.previewGood = false;
  // A running count that exports in other tests raise too, so only the difference is compared.
  const uint32_t before = GetExportedEntryCount();
  ExportResult r = Export(
      Source({Item("a.jpg", "1"), folder, Item("b.jpg", "2"), noThumb, notGood}, {false, true}));
  EXPECT_FALSE(r.failed);
  EXPECT_FALSE(r.pairExistedBefore);
  EXPECT_TRUE(r.pairExistsAfter);
  // Of the five items, a.jpg, b.jpg and d.jpg are written. Sub is skipped and c.jpg has no
  // thumbnail, while a preview that is not good does not cost d.jpg its entry.
  EXPECT_EQ(r.entriesWritten, 3u);
  EXPECT_EQ(GetExportedEntryCount() - before, 3u);

  TFolderCacheRef cache = Reader();
  ASSERT_TRUE(cache->IsEnabled());
  EXPECT_EQ(cache->GetEntryCount(), 3);
  EXPECT_FALSE(cache->FindEntry(FolderCacheExportC("Sub")));
  TFolderCacheEntryRef a = cache->FindEntry(FolderCacheExportC("a.jpg"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetThumbnailCookie().UTF8String(), "t1");
  EXPECT_EQ(a->GetQuickMetadataCookie().UTF8String(), "q1");
  EXPECT_TRUE(a->HasHighQualityThumbnail());
  EXPECT_FALSE(a->HasHighQualityPreview());
  EXPECT_EQ(a->GetLabel().UTF8String(), "Blue");
  EXPECT_EQ(a->GetRating(), 4);
  EXPECT_EQ(a->GetFileSize(), 12345u);
  ASSERT_TRUE(a->GetImage(cache, 0));
  // Index 0 holds the thumbnail and index 2 the preview; the widths of 16 and 64 given by Item
  // show that they were not swapped.
  EXPECT_EQ(a->GetImage(cache, 0)->width, 16u);
  ASSERT_TRUE(a->GetImage(cache, 2));
  EXPECT_EQ(a->GetImage(cache, 2)->width, 64u);
  TFolderCacheEntryRef d = cache->FindEntry(FolderCacheExportC("d.jpg"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetPreviewCookie().Bytes(), 0u) << "a preview that is not good has no cookie";
  EXPECT_TRUE(gAlerts.empty());
}

TEST_F(CacheExportTest, UnchangedReExportWritesNothingAndChangesRewriteOnlyTheirParts) {
  // Created before the first export so that the job queued by it can be counted.
  CacheUpdateManager updates;
  ASSERT_FALSE(Export(Source({Item("a.jpg", "1"), Item("b.jpg", "1")})).failed);
  EXPECT_EQ(updates.GetJobCount(), 1) << "an optimiser for the written cache";
  const std::string index = ReadAll(fIndex), data = ReadAll(fData);

  // These items have newly made pixels but the same cookies, which shows that cookies, not image
  // objects, decide whether a part has changed.
  ExportResult again = Export(Source({Item("a.jpg", "1"), Item("b.jpg", "1")}));
  EXPECT_EQ(again.entriesWritten, 0u);
  EXPECT_FALSE(again.updatedExisting);
  EXPECT_EQ(ReadAll(fIndex), index);
  EXPECT_EQ(ReadAll(fData), data);
  EXPECT_EQ(updates.GetJobCount(), 1) << "nothing written, nothing queued";

  // A new preview for b: its thumbnail is read back and kept.
  ExportItem b = Item("b.jpg", "1");
  // Only the preview's cookie moves, from "p1" to "p2"; "q1" and "t1" stay.
  b.previewCookie = FolderCacheExportC("p2");
  Velmira::PixelsPtr bigger = Image(80, 60, 0x20);
  b.preview = [bigger] { return bigger; };
  b.thumbnail = Image(8, 8, 0x10); // not written: its cookie is unchanged
  ExportResult changed = Export(Source({Item("a.jpg", "1"), b}));
  EXPECT_EQ(changed.entriesWritten, 1u);
  EXPECT_TRUE(changed.updatedExisting);
  TFolderCacheRef cache = Reader();
  TFolderCacheEntryRef entry = cache->FindEntry(FolderCacheExportC("b.jpg"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->GetPreviewCookie().UTF8String(), "p2");
  EXPECT_EQ(entry->GetImage(cache, 2)->width, 80u);
  // A width of 16 is the stored thumbnail. The 8-pixel one offered with this export would show up
  // here if the unchanged cookie were ignored.
  EXPECT_EQ(entry->GetImage(cache, 0)->width, 16u);
}

TEST_F(CacheExportTest, PairsWithNothingInThemGo) {
  // No thumbnails: no files at all.
  ExportItem bare = Item("a.jpg", "1");
  bare.thumbnail.reset();
  ExportResult none = Export(Source({bare}));
  EXPECT_FALSE(none.pairExistsAfter);
  EXPECT_FALSE(Exists(fIndex));
  EXPECT_FALSE(Exists(fData));

  // An existing pair whose items are all skipped is removed.
  ASSERT_TRUE(Export(Source({Item("a.jpg", "1")})).pairExistsAfter);
  // The same item as in the export before, now marked as skipped. Nothing is left to keep, so both
  // files go and not just the entry.
  ExportResult skipped = Export(Source({Item("a.jpg", "1")}, {true}));
  EXPECT_TRUE(skipped.removedPair);
  EXPECT_FALSE(Exists(fIndex));
  EXPECT_FALSE(Exists(fData));
}

TEST_F(CacheExportTest, FilesThatAreNotOursStayAsTheyAre) {
  struct Case {
    const char* name;
    std::function<void(const std::string& index, const std::string& data)> make;
  } cases[] = {
      {"a user's own .KelvraCache",
       [](const std::string& index, const std::string&) {
         std::ofstream(index) << "my notes, not a cache";
       }},
      {"a link of that name",
       [this](const std::string& index, const std::string&) {
         std::ofstream(fFolder + "/target") << "target";
         ASSERT_EQ(::symlink((fFolder + "/target").c_str(), index.c_str()), 0);
       }},
      {"a link in place of the data file",
       [this](const std::string& index, const std::string& data) {
         // The index is an ordinary empty file here, while the data name is a link to a target
         // that does not exist. Writing through that link would create target2, which the check
         // after the loop looks for.
         std::ofstream(index) << "";
         ASSERT_EQ(::symlink((fFolder + "/target2").c_str(), data.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the pair and the link targets of the case before are cleared
    // first.
    std::system(("rm -rf '" + fFolder + "'/.K* '" + fFolder + "'/target*").c_str());
    c.make(fIndex, fData);
    const std::string before = ReadAll(fIndex);
    gAlerts.clear();
    ExportResult r = Export(Source({Item("a.jpg", "1")}));
    EXPECT_TRUE(r.failed) << c.name;
    // For the linked index this reads through the link, so it also shows that the target kept its
    // text.
    EXPECT_EQ(ReadAll(fIndex), before) << c.name;
    ASSERT_EQ(gAlerts.size(), 1u) << c.name;
    EXPECT_EQ(gAlerts[0].substr(0, 2), "5:") << c.name;
    EXPECT_NE(gAlerts[0].find("Unable to export cache for folder"), std::string::npos) << c.name;
    EXPECT_NE(gAlerts[0].find("Trip"), std::string::npos) << c.name;
  }
  EXPECT_FALSE(Exists(fFolder + "/target2")) << "no link was followed";

  // Without failure reports nothing is shown.
  gAlerts.clear();
  // Runs on what the last case left behind, with the link still in place of the data file. The
  // export fails as before; the option silences the alert and not the result.
  EXPECT_TRUE(Export(Source({Item("a.jpg", "1")}), false).failed);
  EXPECT_TRUE(gAlerts.empty());
}

// Unlike the lone .KelvraCache with a user's text, which is refused, here both names exist as
// ordinary files. Their contents are thrown away and a new pair is written.
TEST_F(CacheExportTest, AnInvalidPairOfOurNamesIsReset) {
  std::ofstream(fIndex) << "garbage index";
  std::ofstream(fData) << "garbage data";
  ExportResult r = Export(Source({Item("a.jpg", "1")}));
  EXPECT_FALSE(r.failed);
  TFolderCacheRef cache = Reader();
  ASSERT_TRUE(cache->IsEnabled());
  EXPECT_TRUE(cache->FindEntry(FolderCacheExportC("a.jpg")));
}

TEST_F(CacheExportTest, LowSpaceOrCancelStops) {
  std::atomic<bool> cancel{true};
  ExportOptions options;
  // The options hold a pointer, so the flag must outlive the export.
  options.cancel = &cancel;
  ExportResult r = ExportItemsToFolder(FolderCacheExportC(fFolder), Source({Item("a.jpg", "1")}), options);
  EXPECT_TRUE(r.cancelled);
  // The flag is set before the export starts, so not even an empty index may appear.
  EXPECT_FALSE(Exists(fIndex));

  int asked = 0;
  ExportOptions low;
  low.lowOnSpace = [&asked] {
    ++asked;
    return true;
  };
  std::vector<ExportItem> many;
  for (int i = 0; i < 30; ++i)
    many.push_back(Item("f" + std::to_string(i) + ".jpg", "1"));
  r = ExportItemsToFolder(FolderCacheExportC(fFolder), Source(many), low);
  // Running low on space is reported as a cancelled export. How many items pass between two checks
  // is left open: the test asks only for at least one check and fewer than 30 entries.
  EXPECT_TRUE(r.cancelled);
  EXPECT_LT(r.entriesWritten, 30u);
  EXPECT_GE(asked, 1);
}

} // namespace
