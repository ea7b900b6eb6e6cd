//===- platform/nav/PlatNavTesting.cpp - Driving the file dialogs ---------===//
//
// The dialogs' widgets worked as a user would, for the tests: compiled into
// the test-only library platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/nav/PlatNavTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace plat::nav {

void SetShownHookForTesting(ShownHook hook, void* userData) {
  gShownHook = hook;
  gShownData = userData;
}

void SetToolkitSettingsFolderForTesting(const std::string& folder) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
}

namespace {

QFileDialog* DialogOf(void* dialog) {
  return qobject_cast<QFileDialog*>(static_cast<QWidget*>(dialog));
}

} // namespace

void TypeFileNameForTesting(void* dialog, const std::string& name) {
  if (QFileDialog* d = DialogOf(dialog))
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      edit->setFocus();
      edit->selectAll();
      edit->insert(QString::fromStdString(name));
    }
}

bool ClickButtonForTesting(void* dialog, bool accept) {
  QFileDialog* d = DialogOf(dialog);
  if (d == nullptr)
    return false;
  auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (box == nullptr)
    return false;
  for (QAbstractButton* button : box->buttons()) {
    const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
    if ((accept && role == QDialogButtonBox::AcceptRole) ||
        (!accept && role == QDialogButtonBox::RejectRole)) {
      if (!button->isEnabled())
        return false;
      button->click();
      return true;
    }
  }
  return false;
}

std::vector<std::string> ListedNamesForTesting(void* dialog) {
  std::vector<std::string> names;
  QFileDialog* d = DialogOf(dialog);
  auto* fsModel = d ? d->findChild<QFileSystemModel*>() : nullptr;
  if (fsModel == nullptr)
    return names;
  // The file system model reads the folder in a thread of its own: wait
  // until it holds every entry (for at most two seconds). Processing events
  // does not itself wait for the reader, so the deadline is kept by a clock.
  const QString folder = d->directory().absolutePath();
  const int entries = int(QDir(folder).entryList(d->filter()).size());
  const QDeadlineTimer deadline(2000);
  for (;;) {
    const QModelIndex dir = fsModel->index(folder);
    if (dir.isValid() && !fsModel->canFetchMore(dir) && fsModel->rowCount(dir) >= entries)
      break;
    if (deadline.hasExpired())
      break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  QCoreApplication::processEvents();
  // What the list shows: the folder's rows that pass the filter proxy.
  QAbstractItemModel* shown = d->proxyModel();
  QModelIndex root = fsModel->index(folder);
  if (shown != nullptr)
    root = d->proxyModel()->mapFromSource(root);
  else
    shown = fsModel;
  for (int row = 0; row < shown->rowCount(root); ++row)
    names.push_back(shown->index(row, 0, root).data().toString().toStdString());
  return names;
}

void SetDirectoryForTesting(void* dialog, const std::string& folder) {
  if (QFileDialog* d = DialogOf(dialog))
    d->setDirectory(QString::fromStdString(folder));
}

bool CanMakeNewFolderForTesting(void* dialog) {
  QFileDialog* d = DialogOf(dialog);
  auto* button = d ? d->findChild<QAbstractButton*>(QStringLiteral("newFolderButton")) : nullptr;
  return button != nullptr && button->isVisible() && button->isEnabled();
}

void ResizeForTesting(void* dialog, int width, int height) {
  if (QFileDialog* d = DialogOf(dialog))
    d->resize(width, height);
}

void GetStateForTesting(void* dialog, int* width, int* height, std::string* folder) {
  if (QFileDialog* d = DialogOf(dialog)) {
    *width = d->width();
    *height = d->height();
    *folder = d->directory().absolutePath().toStdString();
  }
}

void AnswerNextQuestionForTesting(bool yes) {
  // Polls for the question, which runs its own loop once it shows.
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [yes, tries, poll] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
        if (QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No))
          button->click();
        *poll = nullptr;
        return;
      }
    if (++*tries < 200)
      QTimer::singleShot(10, QCoreApplication::instance(), [poll] {
        if (*poll)
          (*poll)();
      });
    else
      *poll = nullptr;
  };
  QTimer::singleShot(0, QCoreApplication::instance(), [poll] {
    if (*poll)
      (*poll)();
  });
}

} // namespace plat::nav
