//===- core/cache/tests/LegacyImportTests.cpp - Legacy entries ------===//
//
// A legacy pair written by the folder-cache writer in a temporary folder,
// read back read-only (the version patched where a test needs an older
// one), imported into an element with a model that confirms chosen
// cookies.
//
//===----------------------------------------------------------------------===//
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <tuple>

#include "core/metadata/Metadata.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/FileSystemCalls.h"
#include "core/cache/PageLayoutIngredients.h"
#include "core/cache/tests/CacheTestSupport.h"
#include "core/foldercache/FolderCache.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore::test {
namespace {

namespace fs = std::filesystem;

/// Answers 4 for the (kind, cookie, level) it was told; rebases a cookie to
/// "r:" and the cookie.
class ImportModel : public RecordingModel {
public:
  explicit ImportModel(const std::string& folder) : RecordingModel(folder) {}
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString&, const Tarvo::CString&,
                         const Tarvo::CString& cookie, int32_t level) override {
    return good.count({kind, S(cookie), level}) ? 4 : 2;
  }
  Tarvo::CString RebaseCookie(const Tarvo::CString& cookie) override { return C("r:" + S(cookie)); }
  std::set<std::tuple<int32_t, std::string, int32_t>> good;
};

/// Image-store files: records JPEG writes, fails them when told.
class ImportImagePaths : public CachedImagePaths, public ImageStore {
public:
  bool GetCachedImagePath(const CacheElement&, int32_t, Tarvo::CString& path, bool) override {
    path.Clear();
    return false;
  }
  bool GetCachedMoviePath(const CacheElement&, Tarvo::CString& path, bool) override {
    path.Clear();
    return false;
  }
  bool WriteCachedImageData(const CacheElement&, int32_t code, const uint8_t*,
                            size_t count) override {
    writes.push_back({code, count});
    return writesSucceed;
  }
  void PurgeAll() override {}
  bool writesSucceed = true;
  std::vector<std::pair<int32_t, size_t>> writes;
};

/// What the import handed to the file-system extension's labels and
/// ratings.
struct RecordingLabels {
  std::vector<std::string> calls;
};
RecordingLabels* gLabels = nullptr;

/// The tests' file-system answers with the imported labels and ratings
/// recorded.
FileSystemCalls LabelRecordingCalls() {
  FileSystemCalls calls = kTestFileSystemCalls;
  calls.setImportedRating = [](const Tarvo::CString& file, int32_t rating) {
    if (gLabels)
      gLabels->calls.push_back("rating " + S(file) + " " + std::to_string(rating));
  };
  calls.setImportedLabel = [](const Tarvo::CString& file, const Tarvo::CString& label) {
    if (gLabels)
      gLabels->calls.push_back("label " + S(file) + " " + S(label));
  };
  return calls;
}
const FileSystemCalls kLabelRecordingCalls = LabelRecordingCalls();

int gReaderCalls = 0;
int32_t gReaderResult = 0;
int32_t CountingReader(const Tarvo::CString&, bool& hasIngredients) {
  ++gReaderCalls;
  hasIngredients = true;
  return gReaderResult;
}

constexpr uint64_t kDate = 0x34567890ULL;

class LegacyImportTest : public CacheTest {
protected:
  void SetUp() override {
    CacheTest::SetUp();
    folder = (fs::temp_directory_path() /
              ("legacy-import-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    model.reset(new ImportModel(folder));
    gReaderCalls = 0;
    gReaderResult = 0;
    SetPageLayoutIngredientsReader(&CountingReader);
    gLabels = &labels;
    SetFileSystemCalls(&kLabelRecordingCalls);
  }
  void TearDown() override {
    SetPageLayoutIngredientsReader(nullptr);
    gLabels = nullptr;
    SetFileSystemCalls(&kTestFileSystemCalls);
    GetCacheRelay().SetCacheVolumeFull(false);
    CacheTest::TearDown();
    fs::remove_all(folder);
  }

  /// Writes the pair with one entry "a.jpg" (thumbnail and preview images
  /// when asked) and opens it read-only as that version.
  TFolderCacheRef WritePair(const std::function<void(FolderCacheRecord&)>& fill,
                            uint32_t version = 21, bool images = true,
                            const std::string& rating = "", const std::string& label = "") {
    const Tarvo::CString index = C(folder + "/.KelvraCache"), data = C(folder + "/.KelvraCacheT");
    {
      TFolderCacheRef cache(new TFolderCache(index, data, C(folder), false));
      CacheElementData item(C("a.jpg"));
      item.modified = kDate;
      fill(item);
      TFolderCacheEntryRef entry = cache->StoreEntry(item, true);
      EXPECT_TRUE(entry);
      if (images) {
        Velmira::PixelsPtr pixels[3] = {
            Velmira::Pixels::Make(16, 12, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0,
                                  true),
            nullptr,
            Velmira::Pixels::Make(64, 48, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0,
                                  true)};
        for (auto& image : pixels)
          if (image)
            std::memset(image->Base(), 0x60, image->ByteCount());
        EXPECT_TRUE(entry->SetImages(*cache, pixels));
        entry->MarkPending(kPendingThumbnails);
      }
      if (!rating.empty() || !label.empty()) {
        entry->Record().metadataState = 1;
        SXMPMeta packet;
        if (!rating.empty())
          packet.SetProperty(kXMP_NS_XMP, "Rating", rating);
        if (!label.empty())
          packet.SetProperty(kXMP_NS_XMP, "Label", label);
        boost::shared_ptr<Metadata> metadata(new Metadata());
        metadata->AssignPacket(packet);
        entry->SetMetadata(metadata, C("JPEG"));
        entry->MarkPending(kPendingMetadata);
      }
      { cache->WritePendingData(entry, false); }
      cache->Close();
    }
    if (version == 17)
      RewriteAsVersion17(S(index));
    else if (version != 21) {
      std::fstream file(S(index), std::ios::in | std::ios::out | std::ios::binary);
      const uint8_t bytes[4] = {uint8_t(version), 0, 0, 0};
      file.seekp(4);
      file.write(reinterpret_cast<const char*>(bytes), 4);
    }
    TFolderCacheRef cache(new TFolderCache(index, data, C(folder), true));
    return cache;
  }

  /// The oldest readable layout: 342-byte records without cookies, the
  /// fields from the in-use byte on two bytes further on.
  static void RewriteAsVersion17(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    ASSERT_GE(bytes.size(), 18u);
    const bool big = bytes[8] != 0;
    auto put32 = [&](std::vector<uint8_t>& b, size_t at, uint32_t v, bool bigEndian) {
      for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i));
    };
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 18);
    put32(out, 4, 17, false);
    put32(out, 14, 342, big);
    for (size_t at = 18; at + 646 <= bytes.size(); at += 646) {
      std::vector<uint8_t> record(342, 0);
      std::copy(bytes.begin() + long(at), bytes.begin() + long(at) + 322, record.begin());
      std::copy(bytes.begin() + long(at) + 324, bytes.begin() + long(at) + 340,
                record.begin() + 326);
      out.insert(out.end(), record.begin(), record.end());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  }

  CacheElementRef Item(const std::string& name = "a.jpg") {
    CacheElementRef element = MakeElement("kelvra:fs:file://" + folder + "/" + name, model);
    element->SetModificationDate(static_cast<int64_t>(kDate));
    element->SetDisplayPath(C(folder + "/" + name));
    element->SetFileUrl(C("file://" + folder + "/" + name));
    return element;
  }

  void Import(const CacheElementRef& element, const TFolderCacheRef& cache) {
    TFolderCacheEntryRef entry = cache->FindEntry(C("a.jpg"));
    ASSERT_TRUE(entry);
    element->ImportLegacyEntry(cache, entry);
  }

  void ConfirmAll(const std::string& quick, const std::string& thumb, const std::string& preview) {
    model->good.insert({13, quick, 3});
    model->good.insert({7, thumb, 3});
    model->good.insert({8, preview, 3});
  }

  std::string folder;
  boost::shared_ptr<ImportModel> model;
  RecordingLabels labels;
};

void FillCookies(FolderCacheRecord& r) {
  r.quickMetadataCookie = C("qc");
  r.thumbnailCookie = C("tc");
  r.previewCookie = C("pc");
  r.width = 4000;
  r.height = 3000;
  r.orientation = 6;
  r.rating = 3;
  r.label = C("Red");
}

TEST_F(LegacyImportTest, ChangedWritableFileRefreshesItsItemOnlyUnlessNeverWritable) {
  TFolderCacheRef cache = WritePair(FillCookies);
  ConfirmAll("qc", "r:tc", "r:pc");
  for (bool neverWritable : {false, true}) {
    CacheElementRef element = Item();
    element->SetModificationDate(static_cast<int64_t>(kDate + 1));
    if (neverWritable)
      element->AddItemFlags(kItemNeverWritable);
    model->ClearCalls();
    Import(element, cache);
    EXPECT_EQ(model->Count("Refresh 2 2 4"), 1) << neverWritable;
    EXPECT_EQ(S(element->GetQuickMetadataCookie()), neverWritable ? "qc" : "") << neverWritable;
    EXPECT_EQ(element->GetQuickMetadataInfoset()->GetWidth(), neverWritable ? 4000 : 0);
    EXPECT_EQ(element->GetThumbnailInfoset()->GetStatus(), neverWritable ? 4 : 1);
  }
}

TEST_F(LegacyImportTest, ConfirmedCookiesImportQuickMetadataAndThumbnailWithoutImageStore) {
  TFolderCacheRef cache = WritePair([](FolderCacheRecord& r) {
    FillCookies(r);
    r.width = -5;
    r.xResolution = -72;
    r.yResolution = 300;
    r.orientation = 90;
    r.flagWord = kFlagCrop | kFlagHighQualityThumbnail;
  });
  // Quick metadata current only after rebasing; thumbnail only at level 4.
  model->good.insert({13, "r:qc", 3});
  model->good.insert({7, "r:tc", 4});
  model->good.insert({8, "r:pc", 3});
  CacheElementRef element = Item();
  Import(element, cache);

  auto quick = element->GetQuickMetadataInfoset();
  EXPECT_EQ(S(element->GetQuickMetadataCookie()), "r:qc");
  EXPECT_EQ(quick->GetStatus(), 4);
  EXPECT_EQ(quick->GetWidth(), 0);
  EXPECT_EQ(quick->GetHeight(), 3000);
  EXPECT_EQ(quick->GetXResolution(), 0u);
  EXPECT_EQ(quick->GetYResolution(), 300u);
  EXPECT_EQ(quick->GetRotation(), 6);
  EXPECT_EQ(quick->GetRating(), 3);
  EXPECT_EQ(S(quick->GetLabel()), "Red");
  EXPECT_TRUE(quick->HasCrop());
  EXPECT_FALSE(quick->HasRawSettings());

  auto thumbnail = element->GetThumbnailInfoset();
  EXPECT_EQ(thumbnail->GetStatus(), 4);
  EXPECT_EQ(S(thumbnail->GetCookie()), "r:tc");
  EXPECT_TRUE(thumbnail->IsLookedUp());
  EXPECT_TRUE(thumbnail->HasHighQualityThumbnail());
  ASSERT_TRUE(thumbnail->GetPixels());
  EXPECT_EQ(thumbnail->GetPixels()->width, 16u);

  // No image store: the preview is left for the model.
  EXPECT_EQ(element->GetPreviewInfoset()->GetStatus(), 1);
  EXPECT_EQ(S(element->GetPreviewCookie()), "");
}

// Cookies are a file-system model's: the item of another model, or any
// item while the file-system extension is not registered, takes nothing.
TEST_F(LegacyImportTest, OnlyAFileSystemModelsItemTakesItsEntry) {
  TFolderCacheRef cache = WritePair(FillCookies);
  ConfirmAll("qc", "tc", "pc");
  auto other = boost::make_shared<RecordingModel>();
  CacheElementRef foreign = MakeElement("kelvra:fs:file://" + folder + "/a.jpg", other);
  foreign->SetModificationDate(static_cast<int64_t>(kDate));
  foreign->SetDisplayPath(C(folder + "/a.jpg"));
  Import(foreign, cache);
  EXPECT_EQ(S(foreign->GetQuickMetadataCookie()), "");
  EXPECT_EQ(foreign->GetThumbnailInfoset()->GetStatus(), 1);

  SetFileSystemCalls(nullptr);
  CacheElementRef element = Item();
  Import(element, cache);
  EXPECT_EQ(S(element->GetQuickMetadataCookie()), "");
  SetFileSystemCalls(&kTestFileSystemCalls);
  Import(element, cache);
  EXPECT_EQ(S(element->GetQuickMetadataCookie()), "qc");
}

TEST_F(LegacyImportTest, OrientationsAreMappedToExifValues) {
  const std::pair<int32_t, int32_t> cases[] = {{90, 6},  {180, 3}, {270, 8}, {91, 1},
                                               {360, 1}, {8, 8},   {0, 0}};
  for (const auto& [stored, expected] : cases) {
    TFolderCacheRef cache = WritePair(
        [stored = stored](FolderCacheRecord& r) {
          r.quickMetadataCookie = C("qc");
          r.orientation = stored;
        },
        21, false);
    model->good.insert({13, "qc", 3});
    CacheElementRef element = Item();
    Import(element, cache);
    EXPECT_EQ(element->GetQuickMetadataInfoset()->GetRotation(), expected) << stored;
  }
}

TEST_F(LegacyImportTest, PageLayoutDocumentsReadTheirXmpOnlyBeforeVersion21) {
  struct Case {
    uint32_t version;
    int32_t readResult;
    uint32_t flagWord;
    int calls;
    bool ingredients;
  };
  const Case cases[] = {
      {21, 2, 0, 0, false},               // version 21: the flag bit holds
      {20, 2, 0, 1, true},                // read: the document's answer
      {20, 1, kFlagIngredients, 1, true}, // nothing read: the flag bit stands
  };
  for (const Case& c : cases) {
    TFolderCacheRef cache = WritePair(
        [&](FolderCacheRecord& r) {
          r.quickMetadataCookie = C("qc");
          r.flagWord = c.flagWord;
        },
        c.version, false);
    model->good.insert({13, "qc", 3});
    gReaderCalls = 0;
    gReaderResult = c.readResult;
    CacheElementRef element = Item();
    element->SetDisplayPath(C(folder + "/Layout.SRVD"));
    Import(element, cache);
    EXPECT_EQ(gReaderCalls, c.calls) << c.version;
    EXPECT_EQ(bool(element->GetQuickMetadataInfoset()->HasIngredients()), c.ingredients)
        << c.version;
  }
}

// Without a reader of its own the import reads the document's XMP through
// the format layer: a linked ingredient counts, an embedded one does not,
// and a document without XMP leaves the entry's flag bit standing.
TEST_F(LegacyImportTest, PageLayoutDocumentsAnswerFromTheirOwnXmp) {
  SetPageLayoutIngredientsReader(nullptr);
  auto document = [&](const std::string& name, const char* linkForm) {
    std::string body = "layout document\n";
    if (linkForm) {
      SXMPMeta xmp;
      xmp.AppendArrayItem(kXMP_NS_XMP_MM, "Ingredients", kXMP_PropValueIsArray, nullptr,
                          kXMP_PropValueIsStruct);
      xmp.SetStructField(kXMP_NS_XMP_MM, "Ingredients[1]", kXMP_NS_XMP_ResourceRef, "linkForm",
                         linkForm);
      xmp.SetStructField(kXMP_NS_XMP_MM, "Ingredients[1]", kXMP_NS_XMP_ResourceRef, "filePath",
                         "file:///placed.tif");
      std::string packet;
      xmp.SerializeToBuffer(&packet, kXMP_ReadOnlyPacket, 0);
      body += packet;
    }
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << body;
    return C(path);
  };
  struct Case {
    const char* name;
    const char* linkForm;
    bool read;
    bool ingredients;
  };
  const Case cases[] = {
      {"linked.srvd", "ReferenceStream", true, true},
      {"embedded.srvd", "EmbedByReference", true, false},
      {"plain.srvd", nullptr, false, false},
  };
  for (const Case& c : cases) {
    bool ingredients = !c.ingredients;
    EXPECT_EQ(ReadPageLayoutIngredients(document(c.name, c.linkForm), ingredients) > 1, c.read)
        << c.name;
    EXPECT_EQ(ingredients, c.ingredients) << c.name;
  }

  // Through the import of an entry that predates the flag.
  for (const Case& c : cases) {
    TFolderCacheRef cache = WritePair(
        [&](FolderCacheRecord& r) {
          r.quickMetadataCookie = C("qc");
          r.flagWord = kFlagIngredients;
        },
        20, false);
    model->good.insert({13, "qc", 3});
    CacheElementRef element = Item();
    element->SetDisplayPath(document(c.name, c.linkForm));
    Import(element, cache);
    EXPECT_EQ(bool(element->GetQuickMetadataInfoset()->HasIngredients()), !c.read || c.ingredients)
        << c.name;
  }
}

TEST_F(LegacyImportTest, PreviewBytesGoToTheImageStoreUnderTheRebasedCookie) {
  ImportImagePaths paths;
  SetCachedImagePaths(&paths);
  SetImageStore(&paths);
  TFolderCacheRef cache = WritePair([](FolderCacheRecord& r) {
    FillCookies(r);
    r.flagWord = kFlagHighQualityPreview;
  });
  ConfirmAll("qc", "r:tc", "r:pc");

  CacheElementRef element = Item();
  Import(element, cache);
  ASSERT_EQ(paths.writes.size(), 1u);
  EXPECT_EQ(paths.writes[0].first, kCachedPreview);
  EXPECT_GT(paths.writes[0].second, 0u);
  auto preview = element->GetPreviewInfoset();
  EXPECT_EQ(preview->GetStatus(), 4);
  EXPECT_EQ(S(preview->GetCookie()), "r:pc");
  EXPECT_TRUE(preview->HasHighQualityPreview());
  EXPECT_FALSE(preview->IsLookedUp());
  EXPECT_TRUE(element->GetAvailableImages() & kHasCachedPreview);

  // A write that fails leaves the preview to be produced again.
  paths.writesSucceed = false;
  CacheElementRef failed = Item();
  Import(failed, cache);
  EXPECT_EQ(failed->GetPreviewInfoset()->GetStatus(), 2);
  EXPECT_EQ(S(failed->GetPreviewCookie()), "FailedToImport");
  EXPECT_FALSE(failed->GetAvailableImages() & kHasCachedPreview);
}

TEST_F(LegacyImportTest, NothingForContainersOrAFullCacheVolumeOrUnconfirmedCookies) {
  TFolderCacheRef cache = WritePair(FillCookies);
  CacheElementRef unconfirmed = Item();
  Import(unconfirmed, cache);
  EXPECT_EQ(S(unconfirmed->GetQuickMetadataCookie()), "");
  EXPECT_EQ(unconfirmed->GetThumbnailInfoset()->GetStatus(), 1);

  ConfirmAll("qc", "r:tc", "r:pc");
  CacheElementRef container = Item();
  container->AddDescriptors(kDescContainer);
  Import(container, cache);
  EXPECT_EQ(S(container->GetQuickMetadataCookie()), "");

  GetCacheRelay().SetCacheVolumeFull(true);
  CacheElementRef full = Item();
  Import(full, cache);
  EXPECT_EQ(S(full->GetQuickMetadataCookie()), "");
  EXPECT_EQ(model->Count("Refresh 2 2 4"), 0);
}

TEST_F(LegacyImportTest, AListedFileWithoutARowImportsItsEntry) {
  TFolderCacheRef written = WritePair([](FolderCacheRecord& r) {
    FillCookies(r);
    r.modified = 0; // a new element's date
  });
  CacheElementRef container = MakeElement("kelvra:fs:file://" + folder, model);
  container->AddDescriptors(kDescContainer);
  auto childModel = boost::make_shared<ImportModel>(folder);
  childModel->good.insert({13, "qc", 3});
  // The name is looked up percent-decoded.
  ASSERT_TRUE(container->AddChild(C("kelvra:fs:file://" + folder + "/a%2Ejpg"), childModel, 2, 0));
  // A file the cache does not hold gets nothing.
  ASSERT_TRUE(container->AddChild(C("kelvra:fs:file://" + folder + "/b.jpg"), childModel, 2, 0));
  container->SetChildrenStatus(InfosetStatus(C("c"), kStatusGood, 0));
  NodeList children;
  container->GetChildrenInfoset()->GetChildren(children);
  ASSERT_EQ(children.size(), 2u);
  for (const auto& child : children) {
    CacheElementRef element = child->GetCacheElement();
    const bool file = !S(child->GetURI()).ends_with("b.jpg");
    EXPECT_EQ(S(element->GetQuickMetadataCookie()), file ? "qc" : "") << S(child->GetURI());
    EXPECT_EQ(element->GetQuickMetadataInfoset()->GetWidth(), file ? 4000 : 0);
  }
}

TEST_F(LegacyImportTest, OldCachesImportPlaceholdersAndPassRatingAndLabelOn) {
  struct Case {
    std::string rating, label;
    uint32_t flagWord;
    std::vector<std::string> calls;
  };
  const std::string file = "file://" + folder + "/a.jpg";
  const Case cases[] = {
      {"4", "Green", 0, {"rating " + file + " 4", "label " + file + " Green"}},
      {"0", "", 0, {}},
      {"2", "Blue", 0x80, {}}, // flag bit 7: the metadata is not read
  };
  for (const Case& c : cases) {
    ImportImagePaths paths;
    SetCachedImagePaths(&paths);
    SetImageStore(&paths);
    labels.calls.clear();
    TFolderCacheRef cache = WritePair([&](FolderCacheRecord& r) { r.flagWord = c.flagWord; }, 17,
                                      true, c.rating, c.label);
    CacheElementRef element = Item();
    model->ClearCalls();
    Import(element, cache);
    EXPECT_EQ(labels.calls, c.calls) << c.rating;
    auto thumbnail = element->GetThumbnailInfoset();
    EXPECT_EQ(thumbnail->GetStatus(), 2);
    EXPECT_EQ(S(thumbnail->GetCookie()), "Imported");
    EXPECT_TRUE(thumbnail->HasHighQualityThumbnail());
    EXPECT_TRUE(thumbnail->GetPixels());
    EXPECT_EQ(model->Count("Refresh 7 2 4"), 1);
    EXPECT_EQ(model->Count("Refresh 8 2 4"), 1);
    EXPECT_EQ(S(element->GetPreviewCookie()), "Imported");
    EXPECT_EQ(paths.writes.size(), 1u);
    EXPECT_TRUE(element->GetAvailableImages() & kHasCachedPreview);
    SetCachedImagePaths(nullptr);
    SetImageStore(nullptr);
  }
}

} // namespace
} // namespace KelvraCore::test
