//===- application/shell/tests/DocumentFakes.h - Documents that record ----===//
//
// Browser and full-screen documents for the application's tests: each
// records what it is asked, in one log of "<document> <call>" lines.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_DOCUMENTFAKES_H
#define APPLICATION_SHELL_TESTS_DOCUMENTFAKES_H

#include <memory>
#include <string>
#include <vector>

#include "application/shell/DocumentStandIns.h"
#include "application/shell/Workspaces.h"

namespace KelvraUI::testing {

struct FakeDocument : ShellDocument {
  ShellDocumentKind GetShellKind() const override {
    return name.rfind("show", 0) == 0     ? ShellDocumentKind::kSlideshow
           : name.rfind("review", 0) == 0 ? ShellDocumentKind::kReview
                                          : ShellDocumentKind::kBrowser;
  }
  std::string name; // "d1", "d2", ... or "show1", "review1"
  std::string path;
  ShellDocument* like = nullptr;
  int32_t mode = 0;
  SynchronizedWindowGroup* group = nullptr;
  std::string tag;
  bool collapsed = false;
  bool running = true; // a show that plays
};

struct DocumentWorld {
  static inline std::vector<std::unique_ptr<FakeDocument>> documents;
  static inline std::vector<std::string> log;
  static inline FakeDocument* current = nullptr;
  static inline int groups = 0;

  static void Reset() {
    documents.clear();
    log.clear();
    current = nullptr;
    groups = 0;
  }
  static FakeDocument* Doc(ShellDocument* d) { return static_cast<FakeDocument*>(d); }
  static std::string Name(ShellDocument* d) { return d != nullptr ? Doc(d)->name : std::string("(none)"); }
  static void Log(ShellDocument* d, const std::string& what) { log.push_back(Name(d) + " " + what); }
  static FakeDocument* Make(const std::string& prefix) {
    int n = 1;
    for (const auto& d : documents)
      n += d->name.rfind(prefix, 0) == 0 && d->name.size() > prefix.size() &&
                   std::isdigit(static_cast<unsigned char>(d->name[prefix.size()]))
               ? 1
               : 0;
    documents.push_back(std::make_unique<FakeDocument>());
    documents.back()->name = prefix + std::to_string(n);
    return documents.back().get();
  }

  static DocumentCalls Calls() {
    DocumentCalls c;
    c.newDocument = [](const Tarvo::CString& path, ShellDocument* like, int32_t mode, SynchronizedWindowGroup* group) -> ShellDocument* {
      FakeDocument* d = Make("d");
      d->path = path.UTF8String();
      d->like = like;
      d->mode = mode;
      d->group = group;
      Log(d, "new " + d->path + (group ? " grouped" : ""));
      return d;
    };
    c.currentDocument = []() -> ShellDocument* { return current; };
    c.makeWindowGroup = [](ShellDocument* d) -> SynchronizedWindowGroup* {
      ++groups;
      Log(d, "group");
      // A group the fakes never look inside.
      return reinterpret_cast<SynchronizedWindowGroup*>(&groups);
    };
    c.applyGroupWorkspace = [](SynchronizedWindowGroup*, const Tarvo::CString& stored, BrowserWorkspace* w) {
      log.push_back("layout " + stored.UTF8String() + (w ? " " + GetWorkspaceDisplayName(w).UTF8String() : ""));
    };
    c.hasAdapter = [](ShellDocument*) { return true; };
    c.pathOf = [](ShellDocument* d) { return Tarvo::CString::FromUTF8(Doc(d)->path); };
    c.requestTag = [](ShellDocument* d) { return Tarvo::CString::FromUTF8(Doc(d)->tag); };
    c.setRequestTag = [](ShellDocument* d, const Tarvo::CString& t) { Doc(d)->tag = t.UTF8String(); };
    c.navigateTo = [](ShellDocument* d, const KelvraCore::KelvraNodeRef&) { Log(d, "navigate"); };
    c.navigateToPath = [](ShellDocument* d, const Tarvo::CString& p) { Log(d, "navigate " + p.UTF8String()); };
    c.reveal = [](ShellDocument* d, const KelvraCore::NodeList& n, bool select) {
      Log(d, "reveal " + std::to_string(n.size()) + (select ? " selected" : ""));
    };
    c.armPaneAction = [](ShellDocument* d, PaneAction a, const PaneParameters&) {
      Log(d, "arm " + std::to_string(static_cast<int>(a)));
    };
    c.bringToFront = [](ShellDocument* d, bool) { Log(d, "front"); };
    c.isCollapsed = [](ShellDocument* d) { return Doc(d)->collapsed; };
    c.expand = [](ShellDocument* d) {
      Doc(d)->collapsed = false;
      Log(d, "expand");
    };
    c.prepareForClosing = [](ShellDocument* d) { Log(d, "prepare to close"); };
    c.leaveFloatingGroup = [](ShellDocument* d) { Log(d, "leave floating"); };
    c.restoreFloatingGroup = [](ShellDocument* d) { Log(d, "float again"); };
    c.newSlideshow = [](ShellDocument* origin, const ShowOptions&, bool) -> ShellDocument* {
      FakeDocument* s = Make("show");
      Log(s, "starts from " + Name(origin));
      return s;
    };
    c.newReview = [](ShellDocument* origin, const ShowOptions&) -> ShellDocument* {
      FakeDocument* s = Make("review");
      Log(s, "starts from " + Name(origin));
      return s;
    };
    c.slideshowRunning = [](ShellDocument* s) { return Doc(s)->running; };
    c.stopSlideshow = [](ShellDocument* s, bool) {
      Doc(s)->running = false;
      Log(s, "stop");
    };
    c.closeReview = [](ShellDocument* s, bool) { Log(s, "close"); };
    c.runSlideshowOptions = [] { log.push_back("slideshow options"); };
    c.runScriptFile = [](const Tarvo::CString& p) { log.push_back("script " + p.UTF8String()); };
    c.revealInOpenDocument = [](const Tarvo::CString& folder, const Tarvo::CString& file) {
      for (const auto& d : documents)
        if (d->path == folder.UTF8String()) {
          Log(d.get(), "show " + file.UTF8String());
          return true;
        }
      return false;
    };
    c.logCommandEvent = [](uint32_t, const char* caller) { log.push_back(std::string("logged by ") + caller); };
    return c;
  }
};

/// A browser document's handle that is not null and that nothing looks
/// inside: for a test that only counts what the shell does with it.
inline ShellDocument* AnyBrowserDocument() {
  static FakeDocument any;
  return &any;
}

/// A node handle that points somewhere but owns nothing; the fakes never
/// look inside it.
inline KelvraCore::KelvraNodeRef FakeNode() {
  static int anything = 0;
  return KelvraCore::KelvraNodeRef(boost::shared_ptr<void>(), reinterpret_cast<KelvraCore::KelvraNode*>(&anything));
}

} // namespace KelvraUI::testing

#endif
