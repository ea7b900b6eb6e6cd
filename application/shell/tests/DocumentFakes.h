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

#include "application/shell/DocumentHost.h"
#include "application/shell/Workspaces.h"
#include "application/shell/tests/DocumentHostFakes.h"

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

  /// The browser's part: documents that record what they are asked.
  struct Browser : FakeBrowserDocumentHost {
    ShellDocument* NewDocument(const ApplicationServices& given, const Tarvo::CString& path,
                               ShellDocument* like, int32_t mode,
                               SynchronizedWindowGroup* group) override {
      services = &given;
      FakeDocument* d = Make("d");
      d->path = path.UTF8String();
      d->like = like;
      d->mode = mode;
      d->group = group;
      Log(d, "new " + d->path + (group ? " grouped" : ""));
      return d;
    }
    ShellDocument* CurrentDocument() override { return current; }
    SynchronizedWindowGroup* MakeWindowGroup(ShellDocument* d) override {
      ++groups;
      Log(d, "group");
      // A group the fakes never look inside.
      return reinterpret_cast<SynchronizedWindowGroup*>(&groups);
    }
    void ApplyGroupWorkspace(SynchronizedWindowGroup*, const Tarvo::CString& stored, BrowserWorkspace* w) override {
      log.push_back(
          "layout " + stored.UTF8String() +
          (w ? " " + GetWorkspaceDisplayName(
                         (services != nullptr ? *services : UnsetServices()).Workspaces(), w)
                         .UTF8String()
             : ""));
    }
    /// The services the application made its last document with.
    const ApplicationServices* services = nullptr;
    bool HasAdapter(ShellDocument*) override { return true; }
    Tarvo::CString PathOf(ShellDocument* d) override { return Tarvo::CString::FromUTF8(Doc(d)->path); }
    Tarvo::CString RequestTag(ShellDocument* d) override { return Tarvo::CString::FromUTF8(Doc(d)->tag); }
    void SetRequestTag(ShellDocument* d, const Tarvo::CString& t) override { Doc(d)->tag = t.UTF8String(); }
    void NavigateTo(ShellDocument* d, const KelvraCore::KelvraNodeRef&) override { Log(d, "navigate"); }
    void NavigateToPath(ShellDocument* d, const Tarvo::CString& p) override { Log(d, "navigate " + p.UTF8String()); }
    void Reveal(ShellDocument* d, const KelvraCore::NodeList& n, bool select) override {
      Log(d, "reveal " + std::to_string(n.size()) + (select ? " selected" : ""));
    }
    void ArmPaneAction(ShellDocument* d, PaneAction a, const PaneParameters&) override {
      Log(d, "arm " + std::to_string(static_cast<int>(a)));
    }
    void BringToFront(ShellDocument* d, bool) override { Log(d, "front"); }
    bool IsCollapsed(ShellDocument* d) override { return Doc(d)->collapsed; }
    void Expand(ShellDocument* d) override {
      Doc(d)->collapsed = false;
      Log(d, "expand");
    }
    void PrepareForClosing(ShellDocument* d) override { Log(d, "prepare to close"); }
    void LeaveFloatingGroup(ShellDocument* d) override { Log(d, "leave floating"); }
    void RestoreFloatingGroup(ShellDocument* d) override { Log(d, "float again"); }
    bool RevealInOpenDocument(const Tarvo::CString& folder, const Tarvo::CString& file) override {
      for (const auto& d : documents)
        if (d->path == folder.UTF8String()) {
          Log(d.get(), "show " + file.UTF8String());
          return true;
        }
      return false;
    }
  };

  /// The presentations' part: shows and reviews that record.
  struct Presentations : FakePresentationHost {
    ShellDocument* NewSlideshow(ShellDocument* origin, const ShowOptions&, bool) override {
      FakeDocument* s = Make("show");
      Log(s, "starts from " + Name(origin));
      return s;
    }
    ShellDocument* NewReview(ShellDocument* origin, const ShowOptions&) override {
      FakeDocument* s = Make("review");
      Log(s, "starts from " + Name(origin));
      return s;
    }
    bool SlideshowRunning(ShellDocument* s) override { return Doc(s)->running; }
    void StopSlideshow(ShellDocument* s, bool) override {
      Doc(s)->running = false;
      Log(s, "stop");
    }
    void CloseReview(ShellDocument* s, bool) override { Log(s, "close"); }
    void RunSlideshowOptions() override { log.push_back("slideshow options"); }
  };

  struct Scripts : FakeScriptEventHost {
    void RunScriptFile(const Tarvo::CString& p) override { log.push_back("script " + p.UTF8String()); }
  };

  struct Commands : ShellCommandHost {
    void LogCommandEvent(uint32_t, const char* caller) override { log.push_back(std::string("logged by ") + caller); }
  };

  /// One of each part, for an application object to be made with.
  static DocumentHost Hosts() {
    static Browser browser;
    static Presentations presentations;
    static Scripts scripts;
    static Commands commands;
    return DocumentHost(&browser, &presentations, &scripts, nullptr, &commands);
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
