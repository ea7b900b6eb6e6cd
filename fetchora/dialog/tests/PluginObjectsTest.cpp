// PluginObjectsTest.cpp - counted plug-in objects, the section-ordering enumerator and the sink's
// view of an item.
#include "fetchora/engine/CSinkMediaInfo.h"
#include "fetchora/dialog/CUIOrderingOptionsEnum.h"
#include "fetchora/dialog/tests/DialogTestSupport.h"
#include "fetchora/support/ZQMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls the objects shared with a sink directly and checks their return codes as well as what a
// refused call leaves untouched. Output variables often start at values no answer would give, such
// as 99 or -7, so an unwanted write shows. The enumerator keeps one position that Next() advances,
// Set() refers to and SortByOrder() puts back to the start. In the item tests the fixture holds
// the item's first reference, while a CSinkMediaInfo adds its own and returns it on its last
// Release(), which is why wrappers are made with new and released, not deleted.
CPropUIOrderOptions Record(int32_t order = 99, int32_t id = 99) {
  CPropUIOrderOptions r{};
  r.order = order;
  r.identifier = id;
  return r;
}

// Counts its deletions.
class Probe : public CBaseImpl<IEnum> {
public:
  explicit Probe(int* deleted) : mDeleted(deleted) {}
  // The counter lives outside the object, so it can still be read once the object is gone.
  ~Probe() override { ++*mDeleted; }
  int32_t GetCount(int32_t*) override { return kQuixOk; }
  int32_t Next(CProp*) override { return kQuixEnumEnd; }
  int32_t Reset() override { return kQuixOk; }

private:
  int* mDeleted;
};

} // namespace

TEST(PluginObjectsTest, CountedObjectsAnswerNoInterfaceAndDeleteOnce) {
  int deleted = 0;
  auto* probe = new Probe(&deleted);
  // A marker address that is never dereferenced; it shows that a refused query leaves the output
  // pointer alone.
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_FALSE(probe->QueryInterface(kIdEnum, &out));
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
  // A new object already carries its creator's reference, so the first AddRef() answers 2 and two
  // releases are needed to delete it.
  EXPECT_EQ(probe->AddRef(), 2);
  EXPECT_EQ(probe->Release(), 1);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(probe->Release(), 0);
  EXPECT_EQ(deleted, 1);
}

TEST(PluginObjectsTest, OrderingEnumeratorCountsWalksAndEnds) {
  // Lives on the stack, so Release() is not called on it.
  CUIOrderingOptionsEnum e(CUIOrderingOptionsEnum::dialogSections());
  EXPECT_EQ(e.GetCount(nullptr), kQuixErrFail);
  int32_t count = 0;
  EXPECT_EQ(e.GetCount(&count), kQuixOk);
  EXPECT_EQ(count, 4);
  for (int32_t i = 0; i < 4; ++i) {
    CPropUIOrderOptions r = Record();
    r.hdr.version = 77; // the header is neither read nor written
    r.hdr.size = 3;
    // Next() receives the address of the header but fills the fields of the whole record behind
    // it, so the pointer must belong to a full CPropUIOrderOptions.
    ASSERT_EQ(e.Next(&r.hdr), kQuixOk);
    EXPECT_EQ(r.order, i);
    EXPECT_EQ(r.identifier, i);
    EXPECT_EQ(r.hdr.version, 77);
    EXPECT_EQ(r.hdr.size, 3);
  }
  CPropUIOrderOptions r = Record();
  EXPECT_EQ(e.Next(&r.hdr), kQuixEnumEnd);
  // The end is a lasting state: asking again gives the same answer, and the record keeps its 99
  // until Reset().
  EXPECT_EQ(e.Next(&r.hdr), kQuixEnumEnd);
  EXPECT_EQ(r.order, 99);
  EXPECT_EQ(e.Reset(), kQuixOk);
  EXPECT_EQ(e.Next(&r.hdr), kQuixOk);
  EXPECT_EQ(r.identifier, 0);
}

TEST(PluginObjectsTest, SinkReordersAndHidesSectionsThenSortingRestarts) {
  CUIOrderingOptionsEnum e(CUIOrderingOptionsEnum::dialogSections());
  CPropUIOrderOptions r = Record();
  EXPECT_EQ(e.Set(&r.hdr), kQuixErrFail); // nothing handed out yet
  // The sink moves the metadata section first and hides automatic download,
  // then walks to the end.
  while (e.Next(&r.hdr) == kQuixOk) {
    if (r.identifier == kOrderMetadataSection)
      r.order = -5;
    else if (r.identifier == kOrderAutoDownloadRow)
      r.order = kOrderHidden;
    else
      continue;
    // Writes to the entry that Next() handed out last, so it must come before the following
    // Next().
    EXPECT_EQ(e.Set(&r.hdr), kQuixOk);
  }
  // Also moves the position back to the start: the loop below gets all four entries without a
  // Reset().
  EXPECT_EQ(e.SortByOrder(), kQuixOk);
  std::vector<int32_t> ids, orders;
  while (e.Next(&r.hdr) == kQuixOk) {
    ids.push_back(r.identifier);
    orders.push_back(r.order);
  }
  // The sort is ascending, -5, -1, 0, 2. A hidden section is not removed; it stays in the list
  // with kOrderHidden, which is -1 and so comes before the location section's 0.
  EXPECT_EQ(ids, (std::vector<int32_t>{kOrderMetadataSection, kOrderAutoDownloadRow,
                                       kOrderLocationSection, kOrderCustomSection}));
  EXPECT_EQ(orders, (std::vector<int32_t>{-5, -1, 0, 2}));
}

TEST(PluginObjectsTest, EqualOrdersBothStayAndAssignmentCopiesPosition) {
  CUIOrderingOptionsEnum e(CUIOrderingOptionsEnum::dialogSections());
  CPropUIOrderOptions r = Record();
  e.Next(&r.hdr);
  r.order = 2; // section 0 now shares order 2 with section 2
  e.Set(&r.hdr);
  e.SortByOrder();
  // The orders are now 2, 1, 2, 3. Equal orders must not replace each other, so four entries
  // remain, sorted as 1, 2, 2, 3.
  EXPECT_EQ(e.entries().size(), 4u);
  EXPECT_EQ(e.entries()[0].identifier, kOrderMetadataSection);
  EXPECT_EQ(e.entries()[3].identifier, kOrderAutoDownloadRow);
  e.Next(&r.hdr);
  // Starts with no entries, so whatever it hands out later must have come through the assignment.
  CUIOrderingOptionsEnum copy(std::vector<CPropUIOrderOptions>{});
  copy = e;
  EXPECT_EQ(copy.Next(&r.hdr), kQuixOk);
  EXPECT_EQ(r.order, 2); // the second entry: the position came along
}

//===-- The sink's view of an item ------------------------------------------------------===//

class SinkMediaInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZQZoneInitialize(PtZQHeapZone());
    PtPixmap none;
    mItem = new PtPreviewMediaInfo(none, kMediaVideo, 0, 0, "/d", "clip.mov", "/d", "clip.mov",
                                   nullptr, 0, 0);
  }
  // Gives back the reference from creation. The item is counted, so it is not deleted directly.
  void TearDown() override { mItem->DecrRefCount(); }

  void giveThumbnail() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    PtPixmap pixmap;
    pixmap.convertFromImage(image);
    mItem->setThumbnailPixmap(pixmap);
  }

  std::u16string path(const QString& p) { return p.toStdU16String(); }
  // The result points into the string passed in. A temporary from path() lives until the end of
  // the full expression, which covers the call it is used in, but the pointer must not be kept
  // longer.
  const unsigned short* ucs(const std::u16string& s) {
    return reinterpret_cast<const unsigned short*>(s.c_str());
  }

  PtPreviewMediaInfo* mItem = nullptr;
  QTemporaryDir mDir;
};

TEST_F(SinkMediaInfoTest, EveryQueryWaitsForTheFinalThumbnail) {
  auto* view = new CSinkMediaInfo(mItem);
  const std::u16string file = path(mDir.filePath("t.jpg"));
  // Neither flag nor pixmap; then a pixmap without the flag; then the flag
  // without a pixmap on another item.
  for (int step = 0; step < 2; ++step) {
    int w = -7, h = -7, d = -7;
    long size = -7;
    double seconds = -7;
    EXPECT_EQ(view->GetThumbnailInfo(w, h, d, size), kQuixErrCountUnknown);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(view->GetThumbnailBuffer(nullptr), kQuixErrCountUnknown);
    EXPECT_EQ(view->WriteThumbnailFile(ucs(file), kThumbnailFormatJPEG), kQuixErrCountUnknown);
    EXPECT_EQ(view->GetVideoPreviewTimeStamp(seconds), kQuixErrCountUnknown);
    EXPECT_EQ(seconds, -7);
    // Runs after the checks, so the first round sees no pixmap and the second sees one while the
    // updated flag is still off.
    giveThumbnail();
  }
  // A refused write must not leave a file behind.
  EXPECT_FALSE(QFile::exists(mDir.filePath("t.jpg")));
  view->Release();
}

TEST_F(SinkMediaInfoTest, ReadyThumbnailAnswersAndWritesAJpeg) {
  giveThumbnail();
  // With the pixmap stored, this flag is the second half of what the queries wait for.
  mItem->setThumbnailUpdated(true);
  auto* view = new CSinkMediaInfo(mItem);
  int w = 0, h = 0, d = 0;
  long size = -1;
  EXPECT_EQ(view->GetThumbnailInfo(w, h, d, size), kQuixOk);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(d, 24);
  // The size started at -1, so 0 is a value the call really wrote. The depth is 24 although the
  // source image was a 32-bit format.
  EXPECT_EQ(size, 0);
  double seconds = -1;
  EXPECT_EQ(view->GetVideoPreviewTimeStamp(seconds), kQuixOk);
  // A video with no poster time set answers 0.0 successfully, unlike the photo further down.
  EXPECT_EQ(seconds, 0.0);
  // Set after the wrapper was made, so the wrapper must read the item at each call and not keep a
  // copy.
  mItem->setPosterFrameTime(2.5);
  EXPECT_EQ(view->GetVideoPreviewTimeStamp(seconds), kQuixOk);
  EXPECT_EQ(seconds, 2.5);
  // Refused even with a finished thumbnail, so this code does not always mean that waiting will
  // help.
  EXPECT_EQ(view->GetThumbnailBuffer(nullptr), kQuixErrCountUnknown);

  const QString target = mDir.filePath("thumb.jpg");
  // A format other than JPEG is turned away with the same code as a thumbnail that is not ready.
  EXPECT_EQ(view->WriteThumbnailFile(ucs(path(target)), static_cast<eThumbnailFormat>(1)),
            kQuixErrCountUnknown);
  ASSERT_EQ(view->WriteThumbnailFile(ucs(path(target)), kThumbnailFormatJPEG), kQuixOk);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GT(bytes.size(), 4);
  // A JPEG stream begins with the bytes FF D8 and ends with FF D9, so the first and last bytes
  // together show that the file is complete.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 1]), 0xD9);
  const QImage back = QImage::fromData(bytes, "JPEG");
  if (!back.isNull()) { // when Qt has its JPEG reader
    EXPECT_EQ(back.size(), QSize(40, 30));
    const QColor c = back.pixelColor(20, 15);
    // JPEG is lossy, so the colours are compared within a tolerance of 12, at a pixel near the
    // middle of the plain area.
    EXPECT_NEAR(c.red(), 200, 12);
    EXPECT_NEAR(c.green(), 80, 12);
    EXPECT_NEAR(c.blue(), 40, 12);
  }
  // Only the one file: the temporary name was renamed over the target.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{"thumb.jpg"});
  view->Release();
}

TEST_F(SinkMediaInfoTest, PhotoHasNoPosterTime) {
  PtPixmap none;
  auto* photo = new PtPreviewMediaInfo(none, kMediaPicture, 0, 0, "/d", "a.jpg", "/d", "a.jpg",
                                       nullptr, 0, 0);
  // The flag is set but no pixmap is stored, and the item is a picture; the query must fail and
  // leave seconds at -1.
  photo->setThumbnailUpdated(true);
  auto* view = new CSinkMediaInfo(photo);
  double seconds = -1;
  EXPECT_EQ(view->GetVideoPreviewTimeStamp(seconds), kQuixErrCountUnknown);
  EXPECT_EQ(seconds, -1);
  view->Release();
  photo->DecrRefCount();
}

TEST_F(SinkMediaInfoTest, FailedWritesLeaveFolderFileAndItemAlone) {
  giveThumbnail();
  mItem->setThumbnailUpdated(true);
  auto* view = new CSinkMediaInfo(mItem);
  // A file already at the path survives a failed write.
  const QString locked = mDir.filePath("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  const QString existing = locked + "/thumb.jpg";
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // Mode 0500 lets the owner list and enter the folder but not create or rename anything in it, so
  // the write cannot put a new file there.
  ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0500), 0);
  // Root is not held back by permission bits, so these checks would fail for it and are skipped.
  if (geteuid() != 0) {
    EXPECT_EQ(view->WriteThumbnailFile(ucs(path(existing)), kThumbnailFormatJPEG), kQuixErrFail);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_EQ(view->WriteThumbnailFile(ucs(path(locked + "/new.jpg")), kThumbnailFormatJPEG),
              kQuixErrFail);
  }
  // Write permission has to come back, or the temporary directory could not remove the files
  // inside at the end.
  chmod(QFile::encodeName(locked).constData(), 0700);
  // Folders no user may write to, and a path taken by a folder that a
  // rename cannot replace: the same answer, and the folder stays.
  EXPECT_EQ(view->WriteThumbnailFile(ucs(path("/proc/self/thumb.jpg")), kThumbnailFormatJPEG),
            kQuixErrFail);
  const QString taken = mDir.filePath("taken.jpg");
  ASSERT_TRUE(QDir().mkdir(taken));
  EXPECT_EQ(view->WriteThumbnailFile(ucs(path(taken)), kThumbnailFormatJPEG), kQuixErrFail);
  EXPECT_TRUE(QFileInfo(taken).isDir());
  // A missing folder, bad leaf names and a null path.
  for (const QString& bad :
       {mDir.filePath("missing/t.jpg"), mDir.path() + "/", mDir.path() + "/.", mDir.path() + "/.."})
    EXPECT_EQ(view->WriteThumbnailFile(ucs(path(bad)), kThumbnailFormatJPEG), kQuixErrFail)
        << bad.toStdString();
  EXPECT_EQ(view->WriteThumbnailFile(nullptr, kThumbnailFormatJPEG), kQuixErrFail);
  // The item is as it was.
  EXPECT_TRUE(mItem->getThumbnailUpdated());
  EXPECT_EQ(mItem->getMediaPixelSize(), QSize(40, 30));
  view->Release();
}

TEST_F(SinkMediaInfoTest, WrapperKeepsItsItemAliveAndGivesTheReferenceBack) {
  PtPreviewModel model;
  const unsigned int id = model.addModelMediaInfoPtr(mItem);
  // The fixture and the model each hold one reference here, so this is 2.
  const int before = mItem->getRefCount();
  auto* view = new CSinkMediaInfo(mItem);
  EXPECT_EQ(mItem->getRefCount(), before + 1);
  view->AddRef(); // the sink's
  model.removeModelMediaInfo(id);
  // The model has dropped its reference, yet the item and its id stay readable through the
  // wrapper.
  EXPECT_EQ(view->item()->getMediaId(), id);
  EXPECT_EQ(view->Release(), 1); // the worker's
  EXPECT_EQ(view->Release(), 0); // the sink's
  // Traced: 2 before, 3 with the wrapper, 2 once the model removed the item and 1 after the
  // wrapper's last release, which is the fixture's own.
  EXPECT_EQ(mItem->getRefCount(), before - 1);
}
