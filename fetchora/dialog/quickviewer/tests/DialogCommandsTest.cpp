// DialogCommandsTest.cpp - Every command of the download dialog, made for a
// card as the program makes it, has a row in the road tests' command census
// (tools/road/CommandCensus.tsv): each push and tool button, shown or
// hidden, and each entry of the grid's context menu for a card whose
// photos turn. A button or an entry added without a row fails here.
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/quickviewer/DialogCommands.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/shell/CController.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

/// The census's command ids.
std::set<std::string> CensusIds() {
  std::set<std::string> ids;
  std::ifstream in(FETCHORA_COMMAND_CENSUS);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#')
      ids.insert(line.substr(0, line.find('\t')));
  return ids;
}

PtQuixSource Card() {
  PtQuixSource s;
  const std::u16string id = u"/media/card", name = u"CARD";
  std::copy(id.begin(), id.end(), s.source.name);
  std::copy(name.begin(), name.end(), s.source.displayName);
  s.source.sourceType = 6;
  return s;
}

class DialogCommands : public ::testing::Test {
protected:
  void SetUp() override {
    EngineTestApp();
    PtDownloadDialogArgs args;
    args.controller = &controller;
    args.targetDir = target.path();
    bool notShown = true;
    dialog = std::make_unique<DoDidirIrazav>(args, notShown, false);
    dialog->setAnswerForTest(0);
    dialog->show();
    QCoreApplication::processEvents();
    std::vector<PtQuixSource> sources{Card()};
    auto* update = new PtUpdateSourcesEvent(sources);
    QCoreApplication::sendEvent(dialog.get(), update);
    delete update;
  }

  /// The dialog's commands, each with what shows it ("button Get Photos").
  std::map<std::string, std::string> Found(QMenu& menu) {
    std::map<std::string, std::string> found;
    for (const auto& [button, id] : DialogButtonCommands(dialog.get()))
      found.emplace(id.toStdString(), "button " + button->text().toStdString());
    for (QAction* entry : menu.actions())
      if (!entry->isSeparator())
        found.emplace(PtMediaMenuHandler::entryCommand(entry).toStdString(),
                      "grid menu " + entry->text().toStdString());
    return found;
  }
  /// The grid's context menu for every item selected and none checked, on
  /// a card whose photos turn.
  void GridMenu(QMenu& menu) {
    auto* handler = qobject_cast<PtMenuHandlerQuickViewer*>(dialog->grid()->contextMenuHandler());
    ASSERT_NE(handler, nullptr);
    handler->setRotationUnavailable(false);
    int next = 100, start = 0;
    PtModelMediaIdList selected, checked;
    selected.push_back(1);
    selected.push_back(2);
    handler->buildEntries(selected, &menu, next, start, checked, 2);
  }
  static std::string Missing(const std::set<std::string>& census, const std::map<std::string, std::string>& found) {
    std::string missing;
    for (const auto& [id, what] : found)
      if (!census.count(id))
        missing += id + "\t" + what + "\n";
    return missing;
  }

  QTemporaryDir target;
  CController controller;
  std::unique_ptr<DoDidirIrazav> dialog;
};

TEST_F(DialogCommands, EveryButtonAndGridMenuEntryHasACensusRow) {
  const std::set<std::string> census = CensusIds();
  ASSERT_FALSE(census.empty()) << "cannot read " FETCHORA_COMMAND_CENSUS;
  QMenu menu;
  GridMenu(menu);
  const auto found = Found(menu);
  // The dialog as built: its buttons under the grid and along the bottom,
  // and the grid menu's six entries.
  for (const char* made : {"fetchora/quickviewer.getphoto", "fetchora/quickviewer.cancel/Cancel",
                           "fetchora/quickviewer.cancel/Standard Dialog", "fetchora/quickviewer.help",
                           "fetchora/quickviewer.duplicatefilter", "fetchora/menu/Rotate Right"})
    EXPECT_EQ(found.count(made), 1u) << made << ": not among the commands found";
  EXPECT_EQ(Missing(census, found), "") << "download dialog commands with no row in " FETCHORA_COMMAND_CENSUS;
}

TEST_F(DialogCommands, AButtonOrAnEntryAddedWithoutARowIsFound) {
  auto* planted = new QPushButton(QStringLiteral("Planted"), dialog.get());
  planted->setObjectName(QStringLiteral("quickviewer.planted"));
  QMenu menu;
  GridMenu(menu);
  menu.addAction(QStringLiteral("Planted Entry"));
  EXPECT_EQ(Missing(CensusIds(), Found(menu)),
            "fetchora/menu/Planted Entry\tgrid menu Planted Entry\n"
            "fetchora/quickviewer.planted\tbutton Planted\n");
}

} // namespace
