// PtDownloadModes.h - the download dialog's modes and their per-device entries in the preference
// record.
#ifndef FETCHORA_DIALOG_PTDOWNLOADMODES_H
#define FETCHORA_DIALOG_PTDOWNLOADMODES_H

#include "fetchora/engine/PtDownloadDialogLink.h"

#include <QString>

class CPropAppPreferences2;

// The download dialog's mode (QuickViewerMode of the dialog's link).
constexpr QuickViewerMode kModeAutoDownload = eQuickViewerAutoDownload;
constexpr QuickViewerMode kModeStandard = eQuickViewerStandard;
constexpr QuickViewerMode kModeAdvanced = eQuickViewerAdvanced;
constexpr QuickViewerMode kModeNoDialog = eQuickViewerNoAction;

// The download-mode entries text: entries joined by "?", each of four
// fields joined by "|": device identifier, display name, kind ("generic")
// and mode code ("1" automatic download, "2" Standard, "3" Advanced, ""
// no dialog). Only "generic" entries are written or looked up and the first
// one decides, so one mode applies to every device. Fields are not escaped:
// an identifier or name holding "|" or "?" reads back split differently.
namespace PtDownloadModes {

// The mode for the device: the stored dialog mode when the identifier is
// empty or "_" or no entry of four or more fields of kind "generic" exists
// or its code is none of the above; Advanced reads as Standard when
// smallScreen (the sink asked for it and the screen is under 1024 x 768).
QuickViewerMode modeForDevice(const CPropAppPreferences2& prefs, const QString& deviceId,
                              bool smallScreen);
// Stores the current mode for the open device: removes the first "generic"
// entry, appends the device's, drops empty entries. autoDownloadChecked
// writes code "1" whatever the mode.
void storeMode(CPropAppPreferences2& prefs, const QString& deviceId, const QString& displayName,
               QuickViewerMode mode, bool autoDownloadChecked);

// The text's entries (empty ones dropped) and one entry's fields (empty
// ones kept).
QStringList entries(const QString& text);
QStringList fields(const QString& entry);

} // namespace PtDownloadModes

#endif
