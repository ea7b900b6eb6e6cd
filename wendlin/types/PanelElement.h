//===- wendlin/types/PanelElement.h - Panels, tabbed panels and tabs ------===//
//
// PanelElement serves four element types: "panel" (a bordered container
// with a title), "tabbedpanel" (shows one of its "panel" and "tab" children
// at a time), "tab" (a page of a tabbed panel) and, inside a workspace's
// window, the workspace's tabs and documents. The type decides which groups
// the panel carries beyond the ones all panels share; a change of type
// swaps them. A tabbed panel's first tab becomes its selection.
//
// For scripts written for the old panel coordinates (the compatibility
// switch "wn1PanelCoordinates"), a panel guesses from its children's bounds
// whether they count from its outer edge, unless it or its window says so
// in its creation properties. Main thread only.
//
// Inside a workspace's window (a container of class "Workspace") a "tab"
// or "document" is a focus-cycle root whose "visible" lives in its widget;
// a document holds its widget's status bar, with its place, size, state
// and showing fixed, from when its widgets are made until its type changes
// or it goes. One made with the creation property locator "deferred" gets
// no widget when the window makes its widgets.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_PANELELEMENT_H
#define WENDLIN_TYPES_PANELELEMENT_H

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

class ChildnameProperties;
class TabbedPanelProperties;
class TabCommonProperties;
class ImageProperties;
class WorkspaceTabProperties;
class WorkspaceDocumentProperties;

/// Border styles the panel widget maps "borderStyle" through; ended by an
/// empty row.
struct BorderStyle {
  const char* name;
  int32_t code;
};
extern const BorderStyle kBorderStyles[];

class PanelElement : public ElementBase {
public:
  explicit PanelElement(WidgetCreator creator);
  PanelElement(ElementBase* parent, const NbCore::String& typeName, const NbCore::Array& arguments);

  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// The members of the type's own groups come before the shared ones.
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  void setTypeName(const NbCore::String& typeName) override;
  int32_t initializeChildren(NbCore::Error* error) override;
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  void adjustSize(int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) override;
  void initializeProperties() override;
  /// A tabbed panel takes exactly "panel" and "tab".
  bool isGenericType(const NbCore::String& type) const override;
  void insertChild(ElementBase* child, int32_t index) override;

  /// Once: the layout, the first size, the values to the widget.
  virtual int32_t preparePanel(NbCore::Error* error);
  /// A document's status bar from its widget: -33 (thrown) without one.
  virtual int32_t attachStatusBar();
  virtual void detachStatusBar();
  virtual void selectIfNone(ElementBase* child);
  /// Whether the compatibility switch is on; reads the panel's (else its
  /// window's) own choice.
  virtual bool readPanelCoordinatesMode();
  virtual bool usesOldPanelCoordinates();
  virtual bool childrenSuggestOldPanelCoordinates();

  const NbCore::String& panelType() const { return fType; }
  bool isTabbed() const { return fTabbedPanelGroup != nullptr; }
  ElementBase* statusBar() const { return fStatusBar; }

protected:
  ~PanelElement() override;

private:
  void initPanelComponents();
  /// The type's own group that serves id, before the shared ones.
  NbCore::LiveComponent* ownGroupFor(uint32_t id) const;

  NbCore::String fType;
  bool fFrameSizeQueried = false;
  bool fPanelCoordinatesCompat = false;
  int32_t fPanelCoordinatesMode = 0;
  bool fPrepared = false;
  bool fHasTabbedShared = false;
  ChildnameProperties* fChildNameGroup = nullptr;
  TabbedPanelProperties* fTabbedPanelGroup = nullptr;
  TabCommonProperties* fTabGroup = nullptr;
  ImageProperties* fImageGroup = nullptr;
  WorkspaceTabProperties* fWorkspaceTabGroup = nullptr;
  WorkspaceDocumentProperties* fWorkspaceDocumentGroup = nullptr;
  /// One reference.
  ElementBase* fStatusBar = nullptr;
};

} // namespace Wendlin

#endif
