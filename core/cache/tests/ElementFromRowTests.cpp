//===- core/cache/tests/ElementFromRowTests.cpp ---------------------===//
//
// Elements built from the store's row of their path: stored fields and
// cookies, the model's currency answers, the split flag word, rows given
// up, and a round trip through the real node store.
//
//===----------------------------------------------------------------------===//
#include <atomic>
#include <thread>

#include "NodeModelTestSupport.h"

namespace KelvraCore::test {
namespace {

const std::string kPath = "kelvra:fs:file:///p/a.jpg";

// Each test puts rows into the fixture's own store, asks the relay for an element at a row's path
// and checks what was built. The TableModel given with the path plays the model: answers maps a
// kind and a level to a status, and a pair without an entry is answered good. Its lists of what
// was asked show how the statuses came about.
class ElementFromRowTest : public CacheTest {
protected:
  void SetUp() override {
    CacheTest::SetUp();
    SetNodeStore(&rows);
  }
  // Every row starts with the same path, so a test that adds a second one must give it a path of
  // its own. The reference points into nodeRows: finish changing a row through it before adding
  // the next, as the growing container may move its rows.
  NodeRow& AddRow(uint32_t id = 17) {
    NodeRow row;
    row.id = id;
    row.path = kPath;
    row.parent = "kelvra:fs:file:///p";
    row.name = "a.jpg";
    row.created = 100;
    row.modified = 200;
    row.size = 3000;
    // Only 0x400 is expected back from GetImmutableBits; 0x2 is there to show that the other bit
    // is left out.
    row.immediateDescriptors = 0x400 | 0x2;
    row.capabilities = 0x8;
    row.descriptors = kItemPhysicalFile;
    row.contentCapabilities = 0x400;
    // With all bits set, what each infoset reports is exactly the share of the word it owns: 0x20
    // for item content, 0x20000 for the thumbnail, 0x1300000 for quick metadata and 0x400000 for
    // the preview.
    row.contentThumbDescriptors = 0xFFFFFFFF;
    row.docKind = "JPEG";
    row.pageCount = 3;
    row.availableImages = kHasCachedThumbnail | kHasCachedPreview;
    row.rating = 4;
    row.rotation = 6;
    row.width = 640;
    row.label = "Red";
    row.colorMode = 3;
    // Each cookie names its kind, so one handed to the wrong infoset shows at once. Kind 9, the
    // full-size image, is left out on purpose: tests that need its cookie add it themselves.
    for (int kind : {1, 2, 3, 6, 7, 8, 10, 13})
      row.cookies[kind] = "c" + std::to_string(kind);
    rows.nodeRows.push_back(row);
    return rows.nodeRows.back();
  }
  /// The element made afresh from the one row, which keeps nothing of the
  /// thumbnail, metadata and preview, with a model that answers status for
  /// each of them at every level (kept in model when asked).
  CacheElementRef ElementFromEmptyRow(int32_t status, boost::shared_ptr<TableModel>* kept = nullptr) {
    // The relay answers from its table without reading a row when it already has the path, so the
    // old element must go before the new row can count.
    GetCacheRelay().RemoveElement(C(kPath));
    rows.nodeRows.clear();
    NodeRow& row = AddRow();
    row.contentThumbDescriptors = 0;
    auto model = boost::make_shared<TableModel>();
    for (uint32_t kind : {kThumbnailInfoset, kMetadataInfoset, kPreviewInfoset}) {
      // Both the flag word and the cookie have to be empty for the row to keep nothing of a kind.
      // The answer is set at both levels because the thumbnail and preview are asked at 4 and then
      // perhaps at 3, while metadata is asked only at 3.
      row.cookies.erase(static_cast<int>(kind));
      for (int32_t level : {kLevelLowEvenIfLowQuality, kLevelUnlimited})
        model->answers[{static_cast<int32_t>(kind), level}] = status;
    }
    if (kept)
      *kept = model;
    return GetCacheRelay().GetElement(C(kPath), model, {});
  }
  RowStore rows;
};

TEST_F(ElementFromRowTest, FieldsCookiesAndTheModelsAnswers) {
  AddRow();
  auto model = boost::make_shared<TableModel>();
  // The preview shows that the later answer wins: bad at level 4, then in progress at 3, ends in
  // progress. The thumbnail has no entry for level 3, so its second answer is good and it ends
  // good despite the first.
  model->answers[{kThumbnailInfoset, 4}] = kStatusBad; // stale at full quality only
  model->answers[{kPreviewInfoset, 4}] = kStatusBad;
  model->answers[{kPreviewInfoset, 3}] = kStatusInProgress;
  model->answers[{kMetadataInfoset, 3}] = kStatusBad;
  model->answers[{kItemInfoset, 3}] = kStatusBad;

  CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
  ASSERT_TRUE(element);
  EXPECT_TRUE(element->IsLive());
  EXPECT_EQ(element->GetRecordId(), 17);
  EXPECT_EQ(S(element->GetParentPath()), "kelvra:fs:file:///p");
  EXPECT_EQ(S(element->GetName()), "a.jpg");
  EXPECT_EQ(element->GetCreated(), 100);
  EXPECT_EQ(element->GetSize(), 3000u);
  EXPECT_EQ(element->GetImmediateInfoset()->GetImmutableBits(), 0x400u);
  EXPECT_EQ(element->GetPageCount(), 3);
  EXPECT_EQ(element->GetRotation(), 6);
  EXPECT_EQ(S(element->GetLabel()), "Red");
  EXPECT_EQ(element->GetAvailableImages(), 3u);

  // The one flag word comes back split into its four owners.
  EXPECT_EQ(element->GetItemContentInfoset()->GetFlags(), 0x20u);
  EXPECT_EQ(element->GetThumbnailInfoset()->GetFlags(), 0x20000u);
  EXPECT_EQ(element->GetQuickMetadataInfoset()->GetDescriptors(), 0x1300000u);
  EXPECT_EQ(element->GetPreviewInfoset()->GetFlags(), 0x400000u);

  EXPECT_EQ(S(element->GetChildrenCookie()), "c6");
  EXPECT_EQ(model->askedCookies[kThumbnailInfoset], "c7");
  // Statuses: the model's final answer; unstored kinds stay unknown.
  EXPECT_EQ(element->GetImmediateInfoset()->GetStatus(), kStatusGood);
  EXPECT_EQ(element->GetItemInfoset()->GetStatus(), kStatusBad);
  EXPECT_EQ(element->GetThumbnailInfoset()->GetStatus(), kStatusGood);
  // A good thumbnail is left to be looked up later, while the preview, which did not end good,
  // already counts as looked up.
  EXPECT_FALSE(element->GetThumbnailInfoset()->IsLookedUp());
  EXPECT_EQ(element->GetPreviewInfoset()->GetStatus(), kStatusInProgress);
  EXPECT_TRUE(element->GetPreviewInfoset()->IsLookedUp());
  EXPECT_EQ(element->GetMetadataInfoset()->GetStatus(), kStatusBad);
  EXPECT_TRUE(element->GetMetadataInfoset()->IsLoaded());
  for (auto kind : {kChildrenInfoset, kIconInfoset, kBadgesInfoset, kLinkTargetInfoset, kGloamInfoset})
    EXPECT_EQ(element->GetInfoset(kind, {}, {})->GetStatus(), kStatusUnknown) << kind;

  // Without a full-size cookie the model is never asked about it.
  EXPECT_FALSE(model->WasAsked(kFullsizeInfoset));
  // Without a cookie there is nothing to look for, so the full-size image counts as looked up and
  // not stored. It still belongs to the element like the others.
  EXPECT_TRUE(element->GetFullsizeInfoset()->IsLookedUp());
  EXPECT_FALSE(element->GetFullsizeInfoset()->IsStored());
  EXPECT_EQ(element->GetFullsizeInfoset()->GetOwner(), element);
  // All thirteen kinds must use the element's own lock, those the row stores nothing of included;
  // an infoset with another lock would not be guarded together with its element.
  for (int32_t kind = 1; kind <= 13; ++kind)
    EXPECT_EQ(static_cast<ElementInfoset&>(*element->GetInfoset(kind, {}, {})).GetElementLock(),
              &element->GetLock())
        << kind;
  // The pairs are kind and level, in the order asked. Kinds 7 and 8 come twice because their
  // answer at level 4 was not good; the rest are asked once, at level 3. Kind 6 is absent although
  // the row has a children cookie: that cookie is kept without asking the model.
  const std::vector<std::pair<int32_t, int32_t>> order = {
      {1, 3}, {2, 3}, {3, 3}, {13, 3}, {7, 4}, {7, 3}, {10, 3}, {8, 4}, {8, 3}};
  EXPECT_EQ(model->asked, order);

  // In the table with interest registered; a second call reads no row.
  EXPECT_TRUE(element->HasInterest());
  EXPECT_TRUE(element->IsRelayHeld());
  EXPECT_EQ(model->Count("Register"), 1);
  // The table's element comes back as the same object, and the count of loads stays at the one
  // made when it was built.
  EXPECT_EQ(GetCacheRelay().GetElement(C(kPath), model, {}), element);
  EXPECT_EQ(rows.loads.size(), 1u);
}

TEST_F(ElementFromRowTest, TextsThatRowsRepeatAreKeptOnce) {
  AddRow(17);
  NodeRow& second = AddRow(18);
  second.path = "kelvra:fs:file:///p/b.jpg";
  second.name = "b.jpg";
  // Two kinds of one row get the same text, so sharing is checked within a row as well as between
  // two rows.
  second.cookies[2] = second.cookies[1] = "same";
  auto model = boost::make_shared<TableModel>();
  CacheElementRef a = GetCacheRelay().GetElement(C(kPath), model, {});
  CacheElementRef b = GetCacheRelay().GetElement(C("kelvra:fs:file:///p/b.jpg"), model, {});
  ASSERT_TRUE(a && b);

  // Each keeps its own values...
  EXPECT_EQ(S(a->GetName()), "a.jpg");
  EXPECT_EQ(S(b->GetName()), "b.jpg");
  EXPECT_EQ(S(b->GetParentPath()), "kelvra:fs:file:///p");
  EXPECT_EQ(S(b->GetItemContentInfoset()->GetFileFormat()), "JPEG");
  EXPECT_EQ(S(a->GetItemInfoset()->GetCookie()), "c2");
  EXPECT_EQ(S(b->GetItemInfoset()->GetCookie()), "same");
  EXPECT_EQ(S(b->GetImmediateInfoset()->GetCookie()), "same");
  // ...in one record where the texts are the same.
  EXPECT_EQ(a->GetParentPath().UTF8Bytes(), b->GetParentPath().UTF8Bytes());
  // The addresses of the bytes are compared, not the texts: two equal copies in separate records
  // would fail here.
  EXPECT_EQ(a->GetItemContentInfoset()->GetFileFormat().UTF8Bytes(),
            b->GetItemContentInfoset()->GetFileFormat().UTF8Bytes());
  EXPECT_EQ(a->GetLabel().UTF8Bytes(), b->GetLabel().UTF8Bytes());
  EXPECT_EQ(b->GetItemInfoset()->GetCookie().UTF8Bytes(), b->GetImmediateInfoset()->GetCookie().UTF8Bytes());
  EXPECT_NE(a->GetName().UTF8Bytes(), b->GetName().UTF8Bytes());
  // The path asked for is the element's path.
  const Tarvo::CString asked = C("kelvra:fs:file:///p/c.jpg");
  // The row gets its own copy of the path, so the address check below passes only if the element
  // keeps the caller's string and not the one read from the row.
  NodeRow& third = AddRow(19);
  third.path = S(asked);
  CacheElementRef c = GetCacheRelay().GetElement(asked, model, {});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetPath().UTF8Bytes(), asked.UTF8Bytes());
}

// Items of one stamp come with others between them, whose own texts and
// cookies outnumber the texts a thread keeps of its rows: a cookie still
// takes the record of the same cookie read for an earlier item.
TEST_F(ElementFromRowTest, CookiesOfAStampAreKeptOnceThoughOtherItemsComeBetween) {
  auto pathOf = [](int i) { return "kelvra:fs:file:///p/" + std::to_string(i) + ".jpg"; };
  auto addItem = [&](int i, const std::string& stamp) {
    NodeRow& row = AddRow(static_cast<uint32_t>(100 + i));
    row.path = pathOf(i);
    row.name = std::to_string(i) + ".jpg";
    // The cookie of kind 1 ends in the item's name, so it differs even between items of one stamp:
    // 1000:0:0:0.jpg for the first and 1000:0:0:21.jpg for the last. The other seven kinds have
    // the same text in both.
    row.cookies[1] = stamp + ":0:0:" + row.name;
    for (int kind : {2, 3, 6, 7, 8, 10, 13})
      row.cookies[kind] = stamp + ":" + std::to_string(kind);
  };
  addItem(0, "1000");
  // Twenty items with stamps 2001 to 2020 bring eight cookies each, 160 different texts, between
  // the two items of stamp 1000.
  for (int i = 1; i <= 20; ++i)
    addItem(i, std::to_string(2000 + i));
  addItem(21, "1000");
  auto model = boost::make_shared<TableModel>();
  // The elements are built in row order and all held to the end, so the first item's cookies are
  // still in use when the last row is read.
  std::vector<CacheElementRef> elements;
  for (int i = 0; i <= 21; ++i) {
    elements.push_back(GetCacheRelay().GetElement(C(pathOf(i)), model, {}));
    ASSERT_TRUE(elements.back()) << i;
  }
  const CacheElementRef& first = elements.front();
  const CacheElementRef& last = elements.back();
  EXPECT_EQ(S(last->GetItemInfoset()->GetCookie()), "1000:2");
  EXPECT_EQ(S(last->GetItemContentInfoset()->GetCookie()), "1000:3");
  EXPECT_EQ(S(last->GetQuickMetadataInfoset()->GetCookie()), "1000:13");
  EXPECT_EQ(S(last->GetChildrenCookie()), "1000:6");
  EXPECT_EQ(S(last->GetImmediateInfoset()->GetCookie()), "1000:0:0:21.jpg");
  EXPECT_EQ(first->GetItemInfoset()->GetCookie().UTF8Bytes(),
            last->GetItemInfoset()->GetCookie().UTF8Bytes());
  EXPECT_EQ(first->GetItemContentInfoset()->GetCookie().UTF8Bytes(),
            last->GetItemContentInfoset()->GetCookie().UTF8Bytes());
  EXPECT_EQ(first->GetQuickMetadataInfoset()->GetCookie().UTF8Bytes(),
            last->GetQuickMetadataInfoset()->GetCookie().UTF8Bytes());
  EXPECT_EQ(first->GetChildrenCookie().UTF8Bytes(), last->GetChildrenCookie().UTF8Bytes());
  // Different stamps must not share: item 1 has 2001:2 where the last has 1000:2.
  EXPECT_NE(elements[1]->GetItemInfoset()->GetCookie().UTF8Bytes(),
            last->GetItemInfoset()->GetCookie().UTF8Bytes());
}

// A thumbnail, metadata or preview whose row keeps neither cookie nor flag
// is asked about as before and reads, before it is first taken and after,
// as the row's own would: the model's status, looked up (loaded) unless
// good, the element's owner and lock.
TEST_F(ElementFromRowTest, InfosetsTheRowKeepsNothingOfReadAsTheRowHadThem) {
  const std::vector<uint32_t> kinds = {kThumbnailInfoset, kMetadataInfoset, kPreviewInfoset};
  for (int32_t answer : {kStatusBad, kStatusUnknown, kStatusGood, kStatusInProgress}) {
    SCOPED_TRACE(answer);
    boost::shared_ptr<TableModel> model;
    CacheElementRef element = ElementFromEmptyRow(answer, &model);
    ASSERT_TRUE(element);
    std::vector<std::pair<int32_t, int32_t>> order = {{1, 3}, {2, 3}, {3, 3}, {13, 3}, {7, 4}};
    // A good answer at level 4 settles the kind. Any other leads to a second question at level 3,
    // so a good model is asked seven times here and the others nine.
    if (answer != kStatusGood)
      order.emplace_back(7, 3);
    order.emplace_back(10, 3);
    order.emplace_back(8, 4);
    if (answer != kStatusGood)
      order.emplace_back(8, 3);
    EXPECT_EQ(model->asked, order);
    // The preview is asked about even though its row has no cookie, unlike the full-size image,
    // which is then not asked about at all.
    EXPECT_EQ(model->askedCookies[kPreviewInfoset], "");

    // These reads must come before the getters below that take the infosets. Taken first, the
    // infosets themselves would answer and the state before taking would go untested.
    for (uint32_t kind : kinds)
      EXPECT_EQ(element->GetInfosetStatus(static_cast<int32_t>(kind), {}, {}), answer) << kind;
    EXPECT_EQ(element->GetContentThumbDescriptors(), 0u);
    EXPECT_TRUE(element->GetMetadataCookie().IsEmpty());
    EXPECT_FALSE(element->GetPreviewPixels());

    for (const boost::shared_ptr<PixelsInfoset>& pixels :
         std::vector<boost::shared_ptr<PixelsInfoset>>{element->GetThumbnailInfoset(),
                                                       element->GetPreviewInfoset()}) {
      EXPECT_EQ(pixels->GetStatus(), answer) << pixels->GetKind();
      EXPECT_EQ(pixels->IsLookedUp(), answer != kStatusGood) << pixels->GetKind();
      EXPECT_EQ(pixels->GetOwner(), element);
      EXPECT_TRUE(pixels->GetCookie().IsEmpty());
    }
    // Read before the metadata, which loads a good one from the store.
    auto metadata = element->GetMetadataInfoset();
    EXPECT_EQ(metadata->GetStatus(), answer);
    EXPECT_EQ(metadata->IsLoaded(), answer != kStatusGood);
    EXPECT_FALSE(element->GetMetadata());
    for (uint32_t kind : kinds)
      EXPECT_EQ(static_cast<ElementInfoset&>(*element->GetInfoset(static_cast<int32_t>(kind), {}, {}))
                    .GetElementLock(),
                &element->GetLock());
  }
}

// A row's thumbnail, metadata and preview answer their statuses, cookies
// and flags before they are first taken as the infosets taken then do; a
// current metadata is read from the store when asked for.
TEST_F(ElementFromRowTest, RowInfosetsReadAlikeBeforeAndAfterTheyAreTaken) {
  const std::vector<uint32_t> kinds = {kThumbnailInfoset, kMetadataInfoset, kPreviewInfoset};
  for (int32_t answer : {kStatusGood, kStatusBad, kStatusInProgress}) {
    SCOPED_TRACE(answer);
    GetCacheRelay().RemoveElement(C(kPath));
    rows.nodeRows.clear();
    AddRow();
    auto model = boost::make_shared<TableModel>();
    for (uint32_t kind : kinds)
      for (int32_t level : {kLevelLowEvenIfLowQuality, kLevelUnlimited})
        model->answers[{static_cast<int32_t>(kind), level}] = answer;
    CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
    ASSERT_TRUE(element);
    const uint32_t descriptors = element->GetContentThumbDescriptors();
    // The two bits are the thumbnail's 0x20000 and the preview's 0x400000, out of a row word with
    // all bits set.
    EXPECT_EQ(descriptors & 0x420000u, 0x420000u);
    std::vector<int32_t> statuses;
    for (uint32_t kind : kinds)
      statuses.push_back(element->GetInfosetStatus(static_cast<int32_t>(kind), {}, {}));
    EXPECT_EQ(statuses, std::vector<int32_t>(3, answer));
    EXPECT_EQ(S(element->GetThumbnailCookie()), "c7");
    EXPECT_EQ(S(element->GetMetadataCookie()), "c10");
    EXPECT_EQ(S(element->GetPreviewCookie()), "c8");
    // The store's counter runs on through the rounds, so only the difference counts: one load for
    // a good metadata, none for a bad one or one in progress.
    const int loads = rows.xmpLoads;
    EXPECT_FALSE(element->GetMetadata());
    EXPECT_EQ(rows.xmpLoads - loads, answer == kStatusGood ? 1 : 0);

    for (uint32_t kind : kinds) {
      InfosetRef taken = element->GetInfoset(static_cast<int32_t>(kind), {}, {});
      ASSERT_TRUE(taken) << kind;
      EXPECT_EQ(taken->GetStatus(), answer) << kind;
      EXPECT_EQ(S(taken->GetCookie()), "c" + std::to_string(kind)) << kind;
      EXPECT_EQ(static_cast<ElementInfoset&>(*taken).GetElementLock(), &element->GetLock());
    }
    EXPECT_EQ(element->GetContentThumbDescriptors(), descriptors);
    EXPECT_EQ(element->GetThumbnailInfoset()->IsLookedUp(), answer != kStatusGood);
    EXPECT_EQ(element->GetPreviewInfoset()->GetOwner(), element);
    // True for the good answer too, because GetMetadata above has already read it from the store;
    // without that call a good metadata would still be waiting to be loaded.
    EXPECT_TRUE(element->GetMetadataInfoset()->IsLoaded());
  }
}

// A request for a current one of them asks the model about its row's
// cookie, as the infoset would, and goes on only when that is stale; a
// current metadata asks nothing.
TEST_F(ElementFromRowTest, ARequestForACurrentRowInfosetGoesOnOnlyWhenItsCookieIsStale) {
  for (uint32_t kind : {kThumbnailInfoset, kPreviewInfoset, kMetadataInfoset})
    for (int32_t now : {kStatusGood, kStatusBad}) {
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(now));
      GetCacheRelay().RemoveElement(C(kPath));
      rows.nodeRows.clear();
      AddRow();
      auto model = boost::make_shared<TableModel>();
      CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
      ASSERT_TRUE(element);
      const auto asked = static_cast<int32_t>(kind);
      // The element was built while the model answered good for everything, so all three kinds
      // start current. The answer changes only now, and the cookies noted during the build are
      // cleared, so that a cookie found afterwards can only come from the request.
      model->answers[{asked, kLevelUnlimited}] = now;
      model->askedCookies.clear();
      element->RequestInfoset(asked, {}, {}, kPriorityNormal, kLevelUnlimited, 0, false, 0);
      // With a bad answer the thumbnail and preview reach the model as a refresh with priority 2
      // and level 4, for example "Refresh 7 2 4". Metadata does not go on even then.
      const bool goes = now != kStatusGood && kind != kMetadataInfoset;
      EXPECT_EQ(model->Count("Refresh " + std::to_string(kind) + " 2 4"), goes ? 1 : 0);
      if (kind != kMetadataInfoset)
        EXPECT_EQ(model->askedCookies[asked], "c" + std::to_string(kind));
      EXPECT_EQ(element->GetInfoset(asked, {}, {})->IsRequestPending(), goes);
      // A request under way does not change the status: it stays good while the refresh is
      // pending.
      EXPECT_EQ(element->GetInfosetStatus(asked, {}, {}), kStatusGood);
    }
}

// One that starts bad and was never taken is new again after a reset, one
// kind or all of them.
TEST_F(ElementFromRowTest, AResetLeavesNoUntakenInfosetBad) {
  for (int32_t reset : {static_cast<int32_t>(kPreviewInfoset), static_cast<int32_t>(kCustomInfoset)}) {
    SCOPED_TRACE(reset);
    GetCacheRelay().RemoveElement(C(kPath));
    rows.nodeRows.clear();
    NodeRow& row = AddRow();
    row.contentThumbDescriptors = 0;
    row.cookies.erase(kPreviewInfoset);
    // Metadata starts bad as well and serves as the control: a reset of the preview alone must
    // leave it bad, a reset of all must clear it.
    row.cookies.erase(kMetadataInfoset);
    auto model = boost::make_shared<TableModel>();
    for (int32_t level : {kLevelLowEvenIfLowQuality, kLevelUnlimited})
      model->answers[{kPreviewInfoset, level}] = kStatusBad;
    model->answers[{kMetadataInfoset, kLevelLowEvenIfLowQuality}] = kStatusBad;
    CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
    ASSERT_TRUE(element);
    // The status is read without taking the infoset, which keeps it untaken until the reset.
    ASSERT_EQ(element->GetInfosetStatus(kPreviewInfoset, {}, {}), kStatusBad);

    // The custom kind with the name "all" resets every kind checked here; the preview's own kind
    // needs no name.
    element->ResetInfoset(reset, reset == kCustomInfoset ? C("all") : C(""), {});
    EXPECT_EQ(element->GetInfosetStatus(kPreviewInfoset, {}, {}), kStatusUnknown);
    EXPECT_EQ(element->GetPreviewInfoset()->GetStatus(), kStatusUnknown);
    EXPECT_TRUE(element->GetPreviewInfoset()->IsLookedUp());
    // Only the kind reset changes.
    EXPECT_EQ(element->GetInfosetStatus(kMetadataInfoset, {}, {}),
              reset == kCustomInfoset ? kStatusUnknown : kStatusBad);
  }
}

// Threads reading the status of one left to start bad while others take
// it first read bad throughout and share one infoset.
TEST_F(ElementFromRowTest, ThreadsTakingAnInfosetThatStartsBadShareOneAndReadItBad) {
  constexpr int kThreads = 6;
  const std::vector<uint32_t> kinds = {kThumbnailInfoset, kMetadataInfoset, kPreviewInfoset};
  for (int round = 0; round < 20; ++round) {
    // An infoset can be taken for the first time only once per element, so each round needs a new
    // one to run that race again.
    CacheElementRef element = ElementFromEmptyRow(kStatusBad);
    ASSERT_TRUE(element);
    std::vector<std::vector<const Infoset*>> seen(kThreads);
    RunTogether(kThreads, [&](int t) {
      for (int i = 0; i < 50; ++i)
        for (uint32_t kind : kinds) {
          const auto asked = static_cast<int32_t>(kind);
          EXPECT_EQ(element->GetInfosetStatus(asked, {}, {}), kStatusBad) << kind;
          // Threads 0, 2 and 4 take the infosets, each in the pass that equals its number, while
          // the odd ones only read statuses. Each writes to its own list in seen, so the lists
          // need no lock.
          if (t % 2 == 0 && i == t) {
            InfosetRef taken = element->GetInfoset(asked, {}, {});
            EXPECT_EQ(taken->GetStatus(), kStatusBad) << kind;
            seen[t].push_back(taken.get());
          }
        }
    });
    // Each taking thread noted three addresses in the order of kinds; equal lists mean that all
    // got the same three infosets.
    for (int t = 2; t < kThreads; t += 2)
      EXPECT_EQ(seen[t], seen[0]) << round;
  }
}

TEST_F(ElementFromRowTest, AFullsizeCookieIsAskedAndTheImageCountsAsStored) {
  // The cookie alone makes the difference: with it the model is asked and the image counts as
  // stored, even though the answer is bad.
  AddRow().cookies[kFullsizeInfoset] = "f";
  auto model = boost::make_shared<TableModel>();
  model->answers[{kFullsizeInfoset, 4}] = kStatusBad;
  CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetFullsizeInfoset()->GetStatus(), kStatusBad);
  EXPECT_TRUE(element->GetFullsizeInfoset()->IsLookedUp());
  EXPECT_TRUE(element->GetFullsizeInfoset()->IsStored());
}

TEST_F(ElementFromRowTest, ARowWithoutAChildrenCookieGivesNewChildren) {
  AddRow().cookies.erase(kChildrenInfoset);
  CacheElementRef element =
      GetCacheRelay().GetElement(C(kPath), boost::make_shared<TableModel>(), {});
  ASSERT_TRUE(element);
  // Status and cookie are read before the children are first taken, then the infoset taken must
  // agree: unknown, with the element's path and lock.
  EXPECT_EQ(element->GetInfosetStatus(kChildrenInfoset, {}, {}), kStatusUnknown);
  EXPECT_TRUE(element->GetChildrenCookie().IsEmpty());
  auto children = element->GetChildrenInfoset();
  ASSERT_TRUE(children);
  EXPECT_EQ(S(children->GetFolderPath()), kPath);
  EXPECT_EQ(children->GetElementLock(), &element->GetLock());
  EXPECT_EQ(children->GetStatus(), kStatusUnknown);
}

TEST_F(ElementFromRowTest, TheCarrierSaysWhichRowOrNone) {
  AddRow(17);
  auto carrier = CacheElement::CreateEmpty();
  // A record id of -1 says there is no row, so the store is not read even though row 17 has this
  // path, and the new element has id 0.
  carrier->SetRecordId(-1);
  CacheElementRef fresh = GetCacheRelay().GetElement(C(kPath), boost::make_shared<TableModel>(), carrier);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(rows.loads.empty());
  EXPECT_EQ(fresh->GetRecordId(), 0);

  // The fresh element is in the table now and would be returned again, so it goes first. The
  // carrier then names row 17, and the store is asked for that id.
  GetCacheRelay().RemoveElement(C(kPath));
  carrier->SetRecordId(17);
  CacheElementRef built = GetCacheRelay().GetElement(C(kPath), boost::make_shared<TableModel>(), carrier);
  ASSERT_EQ(rows.loads.size(), 1u);
  EXPECT_EQ(rows.loads[0].first, 17u);
  EXPECT_EQ(built->GetRecordId(), 17);
}

TEST_F(ElementFromRowTest, RowsThatGiveNoLiveElementAreDeleted) {
  // No model at all: the row goes and no element comes back.
  AddRow(17);
  handler->makesModels = false;
  EXPECT_FALSE(GetCacheRelay().GetElement(C(kPath), {}, {}));
  // The test store notes the deletion but still gives the row afterwards, which is why the second
  // half can build from row 17 again and the list ends as 17 twice.
  EXPECT_EQ(rows.deleted, std::vector<int32_t>{17});

  // A model that refuses interest for the row's element: the row goes and
  // a fresh element takes its place.
  auto model = boost::make_shared<TableModel>();
  int registrations = 0;
  model->onRegister = [&](const CacheElementRef&) {
    // Only the first registration fails, the one for the row's element. The second, for the fresh
    // element that replaces it, must succeed.
    if (++registrations == 1)
      throw std::runtime_error("changed");
  };
  CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetRecordId(), 0);
  EXPECT_EQ(rows.deleted, (std::vector<int32_t>{17, 17}));
  EXPECT_EQ(element->GetImmediateInfoset()->GetStatus(), kStatusUnknown);
  // The replacement is the one the relay's table holds, not the element that was refused.
  EXPECT_EQ(GetCacheRelay().FindElement(C(kPath)), element);
}

// The real node store: what an element writes comes back in the element
// built from its row.
TEST_F(ElementFromRowTest, RoundTripThroughTheNodeStore) {
  SqlStore* store = RealStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->Clear());
  SetNodeStore(store);
  SetPersistFullsize(true);

  CacheElementRef source = MakeElement(kPath);
  source->SetName(C("a.jpg"));
  source->SetModificationDate(123456);
  source->SetSize(42);
  source->AddCapabilities(0x8);
  source->SetFileFormat(C("JPEG"));
  source->AddContentCapabilities(0x400);
  source->SetHasSubContainers(true);
  source->SetHasHighQualityThumbnail(true);
  source->SetHasRawSettings(true);
  source->SetRating(5);
  source->SetWidth(800);
  source->SetLabel(C("Green"));
  source->SetCachedImageFlags(kHasCachedThumbnail | kHasCachedFullsize);
  for (uint32_t kind : {1u, 2u, 3u, 7u, 8u, 9u, 13u})
    source->SetInfosetCookie(static_cast<int32_t>(kind), {}, {}, C("k" + std::to_string(kind)));
  uint32_t id = 0;
  ASSERT_TRUE(store->InsertRecord(*source, id));
  // The update calls below get only the element, so it has to carry the new row's id before they
  // run.
  source->SetRecordId(static_cast<int32_t>(id));
  store->UpdateItemContent(*source);
  store->UpdateQuickMetadata(*source);
  store->UpdateCookies(*source);
  store->UpdateThumbnail(*source);

  auto model = boost::make_shared<TableModel>();
  CacheElementRef element = GetCacheRelay().GetElement(C(kPath), model, {});
  ASSERT_TRUE(element);
  // The relay must have built another object from the row; getting source back would prove nothing
  // about what was stored.
  EXPECT_NE(element, source);
  EXPECT_EQ(element->GetRecordId(), static_cast<int32_t>(id));
  EXPECT_EQ(S(element->GetName()), "a.jpg");
  EXPECT_EQ(element->GetModified(), 123456);
  EXPECT_EQ(element->GetSize(), 42u);
  EXPECT_EQ(S(element->GetFileFormat()), "JPEG");
  // The three flags set on source return in one word: 0x20 from the item content's share, 0x20000
  // from the thumbnail's and 0x200000 from quick metadata's.
  EXPECT_EQ(element->GetContentThumbDescriptors(), 0x20020u | 0x200000u);
  EXPECT_EQ(element->GetRating(), 5);
  EXPECT_EQ(element->GetWidth(), 800);
  EXPECT_EQ(S(element->GetLabel()), "Green");
  EXPECT_EQ(element->GetAvailableImages(), kHasCachedThumbnail | kHasCachedFullsize);
  EXPECT_EQ(S(element->GetThumbnailCookie()), "k7");
  EXPECT_EQ(S(element->GetFullsizeCookie()), "k9");
  EXPECT_EQ(element->GetThumbnailInfoset()->GetStatus(), kStatusGood);
  EXPECT_TRUE(element->GetFullsizeInfoset()->IsStored());
  SetNodeStore(&rows);
}

} // namespace
} // namespace KelvraCore::test
