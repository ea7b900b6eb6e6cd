//===- core/fileops/tests/FileOperatorTestSupport.h ---------------===//
//
// What the tests of the file operators share: a private folder with its own
// home Trash, file-system nodes of real files, small file helpers, the end
// of a run heard from an operator's completion callback, and the paths
// hand-made collections were told of.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_TESTS_FILEOPERATORTESTSUPPORT_H
#define CORE_OPERATORS_FILES_TESTS_FILEOPERATORTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/LabelsAndRatingsFile.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/Operator.h"
#include "core/services/URL.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatCopyTesting.h"

namespace KelvraCore::fileops_test {

namespace stdfs = std::filesystem;

inline Tarvo::CString C(const std::string& text) { return Tarvo::CString::FromUTF8(text); }
inline std::string S(const Tarvo::CString& text) { return text.UTF8String(); }

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void Write(const std::string& path, const std::string& bytes) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string MakeTemp(const std::string& base) {
  std::string templ = base + "/fileops-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr)
    return std::string();
  char real[PATH_MAX];
  return ::realpath(templ.c_str(), real) ? std::string(real) : templ;
}

/// Every name below a folder, hidden ones included, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!stdfs::exists(folder))
    return names;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder))
    names.push_back(stdfs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

/// The end of a run, heard from the completion callback.
struct Ending {
  std::mutex mutex;
  std::condition_variable ended;
  int runs = 0;
};

inline void OnEnd(int32_t, int32_t, const NoticeRef&, const UserDataRef& data) {
  auto* ending = static_cast<Ending*>(data.get());
  std::lock_guard<std::mutex> hold(ending->mutex);
  ++ending->runs;
  ending->ended.notify_all();
}

/// What an operator told its callback, and the answers a test gives.
template <typename Op> struct OperatorListener {
  std::mutex mutex;
  std::vector<int32_t> conflicts; // conflict types asked, in order
  std::vector<int32_t> errors;    // errors reported during the run
  int finals = 0;                 // final messages
  int messages = 0;               // every message
  /// The answer to a conflict (it may leave it unanswered); without one
  /// every conflict gets override for one conflict.
  std::function<void(Op&, int32_t type)> answer;
};

template <typename Op>
void ListenToOperator(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
  auto* listener = static_cast<OperatorListener<Op>*>(data.get());
  auto message = boost::static_pointer_cast<OperatorMessageData>(notice);
  auto op = boost::static_pointer_cast<Op>(message->GetOperator());
  const int32_t type = op->GetConflictInfo().conflictType;
  {
    std::lock_guard<std::mutex> hold(listener->mutex);
    ++listener->messages;
  }
  if (message->GetProcessingStatus() == kProcessingCompleted) {
    std::lock_guard<std::mutex> hold(listener->mutex);
    ++listener->finals;
  } else if (message->GetOperationStatus() == kOperationInConflict) {
    {
      std::lock_guard<std::mutex> hold(listener->mutex);
      listener->conflicts.push_back(type);
    }
    if (listener->answer)
      listener->answer(*op, type);
    else
      op->ResolveConflict(type, kResolutionOverride, kScopeApplyForOneConflictOnly);
  } else if (message->GetOperationStatus() == kOperationInError) {
    std::lock_guard<std::mutex> hold(listener->mutex);
    listener->errors.push_back(type);
  }
}

/// The callback of a listener the test owns.
template <typename Op> CallbackRef ListenerCallback(OperatorListener<Op>* listener) {
  if (!listener)
    return CallbackRef();
  return MakeCallback(&ListenToOperator<Op>, UserDataRef(listener, [](void*) {}));
}

/// The (from, to) pairs hand-made collections were told of.
inline std::vector<std::pair<std::string, std::string>>& Renamed() {
  static std::vector<std::pair<std::string, std::string>> renamed;
  return renamed;
}

/// A private folder with "source" and "target" in it and a home Trash of
/// its own; the file-system extension registered.
class FileOperatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    fRoot = MakeTemp(stdfs::temp_directory_path().string());
    ASSERT_FALSE(fRoot.empty());
    fHome = fRoot + "/home";
    stdfs::create_directories(fHome + "/.local/share");
    ::setenv("XDG_DATA_HOME", (fHome + "/.local/share").c_str(), 1);
    fSource = fRoot + "/source";
    fTarget = fRoot + "/target";
    stdfs::create_directories(fSource);
    stdfs::create_directories(fTarget);
    RegisterFileSystemExtension();
    LabelsAndRatingsFile::Shutdown();
    Renamed().clear();
    CoreServiceHooks hooks = GetCoreServiceHooks();
    hooks.renamePathInCollections = [](const Tarvo::CString& from, const Tarvo::CString& to) {
      Renamed().emplace_back(S(from), S(to));
    };
    SetCoreServiceHooks(hooks);
  }
  void TearDown() override {
    plat::fs::SetCopyFaultForTesting(plat::fs::CopyFault());
    CoreServiceHooks hooks = GetCoreServiceHooks();
    hooks.renamePathInCollections = nullptr;
    SetCoreServiceHooks(hooks);
    fNodes.clear();
    LabelsAndRatingsFile::Shutdown();
    UnregisterFileSystemExtension();
    std::error_code ignored;
    for (const std::string& folder : fExtraFolders)
      stdfs::remove_all(folder, ignored);
    stdfs::remove_all(fRoot, ignored);
  }

  KelvraNodeRef Node(const std::string& path) {
    KelvraNodeRef node = KelvraNode::GetNode(MakeFileSystemUri(C(path)));
    EXPECT_TRUE(node) << path;
    fNodes.push_back(node);
    return node;
  }
  /// The node of a file with its Item and ItemContent infosets computed,
  /// as the controller would compute them on request.
  KelvraNodeRef Ready(const std::string& path) {
    KelvraNodeRef node = Node(path);
    auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
    EXPECT_TRUE(model) << path;
    if (model) {
      model->RefreshInfoset(node->GetCacheElement(), kItemInfoset, Tarvo::CString(), Tarvo::CString(), 2, 4,
                            0, 0);
      model->RefreshInfoset(node->GetCacheElement(), kItemContentInfoset, Tarvo::CString(),
                            Tarvo::CString(), 2, 4, 0, 0);
    }
    return node;
  }
  NodeList Nodes(const std::vector<std::string>& paths) {
    NodeList nodes;
    for (const std::string& path : paths)
      nodes.push_back(Node(path));
    return nodes;
  }
  std::string Trash() { return fHome + "/.local/share/Trash"; }
  std::string Trashed() { return Trash() + "/files"; }

  /// Starts (or with undo restarts) a run of an operator with a completion
  /// callback of fEnding and waits for its end.
  template <typename Op> void Run(const boost::shared_ptr<Op>& op, bool undo = false) {
    int before;
    {
      std::lock_guard<std::mutex> hold(fEnding->mutex);
      before = fEnding->runs;
    }
    if (undo)
      ASSERT_TRUE(op->Restart());
    else
      op->Start();
    std::unique_lock<std::mutex> hold(fEnding->mutex);
    fEnding->ended.wait(hold, [&] { return fEnding->runs > before; });
  }

  std::string fRoot, fHome, fSource, fTarget;
  std::vector<std::string> fExtraFolders;
  std::vector<KelvraNodeRef> fNodes;
  boost::shared_ptr<Ending> fEnding = boost::make_shared<Ending>();
};

} // namespace KelvraCore::fileops_test

#endif
