// PtMessageBox.cpp - STAND-IN alerts over QMessageBox.
#include "fetchora/shell/standins/PtMessageBox.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Escape closes the box even when no button is its escape button.
class Box : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void keyPressEvent(QKeyEvent* e) override
  {
    // Only an escape button set through setEscapeButton() counts here. Without one, reject() ends
    // exec() with no button clicked, and Show() then returns its escapeButton argument.
    if (e->matches(QKeySequence::Cancel) && !escapeButton()) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
};

int Show(QMessageBox::Icon icon, const QWidget* parent, const QString& caption, const QString& text,
         const QString& b0, const QString& b1, const QString& b2, int defaultButton, int escapeButton)
{
  Box box(icon, caption, text, QMessageBox::NoButton, const_cast<QWidget*>(parent));
  QPushButton* buttons[3] = {};
  const QString* texts[3] = {&b0, &b1, &b2};
  for (int i = 0; i < 3; ++i) {
    // A null text means no button, while an empty but non-null text still makes one. The slot
    // number is kept: with only b0 and b2 given, clicking the second visible button returns 2, not
    // 1.
    if (!texts[i]->isNull())
      buttons[i] = box.addButton(*texts[i], QMessageBox::AcceptRole);
  }
  // The checks let a caller pass -1, or the index of a button that was left out, and so leave the
  // choice to Qt.
  if (defaultButton >= 0 && defaultButton < 3 && buttons[defaultButton])
    box.setDefaultButton(buttons[defaultButton]);
  if (escapeButton >= 0 && escapeButton < 3 && buttons[escapeButton])
    box.setEscapeButton(buttons[escapeButton]);
  box.exec();
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] && box.clickedButton() == buttons[i])
      return i;
  }
  // Reached when the box closes without a click on one of the three buttons; the value is passed
  // back as given, even if it names no button.
  return escapeButton;
}

} // namespace

int PtMessageBox::critical(const QWidget* parent, const QString& caption, const QString& text, const QString& button0,
                           const QString& button1, const QString& button2, int defaultButton, int escapeButton)
{
  return Show(QMessageBox::Critical, parent, caption, text, button0, button1, button2, defaultButton, escapeButton);
}

int PtMessageBox::warning(const QWidget* parent, const QString& caption, const QString& text, const QString& button0,
                          const QString& button1, const QString& button2, int defaultButton, int escapeButton)
{
  return Show(QMessageBox::Warning, parent, caption, text, button0, button1, button2, defaultButton, escapeButton);
}
