//===- platform/text/PlatShownWidgets.cpp - Texts of Qt-built windows -----===//
#include "platform/text/PlatShownWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/text/PlatShownText.h"

namespace plat::text {
namespace {

// Passes the texts of Qt widgets to NoteShownText by watching the application's events.
// WatchShownWidgets installs one Watch as an event filter; when a window shows, it notes the title
// and walks every widget inside, and later it picks up new titles and widgets added to a visible
// window. Repeats are harmless, as NoteShownText drops texts it has already written.
void Note(const QString& text) {
  if (!text.isEmpty())
    NoteShownText(text.toStdString());
}

/// Notes what WIDGET itself shows.
void NoteWidget(QWidget* widget) {
  // The first matching class decides, and a widget of a class not listed adds nothing.
  if (auto* label = qobject_cast<QLabel*>(widget))
    Note(label->text());
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    Note(button->text());
  else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    Note(field->text());
    Note(field->placeholderText());
  } else if (auto* group = qobject_cast<QGroupBox*>(widget))
    Note(group->title());
  else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    for (int i = 0; i < combo->count(); ++i)
      Note(combo->itemText(i));
  } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    for (int i = 0; i < tabs->count(); ++i)
      Note(tabs->tabText(i));
  } else if (auto* text = qobject_cast<QTextEdit*>(widget))
    Note(text->toPlainText());
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
    Note(plain->toPlainText());
  else if (auto* menu = qobject_cast<QMenu*>(widget)) {
    for (QAction* action : menu->actions())
      Note(action->text());
  }
}

/// Notes a window's title and the texts of every widget in it.
void NoteWindow(QWidget* window) {
  Note(window->windowTitle());
  NoteWidget(window);
  // findChildren searches the whole tree below the window, hidden widgets included, so pages not
  // yet opened are noted as well.
  for (QWidget* child : window->findChildren<QWidget*>())
    NoteWidget(child);
}

/// The test's plant: the program's bare name as the dialog's title, and a
/// string escape in its first field (or in a label given to it).
void Plant(QDialog* dialog) {
  dialog->setWindowTitle(QCoreApplication::applicationName());
  if (auto* field = dialog->findChild<QLineEdit*>())
    field->setText(QStringLiteral("planted ^B escape"));
  else
    (new QLabel(QStringLiteral("planted ^B escape"), dialog))->show();
}

class Watch final : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A filter on the application sees the events of every object, not just widgets; this test is
    // what makes the cast below valid.
    if (!watched->isWidgetType())
      return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
      if (widget->isWindow()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && fPlant) {
          // Cleared before planting, because setting the title sends events back through this
          // filter. Planting comes before NoteWindow, so the same Show event already reports the
          // planted texts.
          fPlant = false;
          Plant(dialog);
        }
        NoteWindow(widget);
      }
      break;
    case QEvent::WindowTitleChange:
      if (widget->isWindow())
        Note(widget->windowTitle());
      break;
    case QEvent::Polish:
      // A widget added to a window already shown.
      if (widget->isVisible() || (widget->window() != nullptr && widget->window()->isVisible()))
        NoteWidget(widget);
      break;
    default:
      break;
    }
    // False lets the event go on to its receiver; the watch only looks.
    return false;
  }

private:
  // Read once, when the watch is made; a value other than exactly "1" leaves planting off.
  bool fPlant = [] {
    const char* plant = std::getenv("KELVRA_PLANT_SHOWN_TEXT_FAULTS");
    return plant != nullptr && std::string(plant) == "1";
  }();
};

} // namespace

void WatchShownWidgets() {
  static bool installed = false;
  const char* check = std::getenv("KELVRA_SHOWN_TEXT_CHECK");
  if (installed || check == nullptr || *check == 0 || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  // Set only after the conditions hold, so a call made before the QApplication exists can be
  // repeated later.
  installed = true;
  // The application is the filter's parent and deletes it.
  QCoreApplication::instance()->installEventFilter(new Watch(QCoreApplication::instance()));
}

} // namespace plat::text
