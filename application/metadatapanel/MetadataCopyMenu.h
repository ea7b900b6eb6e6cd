//===- application/metadatapanel/MetadataCopyMenu.h - A field's copy menu -===//
//
// The one-item menu the metadata panel pops up over a clicked field:
// "Copy" (command "Copy"), added as a context item so that script-defined
// menu elements registered around it come in too. A failed build leaves
// no half-built menu: the items added are disposed and the error passes on.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_METADATACOPYMENU_H
#define APPLICATION_METADATAPANEL_METADATACOPYMENU_H

#include "framework/menus/CMenu.h"

namespace KelvraUI {

class MetadataCopyMenu : public Tarvo::CMenu {
public:
  /// "Kelvra/Menu/MetadataCopy", menu flags 16.
  MetadataCopyMenu();
  ~MetadataCopyMenu() override;
};

} // namespace KelvraUI

#endif
