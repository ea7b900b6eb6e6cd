//===- core/cache/tests/NodeTestSupport.h - Nodes over real files ---===//
//
// A file-system-like handler registered for every URI: POSIX paths become
// "kelvra:fs:file://" URIs, "kelvra:special:computer" is kept, other
// special names are refused. Its models exist while their file does, fill
// the Immediate and ItemContent infosets at once when asked (unless told
// to stay silent) and record what they were asked. Companion files are
// found beside the file with the extension in lower or upper case.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_TESTS_NODETESTSUPPORT_H
#define CORE_NODES_CACHE_TESTS_NODETESTSUPPORT_H

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "CacheTestSupport.h"
#include "NodeModelTestSupport.h"

#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/KelvraNode.h"

namespace KelvraCore::test {

// Lets cache nodes work over real files in a temporary folder. The fixture registers one handler;
// a lookup turns its text into a URI there, MakeModel() checks the file and returns a model, and
// the model answers requests by writing into the cache element it is handed. Handler and model
// know each other only through weak pointers, so neither keeps the other alive. Mutexes guard the
// records and the model map. SetUp() installs pointers to the fixture's own members, so what it
// sets has to be cleared in TearDown().
constexpr const char* kFsPrefix = "kelvra:fs:file://";

inline std::string PathOfUri(const std::string& uri) {
  return uri.rfind(kFsPrefix, 0) == 0 ? uri.substr(std::string(kFsPrefix).size()) : std::string();
}

// Changes ASCII letters alone, whatever the locale is; the bytes of other UTF-8 characters stay as
// they are.
inline std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

class FsHandler;

class FsModel : public ExtensionModel {
public:
  FsModel(const boost::shared_ptr<FsHandler>& handler, std::string path)
      : fHandler(handler), path(std::move(path)) {}
  ExtensionHandlerRef GetHandler() override;
  // Checked on each call, so the answer follows the file when a test deletes it.
  bool Exists() override { return path.empty() || ::access(path.c_str(), F_OK) == 0; }
  Tarvo::CString GetPhysicalFileName() override {
    return C(path.substr(path.find_last_of('/') + 1));
  }
  Tarvo::CString GetParent() override {
    // "/a/b" gives "/a", while "/a" has its slash at 0 and gives no parent. The result is a plain
    // path, which GetKelvraUriForPath() turns into a URI.
    const size_t slash = path.find_last_of('/');
    return path.empty() || slash == 0 ? Tarvo::CString() : C(path.substr(0, slash));
  }
  bool Lock() override { return true; }
  void GetCollectionMembers(std::vector<Tarvo::CString>& uris) override {
    ++memberCalls;
    uris.assign({C("kelvra:fs:file:///one"), C("kelvra:fs:file:///two")});
  }
  void GetLinkedMembers(std::vector<Tarvo::CString>& uris) override {
    ++memberCalls;
    uris.assign({C("kelvra:fs:file:///linked")});
  }
  bool NeedAuthentication() override { return needAuthentication.load(); }
  void Authenticate() override {
    // Counted before the flag is cleared, so a thread that sees the flag cleared also sees the
    // call counted.
    ++authentications;
    needAuthentication.store(false);
  }
  void RefreshInfoset(const CacheElementRef& element, int32_t kind, const Tarvo::CString&,
                      const Tarvo::CString&, int32_t, int32_t, int32_t, int32_t) override;
  // Only records the kind. A request was either answered inside RefreshInfoset() or stays open, so
  // there is no work to stop.
  void CancelRefresh(const CacheElementRef&, int32_t kind, const Tarvo::CString&,
                     const Tarvo::CString&) override {
    std::lock_guard<std::mutex> hold(fMutex);
    cancelled.push_back(kind);
  }
  // Returns a copy made under the lock, so a caller can walk through it while further requests are
  // recorded.
  std::vector<int32_t> Refreshed() {
    std::lock_guard<std::mutex> hold(fMutex);
    return refreshed;
  }
  std::vector<int32_t> Cancelled() {
    std::lock_guard<std::mutex> hold(fMutex);
    return cancelled;
  }

  boost::weak_ptr<FsHandler> fHandler;
  std::string path; // empty: the computer
  std::atomic<bool> needAuthentication{false};
  std::atomic<int> authentications{0};
  std::atomic<int> memberCalls{0};

private:
  std::mutex fMutex;
  std::vector<int32_t> refreshed, cancelled;
};

class FsHandler : public ExtensionHandler {
public:
  FsHandler() { SetName(C("fileSystem")); }

  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& text) override {
    std::string t = S(text);
    // A URI in this form is returned as it is; only plain paths are normalised below.
    if (t.rfind("kelvra:fs:", 0) == 0)
      return text;
    if (t == "kelvra:special:computer")
      return text;
    if (!t.empty() && t[0] == '/') {
      // "/a/b//" becomes "/a/b", so that one folder does not get several URIs. The size check
      // keeps "/" itself.
      while (t.size() > 1 && t.back() == '/')
        t.pop_back();
      return C(kFsPrefix + t);
    }
    return Tarvo::CString();
  }

  // Gives null when the file does not exist, so a test has to create the file before it asks for
  // the node.
  ExtensionModelRef MakeModel(const Tarvo::CString& uri) override {
    std::string u = S(uri);
    boost::shared_ptr<FsModel> model;
    if (u == "kelvra:special:computer")
      model.reset(new FsModel(Self(), ""));
    else if (!PathOfUri(u).empty() && ::access(PathOfUri(u).c_str(), F_OK) == 0)
      model.reset(new FsModel(Self(), PathOfUri(u)));
    if (model) {
      std::lock_guard<std::mutex> hold(fMutex);
      // A second model for the same URI takes over the entry, so ModelOf() finds the latest one.
      models[u] = model;
    }
    return model;
  }

  SidecarMapRef GetSidecars(const NodeList& nodes,
                            const std::vector<Tarvo::CString>& extensions) override {
    SidecarMapRef result(new SidecarMap());
    for (const KelvraNodeRef& node : nodes) {
      const std::string path = PathOfUri(S(node->GetURI()));
      // "/t/doc.txt" has the stem "/t/doc". Without any dot the position is npos and the whole
      // path serves as the stem.
      const size_t dot = path.find_last_of('.');
      const std::string stem = path.substr(0, dot);
      std::vector<Tarvo::CString> found;
      for (const Tarvo::CString& extension : extensions) {
        for (std::string candidate :
             {stem + "." + S(extension), stem + "." + Upper(S(extension))}) {
          // Comparing with the path keeps a file from being its own companion, as IMG_1.JPG would
          // be when jpg is among the extensions.
          if (candidate != path && ::access(candidate.c_str(), F_OK) == 0) {
            found.push_back(C(kFsPrefix + candidate));
            // One hit for each extension. On a file system that ignores case, both spellings would
            // otherwise list the same file twice.
            break;
          }
        }
      }
      if (!found.empty())
        (*result)[node] = found;
    }
    return result;
  }

  // Null for an unknown URI and also for a model that has been released since.
  boost::shared_ptr<FsModel> ModelOf(const std::string& uri) {
    std::lock_guard<std::mutex> hold(fMutex);
    auto found = models.find(uri);
    return found == models.end() ? boost::shared_ptr<FsModel>() : found->second.lock();
  }

  /// Models answer Immediate and ItemContent requests at once.
  std::atomic<bool> answerAtOnce{true};

private:
  static std::string Upper(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return text;
  }
  // shared_from_this() needs a shared pointer that already owns the handler, which is why the
  // fixture creates it straight into one.
  boost::shared_ptr<FsHandler> Self() {
    return boost::static_pointer_cast<FsHandler>(shared_from_this());
  }
  std::mutex fMutex;
  // Weak, so that this record does not keep a model alive after its node is gone.
  std::map<std::string, boost::weak_ptr<FsModel>> models;
};

inline ExtensionHandlerRef FsModel::GetHandler() { return fHandler.lock(); }

// A request is recorded even when it goes unanswered, and kinds other than the two below stay
// open. Each answer writes its values first and the status last, so a good status does not appear
// before the values it vouches for.
inline void FsModel::RefreshInfoset(const CacheElementRef& element, int32_t kind,
                                    const Tarvo::CString&, const Tarvo::CString&, int32_t, int32_t,
                                    int32_t, int32_t) {
  {
    // Released before the element is touched. The mutex is not recursive, so a call that came back
    // to this model from there would deadlock.
    std::lock_guard<std::mutex> hold(fMutex);
    refreshed.push_back(kind);
  }
  auto handler = fHandler.lock();
  if (!handler || !handler->answerAtOnce.load())
    return;
  const std::string leaf = path.empty() ? "Computer" : path.substr(path.find_last_of('/') + 1);
  if (kind == kImmediateInfoset) {
    struct stat info {};
    // stat() follows symbolic links, so a link to a folder counts as a folder.
    const bool folder = !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    element->SetName(C(leaf));
    element->SetDisplayPath(C(path));
    element->SetFileUrl(C("file://" + path));
    if (folder || path.empty())
      element->AddDescriptors(kDescContainer);
    element->SetInfosetStatus(kind, Tarvo::CString(), Tarvo::CString(),
                              InfosetStatus(C("i"), kStatusGood, 0));
  } else if (kind == kItemContentInfoset) {
    // "IMG_1.CR2" gives "cr2". Without a dot npos + 1 wraps to 0 and the whole name is compared.
    const std::string ext = Lower(leaf.substr(leaf.find_last_of('.') + 1));
    const char* mime = ext == "jpg" || ext == "jpeg" ? "image/jpeg"
                       : ext == "mpg"                ? "video/mpeg"
                       : ext == "cr2"                ? "image/x-canon-cr2"
                                                     : "";
    element->SetMimeType(C(mime));
    element->SetInfosetStatus(kind, Tarvo::CString(), Tarvo::CString(),
                              InfosetStatus(C("c"), kStatusGood, 0));
  }
}

/// Registers the handler for every URI over the memory store, with the
/// test's file-system answers; every registered node is forgotten at the
/// end.
class NodeTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetFileSystemCalls(&kTestFileSystemCalls);
    MakeInfosetDescriptions();
    SetNodeStore(&store);
    SetStoreUse(kStoreUseAlways);
    SetKelvraController(&controller);
    handler.reset(new FsHandler());
    RegisterExtensionHandler(handler);
    RegisterExtensionPrefix(Tarvo::CString(), handler);
  }
  // Nodes go first, while the handler and the controller are still set. Queued jobs are dropped
  // before the controller pointer is cleared, because the controller was not started and they
  // would still be waiting.
  void TearDown() override {
    KelvraNode::Shutdown(); // the registry and the well-known nodes
    DisposeCacheRelay();
    UnregisterExtensionHandler(handler);
    CancelQueuedJobs(*controller.GetStoreUpdateManager());
    CancelQueuedJobs(*controller.GetLoadPixelsToMemoryManager());
    SetKelvraController(nullptr);
    SetStoreUse(kStoreUseAuto);
    SetNodeStore(nullptr);
    SetFileSystemCalls(nullptr);
  }

  // Overwrites a file of the same name. The stream closes at the end of its statement, so the
  // content is on disk when the path is returned.
  std::string File(const std::string& name) {
    const std::string path = folder.path + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }
  static std::string Uri(const std::string& path) { return kFsPrefix + path; }

  // Members are destroyed in reverse order: the handler reference and the controller go before the
  // store, and the folder goes last.
  TempFolder folder;
  MemoryStore store;
  /// Not started: the tests run its jobs themselves.
  KelvraController controller{1};
  boost::shared_ptr<FsHandler> handler;
};

} // namespace KelvraCore::test

#endif
