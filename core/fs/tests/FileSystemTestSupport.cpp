//===- core/fs/tests/FileSystemTestSupport.cpp -----------------===//

#include "FileSystemTestSupport.h"

#include <cstdlib>

#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"

namespace KelvraCore::testing {

namespace {

// Gives the run's home and the test folders their private directories. mkdtemp fills in the X's in
// place, so the returned string is the folder's real name. The pattern is written out again before
// the second try, and a failure there aborts the run.
std::string MakeTemp(const std::string& base) {
  std::string pattern = base + "/kelvra-fs-test-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr)
    return pattern;
  // An unprivileged run (see the permission tests) cannot write the build tree.
  pattern = "/tmp/kelvra-fs-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  return pattern;
}

std::string BuildTree() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

/// Runs before main: nothing may read HOME's well-known folders earlier.
struct HomeSetter {
  HomeSetter() {
    home = MakeTemp(BuildTree());
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
  ~HomeSetter() { std::filesystem::remove_all(home); }
  std::string home;
};

// The static is built on first use, so a call to TestHome from another file's static initializer
// still finds HOME already set.
HomeSetter& Setter() {
  static HomeSetter setter;
  return setter;
}

// Calls Setter during static initialization even if no test asks for TestHome; the comma drops the
// reference and yields true.
[[maybe_unused]] const bool kHomeSet = (Setter(), true);

} // namespace

const std::string& TestHome() { return Setter().home; }

TempFolder::TempFolder(const std::string& base)
    : fPath(MakeTemp(base.empty() ? BuildTree() : base)) {}

std::vector<std::pair<Tarvo::CString, CacheElementRef>> ListedChildren(const CacheElementRef& folder) {
  std::vector<std::pair<Tarvo::CString, CacheElementRef>> out;
  NodeList nodes;
  // A null folder, or one without a Children infoset, gives an empty list.
  if (auto children = folder ? folder->GetChildrenInfoset() : nullptr)
    children->GetChildren(nodes);
  for (const KelvraNodeRef& node : nodes)
    if (node)
      out.emplace_back(node->GetURI(), node->GetCacheElement());
  return out;
}

void MarkChildrenObsolete(const CacheElementRef& folder) {
  folder->SetChildrenStatus(InfosetStatus(Tarvo::CString("ObsoleteChildren"), kStatusBad, 0));
}

} // namespace KelvraCore::testing
