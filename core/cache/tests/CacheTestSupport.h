//===- core/cache/tests/CacheTestSupport.h - Fixtures of the cache ---===//
//
// A small in-memory node store (rows by identifier, removals recorded), a
// model that records its calls, a handler that makes such models, a
// listener that records notices, and a fixture that installs them.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_TESTS_CACHETESTSUPPORT_H
#define CORE_NODES_CACHE_TESTS_CACHETESTSUPPORT_H

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "common/ZFileSpec.h"
#include "core/cachedb/StoreServices.h"
#include "core/services/ImageStore.h"
#include "core/cachedb/PersistentStore.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/ExtensionLayer.h"
#include "core/services/KelvraController.h"
#include "core/services/StoreUpdater.h"

namespace KelvraCore::test {

// Gives the cache tests an environment in which rows, models and notices live in memory and can be
// inspected afterwards. The fixture points the library's global hooks at its own store,
// controller, handler and file-system call table before a test, and withdraws them before those
// members are destroyed. Elements the tests make carry a model that writes each call down as a
// string, and the call table recognises that model by a dynamic cast to answer for its path and
// cookies. The store, the model and the notice log each guard their records with a mutex of their
// own, because cache work may reach them from several threads. Text crosses between std::string
// and the library's string through the two helpers here, as UTF-8.
inline Tarvo::CString C(const std::string& s) { return Tarvo::CString::FromUTF8(s); }
inline std::string S(const Tarvo::CString& c) { return c.UTF8String(); }

/// Child rows: path and identifier.
class RowSet : public BasicResultSet {
public:
  // The rows are taken by value, so the cursor keeps its own list and later changes to the store
  // do not reach it.
  explicit RowSet(std::vector<std::pair<std::string, uint32_t>> rows) : fRows(std::move(rows)) {}
  bool IsValid() override { return true; }
  // The cursor moves before it is tested, so it must be called once before the first row is read:
  // two rows give true, true, then false. The size is cast to a signed type to match fAt, which
  // starts at -1.
  bool Next() override { return ++fAt < static_cast<long>(fRows.size()); }
  // With the rows gone Next returns false, and GetPath and GetId have nothing left to index.
  void FreeResult() override { fRows.clear(); }
  // The index is not checked, so this and GetId are valid only after Next has returned true.
  void GetPath(Tarvo::CString& out) override { out = C(fRows[static_cast<size_t>(fAt)].first); }
  void GetId(uint32_t& out) override { out = fRows[static_cast<size_t>(fAt)].second; }
  // From here on the getters ignore the current row and give fixed answers, so they work at any
  // cursor position. Strings are cleared and numbers are 0, except for page count and rotation,
  // which are 1, and color mode, which is -1.
  void GetName(Tarvo::CString& out) override { out.Clear(); }
  void GetParentPath(Tarvo::CString& out) override { out.Clear(); }
  void GetCreatedOrig(uint64_t& out) override { out = 0; }
  void GetModifiedOrig(uint64_t& out) override { out = 0; }
  void GetSize(uint64_t& out) override { out = 0; }
  void GetSortName(Tarvo::CString& out) override { out.Clear(); }
  void GetDisplayPath(Tarvo::CString& out) override { out.Clear(); }
  void GetFileUrl(Tarvo::CString& out) override { out.Clear(); }
  void GetImmediateDescriptors(uint32_t& out) override { out = 0; }
  void GetCapabilities(uint32_t& out) override { out = 0; }
  void GetDescriptors(uint32_t& out) override { out = 0; }
  void GetContentCapabilities(uint32_t& out) override { out = 0; }
  void GetContentThumbDescriptors(uint32_t& out) override { out = 0; }
  void GetDocKind(Tarvo::CString& out) override { out.Clear(); }
  void GetMimeType(Tarvo::CString& out) override { out.Clear(); }
  void GetPageCount(uint32_t& out) override { out = 1; }
  void GetTooltip(Tarvo::CString& out) override { out.Clear(); }
  void GetLabel(Tarvo::CString& out) override { out.Clear(); }
  void GetColorProfile(Tarvo::CString& out) override { out.Clear(); }
  void GetRating(int32_t& out) override { out = 0; }
  void GetAvailableImages(uint32_t& out) override { out = 0; }
  void GetColorMode(int32_t& out) override { out = -1; }
  void GetXResolution(uint32_t& out) override { out = 0; }
  void GetYResolution(uint32_t& out) override { out = 0; }
  void GetBitDepth(Tarvo::CString& out) override { out.Clear(); }
  void GetCreated(XMP_DateTime& out) override { out = XMP_DateTime(); }
  void GetRotation(uint32_t& out) override { out = 1; }
  void GetWidth(uint32_t& out) override { out = 0; }
  void GetHeight(uint32_t& out) override { out = 0; }
  void GetMediaType(uint32_t& out) override { out = 0; }
  void GetImmediateCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetItemCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetItemContentCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetChildrenCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetThumbnailCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetMetadataCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetQuickMetadataCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetPreviewCookie(Tarvo::CString& out) override { out.Clear(); }
  void GetFullsizeCookie(Tarvo::CString& out) override { out.Clear(); }

private:
  std::vector<std::pair<std::string, uint32_t>> fRows;
  long fAt = -1;
};

/// The node store in memory: rows by identifier (path, available images,
/// full-size cookie), what was asked of it.
class MemoryStore : public PersistentStore {
public:
  struct Row {
    // AddRow fills a Row by position, so the order of these four strings, with availableImages
    // after them, must match its braces.
    std::string extension, path, parent, fullsizeCookie;
    uint32_t availableImages = 0;
  };

  // Adds a row without looking for an equal one: the same path added twice gives two rows with two
  // identifiers.
  uint32_t AddRow(const std::string& extension, const std::string& path, const std::string& parent,
                  uint32_t availableImages = 0) {
    std::lock_guard<std::mutex> hold(fMutex);
    // The counter is raised before use, so the first row gets identifier 1 and 0 names no row
    // until the counter wraps.
    rows[++fNextId] = Row{extension, path, parent, "cookie", availableImages};
    return fNextId;
  }
  bool HasRow(uint32_t id) {
    std::lock_guard<std::mutex> hold(fMutex);
    return rows.count(id) != 0;
  }

  void Open() override {}
  void Close() override {}
  void EndThreadUse() override {}
  void BeginThreadUse() override {}
  // Answers with an empty set whatever the rows hold, so the caller gets a valid cursor whose
  // first Next is false.
  BasicResultSetRef LoadRecord(const Tarvo::CString&, uint32_t, const Tarvo::CString&) override {
    return BasicResultSetRef(new RowSet({}));
  }
  // Matches extension and parent path as exact strings, so only direct children are found. The map
  // is ordered by identifier, so children come back in the order they were added.
  BasicResultSetRef LoadChildren(const Tarvo::CString& extension,
                                 const Tarvo::CString& parentPath) override {
    std::lock_guard<std::mutex> hold(fMutex);
    // Counted before the failure below, so a load that throws is included in childrenLoads.
    ++childrenLoads;
    if (failChildren)
      throw std::runtime_error("store");
    std::vector<std::pair<std::string, uint32_t>> found;
    for (const auto& [id, row] : rows)
      if (row.extension == S(extension) && row.parent == S(parentPath))
        found.emplace_back(row.path, id);
    return BasicResultSetRef(new RowSet(found));
  }
  QueryResultSetRef GetRecordsByAge(const Tarvo::CString&, bool) override { return {}; }
  uint32_t CountRecords(const Tarvo::CString&, bool) override { return 0; }
  int32_t CountChildFolders(const Tarvo::CString&, const Tarvo::CString&) override { return 0; }
  QueryResultSetRef GetSubfoldersRecursive(const Tarvo::CString&, const Tarvo::CString&) override {
    return {};
  }
  BasicResultSetRef GetCachedFoldersUnder(const Tarvo::CString&, const Tarvo::CString&) override {
    return {};
  }
  BasicResultSetRef GetChildrenWithThumbnails(const PersistentRecord&,
                                              const Tarvo::CString&) override {
    return {};
  }
  QueryResultSetRef Search(const Tarvo::CString&, const Tarvo::CString&, const std::vector<SearchCondition>&,
                           bool, bool) override {
    return {};
  }
  // Finds no metadata but counts the request, which lets a test tell whether the store was asked
  // at all.
  boost::shared_ptr<Metadata> LoadXMP(const Tarvo::CString&, uint32_t) override {
    std::lock_guard<std::mutex> hold(fMutex);
    ++xmpLoads;
    return {};
  }
  // Refuses the record and leaves the identifier untouched, so rows enter the store through AddRow
  // or a test's direct edit, not through the cache.
  bool InsertRecord(const PersistentRecord&, uint32_t&) override { return false; }
  bool CopyRecordData(const PersistentRecord&, uint32_t, const XMP_DateTime&) override {
    return false;
  }
  // The updates report success without changing a row; UpdateFullsize is the one that writes.
  bool UpdateRecord(const PersistentRecord&) override { return true; }
  bool UpdateImmediate(const PersistentRecord&) override { return true; }
  bool UpdateRecordPath(const PersistentRecord&) override { return true; }
  bool UpdatePaths(const PersistentRecord&) override { return true; }
  bool MoveChildRows(const PersistentRecord&, const Tarvo::CString&) override { return true; }
  bool UpdateItemContent(const PersistentRecord&) override { return true; }
  bool UpdateThumbnail(const PersistentRecord&) override { return true; }
  bool UpdatePreview(const PersistentRecord&) override { return true; }
  // Copies the full-size cookie and the available images into the row. An identifier without a row
  // changes nothing and still returns true.
  bool UpdateFullsize(const PersistentRecord& element) override {
    std::lock_guard<std::mutex> hold(fMutex);
    auto found = rows.find(static_cast<uint32_t>(element.GetRecordId()));
    if (found != rows.end()) {
      found->second.fullsizeCookie = S(element.GetFullsizeCookie());
      found->second.availableImages = element.GetAvailableImages();
    }
    return true;
  }
  bool UpdateMetadata(const PersistentRecord&) override { return true; }
  bool UpdateQuickMetadata(const PersistentRecord&) override { return true; }
  bool UpdateCookies(const PersistentRecord&) override { return true; }
  // The hook runs before any lock is taken, so it may call AddRow or HasRow; with fMutex held that
  // would deadlock, as std::mutex is not recursive. Rows the hook adds are wiped by the deletion
  // that follows.
  bool Clear() override {
    if (onClear)
      onClear();
    // Takes fMutex itself, so Clear must not hold it here.
    DeleteAllRecords();
    return true;
  }
  void OptimizeTable(const Tarvo::CString&, int) override {}
  Tarvo::CString GetCacheLocation() override { return C("/tmp"); }
  void ThreadInit() override {}
  void ThreadEnd() override {}

  // Records the request even when no such row exists, so deleted lists what was asked for, in
  // order and with repeats.
  bool DeleteRecord(const Tarvo::CString&, uint32_t recordId) override {
    std::lock_guard<std::mutex> hold(fMutex);
    deleted.push_back(static_cast<int32_t>(recordId));
    rows.erase(recordId);
    return true;
  }
  // This and DeleteRecordAtPath claim success but remove nothing and leave no entry in deleted.
  bool DeleteFileChildren(const Tarvo::CString&, const Tarvo::CString&) override { return true; }
  bool DeleteRecordAtPath(const Tarvo::CString&, const Tarvo::CString&) override { return true; }
  // Counts one clear and adds nothing to deleted, which keeps wholesale removal apart from removal
  // by identifier.
  void DeleteAllRecords() {
    std::lock_guard<std::mutex> hold(fMutex);
    rows.clear();
    ++clears;
  }

  // Direct access to these fields bypasses fMutex, so a test should touch them only while no other
  // thread uses the store; HasRow takes the lock.
  std::map<uint32_t, Row> rows;
  std::vector<int32_t> deleted;
  int childrenLoads = 0, xmpLoads = 0, clears = 0;
  bool failChildren = false;
  /// Runs as Clear begins.
  std::function<void()> onClear;

private:
  std::mutex fMutex;
  // Not reset when the rows are cleared, so an identifier from before a clear is not handed to a
  // later row.
  uint32_t fNextId = 0;
};

/// The image store's files: thumbnails, previews, full size and movies as
/// "<root>/<code>/<name>" where the name is the path's last segment.
class FolderImagePaths : public CachedImagePaths, public ImageStore {
public:
  explicit FolderImagePaths(std::string root) : fRoot(std::move(root)) {}
  // Fills in the path whether or not the file exists; the result alone tells if there is an image.
  bool GetCachedImagePath(const CacheElement& element, int32_t code, Tarvo::CString& path,
                          bool) override {
    Tarvo::CString leaf;
    element.GetPath().PathGetLastSegment(leaf);
    // Root "/tmp/r", code 3 and an item ending in "a.jpg" give "/tmp/r/3-a.jpg". Only the last
    // segment counts, so items of the same name in different folders share one file.
    path = C(fRoot + "/" + std::to_string(code) + "-" + S(leaf));
    // Tests existence only, so a test makes an image available by creating any file at this path.
    return ::access(S(path).c_str(), F_OK) == 0;
  }
  // Gives the path a movie would have but reports none, even if a file is there.
  bool GetCachedMoviePath(const CacheElement& element, Tarvo::CString& path, bool) override {
    Tarvo::CString leaf;
    element.GetPath().PathGetLastSegment(leaf);
    path = C(fRoot + "/movies/" + S(leaf) + ".mov");
    return false;
  }
  // Counts the call and leaves the files on disk.
  void PurgeAll() override { ++purges; }
  int purges = 0;

private:
  std::string fRoot;
};

/// A model that records its calls ("Authenticate", "Register" ...). The
/// tests' file-system calls take it for a file-system model of the item
/// at the path it is given, if any.
class RecordingModel : public ExtensionModel {
public:
  explicit RecordingModel(const std::string& path = "") : fPath(C(path)) {}

  // The reference is empty even for a model that TestHandler made.
  ExtensionHandlerRef GetHandler() override { return ExtensionHandlerRef(); }
  const Tarvo::CString& GetItemPath() const { return fPath; }
  /// What the file-system calls answer for a cookie of a copied file.
  virtual Tarvo::CString RebaseCookie(const Tarvo::CString& cookie) { return cookie; }

  void Initialize() override { Record("Initialize"); }
  void Terminate() override { Record("Terminate"); }
  // Writes kind, priority and level, so kind 2, priority 1, level 0 become "Refresh 2 1 0".
  // Nothing is fetched: a test that needs a result must set it on the element itself.
  void RefreshInfoset(const CacheElementRef&, int32_t kind, const Tarvo::CString&,
                      const Tarvo::CString&, int32_t priority, int32_t level, int32_t,
                      int32_t) override {
    Record("Refresh " + std::to_string(kind) + " " + std::to_string(priority) + " " +
           std::to_string(level));
  }
  void CancelRefresh(const CacheElementRef&, int32_t kind, const Tarvo::CString& ns,
                     const Tarvo::CString&) override {
    // An empty namespace leaves a trailing space, as in "Cancel 4 ", which an exact comparison
    // must include.
    Record("Cancel " + std::to_string(kind) + " " + S(ns));
  }
  // The call is recorded and the lock released before the hook runs, so the hook may read the
  // calls or cause further ones without deadlock.
  void RegisterInterest(const CacheElementRef& element) override {
    Record("Register");
    if (onRegister)
      onRegister(element);
  }
  void UnregisterInterest(const CacheElementRef&) override { Record("Unregister"); }
  void RegisterStructuralInterest(const CacheElementRef&) override { Record("Structural"); }
  void Authenticate() override { Record("Authenticate"); }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(fMutex);
    return fCalls;
  }
  // Compares whole strings: counting "Refresh" does not find "Refresh 2 1 0".
  int Count(const std::string& call) {
    std::lock_guard<std::mutex> hold(fMutex);
    return static_cast<int>(std::count(fCalls.begin(), fCalls.end(), call));
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> hold(fMutex);
    fCalls.clear();
  }

  std::function<void(const CacheElementRef&)> onRegister;

private:
  void Record(const std::string& call) {
    std::lock_guard<std::mutex> hold(fMutex);
    fCalls.push_back(call);
  }
  Tarvo::CString fPath;
  std::mutex fMutex;
  std::vector<std::string> fCalls;
};

/// The file-system answers of the tests: the computer by its name, home
/// as $HOME's path, no other location; media type 2 for ".mpg" files, else
/// 1; a recording model's path and cookies.
inline const FileSystemCalls kTestFileSystemCalls = {
    [](int32_t location) {
      const char* home = std::getenv("HOME");
      if (location == 3)
        return C("kelvra:special:computer");
      // Without HOME in the environment, location 5 gets the same empty string as an unknown
      // location.
      return location == 5 && home != nullptr ? C(home) : Tarvo::CString();
    },
    [](const ZFileSpec& spec, Velmira::FBFileFormat*, bool*) -> uint32_t {
      std::string extension = S(spec.GetExtension());
      // Lowering the case makes ".MPG" count as well. The parameter is unsigned char because
      // std::tolower is undefined for the negative values that bytes above 127 can have as plain
      // char.
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return extension == "mpg" ? 2 : 1;
    },
    [](ExtensionModel& model) {
      // A model of another class gives a null pointer here, and so an empty path.
      auto* recording = dynamic_cast<RecordingModel*>(&model);
      return recording ? recording->GetItemPath() : Tarvo::CString();
    },
    [](ExtensionModel& model, const Tarvo::CString& cookie) {
      auto* recording = dynamic_cast<RecordingModel*>(&model);
      return recording ? recording->RebaseCookie(cookie) : cookie;
    },
    nullptr,
    nullptr,
};

/// A handler whose models are recording models (none when disabled), of
/// the item at the path a "file://" URI names, as a file-system model's.
class TestHandler : public ExtensionHandler {
public:
  // In the initializer the outer prefix is the member and the inner one the parameter.
  TestHandler(const std::string& name, const std::string& prefix) : prefix(C(prefix)) {
    SetName(C(name));
  }
  ExtensionModelRef MakeModel(const Tarvo::CString& uri) override {
    // Refusing leaves lastModel as it was, so it may still hold the model of an earlier call.
    if (!makesModels)
      return {};
    const std::string text = S(uri);
    const std::size_t file = text.find("file://");
    lastModel.reset(new RecordingModel(file == std::string::npos ? "" : text.substr(file + 7)));
    return lastModel;
  }
  Tarvo::CString prefix;
  bool makesModels = true;
  boost::shared_ptr<RecordingModel> lastModel;
};

/// Notices received: change kind and infoset kind.
struct NoticeLog {
  std::mutex mutex;
  std::vector<std::pair<int32_t, int32_t>> notices;

  // The user data is cast without a check, so this must be registered with a NoticeLog, as
  // ListenerFor does.
  static void Receive(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* log = static_cast<NoticeLog*>(data.get());
    auto cache = boost::dynamic_pointer_cast<CacheMessageData>(notice);
    std::lock_guard<std::mutex> hold(log->mutex);
    // A notice of another class is logged as -1, -1 rather than dropped, so the number of entries
    // still equals the number of notices.
    log->notices.emplace_back(cache ? cache->GetChangeKind() : -1,
                              cache ? cache->GetInfosetKind() : -1);
  }
  std::vector<int32_t> Changes() {
    std::lock_guard<std::mutex> hold(mutex);
    std::vector<int32_t> out;
    for (auto& n : notices)
      out.push_back(n.first);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(mutex);
    notices.clear();
  }
};

inline CallbackRef ListenerFor(const boost::shared_ptr<NoticeLog>& log) {
  return MakeCallback(&NoticeLog::Receive, log);
}

/// Runs body(0) ... body(count - 1) on threads of their own that all start
/// it together (each waits, giving way, until every one has started), and
/// joins them.
inline void RunTogether(int count, const std::function<void(int)>& body) {
  // The threads use this counter and the body by reference, which holds only because they are
  // joined before the function returns.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      // With a count of 3, the first two threads spin here until the third arrives. Yielding lets
      // that happen even with fewer cores than threads.
      while (ready.load() < count)
        std::this_thread::yield();
      body(t);
    });
  for (std::thread& thread : threads)
    thread.join();
}

/// Installs descriptions, a store double, a controller and a handler.
class CacheTest : public ::testing::Test {
protected:
  // A derived fixture must call this before MakeElement, which needs the handler created here.
  void SetUp() override {
    SetFileSystemCalls(&kTestFileSystemCalls);
    MakeInfosetDescriptions();
    // The library is given the address of a member, so TearDown has to take it back before the
    // fixture is destroyed.
    SetNodeStore(&store);
    SetStoreUse(kStoreUseAlways);
    SetKelvraController(&controller);
    handler.reset(new TestHandler("fileSystem", "kelvra:fs:"));
    RegisterExtensionHandler(handler);
    RegisterExtensionPrefix(handler->prefix, handler);
  }
  void TearDown() override {
    DisposeCacheRelay();
    UnregisterExtensionHandler(handler);
    // Queued jobs are cancelled while the controller and the store are still installed.
    CancelQueuedJobs(*controller.GetStoreUpdateManager());
    CancelQueuedJobs(*controller.GetLoadPixelsToMemoryManager());
    SetKelvraController(nullptr);
    SetStoreUse(kStoreUseAuto);
    SetNodeStore(nullptr);
    // SetUp does not install these two; clearing them here spares a test that does from undoing
    // it.
    SetCachedImagePaths(nullptr);
    SetImageStore(nullptr);
    SetFileSystemCalls(nullptr);
  }

  /// A live element with a recording model and interest registered.
  CacheElementRef MakeElement(const std::string& path,
                              boost::shared_ptr<RecordingModel> model = {}) {
    // The default model has an empty path, so a test that needs file-system answers for an item
    // passes its own.
    if (!model)
      model.reset(new RecordingModel());
    CacheElementRef element = CacheElement::Create(handler, C(path), model);
    element->SetInterest(true);
    return element;
  }

  // Declared before the controller and so destroyed after it.
  MemoryStore store;
  /// Not started: the tests run its jobs themselves.
  KelvraController controller{1};
  boost::shared_ptr<TestHandler> handler;
};

} // namespace KelvraCore::test

#endif
