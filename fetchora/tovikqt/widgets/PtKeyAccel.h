// PtKeyAccel.h - the key sequences of the thumbnail grid and the download dialog.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTKEYACCEL_H
#define FETCHORA_TOVIKQT_WIDGETS_PTKEYACCEL_H

#include <QKeySequence>

// Sequences with modifiers: each function returns one object, built from its
// text on the first call (thread-safe) and kept to the end of the program.
const QKeySequence& KeyAccelShiftLeft();
const QKeySequence& KeyAccelShiftRight();
const QKeySequence& KeyAccelShiftLineUp();
const QKeySequence& KeyAccelShiftLineDown();
const QKeySequence& KeyAccelShiftHome();
const QKeySequence& KeyAccelControlHome();
const QKeySequence& KeyAccelShiftEnd();
const QKeySequence& KeyAccelControlEnd();
const QKeySequence& KeyAccelSelectAll();
const QKeySequence& KeyAccelSelectNone();
const QKeySequence& KeyAccelRotateCW();
const QKeySequence& KeyAccelRotateCCW();
const QKeySequence& KeyAccelHelp();
const QKeySequence& KeyAccelIncrementAutoGroups();
const QKeySequence& KeyAccelDecrementAutoGroups();

// Plain keys, built at start-up in each source file that includes this.
static const QKeySequence kKeyAccelLeft(QStringLiteral("Left"));
static const QKeySequence kKeyAccelRight(QStringLiteral("Right"));
static const QKeySequence kKeyAccelPageUp(QStringLiteral("PgUp"));
static const QKeySequence kKeyAccelPageDown(QStringLiteral("PgDown"));
static const QKeySequence kKeyAccelLineUp(QStringLiteral("Up"));
static const QKeySequence kKeyAccelLineDown(QStringLiteral("Down"));
static const QKeySequence kKeyAccelHome(QStringLiteral("Home"));
static const QKeySequence kKeyAccelEnd(QStringLiteral("End"));
static const QKeySequence kKeyAccelReturn(QStringLiteral("Return"));
static const QKeySequence kKeyAccelEnter(QStringLiteral("Enter"));
static const QKeySequence kKeyAccelShiftPageUp(QStringLiteral("Shift+PgUp"));
static const QKeySequence kKeyAccelShiftPageDown(QStringLiteral("Shift+PgDown"));

#endif
