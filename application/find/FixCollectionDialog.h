//===- application/find/FixCollectionDialog.h - Finding missing members ---===//
//
// The dialog of a hand-made collection's missing members, built from
// "FixCollectionDialog.yvo": it names one missing file at a time and lets
// the user give its new place (typed or chosen with Browse), take it out
// of the collection (Remove), or leave it (Skip). A new place is followed
// in every hand-made collection, and the collection itself follows the
// other missing files of the same folder, which then need no asking.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_FIXCOLLECTIONDIALOG_H
#define APPLICATION_FIND_FIXCOLLECTIONDIALOG_H

#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CPushButton;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraCore {
class ArbitraryCollectionModel;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;

class FixCollectionDialog : public Tarvo::CDialog {
public:
  FixCollectionDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  /// The builder registered under "FixCollectionDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;

  /// The collection whose missing members the dialog goes through; false
  /// when it misses none.
  bool SetCollection(const KelvraCore::KelvraNodeRef& collection);
  /// The missing member asked about now; empty once all were seen.
  const Tarvo::CString& Current() const { return fCurrent; }

  /// The missing member is at path: followed in every collection. False
  /// (and nothing changed) when no file is there.
  bool Relocate(const Tarvo::CString& path);
  /// Takes the missing member out of the collection.
  void Remove();
  /// Goes on to the next missing member; closes after the last.
  void Skip();

private:
  void ShowCurrent();
  void Next();

  boost::shared_ptr<KelvraCore::ArbitraryCollectionModel> fModel;
  std::vector<Tarvo::CString> fSkipped;
  Tarvo::CString fCurrent;
};

/// Runs the dialog on the hand-made collection the window shows; false
/// when it shows none or the collection misses no file.
bool RunFixCollectionDialog(BrowserWindow* window);

} // namespace KelvraUI

#endif
