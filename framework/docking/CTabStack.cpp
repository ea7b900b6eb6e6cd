// A column of tab docks: building, combined limits, sharing the height and
// dragging the bars.
#include "framework/docking/CTabStack.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

namespace {

// Stands for no limit. Heights are added up in 64 bits, so several unlimited docks do not overflow
// before TabStackInt narrows the result.
constexpr int64_t kTabStackUnbounded = std::numeric_limits<int32_t>::max();
// A dock is as high as its panel plus the chrome. The bar of the last dock is left out of the
// stack's height, which is why sums over the docks subtract one bar.
constexpr int32_t kTabStackChrome = CTabDock::kDock_Chrome;
constexpr int32_t kTabStackBar = CTabDock::kDock_Bar;

/// v within [lo, hi], the minimum winning when they cross.
int64_t TabStackClamp(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

int32_t TabStackInt(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  kTabStackUnbounded));
}

// The base class needs the parent in the initialiser list, so the enclosure must already return a
// stack parent when the stack is made.
CView& TabStackParent(CTabEnclosure& enclosure) { return *enclosure.GetStackParent(); }

CObjID TabStackID(unsigned long enclosure) {
  return CObjID(kID_TabStack.ID().Value() + enclosure);
}

} // namespace

// Construction and the docks -----------------------------------------------------------------

CTabStack::CTabStack(CTabEnclosure& enclosure, const CRectL& frame, CFlags<unsigned long> options,
                     unsigned long enclosureNumber)
    : CPane(TabStackParent(enclosure), frame, static_cast<uint32_t>(options),
            enclosure.DoesSnap() ? kBind_Sizeable : (kBind_Top | kBind_XSizeable),
            TabStackID(enclosureNumber)),
      fHub(enclosure.GetHub()), fEnclosure(&enclosure), fEnclosureNumber(enclosureNumber) {}

CTabStack::~CTabStack() {
  if (!fTorn)
    CTabStack::DestructPane();
}

void CTabStack::DestructPane() {
  fTorn = true;
  // A dock leaves fDocks before it is deleted, so the list holds no dying dock. Taking them from
  // the end needs no renumbering.
  while (fDocks.Count() > 0)
    delete fDocks.Extract(fDocks.Count() - 1);
  CPane::DestructPane();
}

void CTabStack::ForgetDock(CTabDock* dock) { fDocks.RemoveItem(dock); }

CTabDock* CTabStack::MakeDock(unsigned long i) {
  const CRectL b = Bounds();
  return new CTabDock(*this, CRectL(b.left, b.top, b.right, b.top + kTabStackChrome),
                      CFlags<unsigned long>(kView_Target), i);
}

void CTabStack::RenumberDocks(unsigned long from) {
  for (unsigned long j = from; j < fDocks.Count(); ++j)
    fDocks[j]->SetDockIndex(j);
}

CTabDock* CTabStack::InsertDock(unsigned long i) {
  i = std::min(i, DockCount());
  CTabDock* dock = fDocks.InsertOrDelete(i, MakeDock(i));
  // The new dock was made with number i, so just the docks pushed back need new numbers.
  RenumberDocks(i + 1);
  if (IsInitialized() && !dock->IsInitialized())
    dock->InitializeHierarchy();
  CTabPane* selected = nullptr;
  if (fHub != nullptr)
    for (unsigned long t = 0;; ++t) {
      // Tabs are taken in number order up to the first missing number. The first panel marked
      // selected wins; with none marked, the dock is given a null selection.
      CTabPanel* panel = fHub->TabPanel(fEnclosureNumber, i, t);
      if (panel == nullptr)
        break;
      CTabPane* pane = dock->AppendTab(*panel);
      if (selected == nullptr && panel->IsSelected())
        selected = pane;
    }
  dock->SetSelectedTab(selected);
  return dock;
}

void CTabStack::RemoveDock(unsigned long i) {
  if (i >= DockCount())
    return;
  // Nothing is arranged here, so the remaining docks keep their frames until ArrangeDocks runs.
  delete fDocks.Extract(i);
  RenumberDocks(i);
}

// Limits -------------------------------------------------------------------------------------

bool CTabStack::IsHeightSizeable(const CTabDock& dock) {
  if (dock.IsCollapsed() || dock.SelectedTab() == nullptr)
    return false;
  const CTabPanel* panel = dock.SelectedTab()->Panel();
  // Equal limits mean a fixed height: 96 to 96 is not sizeable, 96 to 300 is.
  return panel != nullptr && panel->MaximumSize().y > panel->MinimumSize().y;
}

// A width must suit all docks at once, so the largest minimum and the smallest maximum count,
// while heights add up. The result depends on the bindings: a dock bound to stretch counts with
// its limits, the others with their present height. A fixed dock of 120 above a stretching one of
// 40 to 300 gives 160 to 420, less one bar each.
bool CTabStack::GetSizeInfo(CPointL& size, CPointL& minimum, CPointL& maximum) const {
  int64_t sw = 0, sh = 0, minW = 0, minH = 0, maxW = kTabStackUnbounded, fixedH = 0;
  int64_t sizeableMax = 0;
  bool result = false;
  for (CTabDock* dock : fDocks) {
    CPointL s, mn, mx;
    result |= dock->GetSizeInfo(s, mn, mx);
    sw = std::max<int64_t>(sw, s.x);
    sh += s.y;
    minW = std::max<int64_t>(minW, mn.x);
    maxW = std::min<int64_t>(maxW, mx.x);
    if (dock->GetBinding() & kBind_YSizeable) {
      minH += mn.y;
      sizeableMax = mx.y;
    } else {
      minH += s.y;
      fixedH += s.y;
    }
  }
  if (minH >= kTabStackBar)
    minH -= kTabStackBar;
  int64_t maxH = kTabStackUnbounded;
  if (sizeableMax < kTabStackUnbounded - fixedH) {
    int64_t m = fixedH + sizeableMax;
    if (m > 6 && m != kTabStackUnbounded)
      m -= kTabStackBar;
    maxH = m == 0 ? kTabStackUnbounded : m;
  }
  // Where the docks' limits contradict each other, the minimum wins.
  maxW = std::max(maxW, minW);
  maxH = std::max(maxH, minH);
  sw = TabStackClamp(sw, minW, maxW);
  sh = TabStackClamp(sh, minH, maxH);
  size = CPointL(sw == 0 ? 206 : TabStackInt(sw), TabStackInt(sh));
  minimum = CPointL(TabStackInt(minW), TabStackInt(minH));
  maximum = CPointL(TabStackInt(maxW), TabStackInt(maxH));
  return result;
}

long CTabStack::GetCommonWidth() const {
  CPointL size, minimum, maximum;
  GetSizeInfo(size, minimum, maximum);
  return size.x;
}

bool CTabStack::SizeableIn(unsigned long from, unsigned long to) const {
  // Without snapping the stack has to fill the enclosure, so a dock that is the only expanded one
  // has no neighbour to trade height with and does not count.
  const bool fixed = fEnclosure == nullptr || !fEnclosure->DoesSnap();
  for (unsigned long j = from; j < to && j < DockCount(); ++j) {
    const CTabDock& dock = *fDocks[j];
    if (!IsHeightSizeable(dock))
      continue;
    if (fixed && dock.IsOnlyExpandedDock())
      continue;
    return true;
  }
  return false;
}

bool CTabStack::SizeableAboveBar(unsigned long bar) const {
  // The range includes the dock that owns the bar. The largest value is passed on as it is,
  // because adding 1 would wrap to 0 and give an empty range.
  return SizeableIn(0, bar == std::numeric_limits<unsigned long>::max() ? bar : bar + 1);
}

bool CTabStack::SizeableBelowBar(unsigned long bar) const {
  return bar < std::numeric_limits<unsigned long>::max() && SizeableIn(bar + 1, DockCount());
}

// Bindings -----------------------------------------------------------------------------------

void CTabStack::SetFreeBindings() {
  for (CTabDock* dock : fDocks)
    dock->SetBinding(kBind_FixedTopLeft);
}

// Dock k takes up changes of the stack's height. With three docks and k = 1, dock 0 holds to the
// top, dock 1 stretches and dock 2 moves with the lower edge. k equal to the count binds them all
// to the top, except a lone empty dock, which stretches.
void CTabStack::SetSizeBindings(unsigned long k) {
  const unsigned long n = DockCount();
  for (unsigned long i = 0; i < n; ++i) {
    CTabDock* dock = fDocks[i];
    uint32_t binding;
    if (n == 1 && dock->IsOnlyDock() && dock->TabCount() == 0)
      binding = kBind_Sizeable;
    else if (i < k)
      binding = kBind_Top | kBind_XSizeable;
    else if (i > k)
      binding = kBind_Bottom | kBind_XSizeable;
    else
      binding = kBind_Sizeable;
    dock->SetBinding(binding);
  }
}

void CTabStack::SetDefaultBindings() {
  const unsigned long n = DockCount();
  // The lowest sizeable dock is the one that stretches; with none, k stays at n.
  unsigned long k = n;
  for (unsigned long i = 0; i < n; ++i)
    if (IsHeightSizeable(*fDocks[i]))
      k = i;
  SetSizeBindings(k);
}

// Arrangement --------------------------------------------------------------------------------

void CTabStack::RecordDockProportions() {
  std::vector<int64_t> heights(fDocks.Count(), 0);
  int64_t total = 0;
  for (unsigned long i = 0; i < fDocks.Count(); ++i) {
    CTabDock* dock = fDocks[i];
    // Collapsed docks keep 0 and take no share. Panel heights of 100 and 300 become 0.25 and 0.75.
    dock->SetProportion(0);
    if (dock->IsCollapsed())
      continue;
    heights[i] = std::max<int64_t>(int64_t(dock->EnclosureView().Height()) - kTabStackChrome, 1);
    total += heights[i];
  }
  if (total <= 0)
    return;
  for (unsigned long i = 0; i < fDocks.Count(); ++i)
    if (!fDocks[i]->IsCollapsed())
      fDocks[i]->SetProportion(static_cast<double>(heights[i]) / static_cast<double>(total));
}

// Shares the enclosure's height by the proportions from RecordDockProportions: the chrome is
// reserved, each dock gets its part within its limits, the difference left by rounding and
// clamping is spread, and the frames are set. A stack with docks needs its enclosure here.
void CTabStack::SnapDocks() {
  const unsigned long n = DockCount();
  if (n == 0) {
    SetViewSize(0, 0);
    return;
  }
  const CPointL e = fEnclosure->EnclosureSize();
  CPointL size, mn, mx;
  GetSizeInfo(size, mn, mx);
  // The enclosure's width wins over the panels' minimum: a column made
  // narrower than its panels still holds them, rather than letting them
  // run past its edge under its neighbour or off the window.
  const int64_t width = std::max<int64_t>(std::min<int64_t>(e.x, mx.x), 0);

  struct Share {
    int64_t height, minimum, maximum;
  };
  std::vector<Share> shares(n);
  int64_t available = int64_t(e.y) + kTabStackBar, sumMin = 0;
  CTabDock* expanding = nullptr;
  int64_t requested = 0;
  for (unsigned long i = 0; i < n; ++i) {
    CTabDock* dock = fDocks[i];
    CPointL s, dmn, dmx;
    dock->GetSizeInfo(s, dmn, dmx);
    shares[i].minimum = int64_t(dmn.y) - kTabStackChrome;
    shares[i].maximum = int64_t(dmx.y) - kTabStackChrome;
    // This stands when the minimums alone fill the available height; the stack may then be higher
    // than the enclosure.
    shares[i].height = shares[i].minimum;
    sumMin += shares[i].minimum;
    available -= kTabStackChrome;
    if (expanding == nullptr && dock->IsExpanding()) {
      expanding = dock;
      requested = std::max<int64_t>(int64_t(dock->EnclosureView().Height()) - kTabStackChrome, 1);
    }
  }
  // An expanding dock asks for its present height and the others give way in proportion. With 400
  // available and 100 requested, q is 0.25; if its old share was 0, two others at 0.5 become 0.375
  // and the sum stays 1. An old share of 1 is excluded because it would divide by zero.
  if (expanding != nullptr && requested < available && expanding->Proportion() < 1.0) {
    const double pOld = expanding->Proportion();
    const double q = static_cast<double>(requested) / static_cast<double>(available);
    for (CTabDock* dock : fDocks)
      dock->SetProportion(dock == expanding ? q : dock->Proportion() * (1 - q) / (1 - pOld));
  }
  if (sumMin < available) {
    int64_t sum = 0;
    for (unsigned long i = 0; i < n; ++i) {
      const auto t = static_cast<int64_t>(
          RoundF(static_cast<double>(available) * fDocks[i]->Proportion()));
      shares[i].height = TabStackClamp(t, shares[i].minimum, shares[i].maximum);
      sum += shares[i].height;
    }
    int64_t remainder = available - sum;
    // Hand out what is left (or take back what is missing) in passes of
    // equal shares among the docks that can still follow.
    unsigned long able = n;
    while (remainder != 0 && able > 0) {
      // With 300 available, proportions of 0.25 and 0.75 and a first minimum of 100, the heights
      // start at 100 and 225, which is 25 too many. The first pass takes 12 from the second dock
      // and the next pass 13, ending at 100 and 200. The floor of 1 keeps small remainders moving.
      const int64_t share = std::max<int64_t>((remainder > 0 ? remainder : -remainder) / able, 1);
      // Counts the docks that can still move after this pass. When all have reached their maximum
      // the loop ends with height left over, and the stack is shorter than the enclosure.
      able = 0;
      for (unsigned long i = 0; i < n && remainder != 0; ++i) {
        Share& s = shares[i];
        if (remainder > 0 && s.height < s.maximum) {
          const int64_t grow = std::min(share, std::min(s.maximum - s.height, remainder));
          s.height += grow;
          remainder -= grow;
          if (s.height < s.maximum)
            ++able;
        } else if (remainder < 0 && s.height > s.minimum) {
          const int64_t shrink = std::min(share, std::min(s.height - s.minimum, -remainder));
          s.height -= shrink;
          remainder += shrink;
          if (s.height > s.minimum)
            ++able;
        }
      }
    }
  }
  const CRectL b = Bounds();
  int64_t y = b.top;
  for (unsigned long i = 0; i < n; ++i) {
    CTabDock* dock = fDocks[i];
    const int64_t h = shares[i].height + kTabStackChrome;
    dock->SetEnclosureView(CRectL(b.left, TabStackInt(y), TabStackInt(b.left + width),
                                  TabStackInt(y + h)));
    dock->SetBinding(kBind_FixedTopLeft);
    if (CTabPane* pane = dock->SelectedTab())
      pane->RecordPanelSize();
    y += h;
  }
  SetViewSize(TabStackInt(width), TabStackInt(y - b.top - kTabStackBar));
}

void CTabStack::ArrangeDocks() {
  if (DockCount() == 0) {
    SetViewSize(0, 0);
    return;
  }
  if (fEnclosure != nullptr && fEnclosure->DoesSnap()) {
    // A snapping enclosure takes its size from the stack, so the docks keep their heights and
    // share one width.
    const int32_t width = static_cast<int32_t>(GetCommonWidth());
    SetRecordPanelResizes(false);
    // Switches the recording back on even when an exception leaves the loop; otherwise the panels
    // would miss later resizes.
    struct Resume {
      CTabStack* stack;
      ~Resume() { stack->SetRecordPanelResizes(true); }
    } resume{this};
    const CRectL b = Bounds();
    int64_t y = b.top;
    for (CTabDock* dock : fDocks) {
      const int32_t h = dock->EnclosureView().Height();
      dock->SetEnclosureView(CRectL(b.left, TabStackInt(y), b.left + width, TabStackInt(y + h)));
      dock->SetBinding(kBind_FixedTopLeft);
      y += h;
    }
    SetViewSize(width, TabStackInt(y - b.top - kTabStackBar));
  } else {
    RecordDockProportions();
    SnapDocks();
  }
  // Both branches leave the docks fixed at the top left, so the one that stretches is chosen again
  // here.
  SetDefaultBindings();
}

// Dragging a bar -----------------------------------------------------------------------------

CTabBarTracker::CTabBarTracker(CTabDock& dock, bool bounded)
    : CTracker(0, dock.GetContext()), fStack(dock.Stack()), fDock(&dock), fBounded(bounded) {}

CTabBarTracker::~CTabBarTracker() {
  try {
    // Covers a drag dropped without TrackEnd; after TrackEnd this does nothing.
    EndResizing();
  } catch (...) {
    // A destructor lets nothing pass; the drag has ended either way.
  }
}

void CTabBarTracker::EndResizing() {
  if (!fResizing)
    return;
  // Cleared first, so that the destructor does not call SetResizing again if it throws.
  fResizing = false;
  if (CWindow* window = fDock->GetWindow())
    window->SetResizing(false);
}

bool CTabBarTracker::TrackBegin() {
  // The heights at the press are kept for the whole drag. TrackChange computes from them and not
  // from the last step, so clamping errors do not build up.
  fDocks.Allocate(fStack->DockCount());
  for (unsigned long i = 0; i < fStack->DockCount(); ++i) {
    CTabDock* dock = fStack->GetDock(i);
    const int32_t h = dock->EnclosureView().Height();
    CPointL s, mn, mx;
    TDockInfo& info = fDocks[i];
    info.current = info.previous = info.start = h;
    if (dock->GetSizeInfo(s, mn, mx)) {
      info.minimum = mn.y;
      info.maximum = mx.y;
    } else {
      info.minimum = info.maximum = h;
    }
  }
  fBelowSizeable = fStack->SizeableBelowBar(fDock->DockIndex());
  fStack->SetFreeBindings();
  fLastDelta = 0;
  if (CWindow* window = fDock->GetWindow()) {
    // Set before the call, so that EndResizing undoes it even if the call throws.
    fResizing = true;
    window->SetResizing(true);
  }
  return true;
}

bool CTabBarTracker::TrackChange(bool, bool) {
  const int64_t delta64 = int64_t(CurrentState().Where().y) - StartClick().Where().y;
  const int32_t delta = TabStackInt(delta64);
  if (delta == fLastDelta)
    return true;
  fLastDelta = delta;
  const long n = static_cast<long>(fDocks.Count());
  const long i = static_cast<long>(fDock->DockIndex());
  bool changed = false;
  const auto place = [&](TDockInfo& d, int64_t wanted) {
    // The height really taken is returned, so that the caller can pass on to the next dock what
    // this one could not absorb.
    const int64_t v = TabStackClamp(wanted, d.minimum, d.maximum);
    d.previous = d.current;
    d.current = TabStackInt(v);
    changed |= d.current != d.previous;
    return v;
  };
  // False for a bounded drag with nothing sizeable below: those docks keep their heights and the
  // stack's height changes instead.
  const bool lowerFollow = !(fBounded && !fBelowSizeable);
  if (delta < 0) {
    int64_t c = -int64_t(delta), taken = 0;
    if (fBounded && fBelowSizeable) {
      int64_t room = 0;
      for (long j = i + 1; j < n; ++j)
        room = std::min<int64_t>(room + (int64_t(fDocks[j].maximum) - fDocks[j].start),
                                 kTabStackUnbounded);
      c = std::min(c, room);
    }
    // Works from the bar upwards. If two docks of 100 have minimums of 60 and 80 and the bar below
    // the second goes up 50, the second gives 20 and the first 30. The loop goes on when c is 0,
    // because a dock shrunk by an earlier step must return to its start.
    for (long j = i; j >= 0; --j) {
      TDockInfo& d = fDocks[j];
      const int64_t v = place(d, d.start - c);
      taken += d.start - v;
      c -= d.start - v;
    }
    if (lowerFollow)
      for (long j = i + 1; j < n; ++j) {
        TDockInfo& d = fDocks[j];
        const int64_t v = place(d, d.start + taken);
        taken -= v - d.start;
      }
  } else {
    int64_t a = delta, grown = 0;
    if (fBounded && fBelowSizeable) {
      int64_t room = 0;
      for (long j = i + 1; j < n; ++j)
        room = std::min<int64_t>(room + (int64_t(fDocks[j].start) - fDocks[j].minimum),
                                 kTabStackUnbounded);
      a = std::min(a, room);
    }
    // Growing also begins at the bar: 30 down with a nearest dock of 100 limited to 120 gives it
    // 20 and leaves 10 for the next one up.
    for (long j = i; j >= 0; --j) {
      TDockInfo& d = fDocks[j];
      const int64_t v = place(d, d.start + a);
      grown += v - d.start;
      a -= v - d.start;
    }
    if (lowerFollow)
      for (long j = i + 1; j < n; ++j) {
        TDockInfo& d = fDocks[j];
        const int64_t v = place(d, d.start - grown);
        grown -= d.start - v;
      }
  }
  if (!changed)
    return true;
  const CRectL b = fStack->Bounds();
  int64_t y = b.top, sum = 0;
  for (long j = 0; j < n; ++j) {
    const TDockInfo& d = fDocks[j];
    fStack->GetDock(static_cast<unsigned long>(j))
        ->SetEnclosureView(CRectL(b.left, TabStackInt(y), b.right, TabStackInt(y + d.current)));
    y += d.current;
    sum += int64_t(d.current) - d.previous;
  }
  CTabEnclosure* enclosure = fStack->Enclosure();
  // The enclosure hears of the net height change after the docks have their frames and before it
  // redraws.
  if (sum != 0 && enclosure != nullptr)
    enclosure->DeltaStack(0, static_cast<long>(sum));
  if (enclosure != nullptr)
    enclosure->UpdateStack();
  if (sum != 0)
    CWindow::UpdateAllWindows();
  return true;
}

void CTabBarTracker::TrackEnd(bool) {
  struct End {
    CTabBarTracker* t;
    ~End() noexcept(false) { t->EndResizing(); }
  } end{this};
  // TrackBegin freed the bindings, so they are chosen again, and the dragged heights become the
  // proportions that a later SnapDocks keeps.
  fStack->SetDefaultBindings();
  fStack->RecordDockProportions();
}

} // namespace Tarvo
