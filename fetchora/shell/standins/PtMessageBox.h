// PtMessageBox.h - STAND-IN for the widget library's modal alerts.
//
// STAND-IN until "Fetchora grid and widgets" lands: a plain Qt message box
// with the given icon, caption, text and up to three buttons.
#ifndef FETCHORA_SHELL_STANDINS_PTMESSAGEBOX_H
#define FETCHORA_SHELL_STANDINS_PTMESSAGEBOX_H

#include <QString>

class QWidget;

class PtMessageBox {
public:
  // A null button text means no such button. Returns the pressed button's
  // number (0, 1 or 2), or escapeButton when the alert is closed with Escape
  // or without a button.
  static int critical(const QWidget* parent, const QString& caption, const QString& text, const QString& button0,
                      const QString& button1, const QString& button2, int defaultButton, int escapeButton);
  static int warning(const QWidget* parent, const QString& caption, const QString& text, const QString& button0,
                     const QString& button1, const QString& button2, int defaultButton, int escapeButton);
};

#endif
