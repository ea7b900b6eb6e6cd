// RenameListTest.cpp - the rule list: rows shown, "-" and "+", the data kept equal, the preview and
// OK/Cancel.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/dialog/rename/PtBatchRenameWidget.h"
#include "fetchora/dialog/rename/PtNewFileName.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

// Drives the rename rule-list box the way a user would, by clicking "+" and "-" and editing
// fields, and checks after each step that the rows and the stored rules agree. The box works on
// the caller's PtBatchRenameData itself, so the tests read results straight from their own object.
// RenameTestApp comes first in each test because a widget cannot exist without a QApplication.
// Where a preview or an OK/Cancel result matters, a Host on the stack supplies the item and
// records the calls.
QApplication* RenameTestApp(); // RenameRowTest.cpp

namespace {

class Host : public PtBatchRenameHost {
public:
  // Registers this object as the current host for just its own lifetime; without the reset in the
  // destructor, a pointer to a dead stack object would stay behind for the next test.
  Host() {
    item.setCurrentFileName(QStringLiteral("IMG_0042.JPG"));
    setCurrent(this);
  }
  ~Host() { setCurrent(nullptr); }
  // Takes a reference on the caller's behalf. The item is a plain member, so a release by the
  // caller must not be the one that ends its life.
  PtPreviewMediaInfo* batchRenamePreviewItem() override {
    item.IncrRefCount();
    return &item;
  }
  void setBatchRenameAccepted(bool on) override { accepted = on; }
  void setBatchRenamePreviewId(uint32_t id) override { previewId = id; }
  uint32_t previewId = 0;
  PtPreviewMediaInfo item;
  // Starts as true so that the check after Cancel can only pass if the setter was really called.
  bool accepted = true;
};

PtBatchRenameWidgetState Rule(int type, const char* value) {
  PtBatchRenameWidgetState r;
  r.type = type;
  r.value = QString::fromLatin1(value);
  r.valueEntered = true;
  return r;
}

// A rule's id must equal its position, so an insertion or removal in the middle has to renumber
// what follows.
void ExpectIds(const PtBatchRenameData& data) {
  for (std::size_t i = 0; i < data.rules.size(); ++i)
    EXPECT_EQ(data.rules[i].id, static_cast<int>(i));
}

bool AllEnabled(PtNewFilenamesGroupBox& box, bool plus) {
  for (int i = 0; i < 10; ++i)
    if (!(plus ? box.plusButton(i) : box.minusButton(i))->isEnabled())
      return false;
  return true;
}

// Not the opposite of AllEnabled: with a mix of enabled and disabled buttons both return false.
// Hidden rows are checked too.
bool NoneEnabled(PtNewFilenamesGroupBox& box, bool plus) {
  for (int i = 0; i < 10; ++i)
    if ((plus ? box.plusButton(i) : box.minusButton(i))->isEnabled())
      return false;
  return true;
}

TEST(RenameList, EmptyDataOpensWithFourTextRows) {
  RenameTestApp();
  PtBatchRenameData data;
  // Set beforehand to show that opening the box clears the compatibility flags.
  data.windowsCompatible = data.unixCompatible = true;
  PtNewFilenamesGroupBox box(data, nullptr, nullptr);
  EXPECT_EQ(box.visibleCount(), 4);
  ASSERT_EQ(data.rules.size(), 4u);
  ExpectIds(data);
  EXPECT_FALSE(data.windowsCompatible || data.unixCompatible || data.macCompatible);
  EXPECT_EQ(box.row(0)->valueLineEdit()->text(), QStringLiteral("Type Text"));
  EXPECT_TRUE(AllEnabled(box, true) && AllEnabled(box, false));
}

TEST(RenameList, PlusAndMinusKeepTheDataInRowOrder) {
  RenameTestApp();
  Host host;
  PtBatchRenameData data;
  for (const char* v : {"a", "b", "c", "d", "e"})
    data.insertNewComponentAtEnd(Rule(Text, v));
  PtNewFilenamesGroupBox box(data, nullptr, nullptr);
  ASSERT_EQ(box.visibleCount(), 5);
  // "+" on row 1 inserts at index 2, so "c", "d" and "e" move from 2-4 to 3-5.
  box.plusButton(1)->click(); // behind the second row
  ASSERT_EQ(data.rules.size(), 6u);
  ExpectIds(data);
  EXPECT_EQ(data.rules[1].value, QStringLiteral("b"));
  EXPECT_EQ(data.rules[2].type, Text);
  EXPECT_FALSE(data.rules[2].valueEntered);
  EXPECT_EQ(data.rules[3].value, QStringLiteral("c"));
  EXPECT_EQ(data.rules[5].value, QStringLiteral("e"));
  EXPECT_EQ(box.row(3)->valueLineEdit()->text(), QStringLiteral("c"));

  box.minusButton(0)->click();
  ASSERT_EQ(data.rules.size(), 5u);
  ExpectIds(data);
  EXPECT_EQ(data.rules[0].value, QStringLiteral("b"));
  EXPECT_EQ(box.row(0)->valueLineEdit()->text(), QStringLiteral("b"));

  // Down to one row: every "-" is off; up to ten: every "+" is off.
  while (box.visibleCount() > 1)
    box.minusButton(box.visibleCount() - 1)->click();
  EXPECT_EQ(data.rules.size(), 1u);
  EXPECT_TRUE(NoneEnabled(box, false));
  box.plusButton(0)->click();
  EXPECT_TRUE(AllEnabled(box, false));
  while (box.visibleCount() < 10)
    box.plusButton(box.visibleCount() - 1)->click();
  EXPECT_EQ(data.rules.size(), 10u);
  ExpectIds(data);
  EXPECT_TRUE(NoneEnabled(box, true));
  box.minusButton(4)->click();
  EXPECT_TRUE(AllEnabled(box, true));
  EXPECT_EQ(data.rules.size(), 9u);
}

TEST(RenameList, EditsReachTheDataAndThePreviewAtOnce) {
  RenameTestApp();
  Host host;
  PtBatchRenameData data;
  data.insertNewComponentAtEnd(Rule(Text, "Trip_"));
  PtBatchRenameWidgetState name;
  name.type = CurrentFilename;
  name.valueIndex = Name;
  name.formatIndex = OriginalCase;
  data.insertNewComponentAtEnd(name);
  PtNewFilenamesGroupBox box(data, nullptr, nullptr);
  QString current, next;
  QObject::connect(&box, &PtNewFilenamesGroupBox::signalPreviewData,
                   [&](const QString& c, const QString& n) {
                     current = c;
                     next = n;
                   });
  // No event loop runs before the checks, so the data and the preview signal must be updated
  // inside setText itself.
  box.row(0)->valueLineEdit()->setText(QStringLiteral("Rome_"));
  EXPECT_EQ(data.rules[0].value, QStringLiteral("Rome_"));
  EXPECT_EQ(current, QStringLiteral("IMG_0042.JPG"));
  EXPECT_EQ(next, QStringLiteral("Rome_IMG_0042.JPG"));

  // The handlers are static and reach the test's host through the registered current host.
  PtNewFilenamesGroupBox::userClickedOnCancel();
  EXPECT_FALSE(host.accepted);
  EXPECT_EQ(data.rules[0].value, QStringLiteral("Rome_")); // Cancel keeps the edits
  PtNewFilenamesGroupBox::userClickedOnOk();
  EXPECT_TRUE(host.accepted);
}

TEST(RenameList, MoreThanTenStoredRulesShowAsTen) {
  RenameTestApp();
  PtBatchRenameData data;
  std::string twelve;
  for (int i = 0; i < 12; ++i)
    twelve += "0#\"x\"#-1#-1|$%";
  // Reading does not limit the list: all twelve rules arrive, and it is the box that cuts the
  // caller's data to its ten rows.
  data << twelve;
  ASSERT_EQ(data.rules.size(), 12u);
  PtNewFilenamesGroupBox box(data, nullptr, nullptr);
  EXPECT_EQ(box.visibleCount(), 10);
  EXPECT_EQ(data.rules.size(), 10u);
}

} // namespace
