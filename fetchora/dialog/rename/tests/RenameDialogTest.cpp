// RenameDialogTest.cpp - the Advanced Rename dialog: defaults, the preview, compatibility and
// Cancel.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/rename/PtBatchRenameDialog.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/dialog/rename/PtBatchRenameWidget.h"
#include "fetchora/dialog/rename/PtNewFileName.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

QApplication* RenameTestApp(); // RenameRowTest.cpp

namespace {

// Types into a row's field as a person does: focus first, then text.
void Type(PtBatchRenameWidget* row, const QString& text) {
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(row->valueLineEdit(), &in);
  row->valueLineEdit()->setText(text);
}

class Dialog : public ::testing::Test, public PtBatchRenameHost {
protected:
  void SetUp() override {
    RenameTestApp();
    setCurrent(this);
    auto* item = new PtPreviewMediaInfo();
    item->setCurrentFileName(QStringLiteral("IMG_0042.JPG"));
    ids.push_back(model.addModelMediaInfoPtr(item));
    item->DecrRefCount();
  }
  void TearDown() override { setCurrent(nullptr); }
  PtPreviewMediaInfo* batchRenamePreviewItem() override {
    return static_cast<PtPreviewMediaInfo*>(model.getModelMediaInfoPtr(previewId));
  }
  void setBatchRenameAccepted(bool on) override { accepted = on; }
  void setBatchRenamePreviewId(uint32_t id) override { previewId = id; }

  PtPreviewModel model;
  PtModelMediaIdList ids;
  PtBatchRenameData data;
  bool accepted = true;
  uint32_t previewId = 0;
};

TEST_F(Dialog, OpensWithFourTextRulesAndThePreviewItem) {
  QPointer<PtBatchRenameDialog> dialog = new PtBatchRenameDialog(nullptr, data, ids, 12, &model);
  EXPECT_EQ(dialog->ruleList()->visibleCount(), 4);
  EXPECT_FALSE(dialog->windowsBox()->isChecked());
  EXPECT_FALSE(dialog->unixBox()->isChecked());
  EXPECT_TRUE(dialog->macBox()->isChecked());
  EXPECT_FALSE(dialog->macBox()->isEnabled());
  EXPECT_EQ(previewId, ids[0]);
  EXPECT_EQ(dialog->currentFilenameLabel()->text(), QStringLiteral("IMG_0042.JPG"));
  EXPECT_EQ(dialog->newFilenameLabel()->text(), QStringLiteral("IMG_0042.JPG"));
  EXPECT_TRUE(
      dialog->fileCountLabel()->text().startsWith(QStringLiteral("12 file(s) will be renamed")));
  EXPECT_EQ(dialog->width(), dialog->ruleList()->width() +
                                 dialog->findChildren<QPushButton*>().last()->width() + 30);

  // An edit and a compatibility box change the preview at once.
  Type(dialog->ruleList()->row(0), QStringLiteral("a:b?c_"));
  EXPECT_EQ(dialog->newFilenameLabel()->text(), QStringLiteral("a-b?c_.JPG")); // Mac OS: ':' only
  dialog->windowsBox()->setChecked(true);
  EXPECT_TRUE(data.windowsCompatible);
  EXPECT_EQ(dialog->newFilenameLabel()->text(), QStringLiteral("a-b-c_.JPG"));
  EXPECT_TRUE(dialog->newFilenameLabel()->toolTip().isEmpty());

  // A long name is elided with the whole name as tool tip.
  Type(dialog->ruleList()->row(1), QString(200, QLatin1Char('x')));
  EXPECT_TRUE(dialog->newFilenameLabel()->text().endsWith(QStringLiteral("...")));
  EXPECT_EQ(dialog->newFilenameLabel()->toolTip().size(), 6 + 140 + 4); // the field takes 140

  // Cancel keeps the edits and clears the accepted flag; the dialog goes.
  dialog->reject();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(data.rules[0].value, QStringLiteral("a:b?c_"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

} // namespace
