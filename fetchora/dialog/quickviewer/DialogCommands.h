//===- fetchora/dialog/quickviewer/DialogCommands.h - The dialog's commands ===//
//
// The commands a person can give the download dialog with a click: its
// push and tool buttons, each named "fetchora/<object name>" (its text when
// it has no name; with "/<text>", or "/<tool tip>" after it where two
// buttons of the dialog share a name), and the
// grid's context menu entries, "fetchora/menu/<entry>"
// (PtMediaMenuHandler::entryCommand). The command census of the road tests
// lists them by these names, and each one chosen is noted under its name
// (plat::text::NoteChosenCommand).
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_DIALOG_QUICKVIEWER_DIALOGCOMMANDS_H
#define FETCHORA_DIALOG_QUICKVIEWER_DIALOGCOMMANDS_H

#include <QString>
#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

/// Every push button under DIALOG (hidden ones too), with its command name.
std::vector<std::pair<QAbstractButton*, QString>> DialogButtonCommands(QWidget* dialog);
/// Notes each click on a button of DIALOG as its command chosen.
void NoteChosenButtons(QWidget* dialog);

#endif
