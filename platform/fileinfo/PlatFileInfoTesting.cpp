//===- platform/fileinfo/PlatFileInfoTesting.cpp - Driving the File Info dialog ===//
//
// The dialog's tabs read and its run ended as a user would, for the tests:
// compiled into the test-only library platform_testing, never into the
// programs.
//
//===----------------------------------------------------------------------===//
#include "platform/fileinfo/PlatFileInfoTesting.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace plat::fileinfo {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

QWidget* EditorLabelled(QDialog* dialog, const std::string& label) {
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (l->buddy() != nullptr && l->text() == Q(label) + QLatin1Char(':'))
      return l->buddy();
  return nullptr;
}

} // namespace

void SetShownHookForTesting(ShownHook hook, void* userData) {
  gShownHook = hook;
  gShownData = userData;
}

bool SetFieldTextForTesting(void* dialogPtr, const std::string& label, const std::string& text) {
  auto* dialog = static_cast<QDialog*>(dialogPtr);
  // The template name's field is named so by the dialog (PlatFileInfo.cpp).
  QWidget* editor = label.empty()
                        ? dialog->findChild<QLineEdit*>(QStringLiteral("fileinfo.template"))
                        : EditorLabelled(dialog, label);
  if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && !line->isReadOnly()) {
    line->setText(Q(text));
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor);
      plain != nullptr && !plain->isReadOnly()) {
    plain->setPlainText(Q(text));
    return true;
  }
  return false;
}

std::vector<std::string> TabsForTesting(void* dialogPtr) {
  std::vector<std::string> titles;
  auto* dialog = static_cast<QDialog*>(dialogPtr);
  if (auto* tabs = dialog->findChild<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      titles.push_back(tabs->tabText(i).toStdString());
  return titles;
}

void FinishForTesting(void* dialogPtr, bool accept) {
  auto* dialog = static_cast<QDialog*>(dialogPtr);
  if (accept)
    dialog->accept();
  else
    dialog->reject();
}

} // namespace plat::fileinfo
