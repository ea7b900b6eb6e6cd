//===- platform/text/PlatShownWidgets.h - Texts of Qt-built windows -------===//
//
// The windows Qt's widgets build (the file chooser, the File Info dialog,
// the download program's dialogs) draw their texts themselves, past the
// layer's text calls. When the shown-text check is on
// (KELVRA_SHOWN_TEXT_CHECK), WatchShownWidgets has the application note the
// texts of each such window as it shows (its title, labels, buttons, fields,
// group titles, list and tab items) and as they change, through
// NoteShownText.
//
// For the road test of the check alone, KELVRA_PLANT_SHOWN_TEXT_FAULTS set
// to 1 makes the first dialog that shows carry what the check must find: the
// program's bare name as its title and a string escape in a field.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATSHOWNWIDGETS_H
#define PLATFORM_TEXT_PLATSHOWNWIDGETS_H

namespace plat::text {

/// Installs the watch on the running QApplication, once; nothing when the
/// check is off or no widgets run.
void WatchShownWidgets();

} // namespace plat::text

#endif
