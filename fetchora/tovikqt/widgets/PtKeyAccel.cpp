// PtKeyAccel.cpp - the shared key sequences, each built once on first use.
#include "fetchora/tovikqt/widgets/PtKeyAccel.h"

const QKeySequence& KeyAccelShiftLeft() {
  static const QKeySequence kKeyAccelShiftLeft(QStringLiteral("Shift+Left"));
  return kKeyAccelShiftLeft;
}

const QKeySequence& KeyAccelShiftRight() {
  static const QKeySequence kKeyAccelShiftRight(QStringLiteral("Shift+Right"));
  return kKeyAccelShiftRight;
}

const QKeySequence& KeyAccelShiftLineUp() {
  static const QKeySequence kKeyAccelShiftLineUp(QStringLiteral("Shift+Up"));
  return kKeyAccelShiftLineUp;
}

const QKeySequence& KeyAccelShiftLineDown() {
  static const QKeySequence kKeyAccelShiftLineDown(QStringLiteral("Shift+Down"));
  return kKeyAccelShiftLineDown;
}

const QKeySequence& KeyAccelShiftHome() {
  static const QKeySequence kKeyAccelShiftHome(QStringLiteral("Shift+Home"));
  return kKeyAccelShiftHome;
}

const QKeySequence& KeyAccelControlHome() {
  static const QKeySequence kKeyAccelControlHome(QStringLiteral("Ctrl+Home"));
  return kKeyAccelControlHome;
}

const QKeySequence& KeyAccelShiftEnd() {
  static const QKeySequence kKeyAccelShiftEnd(QStringLiteral("Shift+End"));
  return kKeyAccelShiftEnd;
}

const QKeySequence& KeyAccelControlEnd() {
  static const QKeySequence kKeyAccelControlEnd(QStringLiteral("Ctrl+End"));
  return kKeyAccelControlEnd;
}

const QKeySequence& KeyAccelSelectAll() {
  static const QKeySequence kKeyAccelSelectAll(QStringLiteral("Ctrl+A"));
  return kKeyAccelSelectAll;
}

const QKeySequence& KeyAccelSelectNone() {
  static const QKeySequence kKeyAccelSelectNone(QStringLiteral("Shift+Ctrl+A"));
  return kKeyAccelSelectNone;
}

const QKeySequence& KeyAccelRotateCW() {
  static const QKeySequence kKeyAccelRotateCW(QStringLiteral("Ctrl+Right"));
  return kKeyAccelRotateCW;
}

const QKeySequence& KeyAccelRotateCCW() {
  static const QKeySequence kKeyAccelRotateCCW(QStringLiteral("Ctrl+Left"));
  return kKeyAccelRotateCCW;
}

const QKeySequence& KeyAccelHelp() {
  static const QKeySequence kKeyAccelHelp(QStringLiteral("F1"));
  return kKeyAccelHelp;
}

const QKeySequence& KeyAccelIncrementAutoGroups() {
  static const QKeySequence kKeyAccelIncrementAutoGroups(QStringLiteral("Shift+Ctrl+M"));
  return kKeyAccelIncrementAutoGroups;
}

const QKeySequence& KeyAccelDecrementAutoGroups() {
  static const QKeySequence kKeyAccelDecrementAutoGroups(QStringLiteral("Shift+Ctrl+L"));
  return kKeyAccelDecrementAutoGroups;
}
