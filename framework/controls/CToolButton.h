//===- framework/controls/CToolButton.h - Tool palettes -------------------===//
//
//   CToolGrid    a grid pane of equal cells that draws the lines around
//                and between them; the cells hold tool buttons
//   CToolButton  a small square custom button bound to a tool (or, as a
//                group button, to whatever tool its group has current) of
//                a tool set found by "tool_set"; it lights while its tool
//                (group) is current and selects it on the mouse-down,
//                without press tracking
//
// Sets, groups and tools are the program's (framework/drawing/CToolSet.h).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CTOOLBUTTON_H
#define FRAMEWORK_CONTROLS_CTOOLBUTTON_H

#include "framework/controls/CCustomButton.h"
#include "framework/controls/CGroupPane.h"
#include "framework/drawing/CToolSet.h"

namespace Tarvo {

enum : int32_t {
  kToolFrame_Normal = 0,
  kToolFrame_LDiv = 1,
  kToolFrame_TDiv = 2,
  kToolFrame_RDiv = 3,
  kToolFrame_BDiv = 4
};

class CToolGrid : public CGridPane {
public:
  CToolGrid(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  /// 1 on every side under Aqua, 2 otherwise, whatever the style.
  static CRectL FrameSize(long toolFrame);
  using CGridPane::FrameSize;
  void Draw(const CRegion& update) override;
  int32_t ToolFrame() const { return fToolFrame; }

private:
  int32_t fToolFrame;
};

class CToolButton : public CCustomButton, public CToolSetMember {
public:
  CToolButton(CView& parent, CExpressView& layout);
  CToolButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              CObjID setID);
  ~CToolButton() override;
  static CViewBuilderBase* GetBuilder();

  void Draw(const CRegion& update) override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }
  bool MultiClick(const CMouseClick& click, uint32_t count) override;
  void DestructPane() override;
  void ButtonClicked() override;

  void VoidSet(CToolSet* set) override;
  virtual bool IsGroupButton() const { return fGroup != nullptr && fTool == nullptr; }
  virtual bool IsToolButton() const { return fGroup != nullptr && fTool != nullptr; }
  virtual CToolSet* GetSet() const { return fSet; }
  virtual CToolGroup* GetGroup() const { return fGroup; }
  /// The tool, else the group's current tool, else null.
  virtual CTool* GetTool() const;
  virtual const CIconSet* GetIcon() const;
  void UpdateSelection(CToolGroup* group, CTool* tool, bool redrawNow) override;
  virtual void UpdateValue(bool redrawNow);
  virtual void DrawNormal(bool rollover);
  virtual void DrawSelected(bool rollover);
  virtual void DrawDisabled(const CRegion& update);

private:
  void Join(CObjID setID);

  CToolSet* fSet = nullptr;
  CToolGroup* fGroup = nullptr;
  CTool* fTool = nullptr;
};

} // namespace Tarvo

#endif
