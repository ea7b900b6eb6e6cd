//===- application/dialogs/PreferencesScriptList.h - Start-up script rows --===//
//
// The preferences' list of start-up scripts: one row per script of the
// three start-up folders (subfolders included), with a box that switches
// the script on or off for the next launch. Of the shared start-up folder
// (the first) only the scripts inside its subfolders are listed. Rows are
// ordered by title, else by key, with the locale's collation; equal texts
// keep the order in which the folders were scanned. A script's key is its
// file's root name, as the start-up runner knows it; two scripts of one
// name in two folders are two rows toggling the same key.
//
// A toggle writes "DisabledScripts" at once (a key at most once; enabling
// removes its first copy) and, on enabling, adds the key to
// "PermittedStartupScripts" once (never removed here); then it raises the
// script event "disabled" or "enabled" at "prefs" with "scriptName". The
// preferences dialog's Cancel writes its copies of both arrays back.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PREFERENCESSCRIPTLIST_H
#define APPLICATION_DIALOGS_PREFERENCESSCRIPTLIST_H

#include <string>
#include <vector>

#include "framework/controls/CListSheet.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class DialogScripts;

/// One script row.
class PreferencesScriptItem : public Tarvo::CListSheetNode {
public:
  PreferencesScriptItem(Tarvo::CListSheetNode* parent, const Tarvo::CString& key, const Tarvo::CString& title,
                        const Tarvo::CString& description, bool enabled);

  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  /// Any click anywhere in the row toggles it.
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override;

  const Tarvo::CString& Key() const { return fKey; }
  const Tarvo::CString& Title() const { return fTitle; }
  bool IsEnabled() const { return fEnabled; }

private:
  Tarvo::CString fKey;
  Tarvo::CString fTitle;
  Tarvo::CString fDescription;
  bool fEnabled;
};

/// Where a list tells its script events (kind 22 "disabled" or 23
/// "enabled", location 4 "prefs").
using PreferenceScriptEventSink = void (*)(int32_t kind, const Tarvo::CString& scriptName);

class PreferencesScriptList : public Tarvo::CListSheet {
public:
  PreferencesScriptList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  /// sink null: the preferences dialog's event dispatch
  /// (DispatchPreferencesEvent, which hands the scripts the open dialog's
  /// object), as for a list the dialog's layout builds.
  PreferencesScriptList(Tarvo::CView& parent, const Tarvo::CRectL& frame, Tarvo::CObjID id,
                        PreferenceScriptEventSink sink = nullptr);
  ~PreferencesScriptList() override;
  /// The pane builder registered under "PreferencesScriptList".
  static Tarvo::CViewBuilderBase* GetPaneBuilder();
  /// The list while one exists, else null.
  static PreferencesScriptList* GetCurrent();

  /// Toggles every enabled (disabled) row, one at a time, in row order.
  void PressEnabledRows();
  void PressDisabledRows();
  /// Tells the scripts that a row was turned off (22) or on (23).
  void TellScripts(int32_t kind, const Tarvo::CString& scriptName) const;

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CListSheetRoot* MakeRoot() override;

private:
  void ToggleAll(bool enabled);

  PreferenceScriptEventSink fSink = nullptr;
};

/// The scripts of one folder and its subfolders that the list shows, in
/// the order found (names in byte order at each level), as scripts tells
/// start-up scripts apart; shared: the first start-up folder, whose own
/// files are left out.
std::vector<std::string> ListPreferenceScripts(DialogScripts& scripts, const std::string& folder,
                                               bool shared);


} // namespace KelvraUI

#endif
