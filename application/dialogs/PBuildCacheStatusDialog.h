//===- application/dialogs/PBuildCacheStatusDialog.h - Cache build status ===//
//
// PBuildCacheStatusDialog is the small modeless window that follows the
// operator building the cache of a folder tree: the operator's progress
// text ("Caching: " until the first report), "Processed Files: " with the
// count, and Stop. It asks nothing and shows no errors. It opens after
// its delay (0: as SetOperator is called), reopens where the user left it
// unless that place is on no monitor any more (the preference
// "BuildCacheStatusDialog"), and asks the application (OperationDialogs.h)
// to delete it once the operator has completed or was cancelled.
//
// The operator's reports arrive through the window's callback as node
// messages; the statuses are read from the operator when one is handled.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PBUILDCACHESTATUSDIALOG_H
#define APPLICATION_DIALOGS_PBUILDCACHESTATUSDIALOG_H

#include <memory>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"
#include "framework/windows/CWindow.h"

namespace KelvraCore {
class Operator;
} // namespace KelvraCore

namespace Tarvo {
class CStaticText;
} // namespace Tarvo

namespace KelvraUI {

class NodeNoticeLink;

class PBuildCacheStatusDialog : public Tarvo::CWindow {
public:
  /// 340 x 100; delay in seconds.
  PBuildCacheStatusDialog(Tarvo::CExecutable* owner, double delay, bool waitCursor);
  ~PBuildCacheStatusDialog() override;

  /// Restores the stored place, then shows.
  void Show() override;
  /// Stores the place, then hides.
  void Hide() override;
  Tarvo::CPushButton* GetCancelButton() const override { return fStop; }
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  void DoBuild() override;
  void DoDispose() override;

  virtual KelvraCore::CallbackRef GetCallback() const;
  bool HandleOther(const Tarvo::CMessage& msg) override;
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  /// Opens the window once the delay has passed; whether it is open.
  virtual bool CheckOpen();
  void SetOperator(const boost::shared_ptr<KelvraCore::Operator>& op);

  // State
  const boost::shared_ptr<KelvraCore::Operator>& GetOperator() const { return fOperator; }
  Tarvo::CStaticText* FirstLabel() const { return fFirst; }
  Tarvo::CStaticText* SecondLabel() const { return fSecond; }
  bool StopRequested() const { return fStopRequested; }
  bool ClosePosted() const { return fClosePosted; }

private:
  void PostClose();
  void StoreBounds();

  Tarvo::CStaticText* fFirst = nullptr;
  Tarvo::CStaticText* fSecond = nullptr;
  Tarvo::CPushButton* fStop = nullptr;
  Tarvo::CString fCachingLabel;
  Tarvo::CString fProcessedLabel;
  Tarvo::CSystemTime fStartTime;
  double fDelay;
  bool fWaitCursor;
  bool fStopRequested = false;
  std::unique_ptr<NodeNoticeLink> fCallback;
  boost::shared_ptr<KelvraCore::Operator> fOperator;
  bool fClosePosted = false;
};

/// Makes the window (delay 0, no wait cursor) and adds it to the
/// application's build-cache dialogs.
PBuildCacheStatusDialog* MakeBuildCacheStatusDialog();

} // namespace KelvraUI

#endif
