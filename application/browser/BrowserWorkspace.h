//===- application/browser/BrowserWorkspace.h - Named window layouts ------===//
//
// A workspace is a named layout for one browser window, or for the group of
// windows that a document opened together: one WorkspaceSettings record per
// window (index = the window's place in its group). A record says which
// panels stand in which of the window's three columns and stacks, how wide
// the side columns and how tall the stacks are, the content pane's view
// mode, thumbnail size, orientation, view filters and grid lock, the path
// bar, and optionally a sort, the list-view columns and the window bounds.
//
// BrowserWorkspace builds the eight built-in layouts, applies a workspace to
// a window or window group and captures windows back into itself.
// XmlWorkspace (XmlWorkspace.h) keeps one in a ".workspace" file.
//
//   sharing     copying a record copies the shared pointers of its columns,
//               so every copy of a record sees the same column, stack and
//               tab objects; the only later change to them is the hub count
//               that placing a column writes while applying.
//   columns     every record has a column for each of the positions 0, 1
//               and 2 (left, centre, right); of several with one position
//               the last counts.
//   keys        key index 0 to 11 stands for F1 to F12, 13 for none.
//
// Virtual operations are declared in their fixed order; nothing depends on
// it. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERWORKSPACE_H
#define APPLICATION_BROWSER_BROWSERWORKSPACE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/shell/SortCriteria.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CSizeBar;
}

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;
class SynchronizedWindowGroup;
class WorkspaceServices;
struct WorkspaceSettings;

class BrowserWorkspace {
public:
  /// One panel of a stack: the panel's internal name ("foldersTab") and
  /// whether it is the stack's front panel.
  struct Tab {
    Tarvo::CString name;
    bool selected = false;
  };
  /// One stack (tab dock) of a column.
  struct Hub {
    /// Tabs in use; tabs past it are ignored.
    uint32_t tabCount = 0;
    std::vector<std::shared_ptr<Tab>> tabs;
    /// The dock's height as a fraction of the window's height.
    float height = 0;
  };
  /// One panel column.
  struct Hubset {
    /// Stacks in use; stacks past it are ignored.
    uint32_t hubCount = 0;
    std::vector<std::shared_ptr<Hub>> hubs;
    /// The column's size bar as a fraction of the window width (the right
    /// bar too is measured from the left edge); 0 for the centre.
    float width = 0;
    /// -1: use the fraction; else the left bar's location in pixels, or the
    /// right bar's distance from the window's right edge.
    int32_t widthInPixels = -1;
    bool visible = false;
    /// 0 left, 1 centre, 2 right.
    int32_t position = 0;
  };

  /// Built-in numbers.
  enum : int32_t {
    kEssentials = 0,
    kFilmstrip = 1,
    kMetadata = 2,
    kKeywords = 3,
    kPreview = 4,
    kLightTable = 5,
    kFolders = 6,
    kCompact = 7,
  };
  static constexpr int32_t kNoKey = 13;
  static constexpr uint32_t kBuiltInVersion = 201;

  /// One record, filled as Essentials.
  BrowserWorkspace();
  /// One record filled as built-in number 0 to 7; another number leaves
  /// the record as a default-constructed one.
  explicit BrowserWorkspace(int32_t builtIn);
  BrowserWorkspace(const BrowserWorkspace&);
  BrowserWorkspace& operator=(const BrowserWorkspace&);
  virtual ~BrowserWorkspace();

  /// Record i to window i of the group; false without a group or when the
  /// group's window count is not the record count.
  virtual bool ApplyToWindowGroup(SynchronizedWindowGroup* group, bool applyFilters,
                                  bool usePreferenceBounds);
  /// The record of the document's window's place in its group (0 when out
  /// of range) to its window; false without a record or a document.
  virtual bool Apply(BrowserDocument* document, bool applyFilters, bool usePreferenceBounds);
  /// Replaces the records with the layout of the document's windows;
  /// whether every window could be captured.
  virtual bool Capture(BrowserDocument* document);
  virtual Tarvo::CString GetName() const;
  virtual Tarvo::CString GetDisplayName() const;
  virtual bool HasKeyCommand() const;
  virtual int32_t GetKeyIndex() const;
  /// 100 + the key index for F1 to F12 (the framework's key codes), else 0.
  virtual int32_t GetKeyCode() const;
  virtual void FillEssentials(WorkspaceSettings& record);
  virtual void FillLightTable(WorkspaceSettings& record);
  virtual void FillFolders(WorkspaceSettings& record);
  virtual void FillMetadata(WorkspaceSettings& record);
  virtual void FillKeywords(WorkspaceSettings& record);
  virtual void FillFilmstrip(WorkspaceSettings& record);
  virtual void FillPreview(WorkspaceSettings& record);
  virtual void FillCompact(WorkspaceSettings& record);

  bool IsVisible() const;
  std::vector<WorkspaceSettings>& Records() { return fRecords; }
  const std::vector<WorkspaceSettings>& Records() const { return fRecords; }

  /// Applies one record to the document's window (the records of this
  /// workspace become the window's current workspace).
  bool ApplyRecord(BrowserDocument* document, WorkspaceSettings record, bool applyFilters,
                   bool usePreferenceBounds);
  /// Appends the layout of the window, starting from base; false (nothing
  /// appended) without a window, adapter, document, content pane or
  /// list-view header.
  bool CaptureWindow(BrowserWindow* window, const WorkspaceSettings& base);

protected:
  std::vector<WorkspaceSettings> fRecords;
};

/// The layout of one window; a value copied whole.
struct WorkspaceSettings {
  /// A localisable-string key for the built-ins.
  Tarvo::CString name;
  uint32_t version = 0;
  bool visible = false;
  int32_t keyIndex = 0;
  uint32_t thumbnailSize = 0;
  /// 0 thumbnails, 1 details, 2 list.
  int32_t viewMode = 0;
  /// 0 horizontal, 1 vertical, 2 automatic.
  int32_t orientation = 0;
  bool showPathBar = false;
  bool gridLock = false;
  bool thumbnailsOnly = false;
  bool showRejects = false;
  bool showHidden = false;
  bool showFolders = false;
  bool hasSort = false;
  bool useListSettings = false;
  /// Only the key is written to files and used on apply.
  SortCriterion sort;
  bool sortReversed = false;
  bool hasBounds = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool maximized = false;
  std::vector<Tarvo::CString> headerFields;
  /// Widths in pixels as decimal text, one per header field.
  std::vector<Tarvo::CString> headerWidths;
  std::vector<std::shared_ptr<BrowserWorkspace::Hubset>> hubsets;
};

/// The last column of the record with that position; null for none.
std::shared_ptr<BrowserWorkspace::Hubset> FindHubset(const WorkspaceSettings& record,
                                                     int32_t position);

/// Where a side column's size bar stands when its column reopens (its
/// location while open).
long GetSizeBarRestoreLocation(const Tarvo::CSizeBar& bar);
/// Sets that place for a closed column; an open one is left alone.
void SetSizeBarRestoreLocation(Tarvo::CSizeBar& bar, long location);

/// The workspaces of the application's lists: built-ins made by number,
/// stored ones read from their files. The program hands them to the
/// application.
WorkspaceServices& GetBrowserWorkspaces();

} // namespace KelvraUI

#endif
