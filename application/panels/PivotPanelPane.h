//===- application/panels/PivotPanelPane.h - One panel of the inspector ---===//
//
// The inspector view of a browser window shows one PivotPanelPane for each
// registered panel that applies to the inspected node, stacked in the
// panels' order. A pane draws a header with the panel's title and a flyout
// button, and below it the panel's panelettes, each under a bar with its
// title. Its flyout menu sets the size of the thumbnails of this pane's
// Thumbnail panelettes (Small 64, Medium 128, Large 256 pixels; Medium at
// first, not saved) and carries the items scripts attach to the menu's
// identifier.
//
// A cache notice about the inspected node (anything but its icon, badges,
// thumbnail, preview, full size image or raw settings) clears the cached
// titles and asks the inspector view for a refresh with a
// "kNoteRefreshPanels" note; the view then rebuilds its panes once.
//
// PivotPanelHost is what the pane asks of the inspector view: its node,
// its window's document, layout requests and the images of its header
// (without an image the pane draws a plain stand-in of its size).
//
// Owns its panelettes and its flyout menu (rebuilt on every use). Main
// thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PIVOTPANELPANE_H
#define APPLICATION_PANELS_PIVOTPANELPANE_H

#include <cstdint>
#include <list>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "application/panels/LivenessToken.h"
#include "application/panels/PanelRegistry.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CPane.h"

namespace KelvraUI {

class BrowserDocument;
class Draw2DImage;
class Panelette;
class ScriptServices;

/// What a panel pane asks of the inspector view that holds it.
class PivotPanelHost {
public:
  virtual ~PivotPanelHost() = default;
  /// The inspector view itself: the panes' parent, and the messenger their
  /// refresh notes reach.
  virtual Tarvo::CView& HostView() = 0;
  virtual boost::shared_ptr<KelvraCore::KelvraNode> InspectedNode() const = 0;
  /// The document of the browser window; null in any other window.
  virtual BrowserDocument* Document() const = 0;
  /// Flag 0: the panes' contents changed; 1: lay the panelettes out again.
  virtual void RequestLayout(int32_t flag) = 0;
  /// A pane lays its panelettes out while either of the two lowest bits is
  /// set.
  virtual int32_t LayoutState() const = 0;
  virtual int32_t MinPanelWidth() const = 0;
  /// The image of the set by index (0 to 8); null when there is none.
  virtual const Draw2DImage* PanelImage(int32_t index) const {
    (void)index;
    return nullptr;
  }
};

/// The flyout menu of one panel pane.
class PivotPanelFlyoutMenu : public Tarvo::CMenu {
public:
  PivotPanelFlyoutMenu(const PanelModel& panel);
  ~PivotPanelFlyoutMenu() override;
};

class PivotPanelPane : public Tarvo::CPane {
public:
  enum ThumbnailSize : int32_t { kSmall = 0, kMedium = 1, kLarge = 2 };

  PivotPanelPane(PivotPanelHost& host, const PanelModelRef& model, Tarvo::CObjID id);
  ~PivotPanelPane() override;

  void SetModel(const PanelModelRef& model) { fModel = model; }
  const PanelModelRef& Model() const { return fModel; }
  /// Clears the title and moves the node callback to the new node.
  void SetNode(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  const boost::shared_ptr<KelvraCore::KelvraNode>& Node() const { return fNode; }
  void ClearPanelettes();
  void RebuildPanelettes();
  /// Lays the panelettes out from x = 4 to the width less 4.
  void LayoutPanelettes();
  /// Left, top and right from the view; the height is the content's.
  void SetFrame(const Tarvo::CRectL& rect);
  int32_t GetHeaderHeight();
  bool HasThumbnailPanelette() const;
  /// A new flyout menu (the previous one is deleted); null without a model.
  PivotPanelFlyoutMenu* GetFlyoutMenu();
  int32_t GetThumbnailSize() const { return fThumbnailSize; }
  void SetThumbnailSize(int32_t size) { fThumbnailSize = size; }
  const std::list<Panelette*>& Panelettes() const { return fPanelettes; }
  PivotPanelHost& Host() const { return fHost; }
  /// The script services of the host's document; ones that run nothing
  /// outside a browser window.
  ScriptServices& Scripts() const;
  const Tarvo::CRectL& FlyoutButtonRect() const { return fFlyoutButtonRect; }
  bool IsRefreshPending() const { return fRefreshPending; }
  void SetRefreshPending() { fRefreshPending = true; }
  /// Whether the flyout button shows: a Thumbnail panelette, or more than
  /// three items in the menu.
  bool ShowsFlyoutButton();

  // Views -----------------------------------------------------------------------------------
  void InitializeView() override {}
  void AdjustView(const Tarvo::CRectL& delta) override;
  void ChangeEnclosureView(const Tarvo::CRectL& delta) override;
  Tarvo::CPointL GetMinSize() const override;
  void Draw(const Tarvo::CRegion& region) override;
  void Click(const Tarvo::CMouseClick& click) override;

  // Messages --------------------------------------------------------------------------------
  bool HandleOther(const Tarvo::CMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

private:
  /// Height of the image by index, or its stand-in's.
  int32_t ImageHeight(int32_t index) const;
  int32_t ImageWidth(int32_t index) const;

  PivotPanelHost& fHost;
  int32_t fTitleRight = 0;
  int32_t fCapWidth = 0;
  int32_t fHeaderHeight = 0;
  std::unique_ptr<PivotPanelFlyoutMenu> fFlyoutMenu;
  NodeNoticeLink fNodeCallback;
  int32_t fContentHeight = 0;
  PanelModelRef fModel;
  int32_t fHeaderTotal = 0;
  std::list<Panelette*> fPanelettes;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  bool fRefreshPending = false;
  Tarvo::CString fTitle;
  int32_t fThumbnailSize = kMedium;
  Tarvo::CRectL fFlyoutButtonRect;
  bool fLayingOut = false;
};

} // namespace KelvraUI

#endif // APPLICATION_PANELS_PIVOTPANELPANE_H
