//===- core/cache/tests/NodeModelTestSupport.h - More cache fixtures ===//
//
// A whole node row the tests fill, a store double that answers it for its
// path, a model that answers GetCacheStatus from a table and records what
// it was asked, the real node store in a temporary cache folder, and an
// image store over a temporary folder.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_TESTS_NODEMODELTESTSUPPORT_H
#define CORE_NODES_CACHE_TESTS_NODEMODELTESTSUPPORT_H

#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "CacheTestSupport.h"

#include "core/cachedb/SqlStore.h"
#include "core/cache/KelvraNode.h"

namespace KelvraCore::test {

/// Every column of one node row.
struct NodeRow {
  std::string path, parent, name, sortName, displayPath, fileUrl, docKind, mimeType, tooltip, label,
      colorProfile, bitDepth;
  uint32_t id = 0, immediateDescriptors = 0, capabilities = 0, descriptors = 0,
           contentCapabilities = 0, contentThumbDescriptors = 0, pageCount = 1, availableImages = 0,
           xResolution = 0, yResolution = 0, rotation = 1, width = 0, height = 0, mediaType = 0;
  uint64_t created = 0, modified = 0, size = 0;
  int32_t rating = 0, colorMode = -1;
  XMP_DateTime best;
  std::map<int, std::string> cookies; // by infoset kind
};

/// One row, read once.
class NodeRowSet : public BasicResultSet {
public:
  explicit NodeRowSet(const NodeRow* row) : fRow(row ? *row : NodeRow()), fHas(row != nullptr) {}
  bool IsValid() override { return true; }
  bool Next() override { return std::exchange(fHas, false); }
  void FreeResult() override { fHas = false; }
  void GetPath(Tarvo::CString& out) override { out = C(fRow.path); }
  void GetId(uint32_t& out) override { out = fRow.id; }
  void GetName(Tarvo::CString& out) override { out = C(fRow.name); }
  void GetParentPath(Tarvo::CString& out) override { out = C(fRow.parent); }
  void GetCreatedOrig(uint64_t& out) override { out = fRow.created; }
  void GetModifiedOrig(uint64_t& out) override { out = fRow.modified; }
  void GetSize(uint64_t& out) override { out = fRow.size; }
  void GetSortName(Tarvo::CString& out) override { out = C(fRow.sortName); }
  void GetDisplayPath(Tarvo::CString& out) override { out = C(fRow.displayPath); }
  void GetFileUrl(Tarvo::CString& out) override { out = C(fRow.fileUrl); }
  void GetImmediateDescriptors(uint32_t& out) override { out = fRow.immediateDescriptors; }
  void GetCapabilities(uint32_t& out) override { out = fRow.capabilities; }
  void GetDescriptors(uint32_t& out) override { out = fRow.descriptors; }
  void GetContentCapabilities(uint32_t& out) override { out = fRow.contentCapabilities; }
  void GetContentThumbDescriptors(uint32_t& out) override { out = fRow.contentThumbDescriptors; }
  void GetDocKind(Tarvo::CString& out) override { out = C(fRow.docKind); }
  void GetMimeType(Tarvo::CString& out) override { out = C(fRow.mimeType); }
  void GetPageCount(uint32_t& out) override { out = fRow.pageCount; }
  void GetTooltip(Tarvo::CString& out) override { out = C(fRow.tooltip); }
  void GetLabel(Tarvo::CString& out) override { out = C(fRow.label); }
  void GetColorProfile(Tarvo::CString& out) override { out = C(fRow.colorProfile); }
  void GetRating(int32_t& out) override { out = fRow.rating; }
  void GetAvailableImages(uint32_t& out) override { out = fRow.availableImages; }
  void GetColorMode(int32_t& out) override { out = fRow.colorMode; }
  void GetXResolution(uint32_t& out) override { out = fRow.xResolution; }
  void GetYResolution(uint32_t& out) override { out = fRow.yResolution; }
  void GetBitDepth(Tarvo::CString& out) override { out = C(fRow.bitDepth); }
  void GetCreated(XMP_DateTime& out) override { out = fRow.best; }
  void GetRotation(uint32_t& out) override { out = fRow.rotation; }
  void GetWidth(uint32_t& out) override { out = fRow.width; }
  void GetHeight(uint32_t& out) override { out = fRow.height; }
  void GetMediaType(uint32_t& out) override { out = fRow.mediaType; }
  void GetImmediateCookie(Tarvo::CString& out) override { out = Cookie(kImmediateInfoset); }
  void GetItemCookie(Tarvo::CString& out) override { out = Cookie(kItemInfoset); }
  void GetItemContentCookie(Tarvo::CString& out) override { out = Cookie(kItemContentInfoset); }
  void GetChildrenCookie(Tarvo::CString& out) override { out = Cookie(kChildrenInfoset); }
  void GetThumbnailCookie(Tarvo::CString& out) override { out = Cookie(kThumbnailInfoset); }
  void GetMetadataCookie(Tarvo::CString& out) override { out = Cookie(kMetadataInfoset); }
  void GetQuickMetadataCookie(Tarvo::CString& out) override { out = Cookie(kQuickMetadataInfoset); }
  void GetPreviewCookie(Tarvo::CString& out) override { out = Cookie(kPreviewInfoset); }
  void GetFullsizeCookie(Tarvo::CString& out) override { out = Cookie(kFullsizeInfoset); }

private:
  Tarvo::CString Cookie(int kind) {
    auto found = fRow.cookies.find(kind);
    return found == fRow.cookies.end() ? Tarvo::CString() : C(found->second);
  }
  NodeRow fRow;
  bool fHas;
};

/// The memory store, also answering whole rows by path or identifier.
class RowStore : public MemoryStore {
public:
  BasicResultSetRef LoadRecord(const Tarvo::CString&, uint32_t id, const Tarvo::CString& path) override {
    loads.emplace_back(id, S(path));
    for (const NodeRow& row : nodeRows)
      if (id != 0 ? row.id == id : row.path == S(path))
        return BasicResultSetRef(new NodeRowSet(&row));
    return BasicResultSetRef(new NodeRowSet(nullptr));
  }
  std::vector<NodeRow> nodeRows;
  std::vector<std::pair<uint32_t, std::string>> loads;
};

/// A recording model whose GetCacheStatus answers from a table by kind and
/// level (4 when missing) and records each question as (kind, level).
class TableModel : public RecordingModel {
public:
  explicit TableModel(const std::string& folder = "") : RecordingModel(folder) {}
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString&, const Tarvo::CString&,
                         const Tarvo::CString& cookie, int32_t level) override {
    std::lock_guard<std::mutex> hold(fAskMutex);
    asked.emplace_back(kind, level);
    askedCookies[kind] = S(cookie);
    auto found = answers.find({kind, level});
    return found == answers.end() ? kStatusGood : found->second;
  }
  bool WasAsked(int32_t kind) {
    std::lock_guard<std::mutex> hold(fAskMutex);
    return std::any_of(asked.begin(), asked.end(), [kind](auto& a) { return a.first == kind; });
  }
  std::map<std::pair<int32_t, int32_t>, int32_t> answers;
  std::vector<std::pair<int32_t, int32_t>> asked;
  std::map<int32_t, std::string> askedCookies;

private:
  std::mutex fAskMutex;
};

/// The real node store in a temporary cache folder, started on first use
/// and shut down when the test program ends.
SqlStore* RealStore();

/// A temporary folder removed with the object.
struct TempFolder {
  TempFolder() {
    char pattern[] = "/tmp/kelvra-nodes-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "";
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

} // namespace KelvraCore::test

#endif
