// DialogCommands.cpp - the download dialog's commands by name.
#include "fetchora/dialog/quickviewer/DialogCommands.h"

#include <QPushButton>
#include <map>

#include "platform/text/PlatShownText.h"

namespace {

QString PlainText(QString text) {
  text.remove(QLatin1Char('&'));
  return text.trimmed();
}

} // namespace

// Goes over the buttons twice: the first pass counts the object names, so that the second knows
// which of them need something added to tell them apart.
std::vector<std::pair<QAbstractButton*, QString>> DialogButtonCommands(QWidget* dialog) {
  std::vector<std::pair<QAbstractButton*, QString>> out;
  if (dialog == nullptr)
    return out;
  const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
  std::map<QString, int> names;
  for (const QPushButton* b : buttons)
    ++names[b->objectName()];
  for (QPushButton* b : buttons) {
    const QString name = b->objectName();
    // A button without a name that reads "&Open" becomes "fetchora/Open", as the shortcut mark is
    // no part of the name.
    QString id = QStringLiteral("fetchora/") + (name.isEmpty() ? PlainText(b->text()) : name);
    if (!name.isEmpty() && names[name] > 1) {
      // Two buttons of one name: told apart by what they show or say.
      QString apart = PlainText(b->text());
      // Takes what stands before the first " - ": the tool tip "Rotate - left" gives "Rotate".
      if (apart.isEmpty())
        apart = b->toolTip().section(QStringLiteral(" - "), 0, 0).trimmed();
      if (apart.isEmpty() && b->parentWidget() != nullptr)
        apart = b->parentWidget()->objectName();
      id += QLatin1Char('/') + apart;
    }
    out.emplace_back(b, id);
  }
  return out;
}

void NoteChosenButtons(QWidget* dialog) {
  for (const auto& [button, id] : DialogButtonCommands(dialog)) {
    // The lambda holds its own copy of the name, since the list ends with this function; the
    // connection ends with the button.
    const std::string name = id.toStdString();
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [name] { plat::text::NoteChosenCommand(name, "button"); });
  }
}
