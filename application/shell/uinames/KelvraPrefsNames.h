//===- application/shell/uinames/KelvraPrefsNames.h - Identifier names ----===//
//
// The user interface's names of "Kelvra/Prefs/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPREFSNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPREFSNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPrefs {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/Prefs/AutoExportCachesChanged", 1},
    {"Kelvra/Prefs/BackColorChanged", 1},
    {"Kelvra/Prefs/GenerateFullSizeChanged", 1},
    {"Kelvra/Prefs/HighQualityPreviewsChanged", 1},
    {"Kelvra/Prefs/HighQualityThumbnailChanged", 1},
    {"Kelvra/Prefs/LineCountChanged", 1},
    {"Kelvra/Prefs/MetadataTypeChanged", 1},
    {"Kelvra/Prefs/PersistFullsizeChanged", 1},
    {"Kelvra/Prefs/PlacesFieldsChanged", 1},
    {"Kelvra/Prefs/ShowLabelsChanged", 1},
    {"Kelvra/Prefs/SoftwareRenderingChanged", 1},
    {"Kelvra/Prefs/StandardPlacesChanged", 1},
};

} // namespace KelvraUI::UINames::KelvraPrefs

#endif
