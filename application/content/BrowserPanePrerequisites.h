//===- application/content/BrowserPanePrerequisites.h - Renditions cells need ===//
//
// BrowserPanePrerequisites decides which renditions the content pane's
// cells need (draft thumbnail, high-quality thumbnail, preview, full size)
// and asks their nodes for them. It works two ways: as a 0.05 s timer that
// walks every cell in successive passes (drafts, high-quality thumbnails,
// previews, full sizes), a 0.02 s slice of cells a tick; and on every draw
// of the pane, for exactly the cells about to be drawn, at a higher
// priority, so that what the user sees comes first. It only asks: results
// come back through the cells' node notices.
//
// It owns the pane's three companions: BrowserPaneImageCaching, a timer
// that, once the passes are done or the pane scrolls, keeps the pixels of
// the cells around the visible ones in memory, one load request a tick;
// BrowserPaneFilterBuilder, an idle task that runs every cell through the
// pane's filter accounting in 50 ms slices before the passes go on; and
// the CellImageCache the pane parks pictures in while it rebuilds.
//
// Main thread only; nothing is locked. The one exception: the filter
// builder has the stored metadata of the cells ahead of the one it counts
// read (and parsed) on threads of their own, through the node cache, which
// locks what it shares, and their values in the filter's categories found
// there too, from a copy of the categories; this thread counts what those
// threads found, a batch at a time.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERPANEPREREQUISITES_H
#define APPLICATION_CONTENT_BROWSERPANEPREREQUISITES_H

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "application/filter/FilterSet.h"
#include "core/nodes/Infoset.h"
#include "framework/runtime/CIdler.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
class BrowserPanePrerequisites;
class CellImageCache;

/// What a drawn cell's node tells about its renditions; answers of the
/// node model are 0 no, 1 yes, 2 not known yet.
struct DrawnCellFacts {
  BrowserNodeRef node;
  bool selected = false;
  uint8_t renditionState = 0;
  uint8_t canGetThumbnail = 2;
  uint8_t canGetPreview = 2;
  uint8_t canGetQuickPreview = 2;
  uint8_t hasHighQualityThumbnail = 2;
  uint8_t hasHighQualityPreview = 2;
  struct Rendition {
    int32_t status = 1;
    bool pending = false;
    int32_t pendingLevel = 0;
    bool pixelsLoaded = false;
    uint32_t width = 0;
    uint32_t height = 0;
  } thumbnail, preview;
};

/// One request of a draw.
struct PlannedRequest {
  BrowserNodeRef node;
  KelvraCore::InfosetKind kind = KelvraCore::kCustomInfoset;
  KelvraCore::InfosetRequestLevel level = KelvraCore::kLevelInvalid;
  bool operator==(const PlannedRequest& o) const {
    return node == o.node && kind == o.kind && level == o.level;
  }
};

/// The requests for the cells about to be drawn, in the order they are
/// made, at priority 2; the new rendition state of each cell goes to
/// states (same order as cells). The single selected cell's request is
/// made last; with a draft wanted anywhere, no high-quality request is
/// made except for that cell.
std::vector<PlannedRequest> PlanDrawnCellRequests(const std::vector<DrawnCellFacts>& cells,
                                                  bool proof, int32_t thumbnailSize,
                                                  std::vector<uint8_t>& states);

/// While cells in view other than the drawn ones still wait for their
/// drafts (viewAwaitsDrafts), the draw's high-quality requests (a thumbnail
/// or a preview at level 4) move to held instead of being made, except
/// those of nodes in keep (selected cells): so every cell on the screen
/// gets its draft before any file is read a second time. Once none waits,
/// the held requests of nodes still in view follow the draw's own, the
/// earliest held last (a draw's later requests are served first), and
/// held is emptied.
void HoldQualityRequests(std::vector<PlannedRequest>& requests, bool viewAwaitsDrafts,
                         const std::vector<BrowserNodeRef>& inView, const std::vector<BrowserNodeRef>& keep,
                         std::vector<PlannedRequest>& held);

/// The image budget: how many cells keep their pictures, for the smaller
/// side of the cell and the number of content panes.
int32_t ComputeImageCacheCapacity(int32_t cellWidth, int32_t cellHeight, int32_t paneCount);

/// The pane's range of cells that keep pictures, widened to n cells
/// around [first, end) within count.
void ExtendCellRange(int64_t n, int64_t count, int64_t& first, int64_t& end);

class BrowserPaneImageCaching : public Tarvo::CTimer {
public:
  static constexpr double kPeriod = 0.02;
  /// The back-off doubles the period while it is below this.
  static constexpr double kLongestBackOff = 4.0;
  /// Visible cells asked for again at the end of a sweep.
  static constexpr int64_t kRefreshedVisibleCells = 36;

  BrowserPaneImageCaching(BrowserPane& pane, BrowserPanePrerequisites& prerequisites);
  ~BrowserPaneImageCaching() override;
  void Restart();
  void Resume();
  void Pause();
  bool IsPaused() const { return fPaused; }

protected:
  void DoFire(const Tarvo::CSystemTime& now, const Tarvo::CSystemTime& elapsed) override;

private:
  /// While the timer ticks at its own period it wakes the main loop within
  /// a tick anyway: the loads it asks for hand their notices to the main
  /// thread without a wake-up each, and each tick delivers them. A timer
  /// stopped or backing off lets the notices wake the main thread again.
  void HoldDueWake();
  bool fHoldsDueWake = false;
  /// Asks for the first cell from `from` up to stop that needs its pixels
  /// loaded; `from` moves past it (or to stop when none does).
  bool RequestOneLoad(int64_t& from, int64_t stop);
  void RequestLoads(int64_t first, int64_t stop);
  bool fPaused = false;
  /// Where the sweep of the cells around the screen stands: the ranges are
  /// gone through in order (the visible cells, then after and before them
  /// a screenful at a time), one ask a tick, and a tick goes on from the
  /// cell after the last one asked for instead of looking at every cell
  /// before it again. Made anew when the visible range or the number of
  /// cells changes, and at a restart or resumption.
  struct Sweep {
    long first = -1, end = -1, count = -1;
    int64_t round = -1; // -1: the visible cells; then the screenfuls
    bool before = false; // the screenful before the visible cells
    int64_t next = 0;
  } fSweep;
  /// The nodes and kinds asked for since the last restart or resumption:
  /// one whose pixels are not in memory by a later tick (a load that
  /// failed, or one that the memory cache, smaller than the image budget,
  /// let go again) is not asked for again, so that the sweep ends.
  std::set<std::pair<const void*, int32_t>> fAsked;
  BrowserPane& fPane;
  BrowserPanePrerequisites& fPrerequisites;
};

class ReadAheadThreads;

class BrowserPaneFilterBuilder : public Tarvo::CIdler {
public:
  static constexpr double kSlice = 0.05;
  /// The cells whose stored metadata is read together.
  static constexpr int32_t kAhead = 256;
  /// How many such reads run ahead of the cell being counted, each on one
  /// of as many threads the builder keeps. Counting is quick beside
  /// reading: this thread mostly waits for the read of the next batch, so
  /// that the reads, not the counting, are what takes the cores, against
  /// the listing of the folder that runs beside them.
  static constexpr size_t kReadsAhead = 4;
  BrowserPaneFilterBuilder(BrowserPane& pane, BrowserPanePrerequisites& prerequisites);
  /// Waits for the reads still running ahead.
  ~BrowserPaneFilterBuilder() override;
  /// Starts over from the first cell.
  void Restart();
  int32_t GetNextCell() const { return fNextCell; }
  /// Cells were added or the loading ended: a builder that stopped at the
  /// last cell while the folder was loading runs again.
  void ResumeForCells();

protected:
  bool DoProcess() override;

private:
  /// The stored metadata of the cells from fNextCell on, read together:
  /// waited for when a read ahead has it, else read here; then the reads of
  /// the batches after it start.
  void LoadAhead();
  /// The cell of the pass's index i: the shown cells, then the hidden ones
  /// (filtered out, or hidden by the window's rules), which a new listing
  /// places without counting them; null past the end.
  BrowserCell* CellAt(int32_t i) const;
  /// The nodes of the cells from `first` on, kAhead of them, not yet counted.
  std::vector<BrowserNodeRef> NodesAhead(int32_t first) const;
  /// Starts reads of the batches after the ones read or being read, up to
  /// kReadsAhead, while there are cells to read.
  void StartReadsAhead();
  /// Waits for every read ahead and forgets them.
  void DropReadsAhead();

  /// A read of the stored metadata of the kAhead cells from `first` on,
  /// and of their values in the filter's categories.
  struct ReadAhead {
    int32_t first = 0;
    std::future<std::unique_ptr<FoundFilterValues>> done;
  };
  std::deque<ReadAhead> fReadsAhead;
  /// The threads of the reads ahead, made when the first read starts.
  std::unique_ptr<ReadAheadThreads> fThreads;
  /// The values of the batch being counted, when a read ahead found them.
  std::unique_ptr<FoundFilterValues> fFound;
  int32_t fNextCell = 0;
  /// The cells before this one have had their stored metadata read.
  int32_t fLoadedTo = 0;
  /// Stopped at the last cell while the folder loads, until cells are added.
  bool fAwaitingCells = false;
  BrowserPane& fPane;
  BrowserPanePrerequisites& fPrerequisites;
};

class BrowserPanePrerequisites : public Tarvo::CTimer, public Tarvo::CMessenger {
public:
  enum Pass : int32_t {
    kNotStarted = 0,
    kDraftPass = 1,
    kQualityPass = 2,
    kPreviewPass = 3,
    kFullSizePass = 4,
    kDone = 5,
  };
  static constexpr double kPeriod = 0.05;
  static constexpr double kTickBudget = 0.02;
  /// Capabilities and descriptors asked of the nodes.
  static constexpr int32_t kCanGetThumbnail = 0x200;
  static constexpr int32_t kCanGetPreview = 0x400;
  static constexpr int32_t kCanGetFullSize = 0x800;
  static constexpr int32_t kCanGetQuickPreview = 0x100000;
  static constexpr int32_t kHasHighQualityThumbnail = 0x20000;
  static constexpr int32_t kHasHighQualityPreview = 0x400000;

  explicit BrowserPanePrerequisites(BrowserPane& pane);
  ~BrowserPanePrerequisites() override;

  /// Back to the first pass; run starts the timer (and the filter builder
  /// when the window shows its Filter panel list), else stops it.
  void Restart(bool run);
  void SetExportPending(bool on) { fExportPending = on; }
  bool IsExportPending() const { return fExportPending; }
  /// The requests of a draw, for the cells it is about to draw.
  void RequestForDrawnCells(const std::vector<BrowserCell*>& cells);
  void FinishPasses();
  void PauseImageCaching();
  void ResumeImageCaching();
  /// How many cells keep their pictures.
  int32_t GetImageCacheCapacity() const;
  CellImageCache& GetCellImageCache() { return *fCellImageCache; }
  BrowserPaneImageCaching& GetImageCaching() { return *fImageCaching; }
  BrowserPaneFilterBuilder& GetFilterBuilder() { return *fFilterBuilder; }

  int32_t GetPass() const { return fPass; }
  int32_t GetCellIndex() const { return fCellIndex; }
  int32_t GetHiddenIndex() const { return fHiddenIndex; }
  /// The content panes alive now.
  static int32_t GetLiveCount();

  /// Preference messages: full size turned off and thumbnail quality
  /// changed withdraw requests and go back to the second pass.
  bool HandleOther(const Tarvo::CMessage& message) override;

protected:
  void DoFire(const Tarvo::CSystemTime& now, const Tarvo::CSystemTime& elapsed) override;

private:
  void ExamineCell(BrowserCell& cell, bool proof);
  void CheckCacheExport();
  /// The shown cells the pane's view holds, in reading order.
  std::vector<BrowserCell*> CellsInView() const;

  BrowserPane& fPane;
  std::unique_ptr<BrowserPaneFilterBuilder> fFilterBuilder;
  std::unique_ptr<BrowserPaneImageCaching> fImageCaching;
  int32_t fCellIndex = 0;
  int32_t fHiddenIndex = -1;
  bool fExportPending = false;
  int32_t fPass = kNotStarted;
  std::unique_ptr<CellImageCache> fCellImageCache;
  /// High-quality requests of drawn cells held back while the screen waits
  /// for drafts (HoldQualityRequests).
  std::vector<PlannedRequest> fHeldQuality;
};

} // namespace KelvraUI

#endif
