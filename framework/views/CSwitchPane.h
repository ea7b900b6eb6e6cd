//===- framework/views/CSwitchPane.h - Panes that show one of their cases -===//
//
// A switch pane shows exactly one of several alternative contents, its
// case-pane children, and hides the others, like the pages of a tab view.
// Cases are the case-pane children in child order (other children do not
// count); a case's position counts them from 1, and a case index (what
// callers use) maps to a position through IndexToPosition, the identity
// here. Position and index 0 stand for no case. A case is known by its
// view ID. Hidden cases keep their state; switching only shows and hides,
// and sends no notice.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CSWITCHPANE_H
#define FRAMEWORK_VIEWS_CSWITCHPANE_H

#include "framework/text/CString.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CExpressView;

class CCasePane : public CPane {
public:
  /// From a layout: the pane properties and the localised "title".
  CCasePane(CView& parent, CExpressView& view);
  /// The title is localised ("$$$/..." keys become their text).
  CCasePane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
            const CString& title);

  static CViewBuilderBase* GetBuilder();

  CString Title() const {
    CString t;
    GetTitle(t);
    return t;
  }
  virtual void GetTitle(CString& out) const { out = fTitle; }
  /// Stored as given, not localised again.
  virtual void SetTitle(const CString& title) { fTitle = title; }

private:
  CString fTitle;
};

class CSwitchPane : public CPane {
public:
  /// From a layout: the pane properties and the current case "case_id".
  CSwitchPane(CView& parent, CExpressView& view);
  CSwitchPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              CObjID caseID);

  static CViewBuilderBase* GetBuilder();

  /// After the tree is built, shows exactly the current case.
  void InitializeView() override;

  virtual CObjID CaseIndexToID(unsigned long index) const;
  virtual unsigned long CaseIDToIndex(CObjID id) const;
  virtual unsigned long GetCaseCount() const;
  virtual CCasePane* GetCaseByPosition(unsigned long position) const;
  virtual CCasePane* GetCaseByIndex(unsigned long index) const;
  virtual CCasePane* GetCaseByID(CObjID id) const;
  virtual CCasePane* GetCasePane() const { return GetCaseByID(fCaseID); }
  virtual CObjID GetCaseID() const { return fCaseID; }
  /// Shows every case with that (non-null) ID and hides all others.
  virtual void SetCaseID(CObjID id);
  virtual unsigned long GetCaseIndex() const { return CaseIDToIndex(fCaseID); }
  /// Shows the case at the index (0: none) and hides all others.
  virtual void SetCaseIndex(unsigned long index);
  virtual unsigned long PositionToIndex(unsigned long position) const { return position; }
  virtual unsigned long IndexToPosition(unsigned long index) const { return index; }

private:
  CObjID fCaseID;
};

} // namespace Tarvo

#endif
