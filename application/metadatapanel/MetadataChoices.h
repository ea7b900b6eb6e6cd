//===- application/metadatapanel/MetadataChoices.h - Pick-list vocabularies ===//
//
// A handful of fields take their value from a fixed vocabulary: copyright
// status, the PLUS release, age and telephone-type codes, the IPTC digital
// source type. Each vocabulary lists {label, stored value} in menu order;
// the label is a localised-string key, the stored value the exact text
// written to the property (a PLUS or IPTC code's full URI, or ""). The
// pick-list pop-up offers one item per entry with the id "value:"
// followed by the stored value, the entry of the current value checked.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_METADATACHOICES_H
#define APPLICATION_METADATAPANEL_METADATACHOICES_H

#include <utility>
#include <vector>

#include "framework/menus/CMenu.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// One entry: the label key and the stored value.
using MetadataChoice = std::pair<Tarvo::CString, Tarvo::CString>;
using MetadataChoiceList = std::vector<MetadataChoice>;

/// The vocabulary of the property; empty for every unlisted one.
const MetadataChoiceList& GetChoiceList(const Tarvo::CString& ns, const Tarvo::CString& property);

/// "value:" followed by the stored value.
Tarvo::CItemID ChoiceItemID(const Tarvo::CString& storedValue);

/// The Metadata panel's one pick-list pop-up.
class PComboboxContextMenu : public Tarvo::CMenu {
public:
  PComboboxContextMenu();
};

/// Empties the menu and adds one item per entry (flags 7, 15 for the first
/// entry holding current). False, with the menu empty, when that fails.
bool FillChoiceMenu(Tarvo::CMenu& menu, const Tarvo::CString& ns, const Tarvo::CString& property,
                    const Tarvo::CString& current);
/// The shared pop-up, made on first use, filled for the property.
PComboboxContextMenu* GetChoicePopupMenu(const Tarvo::CString& ns, const Tarvo::CString& property,
                                         const Tarvo::CString& current);

} // namespace KelvraUI

#endif
