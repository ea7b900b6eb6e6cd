//===- platform/fileinfo/PlatFileInfoTesting.cpp - Driving the File Info dialog ===//
//
// The dialog's tabs read and its run ended as a user would, for the tests:
// compiled into the test-only library platform_testing, never into the
// programs.
//
//===----------------------------------------------------------------------===//
#include "platform/fileinfo/PlatFileInfoTesting.h"

#include <QDialog>
#include <QTabWidget>

namespace plat::fileinfo {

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
