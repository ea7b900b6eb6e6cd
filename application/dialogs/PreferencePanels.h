//===- application/dialogs/PreferencePanels.h - Script panels, favourites --===//
//
// Two kinds of view the preferences dialog makes in code:
//
//   PPreferencePanel   a panel a script adds: a case of the panel switcher
//                      ("Kelvra/PrefsPanel/PanelBase" + index) holding the
//                      pane the script builds its controls in
//                      ("Kelvra/PrefsPanel/HangerBase" + index). At most
//                      100 panels (the id block); AddPanel makes no more.
//   PlacesCheckButton  one check box of the General panel's favourites
//                      area per place, shown and hidden ones, then the
//                      standard places: two columns filled row by row,
//                      the container sized to q x (h + 5) + 15 for q rows
//                      of check boxes of height h. A click shows or hides
//                      the place in the Favorites panel at once; Cancel
//                      restores the model from the dialog's snapshot. At
//                      most 20 boxes (the id block).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PREFERENCEPANELS_H
#define APPLICATION_DIALOGS_PREFERENCEPANELS_H

#include <cstdint>
#include <map>

#include "application/panels/PlacesModel.h"
#include "framework/controls/CSystemButton.h"
#include "framework/views/CSwitchPane.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace KelvraUI {

class PPreferencesDialog;

inline constexpr int32_t kScriptPanelLimit = 100;
inline constexpr int32_t kPlacesCheckBoxLimit = 20;

class PPreferencePanel : public Tarvo::CCasePane {
public:
  PPreferencePanel(Tarvo::CView& switcher, const Tarvo::CRectL& frame, int32_t index, const Tarvo::CString& title);
  static Tarvo::CObjID PanelID(int32_t index);
  static Tarvo::CObjID HangerID(int32_t index);
  int32_t Index() const { return fIndex; }
  /// The pane the script builds in, or null.
  Tarvo::CView* GetWendlinPane() const;

private:
  int32_t fIndex;
};

class PlacesCheckButton : public Tarvo::CCheckButton {
public:
  PlacesCheckButton(Tarvo::CView& container, const Tarvo::CRectL& frame, int32_t index, const PlaceEntry& entry,
                    const Tarvo::CString& title);
  static Tarvo::CObjID BoxID(int32_t index);
  void ButtonClicked() override;
  const PlaceEntry& Entry() const { return fEntry; }

private:
  PlaceEntry fEntry;
};

/// The favourites area of the General panel, once per dialog; nothing
/// without the enclosure or the container. The number of boxes made.
int32_t BuildPlacesCheckBoxes(PPreferencesDialog& dialog);

/// Script events of the preferences (location "prefs"): through the dialog
/// scripts of the open preferences dialog's services, with the dialog's
/// script object; nothing while no preferences dialog is open.
void DispatchPreferencesEvent(int32_t kind, const std::map<Tarvo::CString, Tarvo::CString>& extra);
/// What the preferences' script events ask of the script object model,
/// which lies above the dialogs: the script object of the open dialog that
/// the scripting host's dispatch hands to the handlers. The object model
/// implements it and the program hands it to the application object with
/// its other services (ApplicationServices::Parts); the events ask the
/// dialog's. Without one the events carry no object.
class PreferencesDialogObjects {
public:
  virtual ~PreferencesDialogObjects() = default;
  /// One reference for the caller.
  virtual NbCore::LiveObject* MakePreferencesDialogObject(PPreferencesDialog& dialog) = 0;
};

} // namespace KelvraUI

#endif
