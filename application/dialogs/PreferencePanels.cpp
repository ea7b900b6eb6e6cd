//===- application/dialogs/PreferencePanels.cpp ---------------------------===//
#include "application/dialogs/PreferencePanels.h"

#include <algorithm>

#include "application/dialogs/DialogScripts.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/shell/ApplicationServices.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/controls/CGroupPane.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Adds views to the preferences dialog at run time and reports its events to scripts. A script
// panel carries a pane that is found again by an id computed from the panel's index.
// BuildPlacesCheckBoxes collects places from PlacesModel, makes room for them and creates the
// check boxes; a click on one then changes the same model directly and, for some places, sends an
// event. The model must exist before the boxes are built, since without it none are made.
constexpr int32_t kEventDisabled = 22;
constexpr int32_t kEventEnabled = 23;
constexpr int32_t kPrefsEventLocation = 4;
constexpr uint32_t kBindSizeable = 3;
constexpr uint32_t kBindTopLeft = 48;

// The dialog, the object maker and the scripting host may each be missing. Without a dialog the
// unset services are used and an event carries a null object.
void DispatchToScripts(int32_t kind, const std::map<CString, CString>& extra) {
  PPreferencesDialog* dialog = PPreferencesDialog::GetCurrent();
  const ApplicationServices& services = dialog != nullptr ? dialog->GetServices() : UnsetServices();
  PreferencesDialogObjects* objects = services.PreferencesDialogs();
  NbCore::LiveObject* object =
      objects != nullptr && dialog != nullptr ? objects->MakePreferencesDialogObject(*dialog) : nullptr;
  if (DialogScripts* scripts = services.DialogScripting())
    scripts->dispatchEvent(object, kind, kPrefsEventLocation, extra);
  // Balances the reference that MakePreferencesDialogObject handed over. It is dropped after the
  // dispatch, which still needs the object, and also when there was no scripting host.
  if (object != nullptr)
    object->release();
}

// The ids of a block are consecutive numbers from the base id, so index 3 is base + 3. An index
// past the block's size would run into ids outside it.
CObjID BlockMember(const char* base, int32_t index) {
  return CObjID(CObjID(base).Value() + static_cast<uint32_t>(index));
}

/// Whether the node of uri is one of the standard places'.
bool IsStandardNode(const PlaceEntry::NodeRef& node) {
  // GetNode can give null for a standard place as well; without this test two null nodes would
  // compare equal.
  if (!node)
    return false;
  for (const CString& uri : PlacesModel::DefaultUserPlaces())
    if (KelvraCore::KelvraNode::GetNode(uri) == node)
      return true;
  return false;
}

} // namespace

void DispatchPreferencesEvent(int32_t kind, const std::map<CString, CString>& extra) {
  DispatchToScripts(kind, extra);
}


// Script panels --------------------------------------------------------------------------------

PPreferencePanel::PPreferencePanel(Tarvo::CView& switcher, const CRectL& frame, int32_t index, const CString& title)
    : Tarvo::CCasePane(switcher, frame, 5, kBindSizeable, PanelID(index), title), fIndex(index) {
  // No pointer to the pane is kept; GetWendlinPane looks it up by this id.
  new KelvraWendlinPane(*this, CRectL(0, 0, frame.Width(), frame.Height()), 4, kBindSizeable, HangerID(index));
}

CObjID PPreferencePanel::PanelID(int32_t index) { return BlockMember("Kelvra/PrefsPanel/PanelBase", index); }
CObjID PPreferencePanel::HangerID(int32_t index) { return BlockMember("Kelvra/PrefsPanel/HangerBase", index); }

Tarvo::CView* PPreferencePanel::GetWendlinPane() const { return FindChildPane(HangerID(fIndex), true); }

// Favourites check boxes -----------------------------------------------------------------------

PlacesCheckButton::PlacesCheckButton(Tarvo::CView& container, const CRectL& frame, int32_t index,
                                     const PlaceEntry& entry, const CString& title)
    : Tarvo::CCheckButton(container, frame, 0, kBindTopLeft, BoxID(index), container.LabelFont(), title,
                          entry.enabled ? Tarvo::kOn : Tarvo::kOff, true),
      fEntry(entry) {}

CObjID PlacesCheckButton::BoxID(int32_t index) {
  return BlockMember("Kelvra/PreferencesDialog/PlacesContainerPane/General/PlacesCheckBox", index);
}

// Works in one of two ways: a standard place that neither list holds is added to or removed from
// the user places, while others are enabled or disabled and reported to scripts. Without a model
// only the base class's click runs.
void PlacesCheckButton::ButtonClicked() {
  const Tarvo::EButtonValue before = GetValue();
  PlacesModel* model = PlacesModel::Instance();
  if (model != nullptr) {
    bool standard = false;
    // A place in the shown or hidden list is not treated as standard, whatever its node.
    if (model->IndexOfPlace(PlacesModel::kShown, fEntry.uri) < 0 &&
        model->IndexOfPlace(PlacesModel::kHidden, fEntry.uri) < 0) {
      if (!fEntry.node)
        fEntry.node = KelvraCore::KelvraNode::GetNode(fEntry.uri);
      standard = IsStandardNode(fEntry.node);
    }
    if (before == Tarvo::kOff) {
      if (standard) {
        // Prevents a second entry for the same uri.
        if (!model->HasPlace(fEntry.uri))
          model->AddPlaceEntry(PlacesModel::kUser, fEntry);
      } else {
        model->EnablePlace(fEntry.uri);
        DispatchPreferencesEvent(kEventEnabled, {{CString("uri"), fEntry.uri}});
      }
      SetValue(Tarvo::kNeutral);
    } else {
      if (standard) {
        model->RemovePlace(fEntry.uri);
      } else {
        model->DisablePlace(fEntry.uri);
        DispatchPreferencesEvent(kEventDisabled, {{CString("uri"), fEntry.uri}});
      }
      SetValue(Tarvo::kOn);
    }
  }
  Tarvo::CCheckButton::ButtonClicked();
}

int32_t BuildPlacesCheckBoxes(PPreferencesDialog& dialog) {
  auto* enclosure = dialog.FindChildPane(CObjID("Kelvra/PreferencesDialog/General/PlacesEnclosure"), true);
  auto* container = dialog.FindChildPane(CObjID("Kelvra/PreferencesDialog/General/PlacesContainerPane"), true);
  PlacesModel* model = PlacesModel::Instance();
  if (enclosure == nullptr || container == nullptr || model == nullptr)
    return 0;
  // This is a copy, so adding the hidden and standard places below leaves the model's list as it
  // was.
  PlaceList entries = model->GetList(PlacesModel::kShown);
  for (const PlaceEntry& hidden : model->GetList(PlacesModel::kHidden))
    entries.push_back(hidden);
  const PlaceList shownStandard = model->GetList(PlacesModel::kUser);
  for (const CString& uri : PlacesModel::DefaultUserPlaces()) {
    PlaceEntry::NodeRef node = KelvraCore::KelvraNode::GetNode(uri);
    if (!node)
      continue;
    PlaceEntry entry(node, CString());
    // A standard place counts as shown when the user list holds its uri.
    entry.enabled = std::any_of(shownStandard.begin(), shownStandard.end(),
                                [&](const PlaceEntry& e) { return e.uri == entry.uri; });
    entries.push_back(entry);
  }
  // Cutting from the end costs standard places first: 18 listed and 4 standard ones lose the last
  // two.
  if (entries.size() > static_cast<size_t>(kPlacesCheckBoxLimit))
    entries.resize(kPlacesCheckBoxLimit);

  const int32_t n = static_cast<int32_t>(entries.size());
  const int32_t h = Tarvo::CMarkButton::DefaultHeightFor(Tarvo::kCheckButton);
  // An odd box takes a row of its own: 5 boxes of height 16 need 3 rows, 3 * 21 + 15 = 78.
  const int32_t needed = (n + 1) / 2 * (h + 5) + 15;
  const CRectL frame = container->EnclosureView();
  const int32_t d = needed - frame.Height();
  if (d != 0) {
    // The dialog only grows here; a negative d shrinks just the enclosure.
    if (d > 0)
      dialog.SizeDelta(0, d);
    enclosure->ChangeEnclosureView(CRectL(0, 0, 0, d));
  }
  const CRectL bounds = container->View();
  // Two columns lie between margins of 10: a view 420 wide gives w = 200 and columns at 10 and
  // 210. Box 3 then falls in the second column of the second row.
  const int32_t w = (bounds.right - bounds.left - 20) / 2;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = bounds.left + 10 + (i % 2) * w;
    const int32_t y = bounds.top + 10 + (i / 2) * (h + 5);
    CString title = entries[i].displayName;
    if (Tarvo::CSystemPort* port = dialog.GetPort())
      port->TrimStringToFit(title, dialog.LabelFont(), w - 20, Tarvo::kTrim_End, Tarvo::CTextFlags(0));
    new PlacesCheckButton(*container, CRectL(x, y, x + w, y + h), i, entries[i], title);
  }
  return n;
}

} // namespace KelvraUI
