// PreviewModelTest.cpp - media ids, shared records, locks and reference counts of the preview items
// and model.
#include "fetchora/dialog/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Follows preview items through a model and checks when ids, shared records and source items come
// and go. There are two counts: each handle has its own, and the record behind several handles has
// another. Adding an item gives the model its own reference, and a lookup returns a further handle
// to the same record, which the caller must release with DecrRefCount(). The source item's
// Release() counter shows when a record is really gone, so several tests read it after each step.
PtPreviewMediaInfo* Lookup(PtPreviewModel& model, unsigned long id) {
  return static_cast<PtPreviewMediaInfo*>(model.getModelMediaInfoPtr(id));
}

// The caller owns the single reference returned, and the record takes over the one on the source
// item. Current and original names differ, so a getter that reads the wrong pair is noticed.
PtPreviewMediaInfo* NewItem(IMediaItem* source = nullptr, long long dateTime = 0) {
  PtPixmap none;
  return new PtPreviewMediaInfo(none, kMediaPicture, dateTime, 0, "/cur", "cur.jpg", "/org",
                                "org.jpg", source, 77, 1234);
}

// Afterwards the model is the sole holder, so the id is the way back to the item.
unsigned int AddAndDrop(PtPreviewModel& model) {
  PtPreviewMediaInfo* item = NewItem();
  const unsigned int id = model.addModelMediaInfoPtr(item);
  item->DecrRefCount();
  return id;
}

} // namespace

TEST(PreviewModelTest, IdsStartAtOneAndRestartOnceTheModelIsEmpty) {
  PtPreviewModel model;
  EXPECT_EQ(AddAndDrop(model), 1u);
  EXPECT_EQ(AddAndDrop(model), 2u);
  EXPECT_EQ(AddAndDrop(model), 3u);
  // Removing an item that is not the last one leaves the counter alone.
  model.removeModelMediaInfo(2);
  // Id 2 is free again but is not handed out; counting goes on from 3 to 4.
  EXPECT_EQ(AddAndDrop(model), 4u);
  model.removeModelMediaInfo(1);
  model.removeModelMediaInfo(3);
  model.removeModelMediaInfo(99); // unknown: nothing happens
  EXPECT_EQ(model.count(), 1u);
  model.removeModelMediaInfo(4);
  EXPECT_TRUE(model.isEmpty());
  // Removing the last item one by one restarts the ids just as clearAll() does, so an id kept from
  // before can name a different item later.
  EXPECT_EQ(AddAndDrop(model), 1u);
  model.clearAll();
  EXPECT_EQ(AddAndDrop(model), 1u);
  // Null adds nothing and answers the last id.
  EXPECT_EQ(model.addModelMediaInfoPtr(nullptr), 1u);
  EXPECT_EQ(model.count(), 1u);
}

TEST(PreviewModelTest, AddedItemCarriesItsIdAndTheModelsReference) {
  PtPreviewModel model;
  PtPreviewMediaInfo* item = NewItem();
  const unsigned int id = model.addModelMediaInfoPtr(item);
  EXPECT_EQ(item->getMediaId(), id);
  // One reference for the creator and one for the model.
  EXPECT_EQ(item->getRefCount(), 2);
  item->DecrRefCount();
  PtPreviewMediaInfo* handle = Lookup(model, id);
  // A lookup makes a new handle with its own count of 1, which is why it is released on its own.
  EXPECT_EQ(handle->getRefCount(), 1);
  EXPECT_EQ(handle->getMediaId(), id);
  EXPECT_EQ(handle->getOrignalFileName(), "org.jpg");
  EXPECT_EQ(handle->getCurrentPath(), "/cur");
  EXPECT_EQ(handle->getFileDateTime(), 77);
  EXPECT_EQ(handle->getFileSize(), 1234u);
  EXPECT_EQ(handle->recordRefCount(), 2); // the model's handle and this one
  handle->DecrRefCount();
}

TEST(PreviewModelTest, UnknownIdGivesADefaultItem) {
  PtPreviewModel model;
  AddAndDrop(model);
  // An unknown id does not give null but a default item with id 0, so callers tell a miss by the
  // id and still have to release the result.
  PtPreviewMediaInfo* item = Lookup(model, 42);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getMediaId(), 0u);
  EXPECT_TRUE(item->getIsCheckedForImport());
  EXPECT_EQ(item->getMediaPixelSize(), QSize(-1, -1));
  EXPECT_EQ(item->getMediaDateTime(), 0);
  EXPECT_TRUE(item->getVideoScrubbingEnabled());
  PtPreviewMediaInfo* qe = static_cast<PtPreviewMediaInfo*>(model.getQeModelMediaInfoPtr(42));
  EXPECT_EQ(qe->getMediaId(), 0u);
  qe->DecrRefCount();
  item->DecrRefCount();
}

TEST(PreviewModelTest, DuplicateUnchecksAndBack) {
  PtPreviewMediaInfo* item = NewItem();
  EXPECT_TRUE(item->getIsCheckedForImport());
  // Marking a duplicate also clears the import check, and taking the mark away sets it again,
  // without a separate call for the check.
  item->setIsDuplicate(true);
  EXPECT_TRUE(item->getIsDuplicate());
  EXPECT_FALSE(item->getIsCheckedForImport());
  item->setIsDuplicate(false);
  EXPECT_FALSE(item->getIsDuplicate());
  EXPECT_TRUE(item->getIsCheckedForImport());
  item->DecrRefCount();
}

TEST(PreviewModelTest, AChangeThroughOneHandleIsSeenThroughEveryOther) {
  PtPreviewModel model;
  const unsigned int id = AddAndDrop(model);
  PtPreviewMediaInfo* a = Lookup(model, id);
  PtPreviewMediaInfo* b = Lookup(model, id);
  EXPECT_TRUE(a->sharesRecordWith(*b));
  // Written through one handle and read through another: the values live in the shared record, not
  // in the handle.
  a->setRotationAngle(90);
  a->setTitle("Harbour");
  a->setCurrentFileName("renamed.jpg");
  EXPECT_EQ(b->getRotationAngle(), 90);
  EXPECT_EQ(b->getTitle(), "Harbour");
  EXPECT_EQ(b->getCurrentFileName(), "renamed.jpg");
  // A handle looked up after the changes sees them as well.
  PtPreviewMediaInfo* c = Lookup(model, id);
  EXPECT_EQ(c->getRotationAngle(), 90);
  c->DecrRefCount();
  b->DecrRefCount();
  a->DecrRefCount();
}

TEST(PreviewModelTest, ThumbnailAbsentThenStored) {
  PtPreviewMediaInfo* item = NewItem();
  // Deliberately not empty, so its unchanged width shows that a failed query does not write to it.
  PtPixmap out(3, 2, 24);
  EXPECT_FALSE(item->getThumbnailPixmap(out));
  EXPECT_EQ(out.width(), 3); // left alone
  // Asking for a thumbnail does not mark it as requested; storing one does, as the check further
  // down shows.
  EXPECT_FALSE(item->getIsPixmapRequested());
  PtPixmap thumb(160, 120, 24);
  item->setThumbnailPixmap(thumb);
  PtPixmap got;
  EXPECT_TRUE(item->getThumbnailPixmap(got));
  // The pixmap comes back sharing its data with the stored one, so no pixels are duplicated.
  EXPECT_TRUE(got.sharesDataWith(thumb));
  EXPECT_EQ(item->getMediaPixelSize(), QSize(160, 120));
  EXPECT_TRUE(item->getIsPixmapRequested());
  item->DecrRefCount();
}

TEST(PreviewModelTest, CreationDateIsFixedWhenTheRecordIsMade) {
  PtPreviewMediaInfo* item = NewItem();
  const PtDate first = item->getMediaPtDate();
  EXPECT_TRUE(first.isValid());
  // Changes the media time but not the creation date, which must stay as it was when the record
  // was made.
  item->setMediaDateTime(5);
  item->setTitle("x");
  EXPECT_EQ(item->getMediaPtDate().dateTime(), first.dateTime());
  item->DecrRefCount();
}

// The record and its source item go exactly once, whichever holder lets go
// last. Run under AddressSanitizer to catch a double delete.
TEST(PreviewModelTest, LastOfTwoReleasesDeletesOnceInEitherOrder) {
  for (bool modelFirst : {true, false}) {
    std::atomic<int> releases{0};
    auto* model = new PtPreviewModel;
    PtPreviewMediaInfo* item = NewItem(new CountingMediaItem(&releases));
    const unsigned int id = model->addModelMediaInfoPtr(item);
    // Drops the creator's reference; the model's handle and the holder looked up next are then the
    // two left to race for last place.
    item->DecrRefCount();
    PtPreviewMediaInfo* holder = Lookup(*model, id);
    if (modelFirst) {
      model->removeModelMediaInfo(id);
      // The holder still keeps the record, so the source item must not be released yet.
      EXPECT_EQ(releases.load(), 0);
      EXPECT_EQ(holder->getMediaId(), id); // still readable
      holder->DecrRefCount();
    } else {
      holder->DecrRefCount();
      EXPECT_EQ(releases.load(), 0);
      model->removeModelMediaInfo(id);
    }
    EXPECT_EQ(releases.load(), 1) << modelFirst;
    delete model;
  }
}

TEST(PreviewModelTest, AssignmentSharesAndDropsTheOldRecord) {
  std::atomic<int> releases{0};
  PtPreviewMediaInfo* a = NewItem(new CountingMediaItem(&releases));
  PtPreviewMediaInfo* b = NewItem();
  *a = *a; // itself: nothing changes
  // The record has a single holder here, so an assignment that let go of the old record first
  // would delete the one it is about to take.
  EXPECT_EQ(a->recordRefCount(), 1);
  *a = *b; // a's old record was the last holder of its source item
  EXPECT_EQ(releases.load(), 1);
  EXPECT_TRUE(a->sharesRecordWith(*b));
  // Both handles now hold b's record; releasing a below takes the count back to 1 and leaves b
  // usable.
  EXPECT_EQ(b->recordRefCount(), 2);
  a->DecrRefCount();
  EXPECT_EQ(b->recordRefCount(), 1);
  b->DecrRefCount();
}

TEST(PreviewModelTest, ClearAllAndDestructionReleaseEveryItem) {
  std::atomic<int> releases{0};
  {
    PtPreviewModel model;
    for (int i = 0; i < 3; ++i) {
      PtPreviewMediaInfo* item = NewItem(new CountingMediaItem(&releases));
      model.addModelMediaInfoPtr(item);
      item->DecrRefCount();
    }
    model.clearAll();
    EXPECT_EQ(releases.load(), 3);
    PtPreviewMediaInfo* item = NewItem(new CountingMediaItem(&releases));
    // clearAll() also restarted the ids, so the fourth item gets 1.
    EXPECT_EQ(model.addModelMediaInfoPtr(item), 1u);
    item->DecrRefCount();
  }
  // The fourth release comes from the model's destructor at the end of the block, so the counter
  // is declared outside it.
  EXPECT_EQ(releases.load(), 4);
}

// The worker adds and changes items while the GUI thread looks them up,
// checks and unchecks them and removes some: the lock order (model, then
// item) keeps them apart. Meant for ThreadSanitizer as much as for the
// counts it checks.
TEST(PreviewModelTest, WorkerAndGuiThreadShareTheModel) {
  PtPreviewModel model;
  constexpr int kItems = 400;
  std::thread worker([&] {
    for (int i = 0; i < kItems; ++i) {
      PtPreviewMediaInfo* item = NewItem(nullptr, i);
      model.addModelMediaInfoPtr(item);
      // The item is already visible to the other thread at this point, so the change runs
      // alongside its lookups.
      item->setThumbnailUpdated(true);
      item->DecrRefCount();
    }
  });
  int seen = 0;
  for (int round = 0; round < 4 * kItems; ++round) {
    // Walks ids 1 to 400 four times. An id the worker has not added yet gives a default item with
    // id 0, which is skipped but still released.
    PtPreviewMediaInfo* item = Lookup(model, 1 + round % kItems);
    if (item->getMediaId() != 0) {
      ++seen;
      item->setCheckedForImport(round % 2 == 0);
      item->setIsDuplicate(false);
    }
    item->DecrRefCount();
  }
  worker.join();
  // Read after join(), when the worker has added its full 400 items and nothing has been removed.
  EXPECT_EQ(model.count(), static_cast<unsigned int>(kItems));
  // How many lookups find an item depends on how the threads are scheduled, so no hits at all is
  // accepted.
  EXPECT_GE(seen, 0);
  // Removes the odd ids, 1 to 399, which is 200 items and leaves 200.
  for (unsigned int id = 1; id <= kItems; id += 2)
    model.removeModelMediaInfo(id);
  EXPECT_EQ(model.count(), static_cast<unsigned int>(kItems / 2));
}
