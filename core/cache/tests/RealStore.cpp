//===- core/cache/tests/RealStore.cpp - The node store for tests ----===//
//
// One embedded server for the whole test program (it cannot start twice in
// a process), in a temporary cache folder removed at exit after the server
// ended. Started by the first test that asks for it.
//
//===----------------------------------------------------------------------===//
#include "NodeModelTestSupport.h"

#include <cstdlib>

namespace KelvraCore::test {

namespace {

std::string gRoot;
bool gStarted = false;

void RemoveRoot() {
  std::error_code ignored;
  if (!gRoot.empty())
    std::filesystem::remove_all(gRoot, ignored);
}

class RealStoreEnvironment : public ::testing::Environment {
public:
  void TearDown() override {
    if (gStarted)
      ShutdownSqlStore();
  }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new RealStoreEnvironment);

} // namespace

SqlStore* RealStore() {
  if (!gStarted) {
    char pattern[] = "/tmp/kelvra-nodestore-XXXXXX";
    if (!mkdtemp(pattern))
      return nullptr;
    gRoot = pattern;
    // Registered before the server starts, so it runs after the server ended.
    std::atexit(RemoveRoot);
    setenv("XDG_CACHE_HOME", (gRoot + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (gRoot + "/share").c_str(), 1);
    gStarted = true;
  }
  SqlStore* store = GetSqlStore(true);
  if (store && !store->IsConnected())
    store->Open();
  return store;
}

} // namespace KelvraCore::test
