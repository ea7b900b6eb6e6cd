//===- application/shell/tests/WorkspaceFakes.h ---------------------------===//
//
// Workspaces for the shell's tests, which run without the browser window:
// a fake holds a display name and a key. Built-in number n is named by its
// localised-string key; a stored one is a file whose text is "<key>
// <name>".
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_WORKSPACEFAKES_H
#define APPLICATION_SHELL_TESTS_WORKSPACEFAKES_H

#include <fstream>
#include <iterator>
#include <string>

#include "application/shell/ApplicationServices.h"
#include "application/shell/WorkspaceServices.h"

namespace KelvraUI::testing {

struct FakeWorkspace {
  Tarvo::CString name;
  int32_t key = kNoWorkspaceKey;
};

inline BrowserWorkspace* AsWorkspace(FakeWorkspace* fake) {
  return reinterpret_cast<BrowserWorkspace*>(fake);
}
inline const FakeWorkspace& AsFake(const BrowserWorkspace& workspace) {
  return reinterpret_cast<const FakeWorkspace&>(workspace);
}

class FakeWorkspaces final : public WorkspaceServices {
public:
  BrowserWorkspace* MakeBuiltIn(int32_t number) override {
    static const char* const names[] = {
        "$$$/Kelvra/Workspace/Essentials=Essentials", "$$$/Kelvra/Workspace/Horizontal=Filmstrip",
        "$$$/Kelvra/Workspace/Metadata=Metadata",     "$$$/Kelvra/Workspace/Keywords=Keywords",
        "$$$/Kelvra/Workspace/Preview=Preview",       "$$$/Kelvra/Workspace/LightTable=Light Table",
        "$$$/Kelvra/Workspace/Navigator=Folders",
        "$$$/Kelvra/Workspace/Compact=Compact Mode Workspace"};
    static const int32_t keys[] = {0, 4, 3, 13, 5, 1, 2, 13};
    return AsWorkspace(new FakeWorkspace{Tarvo::CString(names[number]), keys[number]});
  }
  BrowserWorkspace* LoadFile(const Tarvo::CString& fileName, int32_t folder) override {
    std::ifstream in(GetWorkspaceFolder(folder) + "/" + fileName.UTF8String());
    int32_t key = 0;
    std::string name;
    if (!(in >> key) || !(in >> name))
      return nullptr;
    return AsWorkspace(new FakeWorkspace{Tarvo::CString::FromUTF8(name), key});
  }
  Tarvo::CString DisplayName(const BrowserWorkspace& w) override { return AsFake(w).name; }
  int32_t KeyIndex(const BrowserWorkspace& w) override { return AsFake(w).key; }
  void Destroy(BrowserWorkspace* w) override { delete reinterpret_cast<FakeWorkspace*>(w); }
  void WorkspacesChanged() override { ++changes; }

  /// How often the lists told of a change.
  int changes = 0;
};

/// The fakes as the application's workspaces for the scope. The fakes
/// themselves stay: lists that outlive the scope still delete theirs.
class FakeWorkspaceScope {
public:
  explicit FakeWorkspaceScope(ApplicationServices& services)
      : fServices(services), fPrevious(services.SetWorkspaces(&Fakes())) {}
  ~FakeWorkspaceScope() { fServices.SetWorkspaces(fPrevious); }
  FakeWorkspaceScope(const FakeWorkspaceScope&) = delete;
  FakeWorkspaceScope& operator=(const FakeWorkspaceScope&) = delete;

  static FakeWorkspaces& Fakes() {
    static FakeWorkspaces fakes;
    return fakes;
  }

private:
  ApplicationServices& fServices;
  WorkspaceServices* fPrevious;
};

} // namespace KelvraUI::testing

#endif
