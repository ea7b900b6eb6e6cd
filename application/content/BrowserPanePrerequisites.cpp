//===- application/content/BrowserPanePrerequisites.cpp - Renditions cells need ===//
#include "application/content/BrowserPanePrerequisites.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/CellImageCache.h"
#include "application/content/ContentSource.h"
#include "application/content/PaneSorting.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/UnhurriedPosts.h"

namespace KelvraUI {

using Tarvo::CSystemTime;

namespace {

constexpr uint8_t kNo = 0;
constexpr uint8_t kYes = 1;
constexpr uint8_t kUnknown = 2;
constexpr int32_t kInProgress = KelvraCore::kStatusInProgress;
constexpr int32_t kGood = KelvraCore::kStatusGood;
constexpr KelvraCore::InfosetRequestPriority kBackgroundPriority = KelvraCore::kPriorityLow;
constexpr KelvraCore::InfosetRequestPriority kDrawPriority = KelvraCore::kPriorityNormal;
// Job counts of the core: extraction queued at job priority 0 and 3, and
// every job.
constexpr int32_t kExtractionJobs = 3;
constexpr int32_t kUrgentExtractionJobs = 5;
constexpr int32_t kAllJobs = 9;
// The extraction manager, paused while a draw asks.
constexpr int32_t kExtractionManager = 1;

std::atomic<int32_t> gLivePrerequisites{0};

// The "ThumbnailQuality" preference, in lower case; "proof" without one.
std::string ThumbnailQuality() {
  PPreferences* prefs = GetPreferences();
  std::string quality = prefs != nullptr ? prefs->GetThumbnailQuality().UTF8String() : "proof";
  std::transform(quality.begin(), quality.end(), quality.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return quality;
}

bool IsProofQuality() { return ThumbnailQuality() == "proof"; }
bool IsDraftQuality() { return ThumbnailQuality() == "draft"; }

bool GeneratesFullSize() {
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetGenerateFullSize();
}

KelvraCore::InfosetRef InfosetOf(const BrowserNodeRef& node, int32_t kind) {
  const auto element = node->GetCacheElement();
  return element ? element->GetInfoset(kind, Tarvo::CString(), Tarvo::CString())
                 : KelvraCore::InfosetRef();
}

bool HasPendingRequest(const KelvraCore::InfosetRef& infoset) {
  return infoset && infoset->IsRequestPending();
}

} // namespace

// Planning a draw's requests ----------------------------------------------------------------

std::vector<PlannedRequest> PlanDrawnCellRequests(const std::vector<DrawnCellFacts>& cells,
                                                  bool proof, int32_t thumbnailSize,
                                                  std::vector<uint8_t>& states) {
  enum List { kNone, kDraftRendition, kDraftPreview, kQualityThumbnail, kQualityPreview };
  std::vector<PlannedRequest> requests;
  states.assign(cells.size(), 0);
  std::vector<const DrawnCellFacts*> lists[5];
  int32_t selectedCount = 0;
  const DrawnCellFacts* lastSelected = nullptr;
  const auto size = static_cast<uint32_t>(std::max(thumbnailSize, 0));

  for (size_t n = cells.size(); n-- > 0;) {
    const DrawnCellFacts& c = cells[n];
    states[n] = c.renditionState;
    if (!c.node)
      continue;
    if (c.selected) {
      ++selectedCount;
      lastSelected = &c;
    }
    if (c.renditionState == BrowserCell::kNotExamined) {
      requests.push_back({c.node, KelvraCore::kItemInfoset, KelvraCore::kLevelUnlimited});
      requests.push_back({c.node, KelvraCore::kItemContentInfoset, KelvraCore::kLevelUnlimited});
    }
    if (c.canGetThumbnail == kUnknown)
      continue;
    const bool hqThumbnail = c.hasHighQualityThumbnail == kYes;
    const bool hqPreview = c.hasHighQualityPreview == kYes;
    List list = kNone;
    bool previewCheck = false;
    if (c.canGetThumbnail == kYes) {
      const auto& t = c.thumbnail;
      const bool previews = c.canGetPreview != kNo || c.canGetQuickPreview != kNo;
      if (t.pending || t.status == kInProgress) {
        list = t.pendingLevel == KelvraCore::kLevelLowEvenIfLowQuality ? kDraftRendition : kQualityThumbnail;
      } else if (t.status == kGood && previews) {
        if (t.pixelsLoaded) {
          const bool small = proof ? (t.width < size || t.height < size)
                                   : (t.width < size && t.height < size);
          if (proof && !hqThumbnail)
            list = kQualityThumbnail;
          else if (small)
            previewCheck = true;
        } else if (!hqThumbnail) {
          list = kQualityThumbnail;
        } else {
          previewCheck = true;
        }
      } else if (t.status == kGood) {
        if ((proof && !hqThumbnail) || !t.pixelsLoaded)
          list = kQualityThumbnail;
      } else {
        list = hqThumbnail ? kQualityThumbnail : kDraftRendition;
      }
    } else if (c.canGetQuickPreview == kNo) {
      previewCheck = c.canGetPreview != kNo;
    } else {
      const auto& p = c.preview;
      if (p.status == kInProgress)
        list = p.pendingLevel == KelvraCore::kLevelLowEvenIfLowQuality ? kDraftRendition : kQualityPreview;
      else if (p.status != kGood)
        list = kDraftRendition;
      else if (proof && !hqPreview)
        list = kQualityPreview;
    }
    if (previewCheck) {
      const auto& p = c.preview;
      if (p.pending || p.status == kInProgress)
        list = p.pendingLevel == KelvraCore::kLevelLowEvenIfLowQuality ? kDraftPreview : kQualityPreview;
      else if (proof)
        list = (p.status != kGood || !hqPreview) ? kQualityPreview : kNone;
      else
        list = p.status != kGood ? kDraftPreview : kNone;
    }
    if (list != kNone) {
      lists[list].push_back(&c);
      states[n] = (list == kDraftRendition || list == kDraftPreview) ? BrowserCell::kWaitingForDraft
                                                                     : BrowserCell::kWaitingForQuality;
    } else {
      // Pixels can be had when they are in memory, or when a good rendition
      // is there to be loaded: a kind the node cannot have may read as
      // good with no pixels (computed, and empty), as a folder's or a text
      // file's thumbnail does.
      const bool thumbnailToHave =
          c.thumbnail.pixelsLoaded || (c.thumbnail.status == kGood && c.canGetThumbnail != kNo);
      const bool previewToHave =
          c.preview.pixelsLoaded ||
          (c.preview.status == kGood && (c.canGetPreview != kNo || c.canGetQuickPreview != kNo));
      if (!thumbnailToHave && !previewToHave)
        states[n] = BrowserCell::kNoImage;
    }
  }

  const DrawnCellFacts* single = selectedCount == 1 ? lastSelected : nullptr;
  KelvraCore::InfosetKind singleKind = KelvraCore::kCustomInfoset;
  KelvraCore::InfosetRequestLevel singleLevel = KelvraCore::kLevelInvalid;
  auto ask = [&](const DrawnCellFacts* c, KelvraCore::InfosetKind kind, KelvraCore::InfosetRequestLevel level,
                 bool withQuickMetadata) {
    if (c == single) {
      singleKind = kind;
      singleLevel = level;
      return;
    }
    if (withQuickMetadata)
      requests.push_back({c->node, KelvraCore::kQuickMetadataInfoset, level});
    requests.push_back({c->node, kind, level});
  };
  if (lists[kDraftRendition].empty()) {
    for (const DrawnCellFacts* c : lists[kQualityPreview])
      ask(c, KelvraCore::kPreviewInfoset, KelvraCore::kLevelUnlimited, false);
    for (const DrawnCellFacts* c : lists[kQualityThumbnail])
      ask(c, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelUnlimited, false);
  } else if (single != nullptr) {
    for (const DrawnCellFacts* c : lists[kQualityPreview])
      if (c == single)
        ask(c, KelvraCore::kPreviewInfoset, KelvraCore::kLevelUnlimited, false);
    for (const DrawnCellFacts* c : lists[kQualityThumbnail])
      if (c == single)
        ask(c, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelUnlimited, false);
  }
  for (const DrawnCellFacts* c : lists[kDraftPreview])
    ask(c, KelvraCore::kPreviewInfoset, KelvraCore::kLevelLowEvenIfLowQuality, true);
  for (const DrawnCellFacts* c : lists[kDraftRendition])
    ask(c, c->canGetThumbnail != kNo ? KelvraCore::kThumbnailInfoset : KelvraCore::kPreviewInfoset, KelvraCore::kLevelLowEvenIfLowQuality, true);
  if (single != nullptr && singleKind != 0) {
    requests.push_back({single->node, KelvraCore::kQuickMetadataInfoset, singleLevel});
    requests.push_back({single->node, singleKind, singleLevel});
  }
  return requests;
}

void HoldQualityRequests(std::vector<PlannedRequest>& requests, bool viewAwaitsDrafts,
                         const std::vector<BrowserNodeRef>& inView, const std::vector<BrowserNodeRef>& keep,
                         std::vector<PlannedRequest>& held) {
  auto listed = [](const std::vector<BrowserNodeRef>& nodes, const BrowserNodeRef& node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
  };
  if (viewAwaitsDrafts) {
    auto quality = [&](const PlannedRequest& r) {
      return (r.kind == KelvraCore::kThumbnailInfoset || r.kind == KelvraCore::kPreviewInfoset) &&
             r.level == KelvraCore::kLevelUnlimited && !listed(keep, r.node);
    };
    for (const PlannedRequest& r : requests)
      if (quality(r) && std::find(held.begin(), held.end(), r) == held.end())
        held.push_back(r);
    requests.erase(std::remove_if(requests.begin(), requests.end(), quality), requests.end());
    return;
  }
  for (auto r = held.rbegin(); r != held.rend(); ++r)
    if (listed(inView, r->node) && std::find(requests.begin(), requests.end(), *r) == requests.end())
      requests.push_back(*r);
  held.clear();
}

// Budgets -----------------------------------------------------------------------------------

int32_t ComputeImageCacheCapacity(int32_t cellWidth, int32_t cellHeight, int32_t paneCount) {
  constexpr int64_t kMostCells = 1500;
  const int64_t s = std::min(cellWidth, cellHeight);
  const int64_t bytesPerCell = 3 * s * s;
  if (bytesPerCell <= 0)
    return static_cast<int32_t>(kMostCells);
  const int64_t budget = paneCount <= 4 ? 60000000 : 240000000 / std::max(paneCount, 1);
  return static_cast<int32_t>(std::min(budget / bytesPerCell, kMostCells));
}

void ExtendCellRange(int64_t n, int64_t count, int64_t& first, int64_t& end) {
  if (n < end - first)
    return;
  int64_t extra = n - (end - first);
  if (first < extra / 2) {
    extra -= first;
    first = 0;
  } else {
    first -= extra / 2;
    extra -= extra / 2;
  }
  const int64_t wanted = end + extra;
  end = std::min(count, wanted);
  if (wanted > count)
    first = std::max<int64_t>(0, first - (wanted - count));
}

// Image caching --------------------------------------------------------------------------------

BrowserPaneImageCaching::BrowserPaneImageCaching(BrowserPane& pane,
                                                 BrowserPanePrerequisites& prerequisites)
    : Tarvo::CTimer(CSystemTime(kPeriod), nullptr, nullptr), fPane(pane),
      fPrerequisites(prerequisites) {}

BrowserPaneImageCaching::~BrowserPaneImageCaching() {
  if (fHoldsDueWake)
    Tarvo::ReleaseDueWake();
}

void BrowserPaneImageCaching::HoldDueWake() {
  const bool hold = IsTicking() && Period().Seconds() <= kPeriod;
  if (hold == fHoldsDueWake)
    return;
  fHoldsDueWake = hold;
  if (hold)
    Tarvo::HoldDueWake();
  else
    Tarvo::ReleaseDueWake();
}

void BrowserPaneImageCaching::Restart() {
  fPaused = false;
  fAsked.clear();
  fSweep = Sweep();
  StopTicking();
  SetPeriod(CSystemTime(kPeriod));
  StartTicking();
  HoldDueWake();
}

void BrowserPaneImageCaching::Resume() {
  if (!fPaused)
    return;
  fAsked.clear();
  fSweep = Sweep();
  SetPeriod(CSystemTime(kPeriod));
  StartTicking();
  fPaused = false;
  HoldDueWake();
}

void BrowserPaneImageCaching::Pause() {
  if (fPaused)
    return;
  StopTicking();
  fPaused = true;
  HoldDueWake();
}

namespace {

// Whether the pixels the cell would draw must be loaded into memory, and
// their kind, decided from what memory holds: no file is read here, on the
// main thread. The cell draws its thumbnail when it is at least the pane's
// thumbnail size both ways or there is no preview, else its preview. A good
// rendition still to be looked up in the cache's files is loaded so, the
// load looking at the file on its own thread (lookUp is set): what the cell
// draws is known once it has.
bool NeedsPixelLoad(BrowserPane& pane, BrowserCell& cell, int32_t& kind, bool& lookUp) {
  lookUp = false;
  const BrowserNodeRef& node = cell.GetNode();
  if (!node)
    return false;
  ContentSource& source = pane.GetContentSource();
  auto peek = [&](bool thumbnail, boost::shared_ptr<Velmira::Pixels>& pixels) {
    if (source.PeekPixels(node, thumbnail, pixels))
      return true;
    const int32_t k = thumbnail ? KelvraCore::kThumbnailInfoset : KelvraCore::kPreviewInfoset;
    if (node->GetInfosetStatus(k) != kGood)
      return true; // nothing a load would bring
    kind = k;
    lookUp = true;
    return false;
  };
  boost::shared_ptr<Velmira::Pixels> thumbnail, preview, pixels;
  if (!peek(true, thumbnail))
    return true;
  const auto size = static_cast<uint32_t>(std::max(pane.GetThumbnailSize(), 0));
  if (thumbnail && thumbnail->width >= size && thumbnail->height >= size) {
    pixels = thumbnail;
  } else {
    if (!peek(false, preview))
      return true;
    pixels = preview ? preview : thumbnail;
  }
  if (!pixels || pixels->Base() != nullptr)
    return false;
  kind = pixels == thumbnail ? KelvraCore::kThumbnailInfoset : KelvraCore::kPreviewInfoset;
  Velmira::PixelsCache& cache =
      kind == KelvraCore::kThumbnailInfoset ? Velmira::gThumbnailCache : Velmira::gPreviewCache;
  return cache.Get(pixels) == nullptr;
}

void AskForLoad(BrowserPane& pane, BrowserCell& cell, int32_t kind) {
  pane.GetContentSource().LoadPixels(cell.GetNode(), kind == KelvraCore::kThumbnailInfoset,
                                     kDrawPriority);
}

} // namespace

bool BrowserPaneImageCaching::RequestOneLoad(int64_t& from, int64_t stop) {
  for (int64_t i = from; i < stop; ++i) {
    BrowserCell* cell = fPane.GetShownCell(static_cast<long>(i));
    if (cell == nullptr)
      continue;
    if (cell->GetCachedImage() != nullptr) {
      if (cell->HasImageOfCurrentSize())
        continue;
      cell->ReleaseImage();
    }
    int32_t kind = 0;
    bool lookUp = false;
    if (NeedsPixelLoad(fPane, *cell, kind, lookUp) && fAsked.insert({cell->GetNode().get(), kind}).second) {
      AskForLoad(fPane, *cell, kind);
      // A rendition looked up by its load may show that the cell draws
      // the other one: the cell is looked at again.
      from = lookUp ? i : i + 1;
      return true;
    }
  }
  from = std::max(from, stop);
  return false;
}

void BrowserPaneImageCaching::RequestLoads(int64_t first, int64_t stop) {
  for (int64_t i = first; i < stop; ++i) {
    BrowserCell* cell = fPane.GetShownCell(static_cast<long>(i));
    int32_t kind = 0;
    bool lookUp = false;
    if (cell != nullptr && NeedsPixelLoad(fPane, *cell, kind, lookUp))
      AskForLoad(fPane, *cell, kind);
  }
}

void BrowserPaneImageCaching::DoFire(const CSystemTime&, const CSystemTime&) {
  // The notices of the loads finished since the last tick, in one wake-up.
  Tarvo::WakeForUnhurried();
  struct Held {
    BrowserPaneImageCaching& timer;
    ~Held() { timer.HoldDueWake(); }
  } held{*this};
  // The timer goes on from this firing at the period it ends with; one
  // that goes on at the period it ticks at keeps its system timer running
  // rather than stopping and starting it again each tick.
  const auto tickAt = [this](double seconds) {
    if (IsTicking() && Period().Seconds() == seconds)
      return;
    StopTicking();
    SetPeriod(CSystemTime(seconds));
    StartTicking();
  };
  const auto stop = [this] {
    StopTicking();
    SetPeriod(CSystemTime(kPeriod));
    fPaused = true;
  };
  double period = Period().Seconds();
  if (!fPane.IsVisible() || KelvraCore::GetPendingJobCount(kAllJobs) >= 1) {
    if (period < kLongestBackOff)
      period *= 2;
    tickAt(period);
    return;
  }
  if (fPane.IsScrolling() || fPane.IsResizing()) {
    tickAt(kPeriod);
    return;
  }
  long first = 0, end = 0, count = 0;
  fPane.GetVisibleCellRange(first, end, count);
  if (end <= first) {
    // Nothing is on screen to cache: wait, as after the last load, for the
    // pane to be adjusted, scrolled or activated, or its passes to finish.
    stop();
    return;
  }
  if (fSweep.first != first || fSweep.end != end || fSweep.count != count) {
    fSweep = Sweep();
    fSweep.first = first;
    fSweep.end = end;
    fSweep.count = count;
    fSweep.next = first;
  }
  if (fSweep.round < 0) {
    if (RequestOneLoad(fSweep.next, end)) {
      tickAt(kPeriod);
      return;
    }
    fSweep.round = 0;
    fSweep.before = false;
    fSweep.next = end;
  }
  const int64_t visible = end - first;
  const int64_t capacity = fPrerequisites.GetImageCacheCapacity();
  const int64_t budget = (end < capacity ? 2 * capacity - end : capacity) - visible;
  const int64_t sweeps = std::max<int64_t>(budget, 0) / (2 * visible);
  // Round s covers the screenful after the visible cells and s screenfuls
  // on, then the one as far before them.
  while (fSweep.round < sweeps) {
    const int64_t s = fSweep.round;
    const int64_t after = std::min<int64_t>(count, end + s * visible);
    const int64_t afterStop = std::min<int64_t>(count, after + visible);
    const int64_t before = std::max<int64_t>(0, first - s * visible);
    const int64_t beforeStart = std::max<int64_t>(0, before - visible);
    if (!fSweep.before) {
      fSweep.next = std::max(fSweep.next, after);
      if (RequestOneLoad(fSweep.next, afterStop)) {
        tickAt(kPeriod);
        return;
      }
      fSweep.before = true;
      fSweep.next = beforeStart;
    }
    fSweep.next = std::max(fSweep.next, beforeStart);
    if (RequestOneLoad(fSweep.next, before)) {
      tickAt(kPeriod);
      return;
    }
    ++fSweep.round;
    fSweep.before = false;
    fSweep.next = 0;
  }
  RequestLoads(first, visible <= kRefreshedVisibleCells ? end : first + kRefreshedVisibleCells);
  stop();
}

// Filter builder ------------------------------------------------------------------------------

/// The threads that read ahead for a builder, kept while it lives. A thread
/// made for each batch (a few hundred of them for a large folder) paid each
/// time for its start and end, for the store connection it opened and closed
/// and for the read it prepared anew.
class ReadAheadThreads {
public:
  using Found = std::unique_ptr<FoundFilterValues>;

  explicit ReadAheadThreads(size_t count) : fCount(count) {}
  ReadAheadThreads(const ReadAheadThreads&) = delete;
  ReadAheadThreads& operator=(const ReadAheadThreads&) = delete;

  /// Runs what is queued still, then ends the threads.
  ~ReadAheadThreads() {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fEnding = true;
    }
    fWake.notify_all();
    for (std::thread& thread : fThreads)
      thread.join();
  }

  /// Queues the work for the next free thread, making one while fewer than
  /// the count run and none waits. Throws when no thread can be made and
  /// none runs.
  template <typename Work>
  std::future<Found> Run(Work&& work) {
    std::packaged_task<Found()> task(std::forward<Work>(work));
    std::future<Found> done = task.get_future();
    std::lock_guard<std::mutex> lock(fMutex);
    if (fWaiting <= fQueue.size() && fThreads.size() < fCount) {
      try {
        fThreads.emplace_back([this] { Serve(); });
      } catch (...) {
        if (fThreads.empty())
          throw;
      }
    }
    fQueue.push_back(std::move(task));
    fWake.notify_one();
    return done;
  }

private:
  void Serve() {
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
      if (fQueue.empty()) {
        if (fEnding)
          return;
        ++fWaiting;
        fWake.wait(lock);
        --fWaiting;
        continue;
      }
      std::packaged_task<Found()> task = std::move(fQueue.front());
      fQueue.pop_front();
      lock.unlock();
      task();
      // The batch's nodes go here, not under the lock.
      task = std::packaged_task<Found()>();
      lock.lock();
    }
  }

  const size_t fCount;
  std::mutex fMutex;
  std::condition_variable fWake;
  std::deque<std::packaged_task<Found()>> fQueue;
  std::vector<std::thread> fThreads;
  size_t fWaiting = 0;
  bool fEnding = false;
};

namespace {

/// How far ahead of the cell being read or counted the cells, and then
/// their nodes, are fetched into the processor's caches.
constexpr int32_t kCellsAhead = 8;
constexpr int32_t kNodesAhead = 3;

} // namespace

BrowserPaneFilterBuilder::BrowserPaneFilterBuilder(BrowserPane& pane,
                                                   BrowserPanePrerequisites& prerequisites)
    : fPane(pane), fPrerequisites(prerequisites) {}

BrowserPaneFilterBuilder::~BrowserPaneFilterBuilder() {
  DropReadsAhead();
  fThreads.reset();
}

void BrowserPaneFilterBuilder::Restart() {
  DropReadsAhead();
  fFound.reset();
  StartRunning(false);
  fNextCell = fLoadedTo = 0;
  fAwaitingCells = false;
}

void BrowserPaneFilterBuilder::ResumeForCells() {
  if (!fAwaitingCells)
    return;
  fAwaitingCells = false;
  StartRunning(false);
}

BrowserCell* BrowserPaneFilterBuilder::CellAt(int32_t i) const {
  const int32_t shown = fPane.GetShownCellCount();
  return i < shown ? fPane.GetShownCell(i) : fPane.GetHiddenCell(i - shown);
}

std::vector<BrowserNodeRef> BrowserPaneFilterBuilder::NodesAhead(int32_t first) const {
  std::vector<BrowserNodeRef> nodes;
  nodes.reserve(kAhead);
  // The cells lie apart in memory: each is fetched a few ahead of its read.
  for (int32_t i = first; i < first + std::min(kCellsAhead, kAhead); ++i)
    if (BrowserCell* cell = CellAt(i))
      cell->Prefetch();
  for (int32_t i = first; i < first + kAhead; ++i) {
    if (i + kCellsAhead < first + kAhead)
      if (BrowserCell* ahead = CellAt(i + kCellsAhead))
        ahead->Prefetch();
    if (BrowserCell* cell = CellAt(i); cell != nullptr && !cell->IsFilterTested())
      nodes.push_back(cell->GetNode());
  }
  return nodes;
}

void BrowserPaneFilterBuilder::DropReadsAhead() {
  for (ReadAhead& read : fReadsAhead)
    if (read.done.valid())
      read.done.wait();
  fReadsAhead.clear();
}

void BrowserPaneFilterBuilder::StartReadsAhead() {
  // Parsing a packet costs far more than counting its values: the reads
  // run on other cores while this thread counts and draws.
  while (fReadsAhead.size() < kReadsAhead) {
    const int32_t first = fReadsAhead.empty() ? fLoadedTo : fReadsAhead.back().first + kAhead;
    if (CellAt(first) == nullptr)
      return;
    ReadAhead read;
    read.first = first;
    std::vector<BrowserNodeRef> nodes = NodesAhead(first);
    if (nodes.empty()) {
      // Cells counted already (a pass begun again once the folder is
      // loaded): nothing to read, and no thread to start for it.
      std::promise<std::unique_ptr<FoundFilterValues>> none;
      none.set_value(nullptr);
      read.done = none.get_future();
      fReadsAhead.push_back(std::move(read));
      continue;
    }
    // The values are found only where they are counted.
    FilterReading reading;
    if (fPane.GetHost().IsFiltering())
      reading = fPane.GetFilterSet().Reading();
    try {
      if (!fThreads)
        fThreads = std::make_unique<ReadAheadThreads>(kReadsAhead);
      read.done = fThreads->Run([nodes = std::move(nodes), reading = std::move(reading)] {
        std::unique_ptr<FoundFilterValues> found;
        try {
          if (reading.categories.empty())
            KelvraCore::KelvraNode::LoadStoredMetadata(nodes);
          else
            found = FoundFilterValues::ReadStoredAndFind(reading, nodes);
        } catch (...) {
          // What was not read is read when its cell is counted.
        }
        return found;
      });
    } catch (...) {
      return; // no thread: the batch is read when it comes
    }
    fReadsAhead.push_back(std::move(read));
  }
}

void BrowserPaneFilterBuilder::LoadAhead() {
  // A read of the store is costly for its own sake: one for many cells.
  while (!fReadsAhead.empty() && fReadsAhead.front().first < fNextCell) {
    fReadsAhead.front().done.wait();
    fReadsAhead.pop_front();
  }
  fFound.reset();
  if (!fReadsAhead.empty() && fReadsAhead.front().first == fNextCell) {
    fFound = fReadsAhead.front().done.get();
    fReadsAhead.pop_front();
    fLoadedTo = fNextCell + kAhead;
    StartReadsAhead();
    return;
  }
  // The reads ahead, if any, were of cells that have moved on (or a pass
  // begins): the batches after this one are read on their threads while
  // this one is read here, as they read it, its values found with it.
  DropReadsAhead();
  const std::vector<BrowserNodeRef> nodes = NodesAhead(fNextCell);
  fLoadedTo = fNextCell + kAhead;
  StartReadsAhead();
  if (nodes.empty())
    return;
  try {
    if (fPane.GetHost().IsFiltering())
      fFound = FoundFilterValues::ReadStoredAndFind(fPane.GetFilterSet().Reading(), nodes);
    else
      KelvraCore::KelvraNode::LoadStoredMetadata(nodes);
  } catch (...) {
    // What was not read is read when its cell is counted.
    fFound.reset();
  }
}

bool BrowserPaneFilterBuilder::DoProcess() {
  const double deadline = CSystemTime::Now().Seconds() + kSlice;
  for (;;) {
    if (fNextCell >= fLoadedTo)
      LoadAhead();
    // What counting a cell reads lies apart in memory for each: the cells
    // a few ahead are fetched, then their nodes and records.
    if (BrowserCell* ahead = CellAt(fNextCell + kCellsAhead))
      ahead->Prefetch();
    if (BrowserCell* near = CellAt(fNextCell + kNodesAhead); near != nullptr && near->GetNode()) {
      __builtin_prefetch(near->GetNode().get());
      fPane.GetFilterSet().PrefetchRecord(near->GetNode().get());
      if (fFound)
        fFound->PrefetchAhead(kNodesAhead);
    }
    BrowserCell* cell = CellAt(fNextCell);
    if (cell == nullptr) {
      fLoadedTo = fNextCell; // the cells still to come are read when they are here
      fFound.reset();
      // Those cells come with the listing: the builder waits for them
      // stopped, not as an idler that keeps the main loop from sleeping.
      if (fPane.GetHost().IsLoading()) {
        fAwaitingCells = true;
        return false;
      }
      fPane.RefreshFilterPanel();
      fPane.GetHost().PostPreloaderCompletedToFilterList();
      return false;
    }
    const bool memberBehindTop =
        cell->GetStackNumber() > 0 && cell->GetStack() != nullptr && !cell->IsStackTop();
    if (!cell->IsFilterTested()) {
      if (!memberBehindTop)
        fPane.IsCellExcluded(cell, true, fFound.get());
      // Its values counted, the metadata read ahead for the cell stays in
      // the store, unless the sort's comparisons read it again and again.
      if (!fPane.Sorting().SortReadsMetadata())
        if (const BrowserNodeRef& node = cell->GetNode())
          node->LetGoOfStoredMetadata();
    }
    ++fNextCell;
    if (CSystemTime::Now().Seconds() >= deadline)
      return true;
  }
}

// The prerequisites -----------------------------------------------------------------------------

BrowserPanePrerequisites::BrowserPanePrerequisites(BrowserPane& pane)
    : Tarvo::CTimer(CSystemTime(kPeriod), nullptr, nullptr), fPane(pane) {
  ++gLivePrerequisites;
  fFilterBuilder = std::make_unique<BrowserPaneFilterBuilder>(pane, *this);
  fImageCaching = std::make_unique<BrowserPaneImageCaching>(pane, *this);
  fCellImageCache = std::make_unique<CellImageCache>();
  Restart(true);
  PPreferences::AddListener(this);
}

BrowserPanePrerequisites::~BrowserPanePrerequisites() {
  PPreferences::RemoveListener(this);
  fFilterBuilder.reset();
  fImageCaching.reset();
  fCellImageCache.reset();
  --gLivePrerequisites;
}

int32_t BrowserPanePrerequisites::GetLiveCount() { return gLivePrerequisites.load(); }

void BrowserPanePrerequisites::Restart(bool run) {
  if (run && fPane.GetHost().IsFilterListVisible())
    fFilterBuilder->Restart();
  fPass = kDraftPass;
  fCellIndex = 0;
  fHiddenIndex = -1;
  fHeldQuality.clear();
  if (run)
    StartTicking();
  else
    StopTicking();
}

void BrowserPanePrerequisites::FinishPasses() {
  fPass = kDone;
  StopTicking();
  fImageCaching->Restart();
}

void BrowserPanePrerequisites::PauseImageCaching() { fImageCaching->Pause(); }
void BrowserPanePrerequisites::ResumeImageCaching() { fImageCaching->Resume(); }

int32_t BrowserPanePrerequisites::GetImageCacheCapacity() const {
  const Tarvo::CPointL size = fPane.ActualCellSize();
  return ComputeImageCacheCapacity(size.x, size.y, GetLiveCount());
}

void BrowserPanePrerequisites::ExamineCell(BrowserCell& cell, bool proof) {
  (void)proof;
  const BrowserNodeRef& node = cell.GetNode();
  const KelvraCore::CallbackRef none;
  auto thumbnailSettled = [&] {
    return node->GetInfosetStatus(KelvraCore::kThumbnailInfoset) == kGood ||
           HasPendingRequest(InfosetOf(node, KelvraCore::kThumbnailInfoset));
  };
  switch (fPass) {
  case kDraftPass:
    node->RequestInfoset(KelvraCore::kItemInfoset, kBackgroundPriority, KelvraCore::kLevelUnlimited);
    node->RequestInfoset(KelvraCore::kItemContentInfoset, kBackgroundPriority, KelvraCore::kLevelUnlimited);
    if (!thumbnailSettled()) {
      const bool draft = node->TestCapability(kCanGetThumbnail, none) == kYes &&
                         node->TestDescriptor(kHasHighQualityThumbnail, none) != kYes;
      node->RequestInfoset(KelvraCore::kThumbnailInfoset, kBackgroundPriority,
                           draft ? KelvraCore::kLevelLowEvenIfLowQuality : KelvraCore::kLevelUnlimited);
    }
    break;
  case kQualityPass:
    if (!thumbnailSettled() && node->TestDescriptor(kHasHighQualityThumbnail, none) != kYes)
      node->RequestInfoset(KelvraCore::kThumbnailInfoset, kBackgroundPriority, KelvraCore::kLevelUnlimited);
    break;
  case kPreviewPass:
    if (node->TestCapability(kCanGetPreview, none) == kYes)
      node->RequestInfoset(KelvraCore::kPreviewInfoset, kBackgroundPriority, KelvraCore::kLevelUnlimited);
    break;
  case kFullSizePass:
    if (node->TestCapability(kCanGetFullSize, none) == kYes)
      node->RequestInfoset(KelvraCore::kFullsizeInfoset, kBackgroundPriority, KelvraCore::kLevelUnlimited);
    break;
  default: break;
  }
}

std::vector<BrowserCell*> BrowserPanePrerequisites::CellsInView() const {
  std::vector<BrowserCell*> cells;
  Tarvo::CRectL view, range;
  fPane.GetView(view);
  if (!fPane.DrawRectToCellRange(view, range))
    return cells;
  const long count = fPane.GetShownCellCount();
  for (int32_t row = range.top; row <= range.bottom; ++row)
    for (int32_t column = range.left; column <= range.right; ++column) {
      const long index = fPane.CellToIndex(Tarvo::CPointL(column, row));
      if (BrowserCell* cell = index >= 0 && index < count ? fPane.GetShownCell(index) : nullptr)
        cells.push_back(cell);
    }
  return cells;
}

void BrowserPanePrerequisites::CheckCacheExport() {
  if (!fExportPending)
    return;
  const BrowserNodeRef folder = fPane.GetHost().GetCurrentNode();
  PPreferences* prefs = GetPreferences();
  if (!folder || prefs == nullptr || !prefs->GetAutoExportCaches())
    return;
  if (folder == KelvraCore::KelvraNode::GetDesktopNode() || folder->IsAssortment())
    return;
  folder->ExportCache(2);
  fExportPending = false;
}

void BrowserPanePrerequisites::DoFire(const CSystemTime& now, const CSystemTime&) {
  if (fFilterBuilder->IsRunning())
    return;
  if (fPane.IsScrolling() || fPane.IsResizing() || fPane.GetHost().IsLoading())
    return;
  const bool proof = IsProofQuality();
  const bool fullSize = GeneratesFullSize();
  switch (fPass) {
  case kPreviewPass:
    if (KelvraCore::GetPendingJobCount(kExtractionJobs) > 0)
      return;
    if (!proof) {
      fullSize ? void(fPass = kFullSizePass) : FinishPasses();
      return;
    }
    break;
  case kFullSizePass:
    if (KelvraCore::GetPendingJobCount(kExtractionJobs) > 0 ||
        KelvraCore::GetPendingJobCount(kUrgentExtractionJobs) > 0)
      return;
    if (!fullSize) {
      FinishPasses();
      return;
    }
    break;
  case kQualityPass:
    if (!proof) {
      fullSize ? void(fPass = kFullSizePass) : FinishPasses();
      return;
    }
    break;
  default: break;
  }
  // The clock is read after every cell, so that at least one is examined.
  const double deadline = now.Seconds() + kTickBudget;
  for (;;) {
    BrowserCell* cell = nullptr;
    if (fCellIndex >= 0)
      cell = fPane.GetShownCell(fCellIndex);
    else if (fHiddenIndex >= 0)
      cell = fPane.GetHiddenCell(fHiddenIndex);
    if (cell != nullptr && cell->GetNode())
      ExamineCell(*cell, proof);
    if (fCellIndex >= 0) {
      if (++fCellIndex > fPane.GetShownCellCount()) {
        fCellIndex = -1;
        fHiddenIndex = 0;
      }
    } else if (fHiddenIndex >= 0) {
      if (++fHiddenIndex > fPane.GetHiddenCellCount())
        fHiddenIndex = -1;
    }
    if (fCellIndex >= 0 || fHiddenIndex >= 0) {
      if (CSystemTime::Now().Seconds() >= deadline)
        return;
      continue;
    }
    fCellIndex = 0;
    fHiddenIndex = -1;
    if (fPass == kDraftPass || fPass == kQualityPass) {
      ++fPass;
      CheckCacheExport();
    } else if (fPass == kPreviewPass) {
      fPass = kFullSizePass;
    } else {
      FinishPasses();
    }
    return;
  }
}

void BrowserPanePrerequisites::RequestForDrawnCells(const std::vector<BrowserCell*>& cells) {
  if (cells.empty())
    return;
  KelvraCore::CHaltKelvraCoreComponent halt(kExtractionManager);
  const KelvraCore::CallbackRef none;
  std::vector<DrawnCellFacts> facts;
  facts.reserve(cells.size());
  for (BrowserCell* cell : cells) {
    DrawnCellFacts f;
    if (cell != nullptr && cell->GetNode()) {
      const BrowserNodeRef& node = cell->GetNode();
      f.node = node;
      f.selected = cell->IsSelected();
      f.renditionState = cell->GetRenditionState();
      fPane.GetContentSource().DescribeRenditions(node, f);
    }
    facts.push_back(std::move(f));
  }
  std::vector<uint8_t> states;
  const std::vector<PlannedRequest> planned =
      PlanDrawnCellRequests(facts, IsProofQuality(), fPane.GetThumbnailSize(), states);
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i] != nullptr && facts[i].node)
      cells[i]->SetRenditionState(states[i]);
  // A cell whose draft came is drawn alone: its high-quality request waits
  // until the rest of the screen has its drafts.
  std::vector<PlannedRequest> requests = planned;
  std::vector<BrowserNodeRef> inView, keep;
  bool viewAwaitsDrafts = false;
  for (const DrawnCellFacts& f : facts)
    if (f.node && f.selected)
      keep.push_back(f.node);
  for (BrowserCell* cell : CellsInView()) {
    const BrowserNodeRef& node = cell->GetNode();
    if (!node)
      continue;
    inView.push_back(node);
    if (viewAwaitsDrafts || std::find(cells.begin(), cells.end(), cell) != cells.end())
      continue;
    for (const int32_t kind : {KelvraCore::kThumbnailInfoset, KelvraCore::kPreviewInfoset}) {
      const KelvraCore::InfosetRef infoset = InfosetOf(node, kind);
      // Only the drafts that draws asked for: a cell at the edge that no
      // draw covered whole waits only on the background pass.
      if (HasPendingRequest(infoset) && infoset->GetRequestedLevel() == KelvraCore::kLevelLowEvenIfLowQuality &&
          infoset->GetRequestedPriority() >= kDrawPriority)
        viewAwaitsDrafts = true;
    }
  }
  HoldQualityRequests(requests, viewAwaitsDrafts, inView, keep, fHeldQuality);
  for (const PlannedRequest& r : requests)
    r.node->RequestInfoset(r.kind, kDrawPriority, r.level);
}

bool BrowserPanePrerequisites::HandleOther(const Tarvo::CMessage& message) {
  if (dynamic_cast<const PrefMessage*>(&message) == nullptr)
    return true;
  const Tarvo::CObjID id = message.ID();
  const bool fullSizeChanged = id == PrefIDs::GenerateFullSizeChanged();
  const bool qualityChanged = id == PrefIDs::HighQualityThumbnailChanged();
  if (!fullSizeChanged && !qualityChanged)
    return true;
  const bool draft = IsDraftQuality();
  for (int32_t i = 0; i < fPane.GetShownCellCount(); ++i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    if (cell == nullptr || !cell->GetNode())
      continue;
    const BrowserNodeRef& node = cell->GetNode();
    auto pendingAt = [&](int32_t kind, int32_t& priority, int32_t& level) {
      const KelvraCore::InfosetRef infoset = InfosetOf(node, kind);
      if (!HasPendingRequest(infoset))
        return false;
      priority = infoset->GetRequestedPriority();
      level = infoset->GetRequestedLevel();
      return true;
    };
    int32_t priority = 0, level = 0;
    if (fullSizeChanged) {
      if (!GeneratesFullSize() && pendingAt(KelvraCore::kFullsizeInfoset, priority, level) &&
          priority == kBackgroundPriority)
        node->CancelInfosetRequest(KelvraCore::kFullsizeInfoset);
      continue;
    }
    if (pendingAt(KelvraCore::kPreviewInfoset, priority, level) &&
        (priority == kBackgroundPriority ||
         (priority == kDrawPriority && (draft || !cell->IsSelected()))))
      node->CancelInfosetRequest(KelvraCore::kPreviewInfoset);
    if (pendingAt(KelvraCore::kThumbnailInfoset, priority, level) && level == KelvraCore::kLevelUnlimited &&
        (priority == kBackgroundPriority || priority == kDrawPriority))
      node->CancelInfosetRequest(KelvraCore::kThumbnailInfoset);
  }
  if (fPass > kDraftPass) {
    fPass = kQualityPass;
    fCellIndex = 0;
    fHiddenIndex = -1;
    fExportPending = true;
    StartTicking();
  }
  fPane.InvalidateView();
  return true;
}

} // namespace KelvraUI
