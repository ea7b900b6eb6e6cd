// What the store tests share: one embedded server for the whole test
// program (it cannot start twice in a process) in a temporary cache
// folder, a record whose getters the tests fill, and the alerts posted.
#ifndef CORE_CACHEDB_TESTS_STORETESTSUPPORT_H
#define CORE_CACHEDB_TESTS_STORETESTSUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/nodes/PersistentRecord.h"
#include "framework/runtime/CError.h"
#include "framework/text/CString.h"

namespace KelvraCore::test {

// Carries test data into the SQL store and back out again as plain std::string. A test fills the
// fields of a FakeRecord, whose getters convert them to the types of the record interface, and
// passes it to the fixture's Insert; Rows and Value then query the same store and return the
// stored texts for comparison. SetUp has to succeed first, because it fetches the store pointer
// that the fixture's helpers work through. Text crosses between the two string types as UTF-8 in
// both directions.
inline std::string S(const Tarvo::CString& c) { return c.UTF8String(); }
inline Tarvo::CString C(const std::string& s) { return Tarvo::CString::FromUTF8(s); }
// Standard zlib CRC-32 over the UTF-8 bytes, without a terminating zero. "123456789" gives
// 0xCBF43926 and an empty string gives 0, so a record without a parent reports 0 as its parent
// hash.
inline uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

/// The temporary folder of this run (its cache folder is "cache/kelvra/Cache").
const std::string& TestRoot();
/// Alerts posted so far: kind and text.
std::vector<std::pair<int, std::string>>& PostedAlerts();
int PurgeCount();

/// A record with plain fields; the hashes follow the paths.
struct FakeRecord : PersistentRecord {
  // The fields hold UTF-8. Only the extension and the name start with a text, so a test that needs
  // distinct names has to set them itself.
  std::string path, extension = "fileSystem", name = "n", parent, fileUrl, displayPath, sortName;
  uint32_t recordId = 0;
  uint64_t created = 0, modified = 0, size = 0;
  uint32_t immediateDescriptors = 0, capabilities = 0, itemFlags = 0;
  std::string fileFormat, mimeType, tooltip, linkTarget, label, colorProfile, bitDepth;
  uint32_t contentCapabilities = 0, contentThumbDescriptors = 0, pageCount = 0, mediaType = 0;
  uint32_t width = 0, height = 0, rotation = 0, availableImages = 0, xResolution = 0, yResolution = 0;
  // A record that sets no colour mode reports -1, which a test can tell from a mode of 0.
  int32_t rating = 0, colorMode = -1;
  uint64_t inode = 0;
  uint32_t modifiedNanoseconds = 0;
  uint64_t changeTime = 0;
  XMP_DateTime bestCreation;
  boost::shared_ptr<Metadata> metadata;
  std::string immediateCookie, itemCookie, itemContentCookie, childrenCookie, thumbnailCookie, previewCookie,
      fullsizeCookie, metadataCookie, quickMetadataCookie;

  FakeRecord() = default;
  // Takes the path and the parent independently: the parent is not derived from the path, so the
  // caller must pass two values that fit together.
  FakeRecord(std::string p, std::string par) : path(std::move(p)), parent(std::move(par)) {}

  // The getters convert on each call, so a field changed after construction shows up in the next
  // insert without any further step.
  Tarvo::CString GetPath() const override { return C(path); }
  // The field is unsigned but the interface is signed, so values from 2147483648 upwards come out
  // negative: 4294967295 is read as -1.
  int32_t GetRecordId() const override { return static_cast<int32_t>(recordId); }
  Tarvo::CString GetExtensionName() const override { return C(extension); }
  // Computed from the path on demand, so changing the path can't leave an outdated hash behind.
  uint32_t GetPathHash() const override { return Crc(path); }
  Tarvo::CString GetName() const override { return C(name); }
  Tarvo::CString GetParentPath() const override { return C(parent); }
  uint32_t GetParentPathHash() const override { return Crc(parent); }
  int64_t GetCreated() const override { return static_cast<int64_t>(created); }
  boost::shared_ptr<void> GetEmptyPointer() const override { return {}; }
  int64_t GetModified() const override { return static_cast<int64_t>(modified); }
  uint64_t GetSize() const override { return size; }
  Tarvo::CString GetSortName() const override { return C(sortName); }
  Tarvo::CString GetDisplayPath() const override { return C(displayPath); }
  Tarvo::CString GetFileUrl() const override { return C(fileUrl); }
  uint32_t GetImmediateDescriptors() const override { return immediateDescriptors; }
  uint32_t GetCapabilities() const override { return capabilities; }
  uint32_t GetItemFlags() const override { return itemFlags; }
  Tarvo::CString GetFileFormat() const override { return C(fileFormat); }
  Tarvo::CString GetMimeType() const override { return C(mimeType); }
  uint32_t GetContentCapabilities() const override { return contentCapabilities; }
  uint32_t GetContentThumbDescriptors() const override { return contentThumbDescriptors; }
  int32_t GetPageCount() const override { return static_cast<int32_t>(pageCount); }
  Tarvo::CString GetTooltip() const override { return C(tooltip); }
  uint32_t GetMediaType() const override { return mediaType; }
  Tarvo::CString GetLinkTargetPath() const override { return C(linkTarget); }
  int32_t GetWidth() const override { return static_cast<int32_t>(width); }
  int32_t GetHeight() const override { return static_cast<int32_t>(height); }
  int32_t GetRotation() const override { return static_cast<int32_t>(rotation); }
  int32_t GetRating() const override { return rating; }
  uint32_t GetAvailableImages() const override { return availableImages; }
  int32_t GetColorMode() const override { return colorMode; }
  Tarvo::CString GetLabel() const override { return C(label); }
  Tarvo::CString GetColorProfile() const override { return C(colorProfile); }
  uint32_t GetXResolution() const override { return xResolution; }
  uint32_t GetYResolution() const override { return yResolution; }
  XMP_DateTime GetBestCreated() const override { return bestCreation; }
  Tarvo::CString GetBitDepth() const override { return C(bitDepth); }
  Tarvo::CString GetEmptyString() const override { return Tarvo::CString(); }
  Tarvo::CString GetImmediateCookie() const override { return C(immediateCookie); }
  Tarvo::CString GetItemCookie() const override { return C(itemCookie); }
  Tarvo::CString GetItemContentCookie() const override { return C(itemContentCookie); }
  Tarvo::CString GetChildrenCookie() const override { return C(childrenCookie); }
  Tarvo::CString GetThumbnailCookie() const override { return C(thumbnailCookie); }
  Tarvo::CString GetPreviewCookie() const override { return C(previewCookie); }
  Tarvo::CString GetFullsizeCookie() const override { return C(fullsizeCookie); }
  Tarvo::CString GetMetadataCookie() const override { return C(metadataCookie); }
  Tarvo::CString GetQuickMetadataCookie() const override { return C(quickMetadataCookie); }
  // Null until a test assigns the field, so by default the store gets a record without metadata.
  boost::shared_ptr<Metadata> GetMetadata() const override { return metadata; }
  // The three pixel getters have no field behind them: whatever a test sets, the record offers no
  // images.
  boost::shared_ptr<Velmira::Pixels> GetThumbnailPixels() const override { return {}; }
  boost::shared_ptr<Velmira::Pixels> GetFullsizePixels() const override { return {}; }
  boost::shared_ptr<Velmira::Pixels> GetPreviewPixels() const override { return {}; }
  uint64_t GetInode() const override { return inode; }
  uint32_t GetModifiedNanoseconds() const override { return modifiedNanoseconds; }
  uint64_t GetChangeTime() const override { return changeTime; }
};

/// The text of a store error, for failure messages.
inline std::string ErrorOf(const Tarvo::CError& e) {
  // GetError delivers the text through its argument, so an object has to exist before the call.
  Tarvo::CString text;
  e.GetError(text);
  return S(text);
}

/// Each test starts on the open store with empty node tables.
class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    store = GetSqlStore(false);
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on a
    // null store.
    ASSERT_NE(store, nullptr);
    // The connection outlives a single test. Usually the first test opens it and later ones find
    // it connected, so the open step must stay conditional.
    if (!store->IsConnected())
      store->Open();
    // Runs after the open because it works on the connected store. Without it, rows inserted by an
    // earlier test would show up in this test's counts and queries.
    ASSERT_TRUE(store->Clear());
  }

  /// Rows of a text query, each as texts ("NULL" for NULL is not told apart).
  std::vector<std::vector<std::string>> Rows(const std::string& query) {
    std::vector<std::vector<Tarvo::CString>> rows;
    store->QueryRows(query.c_str(), &rows);
    std::vector<std::vector<std::string>> out;
    for (auto& row : rows) {
      // The row is added before its values, so the result has one entry for each row fetched, in
      // the same order.
      out.emplace_back();
      for (auto& value : row)
        out.back().push_back(S(value));
    }
    return out;
  }
  std::string Value(const std::string& query) {
    auto rows = Rows(query);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
  }
  // Returns the id the store assigned. A refused insert or a CError is recorded as a non-fatal
  // failure, so the test goes on with whatever the id holds, which is 0 if the store never set it.
  uint32_t Insert(const FakeRecord& record) {
    uint32_t id = 0;
    try {
      EXPECT_TRUE(store->InsertRecord(record, id));
    } catch (const Tarvo::CError& e) {
      Tarvo::CString text;
      e.GetError(text);
      ADD_FAILURE() << "insert failed: " << S(text);
    }
    return id;
  }
  /// Two records of the extension "other" under PARENT, named PARENT1 and
  /// PARENT2.
  void InsertTwoOtherRecords(const std::string& parent) {
    // The leaf is appended without a separator: the parent "/a/" gives the paths "/a/1" and
    // "/a/2", while "/a" would give "/a1" and "/a2". Only the paths differ; both records keep the
    // default name "n".
    for (const char* leaf : {"1", "2"}) {
      FakeRecord record(parent + leaf, parent);
      // Has to be set before the insert, since the record would otherwise be stored under
      // "fileSystem".
      record.extension = "other";
      Insert(record);
    }
  }
  /// The server's check of TABLE answers OK.
  void ExpectTableChecksOK(const std::string& table) {
    auto check = Rows("CHECK TABLE " + table);
    // Fatal on purpose of order: back() on an empty result would be undefined, so the helper must
    // leave here when the server sends no row.
    ASSERT_FALSE(check.empty()) << table;
    // CHECK TABLE answers with the columns table, operation, message type and message text, so
    // index 3 is the text. Warnings may come in earlier rows; the closing status is in the last
    // one.
    EXPECT_EQ(check.back()[3], "OK") << table;
  }

  // Set anew by SetUp for each test. The fixture never deletes it.
  SqlStore* store = nullptr;
};

} // namespace KelvraCore::test

#endif
