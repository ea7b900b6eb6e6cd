//===- application/browser/BrowserWorkspace.cpp ---------------------------===//
#include "application/browser/BrowserWorkspace.h"

#include <initializer_list>

namespace KelvraUI {
namespace {

using Hub = BrowserWorkspace::Hub;
using Hubset = BrowserWorkspace::Hubset;
using Tab = BrowserWorkspace::Tab;
using Tarvo::CString;

/// One stack of a built-in: its height and panels, "!" in front of a name
/// marking a panel that is not the front one.
struct StackSpec {
  // Heights are fractions of the window's height, which FillStack turns into pixels: 0.25 in a
  // window 800 high gives a dock of 200.
  float height;
  std::initializer_list<const char*> panels;
};

// Builds the column from the tabs up and takes both counts from the finished lists, so they agree
// with the vectors that PlaceColumn walks. widthInPixels stays at -1, which makes ApplyColumns
// work from the fraction. An empty stacks list gives hubCount 0, for which FillStack still appends
// one dock.
std::shared_ptr<Hubset> Column(int32_t position, float width, bool visible,
                               std::initializer_list<StackSpec> stacks) {
  auto column = std::make_shared<Hubset>();
  column->position = position;
  column->width = width;
  column->widthInPixels = -1;
  column->visible = visible;
  for (const StackSpec& spec : stacks) {
    auto hub = std::make_shared<Hub>();
    hub->height = spec.height;
    for (const char* panel : spec.panels) {
      auto tab = std::make_shared<Tab>();
      // "!keywordsTab" is stored as "keywordsTab" with selected false, "metadataTab" is kept whole
      // with selected true. The mark has to go here because PlaceColumn looks the panel up by this
      // name.
      const bool front = panel[0] != '!';
      tab->name = CString(front ? panel : panel + 1);
      tab->selected = front;
      hub->tabs.push_back(tab);
    }
    hub->tabCount = static_cast<uint32_t>(hub->tabs.size());
    column->hubs.push_back(hub);
  }
  column->hubCount = static_cast<uint32_t>(column->hubs.size());
  return column;
}

/// The values every built-in shares, then its own.
void FillCommon(WorkspaceSettings& r, const char* name, int32_t key, bool visible, uint32_t size,
                int32_t viewMode, int32_t orientation) {
  // Starting from a default record drops whatever r held, columns included, so this call has to
  // come before hubsets is assigned. hasSort, hasBounds and gridLock keep their default of false.
  r = WorkspaceSettings();
  r.name = CString(name);
  r.version = BrowserWorkspace::kBuiltInVersion;
  r.visible = visible;
  r.keyIndex = key;
  r.thumbnailSize = size;
  r.viewMode = viewMode;
  r.orientation = orientation;
  r.showPathBar = true;
  r.showRejects = true;
  r.showFolders = true;
  // The first criterion is stored but not applied: with hasSort false, ApplyRecord leaves the
  // window's sort alone. An empty list leaves the default criterion.
  const std::vector<SortCriterion>& criteria = GetSortCriteria(false);
  if (!criteria.empty())
    r.sort = criteria.front();
  // headerFields stays empty, so the call this flag causes in ApplyRecord returns early and the
  // list view keeps its columns.
  r.useListSettings = true;
}

/// The left column that Essentials, Filmstrip and Preview share.
std::shared_ptr<Hubset> BrowsingColumn() {
  return Column(0, 0.2f, true,
                {{0.4f, {"favoritesTab", "foldersTab"}},
                 {0.6f, {"filterTab", "collectionTab", "publishTab"}}});
}

} // namespace

// Null entries are skipped, and the walk goes on after a match so that a later column wins. The
// result is the record's own column, not a copy: a change made through it shows in every record
// that shares it.
std::shared_ptr<Hubset> FindHubset(const WorkspaceSettings& record, int32_t position) {
  std::shared_ptr<Hubset> found;
  for (const auto& column : record.hubsets)
    if (column && column->position == position)
      found = column;
  return found;
}

// Construction -------------------------------------------------------------------------------

BrowserWorkspace::BrowserWorkspace() : fRecords(1) { FillEssentials(fRecords[0]); }

// The Fill operations are virtual, but during construction they run this class's versions,
// whatever a derived class overrides.
BrowserWorkspace::BrowserWorkspace(int32_t builtIn) : fRecords(1) {
  WorkspaceSettings& r = fRecords[0];
  switch (builtIn) {
  case kEssentials: FillEssentials(r); break;
  case kFilmstrip: FillFilmstrip(r); break;
  case kMetadata: FillMetadata(r); break;
  case kKeywords: FillKeywords(r); break;
  case kPreview: FillPreview(r); break;
  case kLightTable: FillLightTable(r); break;
  case kFolders: FillFolders(r); break;
  case kCompact: FillCompact(r); break;
  default: break;
  }
}

// These are defaulted here because inside the class WorkspaceSettings is only declared, and a
// vector of an incomplete type can't be copied or destroyed.
BrowserWorkspace::BrowserWorkspace(const BrowserWorkspace&) = default;
BrowserWorkspace& BrowserWorkspace::operator=(const BrowserWorkspace&) = default;
BrowserWorkspace::~BrowserWorkspace() = default;

// Names and keys -----------------------------------------------------------------------------

CString BrowserWorkspace::GetName() const {
  return fRecords.empty() ? CString() : fRecords[0].name;
}
CString BrowserWorkspace::GetDisplayName() const { return GetName(); }
int32_t BrowserWorkspace::GetKeyIndex() const {
  return fRecords.empty() ? kNoKey : fRecords[0].keyIndex;
}
bool BrowserWorkspace::HasKeyCommand() const { return GetKeyIndex() != kNoKey; }
int32_t BrowserWorkspace::GetKeyCode() const {
  const int32_t key = GetKeyIndex();
  // Index 4 gives 104; kNoKey (13) lies outside the range and gives 0.
  return key >= 0 && key <= 11 ? 100 + key : 0;
}
bool BrowserWorkspace::IsVisible() const { return !fRecords.empty() && fRecords[0].visible; }

// Built-in layouts ---------------------------------------------------------------------------

void BrowserWorkspace::FillEssentials(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Essentials=Essentials", 0, true, 72, 0, 2);
  // The right column's 0.8 places its bar from the left edge: in a window 1000 wide the bar stands
  // at 800, which leaves the column about the last fifth.
  r.hubsets = {BrowsingColumn(), Column(1, 0, true, {{1.0f, {"contentTab"}}}),
               Column(2, 0.8f, true,
                      {{0.4f, {"cinemaPreviewTab"}}, {0.6f, {"metadataTab", "keywordsTab"}}})};
}

void BrowserWorkspace::FillLightTable(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/LightTable=Light Table", 1, true, 128, 0, 1);
  // Both side columns are closed yet carry panels and widths. ApplyColumns still places the panels
  // and gives the closed bars the location at which they reopen.
  r.hubsets = {Column(0, 0.2f, false, {{0.5f, {"favoritesTab"}}, {0.5f, {"foldersTab"}}}),
               Column(1, 0, true, {{0.25f, {"contentTab"}}}),
               Column(2, 0.8f, false,
                      {{0.5f, {"metadataTab", "!keywordsTab"}}, {0.5f, {"cinemaPreviewTab"}}})};
}

void BrowserWorkspace::FillFolders(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Navigator=Folders", 2, true, 160, 0, 2);
  // The right fraction is smaller than the left one, so ApplyColumns replaces it: at a width of
  // 1000 the left bar gets 250, the right one would get 200 and is put at 350 instead. Metadata
  // and Keywords use the same pair.
  r.hubsets = {Column(0, 0.25f, true,
                      {{0.33f, {"favoritesTab", "publishTab"}}, {0.67f, {"foldersTab"}}}),
               Column(1, 0, true, {{0.25f, {"contentTab"}}}), Column(2, 0.2f, false, {})};
}

void BrowserWorkspace::FillMetadata(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Metadata=Metadata", 3, true, 40, 2, 2);
  r.hubsets = {Column(0, 0.25f, true,
                      {{0.33f, {"favoritesTab"}},
                       {0.67f, {"metadataTab", "filterTab", "publishTab"}}}),
               Column(1, 0, true, {{0.25f, {"contentTab"}}}), Column(2, 0.2f, false, {})};
}

void BrowserWorkspace::FillKeywords(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Keywords=Keywords", kNoKey, true, 128, 1, 2);
  r.hubsets = {Column(0, 0.25f, true,
                      {{0.33f, {"favoritesTab"}},
                       {0.67f, {"keywordsTab", "filterTab", "publishTab"}}}),
               Column(1, 0, true, {{0.25f, {"contentTab"}}}), Column(2, 0.2f, false, {})};
}

void BrowserWorkspace::FillFilmstrip(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Horizontal=Filmstrip", 4, true, 60, 0, 2);
  r.hubsets = {BrowsingColumn(),
               Column(1, 0, true, {{0.77f, {"cinemaPreviewTab"}}, {0.23f, {"contentTab"}}}),
               Column(2, 0.2f, false, {})};
}

void BrowserWorkspace::FillPreview(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Preview=Preview", 5, true, 100, 0, 2);
  r.hubsets = {BrowsingColumn(), Column(1, 0, true, {{1.0f, {"contentTab"}}}),
               Column(2, 0.3f, true, {{1.0f, {"cinemaPreviewTab"}}})};
}

void BrowserWorkspace::FillCompact(WorkspaceSettings& r) {
  FillCommon(r, "$$$/Kelvra/Workspace/Compact=Compact Mode Workspace", kNoKey, false, 80, 0, 1);
  // Only the content panel is placed; the closed side bars get location 0 and the full width. With
  // visible false, IsVisible reports false for this layout.
  r.hubsets = {Column(0, 0, false, {}), Column(1, 0, true, {{1.0f, {"contentTab"}}}),
               Column(2, 1.0f, false, {})};
}

} // namespace KelvraUI
