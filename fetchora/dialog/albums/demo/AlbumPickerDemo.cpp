// AlbumPickerDemo.cpp - shows the album picker over a small made-up catalogue, for a person to
// look at (run it under Xvfb with tools/screenshot.sh).
//
//   fetchora-album-picker-demo [ja]
//
// The group Trips is selected and a new album under it waits for its name in
// the in-place editor. With "ja" the picker shows its Japanese reading row.
#include "fetchora/dialog/albums/PtAlbumListView.h"
#include "fetchora/dialog/albums/PtAlbumListViewDialog.h"
#include "fetchora/dialog/albums/PtTagInfo.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// A catalogue node that lives for the whole run; references are not counted.
class Node : public ICollection, public ICollectionIterator {
public:
  Node(int id, const char* name, bool group) : mId(id), mName(QString::fromUtf8(name)), mGroup(group) {}
  Node* add(int id, const char* name, bool group) {
    mChildren.push_back(std::make_unique<Node>(id, name, group));
    return mChildren.back().get();
  }
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  void hasChildren(bool& out) override { out = !mChildren.empty(); }
  int32_t getChildIterator(ICollectionIterator** out) override {
    *out = this;
    return kQuixOk;
  }
  int32_t getName(uint16_t* buffer, int32_t bytes) override {
    const int units = std::min<int>(int(mName.size()), bytes / 2 - 1);
    std::copy_n(mName.utf16(), units, buffer);
    buffer[units] = 0;
    return kQuixOk;
  }
  int32_t getId(int32_t& out) override {
    out = mId;
    return kQuixOk;
  }
  void isGroup(bool& out) override { out = mGroup; }
  void getSortByName(bool& out) override { out = true; }
  void reset() override { mNext = 0; }
  int32_t next(ICollection** out) override {
    *out = mNext < mChildren.size() ? mChildren[mNext++].get() : nullptr;
    return *out ? kQuixOk : kQuixEnumEnd;
  }

private:
  int mId;
  QString mName;
  bool mGroup;
  size_t mNext = 0;
  std::vector<std::unique_ptr<Node>> mChildren;
};

} // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  TestApp();
  if (argc > 1 && QString::fromLatin1(argv[1]) == QLatin1String("ja"))
    LocaleSettings::mCurrentLocale = 2;

  Node root(1, "My Catalogue", true);
  root.add(10, "Family", false);
  Node* trips = root.add(20, "Trips", true);
  trips->add(21, "Summer 2008", false);
  trips->add(22, "Beach", false);
  Node* work = root.add(30, "Work", true);
  work->add(31, "Conference", false);
  root.add(40, "Birthdays", false);

  PtAlbumListViewDialog dialog(PtTagInfo::make(22, "Beach", 20), &root, nullptr);
  dialog.move(100, 100);
  dialog.show();
  QTimer::singleShot(300, [&] {
    PtAlbumListView* view = dialog.albumListView();
    const auto found = view->findItems(QStringLiteral("Trips"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
      view->setCurrentItem(found.first());
    QTimer::singleShot(200, view, &PtAlbumListView::newAlbumButtonClicked);
  });
  return qapp.exec();
}
