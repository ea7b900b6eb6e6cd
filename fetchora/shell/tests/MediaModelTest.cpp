// MediaModelTest.cpp - copy-on-write media-id lists, file items and the file model.
#include "fetchora/ptplatform/gui/PtSelectionList.h"
#include "fetchora/shell/FileModel.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Checks that media-id lists share one block until a writer changes it, that moving and removing
// ids keeps the selection in step, and that the file model numbers its items and hands them out.
// ListOf() builds a list, while Ids() and Selected() turn lists and selections into plain vectors
// for comparison. List indexes count from 0 but selection positions from 1, which matters wherever
// the two meet.
PtModelMediaIdList ListOf(std::initializer_list<unsigned long> ids)
{
  PtModelMediaIdList list;
  for (unsigned long id : ids)
    list.push_back(id);
  return list;
}

std::vector<unsigned int> Ids(const PtModelMediaIdList& list)
{
  std::vector<unsigned int> out;
  for (auto it = list.begin(); it != list.end(); ++it)
    out.push_back(*it);
  return out;
}

std::vector<unsigned long> Selected(const PtSelectionList& s, unsigned long upTo)
{
  std::vector<unsigned long> out;
  // Starts at 0, which is no valid position, and is called with a limit beyond the list's end, so
  // stray or stale selections show up too.
  for (unsigned long i = 0; i <= upTo; ++i)
    if (s.isSelected(i))
      out.push_back(i);
  return out;
}

bool Less(const unsigned long& a, const unsigned long& b)
{
  return a < b;
}

} // namespace

TEST(PtModelMediaIdList, CopiesShareUntilOneSideChanges)
{
  PtModelMediaIdList original = ListOf({30, 10, 20});
  PtModelMediaIdList copy = original;
  // Equal addresses show that copying took a share of the block and copied no ids.
  EXPECT_EQ(copy.data(), original.data());

  original.push_back(40);
  EXPECT_EQ(Ids(copy), (std::vector<unsigned int>{30, 10, 20}));
  // Shares the block again, so that the next writer has to detach once more; each round tries a
  // different changing call.
  copy = original;
  original.sort(original.begin(), original.end(), Less);
  EXPECT_EQ(Ids(original), (std::vector<unsigned int>{10, 20, 30, 40}));
  EXPECT_EQ(Ids(copy), (std::vector<unsigned int>{30, 10, 20, 40}));
  copy = original;
  original.clear();
  EXPECT_EQ(original.size(), 0u);
  EXPECT_EQ(Ids(copy), (std::vector<unsigned int>{10, 20, 30, 40}));

  // And the other way round: the original is untouched by its copy.
  PtModelMediaIdList second = copy;
  second.push_back(99);
  EXPECT_EQ(copy.size(), 4u);
}

TEST(PtModelMediaIdList, ClearKeepsAnUnsharedBlock)
{
  PtModelMediaIdList list = ListOf({1, 2});
  const auto* block = list.data();
  list.clear();
  // With no other list on the block, clear() can empty it in place and needs no new one.
  EXPECT_EQ(list.data(), block);
}

TEST(PtModelMediaIdList, SortOfARangeOfASharedList)
{
  PtModelMediaIdList list = ListOf({5, 4, 3, 2, 1});
  PtModelMediaIdList copy = list;
  auto first = list.begin();
  ++first;
  // After three steps the range covers indexes 1 to 3, so 4, 3, 2 become 2, 3, 4 while the 5 and
  // the 1 outside it stay. The iterators were taken while the block was shared and must still be
  // valid once sort() detaches the list.
  auto last = first;
  for (int i = 0; i < 3; ++i)
    last++;
  list.sort(first, last, Less);
  EXPECT_EQ(Ids(list), (std::vector<unsigned int>{5, 2, 3, 4, 1}));
  EXPECT_EQ(Ids(copy), (std::vector<unsigned int>{5, 4, 3, 2, 1}));
}

TEST(PtModelMediaIdList, AccessAndFind)
{
  PtModelMediaIdList list = ListOf({7, 8, 7});
  EXPECT_EQ(list[1], 8u);
  EXPECT_EQ(list.at(2), 7u);
  EXPECT_THROW(list.at(3), std::out_of_range);
  auto found = list.find(list.begin(), list.end(), 7);
  EXPECT_EQ(found.position(), 0u);
  auto next = found;
  ++next;
  // Searching on from one past the first hit finds the duplicate at index 2. A value that is
  // absent gives the end of the range, as the next line shows.
  EXPECT_EQ(list.find(next, list.end(), 7).position(), 2u);
  EXPECT_TRUE(list.find(list.begin(), list.end(), 9) == list.end());
  auto it = list.begin();
  auto was = it++;
  EXPECT_EQ(*was, 7u);
  EXPECT_EQ(*it, 8u);
}

TEST(PtModelMediaIdList, MoveSelectedGathersTheSelectionAtThePosition)
{
  struct Case {
    const char* name;
    std::vector<std::pair<unsigned long, unsigned long>> ranges;
    // Counts from 0 in the list as it was before the move. In the first case 20 and 40 are
    // selected and the position is 3: the unselected 10 and 30 stand before it, then come 20 and
    // 40, then 50. The moved ids are now third and fourth, so the selection becomes 3 and 4.
    unsigned int position;
    std::vector<unsigned int> ids;
    std::vector<unsigned long> selection;
  };
  const Case cases[] = {
      {"2 and 4 to 3", {{2, 2}, {4, 4}}, 3, {10, 30, 20, 40, 50}, {3, 4}},
      {"to the front", {{4, 5}}, 0, {40, 50, 10, 20, 30}, {1, 2}},
      {"past the end goes to the end", {{1, 1}, {3, 3}}, 99, {20, 40, 50, 10, 30}, {4, 5}},
      {"positions past the list are ignored", {{2, 2}, {6, 9}}, 5, {10, 30, 40, 50, 20}, {5}},
      {"only positions past the list", {{7, 8}}, 2, {10, 20, 30, 40, 50}, {}},
      {"nothing selected", {}, 2, {10, 20, 30, 40, 50}, {}},
  };
  for (const Case& c : cases) {
    PtModelMediaIdList list = ListOf({10, 20, 30, 40, 50});
    PtModelMediaIdList copy = list;
    PtSelectionList selection;
    for (auto [a, b] : c.ranges)
      selection.selectRange(a, b);
    // Rewrites the selection along with the list: positions past the end are dropped, so selecting
    // 7 and 8 of five ids moves nothing and leaves the selection empty.
    list.moveSelected(selection, c.position);
    EXPECT_EQ(Ids(list), c.ids) << c.name;
    EXPECT_EQ(Selected(selection, 12), c.selection) << c.name;
    EXPECT_EQ(Ids(copy), (std::vector<unsigned int>{10, 20, 30, 40, 50})) << c.name;
  }
}

TEST(PtModelMediaIdList, RemoveListKeepsOrderAndRenumbersTheSelection)
{
  PtModelMediaIdList list = ListOf({10, 20, 30, 40, 50});
  const auto* block = list.data();
  list.removeList(PtModelMediaIdList());
  EXPECT_EQ(Ids(list), (std::vector<unsigned int>{10, 20, 30, 40, 50}));
  // Removing nothing still gives the list a new block, even though it was not shared, so a pointer
  // from data() must not be kept across removeList().
  EXPECT_NE(list.data(), block);

  PtSelectionList selection;
  selection.selectRange(2, 2); // 20, removed
  selection.selectRange(4, 5); // 40 and 50, kept at 2 and 3
  // 77 is not in the list, and asking to remove it has no effect.
  list.removeList(ListOf({20, 30, 77}), selection);
  EXPECT_EQ(Ids(list), (std::vector<unsigned int>{10, 40, 50}));
  EXPECT_EQ(Selected(selection, 6), (std::vector<unsigned long>{2, 3}));
}

TEST(PtModelMediaIdList, CopiesMayBeUsedOnOtherThreads)
{
  PtModelMediaIdList shared = ListOf({1, 2, 3});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Captured by value, so each thread has its own list object on the common block. Every
    // push_back() must detach first; a write into the shared block would show as a size other than
    // 4 or as changed ids at the end.
    threads.emplace_back([shared, t] {
      for (int i = 0; i < 500; ++i) {
        PtModelMediaIdList mine = shared;
        mine.push_back(static_cast<unsigned long>(t));
        ASSERT_EQ(mine.size(), 4u);
      }
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(Ids(shared), (std::vector<unsigned int>{1, 2, 3}));
}

TEST(PtMediaChangeFlags, TagsChangedByEitherBit)
{
  EXPECT_FALSE(PtMediaChangeFlags(0x1, PtModelMediaIdList()).tagsChanged());
  EXPECT_TRUE(PtMediaChangeFlags(0x2, PtModelMediaIdList()).tagsChanged());
  EXPECT_TRUE(PtMediaChangeFlags(0x4, PtModelMediaIdList()).tagsChanged());
}

TEST(FileModel, IdsStartAtOneAndAgainOnceEmpty)
{
  FileModel model;
  auto* a = new FileMediaInfo;
  auto* b = new FileMediaInfo;
  EXPECT_EQ(model.addModelMediaInfoPtr(a), 1u);
  EXPECT_EQ(model.addModelMediaInfoPtr(b), 2u);
  // Null adds nothing and returns the last id given, so the result is no proof that an item was
  // stored.
  EXPECT_EQ(model.addModelMediaInfoPtr(nullptr), 2u);
  EXPECT_EQ(a->getMediaId(), 1u);
  // The caller may drop its reference straight after adding: the model still counts b as present
  // when item 1 is removed below.
  a->DecrRefCount();
  b->DecrRefCount();

  model.removeModelMediaInfo(1);
  EXPECT_FALSE(model.isEmpty());
  auto* c = new FileMediaInfo;
  // Id 1 is free again but is not reused while item 2 remains. Only after the last item has gone
  // does numbering restart at 1, as d shows.
  EXPECT_EQ(model.addModelMediaInfoPtr(c), 3u);
  c->DecrRefCount();
  model.removeModelMediaInfo(2);
  model.removeModelMediaInfo(3);
  EXPECT_TRUE(model.isEmpty());
  auto* d = new FileMediaInfo;
  EXPECT_EQ(model.addModelMediaInfoPtr(d), 1u);
  d->DecrRefCount();
  model.clearAll();
  EXPECT_TRUE(model.isEmpty());
}

TEST(FileModel, HandsOutItemsThatShareTheStoredData)
{
  FileModel model;
  auto* stored = new FileMediaInfo;
  stored->setCurrentPath("/media/card/DCIM", "IMG_0001.JPG");
  stored->setMediaPixelSize(4000, 3000);
  stored->setFileSize(5ull << 30);
  const unsigned int id = model.addModelMediaInfoPtr(stored);

  IPtModelMediaInfo* item = model.getModelMediaInfoPtr(id);
  EXPECT_EQ(item->getCurrentFileName(), "IMG_0001.JPG");
  EXPECT_EQ(item->getMediaPixelSize(), QSize(4000, 3000));
  EXPECT_EQ(item->getMediaId(), id);
  // A size of 4 GiB or more is whole only in the 64-bit getter.
  EXPECT_EQ(item->getFileSize64(), 5ull << 30);
  // The 32-bit getter keeps the low 32 bits: 5 GiB less 4 GiB leaves 1 GiB, or 1073741824.
  EXPECT_EQ(item->getFileSize(), static_cast<unsigned int>(5ull << 30));
  EXPECT_FALSE(item->isEmpty());
  EXPECT_FALSE(item->isMediaOffline());
  // The item handed out has a count of its own, and the caller holds the only reference. Releasing
  // it gives 0, although the model still has the entry.
  EXPECT_EQ(item->DecrRefCount(), 0);

  // An unknown id gives an empty item instead of null, so callers can read it without a check but
  // still have to release it. Media id 0 marks it, since real ids start at 1.
  IPtModelMediaInfo* unknown = model.getModelMediaInfoPtr(999);
  EXPECT_EQ(unknown->getMediaId(), 0u);
  EXPECT_EQ(unknown->getMediaPixelSize(), QSize(-1, -1));
  EXPECT_EQ(unknown->getMediaDateTime(), 0);
  unknown->DecrRefCount();
  // Null is the answer even for an id that the model holds.
  EXPECT_EQ(model.syncReadPtModelMediaPtr(id), nullptr);
  stored->DecrRefCount();
}

TEST(FileMediaInfo, ThumbnailSetsThePixelSize)
{
  FileMediaInfo item;
  PtPixmap out;
  EXPECT_FALSE(item.getThumbnailPixmap(out));
  PtPixmap thumb(160, 120, 24);
  item.setThumbnailPixmap(thumb);
  EXPECT_EQ(item.getMediaPixelSize(), QSize(160, 120));
  ASSERT_TRUE(item.getThumbnailPixmap(out));
  EXPECT_TRUE(out.sharesDataWith(thumb));

  FileMediaInfo other;
  other = item;
  EXPECT_TRUE(other.sharesDataWith(item));
  // Self-assignment must not let go of the shared data before taking it again.
  other = other;
  EXPECT_TRUE(other.sharesDataWith(item));
}
