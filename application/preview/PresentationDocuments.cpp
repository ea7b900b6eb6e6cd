//===- application/preview/PresentationDocuments.cpp - Shows the shell starts
#include "application/preview/PresentationDocuments.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaReview.h"
#include "application/preview/CinemaShowDocument.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/CApplication.h"
#include "framework/support/CException.h"
#include "framework/views/CView.h"

namespace KelvraUI {

namespace {

// Turns the shell's requests into full-screen slideshows and reviews and gives them back as
// ShellDocument handles. The Presentations class forwards each request to a free function here,
// which first narrows the handle to the document or window type it needs and does nothing or
// answers null or false when it does not fit. A slideshow's window is made by MakeSlideshowWindow,
// which InstallPresentationDocuments registers with CinemaShowDocument. NodeShowSource then
// supplies that window with slides and movies.
BrowserNodeAdapter* AdapterOf(ShellDocument* origin) {
  // The presentations' origins are browser documents.
  auto* document = AsBrowserDocument(origin);
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  return window != nullptr ? window->GetNodeAdapter() : nullptr;
}

FullscreenDocument* FullscreenOf(ShellDocument* handle) {
  // The cast is unchecked: any handle that is not a browser document is taken to be a
  // FullscreenDocument, so no other kind of document may be passed.
  return handle != nullptr && !handle->IsBrowser() ? static_cast<FullscreenDocument*>(handle) : nullptr;
}

ShellDocument* Handle(FullscreenDocument* document) { return document; }

/// The slideshow's window: on the saved show when there is one, else on
/// the origin window's items from the first selected one.
CinemaShowWindow* MakeSlideshowWindow(CinemaShowDocument& document, const CinemaShowWindow::Setup& setup) {
  CinemaNodeList items;
  int32_t index = 0;
  // Saved nodes win over the origin's items and bring their own index, so the current selection
  // plays no part in them.
  if (!setup.nodes.empty()) {
    items = setup.nodes;
    index = setup.index;
  } else {
    BrowserNodeAdapter* adapter = AdapterOf(document.GetOrigin());
    items = ReviewItems(adapter);
    if (adapter != nullptr && adapter->GetSelectionCount() > 0)
      if (const CinemaNodeRef first = adapter->GetFirstSelectedNode()) {
        const auto at = std::find(items.begin(), items.end(), first);
        // With one item selected, the list holds every shown item and the index finds its place:
        // the third of five gives 2. A selected node that is not in the list leaves the start at
        // 0.
        if (at != items.end())
          index = static_cast<int32_t>(std::distance(items.begin(), at));
      }
  }
  if (items.empty())
    return nullptr;
  SlideshowOptions options;
  if (PPreferences* prefs = GetPreferences())
    options = ReadSlideshowOptions(*prefs);
  return new CinemaShowWindow(document, std::make_shared<NodeShowSource>(items, MakeNodeBrowserSource()), options,
                              index, setup.start);
}

ShellDocument* NewSlideshow(ShellDocument* origin, const ShowOptions& options, bool start) {
  // Tested before anything is built, so an origin without items costs no document.
  if (ReviewItems(AdapterOf(origin)).empty())
    return nullptr;
  auto* document = new CinemaShowDocument(ServicesOf(origin), Tarvo::CApplication::Get(), origin,
                                          start, options);
  try {
    // Open, so that leaving the show closes it with its window.
    document->Open();
  } catch (...) {
    delete document;
    return nullptr;
  }
  // Opening can succeed without producing a show window; the document is then useless to the shell
  // and goes here.
  if (document->GetShowWindow() == nullptr) {
    delete document;
    return nullptr;
  }
  return Handle(document);
}

CinemaShowDocument* CurrentSlideshow() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  // The cast gives null both for no current document and for one of another kind.
  return app != nullptr ? dynamic_cast<CinemaShowDocument*>(app->GetCurrentDocument()) : nullptr;
}

bool SlideshowIsCurrent() { return CurrentSlideshow() != nullptr; }

void ShowInSlideshow(const Tarvo::CString& text, const Tarvo::CString& explanation) {
  if (CinemaShowDocument* show = CurrentSlideshow())
    show->ShowMessage(text, explanation);
}

/// The slideshow's and review's windows and their views take their keys
/// themselves.
bool IsPresentationTarget(Tarvo::CMessenger* target) {
  if (dynamic_cast<FullscreenWindow*>(target) != nullptr)
    return true;
  // A view counts through the window that holds it; a view outside any window fails the second
  // cast and answers false.
  auto* view = dynamic_cast<Tarvo::CView*>(target);
  return view != nullptr && dynamic_cast<FullscreenWindow*>(view->GetWindow()) != nullptr;
}

} // namespace

bool ShowItemsFullScreen(BrowserWindow& window, const KelvraCore::NodeList& items,
                         const KelvraCore::KelvraNodeRef& start) {
  CinemaNodeList list;
  int32_t index = 0;
  for (const KelvraCore::KelvraNodeRef& node : items)
    if (node) {
      // The index counts only the nodes kept, since null ones are dropped: for null, A, B with
      // start B it is 1, not 2. It is taken before the push, when the list size equals the node's
      // coming position. A start that is not found leaves 0, and of duplicates the last one wins.
      if (node == start)
        index = static_cast<int32_t>(list.size());
      list.push_back(node);
    }
  if (list.empty())
    return false;
  SlideshowOptions options;
  if (PPreferences* prefs = GetPreferences())
    options = ReadSlideshowOptions(*prefs);
  auto* document = new FullscreenDocument(window.GetServices(), Tarvo::CApplication::Get(),
                                          window.GetDocument(), Tarvo::CObjID(), false, 1, 0);
  // The document opens before the window is built on it. An exception from either step deletes the
  // document and becomes a plain false for the caller.
  try {
    document->Open();
    // The last argument is the start flag, which MakeSlideshowWindow fills from its setup; false
    // keeps the show on its start item.
    auto* show = new CinemaShowWindow(
        *document, std::make_shared<NodeShowSource>(list, MakeNodeBrowserSource()), options, index,
        false);
    show->Open();
  } catch (...) {
    delete document;
    return false;
  }
  return true;
}

namespace {

ShellDocument* NewReview(ShellDocument* origin, const ShowOptions& options) {
  BrowserNodeAdapter* adapter = AdapterOf(origin);
  if (adapter == nullptr)
    return nullptr;
  try {
    CinemaPreviewWindow* window = LaunchReviewMode(origin, adapter, options);
    // The shell works with documents, so the answer is the window's owner, or null if that is not
    // a FullscreenDocument. Exceptions from the launch also end as null.
    return Handle(dynamic_cast<FullscreenDocument*>(window->GetOwnerDocument()));
  } catch (...) {
    return nullptr;
  }
}

CinemaShow* ShowOf(ShellDocument* handle) {
  FullscreenDocument* document = FullscreenOf(handle);
  // A document whose window is of another type has no show, so callers need no separate test for
  // the kind of presentation.
  auto* window = document != nullptr ? dynamic_cast<CinemaShowWindow*>(document->GetWindow()) : nullptr;
  return window != nullptr ? window->GetShow() : nullptr;
}

// The order matters: a show from ShowOf proves that FullscreenOf is not null, which makes the
// second call's result usable. A show that is closing no longer counts as running.
bool SlideshowRunning(ShellDocument* show) { return ShowOf(show) != nullptr && !FullscreenOf(show)->IsClosing(); }

void CloseFullscreen(ShellDocument* handle) {
  // This only marks the document as closing; deleting it is left to DeleteFullscreen or to the
  // document's own closing.
  if (FullscreenDocument* document = FullscreenOf(handle))
    document->SetClosing(true);
}

void StopSlideshow(ShellDocument* show, bool) {
  // Pausing comes before the closing mark. The unnamed flag has no effect here, nor in
  // CloseReview.
  if (CinemaShow* running = ShowOf(show))
    running->Pause();
  CloseFullscreen(show);
}

void CloseReview(ShellDocument* review, bool) { CloseFullscreen(review); }

// A browser document's handle narrows to null, and deleting null does nothing, so this cannot
// delete a browser document.
void DeleteFullscreen(ShellDocument* handle) { delete FullscreenOf(handle); }

/// "SlideShowShowBackdrop" and "SlideShowHideBackdrop" of a running show.
void ShowBackdrop(ShellDocument* show, bool shown) {
  FullscreenDocument* document = FullscreenOf(show);
  auto* window = document != nullptr ? dynamic_cast<CinemaShowWindow*>(document->GetWindow()) : nullptr;
  if (window == nullptr)
    return;
  if (shown)
    window->ShowBackdrop();
  else
    window->HideBackdrop();
}

} // namespace

// The source keeps its own copy of the node list, so later changes to the caller's list do not
// move the slide indexes.
NodeShowSource::NodeShowSource(CinemaNodeList nodes, std::shared_ptr<CinemaBrowserSource> pictures)
    : fNodes(nodes.begin(), nodes.end()), fPictures(std::move(pictures)) {}

bool NodeShowSource::Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) {
  if (index < 0 || index >= Count() || !fPictures)
    return false;
  return fPictures->Fetch(fNodes[static_cast<size_t>(index)], maxWidth, maxHeight, out);
}

std::unique_ptr<CinemaMovieSource> NodeShowSource::MovieAt(int32_t index) {
  // The range test must come first because the media test already indexes fNodes. Null tells the
  // caller that the item has no movie, as for a still picture.
  if (index < 0 || index >= Count() || !fPictures || !fPictures->IsDynamicMedia(fNodes[static_cast<size_t>(index)]))
    return nullptr;
  return MakeNodeMovieSource(fNodes[static_cast<size_t>(index)]);
}

namespace {

/// The browser document a presentation started from, while it is still
/// one of the documents of the application its services name.
ShellDocument* SourceOf(ShellDocument* presentation) {
  auto* shown = dynamic_cast<FullscreenDocument*>(presentation);
  auto* source = shown != nullptr ? AsBrowserDocument(shown->GetSourceDocument()) : nullptr;
  PApplication* own = shown != nullptr ? shown->GetServices().Application() : nullptr;
  if (source == nullptr || own == nullptr)
    return nullptr;
  // Compares by address, so the source is answered only while it is still among the application's
  // children.
  for (unsigned long i = 0; i < own->ChildCount(); ++i)
    if (own->ChildAt(i) == source)
      return source;
  return nullptr;
}

/// The presentations as the shell drives them.
class Presentations final : public PresentationHost {
public:
  // The qualified names in this class are needed: inside a member, the plain name would find the
  // member itself and recurse without end.
  ShellDocument* NewSlideshow(ShellDocument* origin, const ShowOptions& options, bool start) override {
    return ::KelvraUI::NewSlideshow(origin, options, start);
  }
  ShellDocument* NewReview(ShellDocument* origin, const ShowOptions& options) override {
    return ::KelvraUI::NewReview(origin, options);
  }
  bool SlideshowRunning(ShellDocument* show) override { return ::KelvraUI::SlideshowRunning(show); }
  void StopSlideshow(ShellDocument* show, bool flag) override { ::KelvraUI::StopSlideshow(show, flag); }
  void CloseReview(ShellDocument* review, bool flag) override { ::KelvraUI::CloseReview(review, flag); }
  void DeleteFullscreen(ShellDocument* document) override { ::KelvraUI::DeleteFullscreen(document); }
  void ShowBackdrop(ShellDocument* show, bool shown) override { ::KelvraUI::ShowBackdrop(show, shown); }
  ShellDocument* SourceOf(ShellDocument* presentation) override { return ::KelvraUI::SourceOf(presentation); }
  bool SlideshowIsCurrent() override { return ::KelvraUI::SlideshowIsCurrent(); }
  void ShowInSlideshow(const Tarvo::CString& text, const Tarvo::CString& explanation) override {
    ::KelvraUI::ShowInSlideshow(text, explanation);
  }
  bool IsPresentationTarget(Tarvo::CMessenger* target) override { return ::KelvraUI::IsPresentationTarget(target); }
};

} // namespace

PresentationHost& GetPresentationHost() {
  // Built on the first call and shared by all callers, who must not delete it.
  static Presentations host;
  return host;
}

// Nothing else here refers to MakeSlideshowWindow, so this must run before the first slideshow
// opens.
void InstallPresentationDocuments() { CinemaShowDocument::SetWindowMaker(&MakeSlideshowWindow); }

} // namespace KelvraUI
