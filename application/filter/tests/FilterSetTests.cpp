// The filter set: the categories of the descriptions, the values and counts
// recorded from the items, and the test of an item against the checks.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "application/filter/FilterSet.h"
#include "core/extensions/CorePreferences.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// What a test item is made from. A rating of 0 and an empty label are values too: they count as
// "No Rating" and "No Label". The keywords take effect only together with withMetadata.
struct Photo {
  std::string name;
  int32_t rating = 0;
  std::string label;
  int32_t width = 0, height = 0;
  std::vector<std::string> keywords;
  bool withMetadata = false;
};

// Gives the tests items whose values are written straight into their cache elements, so that
// nothing depends on what an image file holds. The nodes stay reachable by name, which lets a test
// change an item after recording it and test it again.
class FilterSetTest : public KelvraCore::test::NodeTest {
protected:
  // The quick values are marked good for each item made here; the metadata is marked good only on
  // request. The order of steps matters to callers: the node is complete when it is returned, so
  // it can be recorded at once.
  FilterNodeRef Make(const Photo& photo) {
    FilterNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File(photo.name).c_str()));
    node->GetInfoset(KelvraCore::kQuickMetadataInfoset);
    node->GetInfoset(KelvraCore::kMetadataInfoset);
    auto element = node->GetCacheElement();
    element->SetInfosetStatus(KelvraCore::kQuickMetadataInfoset, CString(), CString(),
                              KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
    auto quick = element->GetQuickMetadataInfoset();
    quick->SetRating(photo.rating);
    quick->SetLabel(CString::FromUTF8(photo.label));
    quick->SetWidth(photo.width);
    quick->SetHeight(photo.height);
    // Without this branch the metadata infoset is left without a good status and the photo's
    // keywords are dropped. With it, an empty keyword list still makes metadata that is good but
    // holds no keyword, which is what "No Keywords" is counted from.
    if (photo.withMetadata) {
      element->SetInfosetStatus(KelvraCore::kMetadataInfoset, CString(), CString(),
                                KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
      auto metadata = boost::make_shared<KelvraCore::Metadata>();
      KelvraCore::Metadata::ValueList keywords;
      for (const std::string& k : photo.keywords)
        keywords.push_back(CString::FromUTF8(k));
      metadata->SetKeywords(keywords);
      element->GetMetadataInfoset()->SetMetadata(metadata);
    }
    // Making the same name again replaces the entry. Tests look nodes up with operator[], which
    // would add a null node for a name never made, so a photo must go through Make first.
    nodes[photo.name] = node;
    return node;
  }

  /// The names that pass, in the order of the photos.
  std::vector<std::string> Passing(FilterSet& set, const std::vector<Photo>& photos) {
    // TestNode answers true for an item that is filtered out, hence the negation. It records
    // nothing, so the counts are the same before and after.
    std::vector<std::string> out;
    for (const Photo& photo : photos)
      if (!set.TestNode(nodes[photo.name]))
        out.push_back(photo.name);
    return out;
  }

  // Maps shown texts to counts and leaves out values that nobody holds, so a predefined rating
  // with no item is absent rather than 0. The category must exist: the result of FindCategory is
  // used without a test for null.
  static std::map<std::string, int32_t> Counts(FilterSet& set, const char* category) {
    std::map<std::string, int32_t> out;
    for (const FilterValue& value : set.FindCategory(category)->values)
      if (value.count > 0)
        out[value.DisplayText().UTF8String()] = value.count;
    return out;
  }

  std::map<std::string, FilterNodeRef> nodes;
};

// Chosen so that the categories overlap without agreeing: two items share rating 4 but just one of
// them is Red, three are Red with three different ratings, one has no label and one no rating. The
// sizes give five different aspect ratios.
const std::vector<Photo> kPhotos = {
    {"a.jpg", 4, "Red", 3000, 2000, {}, false},
    {"b.jpg", 4, "", 2000, 3000, {}, false},
    {"c.jpg", 2, "Red", 1000, 1000, {}, false},
    {"d.jpg", 0, "Green", 1600, 900, {}, false},
    {"e.jpg", 5, "Red", 4000, 3000, {}, false},
};

TEST_F(FilterSetTest, CountsEveryValueOfTheRecordedItems) {
  FilterSet set;
  // False leaves out the "parent-folder" category, which is no part of the descriptions and is
  // added by this argument.
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  EXPECT_EQ(set.FindCategory("parent-folder"), nullptr);
  for (const Photo& photo : kPhotos)
    EXPECT_FALSE(set.TestAndRecordNode(Make(photo))) << "nothing checked: " << photo.name << " passes";
  EXPECT_TRUE(set.HasNoActiveFilter());
  // Ratings 4, 4, 2, 0 and 5 give these four entries; "1 star" and "3 stars" exist as values but
  // have a count of 0, so Counts skips them.
  EXPECT_EQ(Counts(set, "rating"),
            (std::map<std::string, int32_t>{{"No Rating", 1}, {"2 stars", 1}, {"4 stars", 2}, {"5 stars", 1}}));
  EXPECT_EQ(Counts(set, "label"), (std::map<std::string, int32_t>{{"No Label", 1}, {"Red", 3}, {"Green", 1}}));
  // a.jpg, d.jpg and e.jpg are wider than high, b.jpg is higher than wide, and c.jpg has equal
  // sides.
  EXPECT_EQ(Counts(set, "orientation"),
            (std::map<std::string, int32_t>{{"Landscape", 3}, {"Portrait", 1}, {"Square", 1}}));
  // The sides are divided by their greatest common divisor: 1600 x 900 by 100 gives 16:9, and 4000
  // x 3000 by 1000 gives 4:3.
  EXPECT_EQ(Counts(set, "aspect-ratio"),
            (std::map<std::string, int32_t>{{"3:2", 1}, {"2:3", 1}, {"1:1", 1}, {"16:9", 1}, {"4:3", 1}}));
  // The predefined ratings come first, in their order, counted or not.
  std::vector<std::string> ratings;
  // This reads the key texts, not the shown ones: the key "4" is shown as "4 stars". SetChecked
  // takes the keys.
  for (const FilterValue& value : set.FindCategory("rating")->values)
    ratings.push_back(value.text.UTF8String());
  EXPECT_EQ(ratings, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(set.FindCategory("rating")->values[1].DisplayText().UTF8String(), "1 star");
}

// Each case lists the checks to set and the items that must pass. With rating 4 and label Red,
// a.jpg and b.jpg have the rating while a.jpg, c.jpg and e.jpg have the label, so a.jpg alone
// passes. Green with rating 5 leaves nothing, as d.jpg is Green but unrated and e.jpg is rated 5
// but Red. The empty label key stands for "No Label" and finds b.jpg.
TEST_F(FilterSetTest, ChecksFilterWithAndAcrossCategoriesAndOrWithinOne) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> checks;
    std::vector<std::string> passing;
  } cases[] = {
      {{}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}},
      {{{"rating", "4"}}, {"a.jpg", "b.jpg"}},
      {{{"rating", "4"}, {"rating", "2"}}, {"a.jpg", "b.jpg", "c.jpg"}},
      {{{"rating", "4"}, {"label", "Red"}}, {"a.jpg"}},
      {{{"label", ""}}, {"b.jpg"}},
      {{{"label", "Green"}, {"rating", "5"}}, {}},
      {{{"orientation", "portrait"}, {"orientation", "square"}}, {"b.jpg", "c.jpg"}},
  };
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  for (const Photo& photo : kPhotos)
    set.TestAndRecordNode(Make(photo));
  // The same with the checks held over the tests, as a pane holds them:
  // checks changed through the set are followed.
  for (const bool hold : {false, true}) {
    // The optional lets the second round alone hold the checks. The guard is made before any check
    // is set, so the answers are right only if the set updates its held categories at each change.
    std::optional<FilterSet::HeldChecks> held;
    if (hold)
      held.emplace(set);
    for (const Case& c : cases) {
      // Checks add up from case to case unless they are cleared. Clearing goes through the set, as
      // it must while the checks are held.
      set.ClearAll();
      for (const auto& [category, value] : c.checks)
        ASSERT_TRUE(set.SetChecked(CString(category), CString(value), true)) << category << " " << value;
      EXPECT_EQ(set.HasNoActiveFilter(), c.checks.empty()) << hold;
      EXPECT_EQ(Passing(set, kPhotos), c.passing) << c.checks.size() << " checks, held " << hold;
      // Recording must give the same answer as testing did. The items are recorded once per case,
      // and as each recording replaces the last one, the counts do not grow.
      for (const Photo& photo : kPhotos) {
        const bool out = set.TestAndRecordNode(nodes[photo.name]);
        EXPECT_EQ(!out, std::count(c.passing.begin(), c.passing.end(), photo.name) == 1) << photo.name << hold;
      }
    }
    set.ClearAll();
    held.reset();
  }
  ASSERT_TRUE(set.SetChecked(CString("rating"), CString("4"), true));
  EXPECT_TRUE(set.ClearAll());
  EXPECT_FALSE(set.ClearAll()) << "nothing left to clear";
  // The predefined ratings run from 0 to 5 and no item brought a 9; SetChecked does not add a
  // value it cannot find.
  EXPECT_FALSE(set.SetChecked(CString("rating"), CString("9"), true)) << "no such value";
  EXPECT_FALSE(set.SetChecked(CString("nothing"), CString("4"), true)) << "no such category";
}

// Follows single items through the counts: a changed value moves its item from one count to
// another, and a removed item leaves each of its values.
TEST_F(FilterSetTest, RecordingAgainReplacesAnItemsValuesAndRemovingForgetsThem) {
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  for (const Photo& photo : kPhotos)
    set.TestAndRecordNode(Make(photo));
  // a.jpg is rated 1 now: recorded again, it leaves "4 stars".
  nodes["a.jpg"]->GetCacheElement()->GetQuickMetadataInfoset()->SetRating(1);
  // The total stays at five: "4 stars" falls from 2 to 1, as b.jpg still holds it, and "1 star"
  // rises from 0 to 1.
  set.TestAndRecordNode(nodes["a.jpg"]);
  EXPECT_EQ(Counts(set, "rating"),
            (std::map<std::string, int32_t>{{"No Rating", 1}, {"1 star", 1}, {"2 stars", 1}, {"4 stars", 1},
                                            {"5 stars", 1}}));
  set.RemoveNode(nodes["b.jpg"]);
  // Removing a node that is no longer recorded must change nothing. Were it counted down twice,
  // the number of records and the counts of b.jpg's values would come out too low.
  set.RemoveNode(nodes["b.jpg"]);
  EXPECT_EQ(set.RecordedNodeCount(), 4);
  // b.jpg was the last item with four stars and the only one without a label, so both entries
  // vanish from Counts.
  EXPECT_EQ(Counts(set, "rating").count("4 stars"), 0u);
  EXPECT_EQ(Counts(set, "label").count("No Label"), 0u);
  set.ForgetAllNodes();
  EXPECT_TRUE(Counts(set, "label").empty());
}

// The values each item reads are resolved once for many items: categories
// changed in place (same number, other places) are read afresh, and so
// are values that moved in a sort.
TEST_F(FilterSetTest, ValuesAreCountedInTheirOwnCategoryAfterTheCategoriesChange) {
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  for (const Photo& photo : kPhotos)
    set.TestAndRecordNode(Make(photo));
  // Kept by shown text, so the comparison below does not depend on where a category or a value
  // lies.
  const std::map<std::string, int32_t> ratings = Counts(set, "rating"), labels = Counts(set, "label");
  // The records must go before the reversal. A record names its values by category index and value
  // index, and after the reversal the same index would mean another category.
  set.ForgetAllNodes();
  // Taking the categories through the non-const accessor is what marks the set's reading as stale.
  // Without that, values would still be read for the old places.
  std::reverse(set.Categories().begin(), set.Categories().end());
  for (const Photo& photo : kPhotos)
    set.TestAndRecordNode(nodes[photo.name]);
  EXPECT_EQ(Counts(set, "rating"), ratings);
  EXPECT_EQ(Counts(set, "label"), labels);
  // "Red" and "Green" swap places in the sort; an item recorded after it
  // counts in its own label.
  set.SortValues();
  // Green goes from 1 to 2 while Red stays at 3. A value index remembered from before the sort
  // would raise the wrong one of the two.
  set.TestAndRecordNode(Make(Photo{"f.jpg", 3, "Green", 10, 10, {}, false}));
  EXPECT_EQ(Counts(set, "label")["Green"], labels.at("Green") + 1);
  EXPECT_EQ(Counts(set, "label")["Red"], labels.at("Red"));
}

TEST_F(FilterSetTest, ManyItemsKeepTheirValuesThroughRecordingRemovingAndSorting) {
  // Enough items, each with an aspect ratio of its own, for the records'
  // table to grow and shrink and for value numbers to pass one byte.
  constexpr int kItems = 400;
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  std::vector<Photo> photos;
  // The ratings run through 0 to 5 and every third item starts without a label. The widths run
  // from 7001 to 7799 in steps of 2; 1999 is prime and none of them is a multiple of it, so no
  // ratio is reduced and item 0 keeps 7001:1999. The 400 ratios go past 127, the largest number
  // that 7 bits hold.
  for (int i = 0; i < kItems; ++i)
    photos.push_back({"m" + std::to_string(i) + ".jpg", i % 6, i % 3 ? "Red" : "", 7001 + 2 * i, 1999, {}, false});
  for (const Photo& photo : photos)
    set.TestAndRecordNode(Make(photo));
  // Every item's ratio stands alone; the first ones take fewer numbers.
  const auto ratioOf = [](const Photo& photo) {
    return std::to_string(photo.width) + ":" + std::to_string(photo.height);
  };
  ASSERT_EQ(Counts(set, "aspect-ratio").size(), static_cast<size_t>(kItems));
  // Rated again, every third item takes a longer list of values (a label).
  for (int i = 0; i < kItems; i += 3) {
    nodes[photos[i].name]->GetCacheElement()->GetQuickMetadataInfoset()->SetLabel(CString("Green"));
    photos[i].label = "Green";
    set.TestAndRecordNode(nodes[photos[i].name]);
  }
  // Most go, in an order unlike their recording's.
  std::vector<bool> kept(kItems, true);
  // Takes out 360 of the 400 items in the order 7, 44, 81 and so on. As 37 and 400 share no
  // factor, the walk does not come back to a place within 400 steps. The gaps thus fall all over
  // the records instead of at one end.
  for (int step = 0, i = 7; step < kItems - 40; ++step, i = (i + 37) % kItems) {
    while (!kept[i])
      i = (i + 1) % kItems;
    set.RemoveNode(nodes[photos[i].name]);
    kept[i] = false;
  }
  ASSERT_EQ(set.RecordedNodeCount(), 40);
  // The expected counts are built from the photos of the kept items alone, independently of the
  // set. Counts leaves out values whose count fell to 0, so the maps must match exactly.
  std::map<std::string, int32_t> labels, ratios;
  for (int i = 0; i < kItems; ++i)
    if (kept[i]) {
      ++labels[photos[i].label.empty() ? "No Label" : photos[i].label];
      ++ratios[ratioOf(photos[i])];
    }
  EXPECT_EQ(Counts(set, "label"), labels);
  EXPECT_EQ(Counts(set, "aspect-ratio"), ratios);
  // Sorted, each kept item still holds its own ratio and label.
  set.SortValues();
  EXPECT_EQ(Counts(set, "aspect-ratio"), ratios);
  // Searches down from 399 for a kept item that was relabelled, that is, one whose index is a
  // multiple of 3. With these numbers it stops at 393, which is Green and has the ratio 7787:1999.
  int probe = kItems - 1;
  while (!kept[probe] || probe % 3 != 0)
    --probe;
  // The ratio belongs to one item and the label to many. Checked together they must leave exactly
  // that item, which shows that both checks landed on the right values after the sort.
  ASSERT_TRUE(set.SetChecked(CString("aspect-ratio"), CString::FromUTF8(ratioOf(photos[probe])), true));
  ASSERT_TRUE(set.SetChecked(CString("label"), CString("Green"), true));
  std::vector<std::string> passing;
  for (int i = 0; i < kItems; ++i)
    if (kept[i] && !set.TestNode(nodes[photos[i].name]))
      passing.push_back(photos[i].name);
  EXPECT_EQ(passing, std::vector<std::string>{photos[probe].name});
  // The values may stay in their categories after this; it is their counts that drop to 0, which
  // is why Counts comes back empty.
  set.ForgetAllNodes();
  EXPECT_EQ(set.RecordedNodeCount(), 0);
  EXPECT_TRUE(Counts(set, "aspect-ratio").empty());
}

TEST_F(FilterSetTest, SortingMovesEachRecordedItemWithItsValues) {
  // Labels found in an order that sorting turns round in a cycle (no value
  // keeps its place, and no two swap), then sorted again with nothing out
  // of place, and again after a value that sorts first.
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  // Found in the order Purple, Blue, Green and sorted to Blue, Green, Purple, the places move 0 to
  // 2, 1 to 0 and 2 to 1. Two items share Blue, so a count of 2 has to move as a whole.
  const std::vector<Photo> photos = {{"p.jpg", 1, "Purple", 300, 200, {}, false},
                                     {"b.jpg", 2, "Blue", 300, 200, {}, false},
                                     {"g.jpg", 3, "Green", 300, 200, {}, false},
                                     {"b2.jpg", 3, "Blue", 300, 200, {}, false}};
  for (const Photo& photo : photos)
    set.TestAndRecordNode(Make(photo));
  // Unlike Counts this keeps the order of the values and lists those with a count of 0 as well, so
  // both a misplaced and a leftover value would show.
  const auto labels = [&] {
    std::vector<std::string> out;
    for (const FilterValue& value : set.FindCategory("label")->values)
      out.push_back(value.text.UTF8String() + "=" + std::to_string(value.count));
    return out;
  };
  // Clears the checks before and after, so that one label at a time decides and no check is left
  // for the next sort. The label must already be a value of the set, or SetChecked fails.
  const auto passingWith = [&](const char* label) {
    set.ClearAll();
    EXPECT_TRUE(set.SetChecked(CString("label"), CString(label), true)) << label;
    std::vector<Photo> all = photos;
    // a.jpg is made only later in the test. The count check ahead of nodes[...] keeps the lookup
    // from adding a null node for it before then.
    all.push_back({"a.jpg", 0, "Amber", 300, 200, {}, false});
    std::vector<std::string> out;
    for (const Photo& photo : all)
      if (nodes.count(photo.name) != 0 && !set.TestNode(nodes[photo.name]))
        out.push_back(photo.name);
    set.ClearAll();
    return out;
  };
  set.SortValues();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Blue=2", "Green=1", "Purple=1"}));
  EXPECT_EQ(passingWith("Blue"), (std::vector<std::string>{"b.jpg", "b2.jpg"}));
  EXPECT_EQ(passingWith("Purple"), std::vector<std::string>{"p.jpg"});
  // A sort that moves nothing must leave places and counts alone; applying the earlier moves once
  // more would mix up the labels.
  set.SortValues();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Blue=2", "Green=1", "Purple=1"}));
  EXPECT_EQ(passingWith("Green"), std::vector<std::string>{"g.jpg"});
  // Amber is found last and sorts first, so each of the other three labels moves up by one place.
  set.TestAndRecordNode(Make({"a.jpg", 0, "Amber", 300, 200, {}, false}));
  set.SortValues();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Amber=1", "Blue=2", "Green=1", "Purple=1"}));
  EXPECT_EQ(passingWith("Amber"), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(passingWith("Purple"), std::vector<std::string>{"p.jpg"});
  // Counted again after the sort, an item leaves the value it held.
  set.TestAndRecordNode(nodes["g.jpg"]);
  // Blue falls from 2 to 1 because b2.jpg still holds it.
  set.RemoveNode(nodes["b.jpg"]);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Amber=1", "Blue=1", "Green=1", "Purple=1"}));
}

TEST_F(FilterSetTest, RatingAndLabelOperationsOfTheKeys) {
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  for (const Photo& photo : kPhotos)
    set.TestAndRecordNode(Make(photo));
  // Checks 4 and 5 and unchecks the rest. The second call finds the checks already that way and
  // clears them instead, which counts as a change, so it answers true as well.
  EXPECT_TRUE(set.SetRatingAtLeast(4));
  EXPECT_EQ(Passing(set, kPhotos), (std::vector<std::string>{"a.jpg", "b.jpg", "e.jpg"}));
  EXPECT_TRUE(set.SetRatingAtLeast(4)) << "the same key again turns it off";
  EXPECT_TRUE(set.HasNoActiveFilter());
  EXPECT_TRUE(set.ToggleRating(2));
  EXPECT_EQ(Passing(set, kPhotos), std::vector<std::string>{"c.jpg"});
  EXPECT_TRUE(set.ToggleRating(2));
  // There is no rating value 7, so nothing is toggled. Rating 2 was switched on and off again
  // above, which leaves the labels below to decide alone.
  EXPECT_FALSE(set.ToggleRating(7));
  EXPECT_TRUE(set.ToggleLabel(CString("red"))) << "labels compare as the interface language does";
  EXPECT_EQ(Passing(set, kPhotos), (std::vector<std::string>{"a.jpg", "c.jpg", "e.jpg"}));
  EXPECT_FALSE(set.ToggleLabel(CString("Purple")));
  // The empty name finds nothing here, although the category does have a value with an empty key
  // for b.jpg.
  EXPECT_FALSE(set.ToggleLabel(CString()));
}

TEST_F(FilterSetTest, AnExclusiveCategoryKeepsOneCheck) {
  std::vector<KelvraCore::FilterDescription> descriptions = DefaultFilterDescriptions();
  // Sets the flag in each description, true for the label and false for the others, so the test
  // does not rest on the defaults.
  for (KelvraCore::FilterDescription& d : descriptions)
    d.isExclusive = d.name.UTF8String() == "label";
  FilterSet set;
  set.SetDescriptions(descriptions, false);
  for (const Photo& photo : kPhotos)
    set.TestAndRecordNode(Make(photo));
  EXPECT_TRUE(set.SetChecked(CString("label"), CString("Red"), true));
  // Checking Green must take the check off Red. If both stayed, a.jpg, c.jpg and e.jpg would pass
  // along with d.jpg.
  EXPECT_TRUE(set.SetChecked(CString("label"), CString("Green"), true));
  EXPECT_EQ(Passing(set, kPhotos), std::vector<std::string>{"d.jpg"});
  // With rating 4 alone nothing would pass, as d.jpg is unrated. Adding rating 0 lets it through
  // again, since checks within a category are alternatives.
  EXPECT_TRUE(set.SetChecked(CString("rating"), CString("4"), true));
  EXPECT_TRUE(set.SetChecked(CString("rating"), CString("0"), true)) << "ratings are not exclusive";
  EXPECT_EQ(Passing(set, kPhotos), std::vector<std::string>{"d.jpg"});
}

TEST_F(FilterSetTest, KeywordsComeFromTheMetadataAndAnItemWithoutAnyCountsAsNoKeywords) {
  const std::vector<Photo> photos = {
      {"p.jpg", 0, "", 10, 10, {"Paris", "Night"}, true},
      {"q.jpg", 0, "", 10, 10, {"Paris"}, true},
      {"r.jpg", 0, "", 10, 10, {}, true},
  };
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  for (const Photo& photo : photos)
    set.TestAndRecordNode(Make(photo));
  // An item counts once for each keyword it holds, so three items give a sum of four: p.jpg is
  // counted under both Paris and Night.
  EXPECT_EQ(Counts(set, "keywords"),
            (std::map<std::string, int32_t>{{"Paris", 2}, {"Night", 1}, {"No Keywords", 1}}));
  // The empty key is the "No Keywords" value. p.jpg passes by Night and r.jpg by having none,
  // while q.jpg holds just Paris and is filtered out.
  set.SetChecked(CString("keywords"), CString("Night"), true);
  set.SetChecked(CString("keywords"), CString(""), true);
  EXPECT_EQ(Passing(set, photos), (std::vector<std::string>{"p.jpg", "r.jpg"}));
}

TEST_F(FilterSetTest, ADateCategoryKeysEachDayAsYearMonthAndDay) {
  // The year is padded to four digits and the month and day to two: 987 becomes "0987", while
  // 12345 keeps its five digits.
  const struct {
    int32_t year, month, day;
    const char* key;
  } cases[] = {{2024, 5, 2, "2024-05-02"}, {987, 12, 31, "0987-12-31"}, {12345, 1, 9, "12345-01-09"}};
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  std::vector<std::string> want;
  for (const auto& c : cases) {
    const FilterNodeRef node = Make(Photo{c.key + std::string(".jpg"), 0, "", 1, 1, {}, false});
    XMP_DateTime date;
    date.year = c.year;
    date.month = c.month;
    date.day = c.day;
    // A late hour must not change the key: it names the day alone and is not shifted into the next
    // one.
    date.hour = 23;
    date.hasDate = date.hasTime = true;
    // The date has to be in the quick values before the node is recorded, since the set reads a
    // node's values at that moment.
    node->GetCacheElement()->GetQuickMetadataInfoset()->SetBestCreationDate(date);
    set.TestAndRecordNode(node);
    want.push_back(c.key);
  }
  std::vector<std::string> keys;
  // The set is not sorted here, so the values are still in the order they were found. A sort would
  // put the latest date first.
  for (const FilterValue& value : set.FindCategory("date-created")->values)
    keys.push_back(value.text.UTF8String());
  EXPECT_EQ(keys, want);
}

// Building the categories anew keeps a check when a category of that name comes back, but drops
// the records and their counts. The label's check goes away with its category.
TEST_F(FilterSetTest, ANewNodeKeepsTheChecksOfTheCategoriesItOffersAgain) {
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), true);
  ASSERT_NE(set.FindCategory("parent-folder"), nullptr);
  EXPECT_EQ(set.FindCategory("parent-folder")->label.UTF8String(), "Parent Folder");
  set.TestAndRecordNode(Make(kPhotos[0]));
  ASSERT_TRUE(set.SetChecked(CString("rating"), CString("4"), true));
  ASSERT_TRUE(set.SetChecked(CString("label"), CString("Red"), true));
  // The new list offers ratings alone, so one of the two checked categories survives and the other
  // does not.
  std::vector<KelvraCore::FilterDescription> ratingsOnly;
  for (const KelvraCore::FilterDescription& d : DefaultFilterDescriptions())
    if (d.name.UTF8String() == "rating")
      ratingsOnly.push_back(d);
  set.SetDescriptions(ratingsOnly, false);
  ASSERT_EQ(set.Categories().size(), 1u);
  EXPECT_TRUE(set.FindCategory("rating")->FindValue(CString("4"))->checked);
  // The check on "4" is still there but a.jpg no longer counts for it: the items have to be
  // recorded again after the categories change.
  EXPECT_EQ(set.RecordedNodeCount(), 0);
  EXPECT_EQ(set.FindCategory("rating")->FindValue(CString("4"))->count, 0);
}

TEST_F(FilterSetTest, TheParentFolderCategoryNamesEachItemsFolder) {
  FilterSet set;
  // With no descriptions at all, "parent-folder" is the set's one category.
  set.SetDescriptions({}, true);
  for (const char* name : {"x/a.jpg", "x/b.jpg", "y/c.jpg"}) {
    // The folder is the first character of the name, so "x/a.jpg" gets "x". It is made before the
    // node in it is asked for.
    std::filesystem::create_directories(folder.path + "/" + std::string(name).substr(0, 1));
    set.TestAndRecordNode(Make(Photo{name, 0, "", 1, 1, {}, false}));
  }
  EXPECT_EQ(Counts(set, "parent-folder"), (std::map<std::string, int32_t>{{"x", 2}, {"y", 1}}));
  // The folder's name serves as the key text here. The item in x is then filtered out and the one
  // in y passes.
  ASSERT_TRUE(set.SetChecked(CString("parent-folder"), CString("y"), true));
  EXPECT_TRUE(set.TestNode(nodes["x/a.jpg"]));
  EXPECT_FALSE(set.TestNode(nodes["y/c.jpg"]));
}

// Values found on another thread, a batch at a time, are counted as the
// items' own: the same values in the same order with the same shown texts
// and counts, and the same answers; an item the batch does not hold, a
// batch of other categories, or values sorted between two items are
// handled as well.
TEST_F(FilterSetTest, ValuesFoundOnAnotherThreadCountAsTheItemsOwn) {
  // To the five plain photos this adds items in two folders, one rated -1 with no size, and three
  // with good metadata, one of them without keywords. Together the eight reach values the plain
  // ones lack.
  std::vector<Photo> photos = kPhotos;
  photos.push_back({"x/p.jpg", 3, "Red", 10, 10, {"Paris", "Night"}, true});
  photos.push_back({"x/q.jpg", -1, "", 0, 0, {"Paris"}, true});
  photos.push_back({"y/r.jpg", 1, "Blue", 640, 480, {}, true});
  std::vector<FilterNodeRef> batch;
  for (const Photo& photo : photos) {
    if (photo.name.find('/') != std::string::npos)
      std::filesystem::create_directories(folder.path + "/" + photo.name.substr(0, 1));
    batch.push_back(Make(photo));
  }
  // Lists each value of each category in order with its key, shown text and count, zero counts
  // included. Comparing these lists also catches a difference in order or wording that Counts
  // would hide.
  const auto shown = [](const FilterSet& set) {
    std::vector<std::tuple<std::string, std::string, std::string, int32_t>> out;
    for (const FilterCategory& category : set.Categories())
      for (const FilterValue& value : category.values)
        out.emplace_back(category.name.UTF8String(), value.text.UTF8String(), value.DisplayText().UTF8String(),
                         value.count);
    return out;
  };
  // The same items go through both sets: one reads each node itself, the other takes the values
  // from the batch. They start with the same check, so their answers can be compared too.
  FilterSet here, found;
  for (FilterSet* set : {&here, &found}) {
    set->SetDescriptions(DefaultFilterDescriptions(), true);
    ASSERT_TRUE(set->SetChecked(CString("rating"), CString("4"), true));
  }
  std::unique_ptr<FoundFilterValues> values;
  // The copy of the categories is made in the capture, on this thread, before the reader starts;
  // the thread then works without touching the set. The join makes the result visible here before
  // it is used.
  std::thread reader([&, reading = found.Reading()] { values = FoundFilterValues::Find(reading, batch); });
  reader.join();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->NodeCount(), photos.size());
  EXPECT_LT(values->DistinctValueCount(), photos.size() * found.Categories().size())
      << "a value many items hold is found once";
  for (size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(found.TestAndRecordFound(batch[i], *values), here.TestAndRecordNode(batch[i])) << photos[i].name;
    // Sorting in the middle of the batch moves values whose places were already worked out for the
    // first four items. The rest must be counted at the new places.
    if (i == 3) {
      here.SortValues();
      found.SortValues();
    }
  }
  EXPECT_EQ(shown(found), shown(here));
  // Two items hold Paris. This makes sure that the equal lists above are not equal merely because
  // neither set found any keywords.
  EXPECT_GT(Counts(found, "keywords")["Paris"], 1);
  EXPECT_EQ(Counts(found, "parent-folder"), Counts(here, "parent-folder"));

  // Not in the batch, or a batch of other categories: read here.
  const FilterNodeRef other = Make(Photo{"z.jpg", 4, "Green", 20, 10, {}, false});
  EXPECT_EQ(found.TestAndRecordFound(other, *values), here.TestAndRecordNode(other));
  // New descriptions give the set another generation number than the batch carries. Each node is
  // then read directly, and the results must still agree.
  for (FilterSet* set : {&here, &found})
    set->SetDescriptions(DefaultFilterDescriptions(), false);
  for (const FilterNodeRef& node : batch)
    EXPECT_EQ(found.TestAndRecordFound(node, *values), here.TestAndRecordNode(node));
  EXPECT_EQ(shown(found), shown(here));
}

// Each item of a batch finds only its own values, read one after another:
// an item without a value the one before it held (no quick values, a
// folder) finds none, and texts too long to be kept in place (a folder's
// name, a label, a keyword) are found whole, read here or in the batch.
TEST_F(FilterSetTest, EachItemOfABatchFindsOnlyItsOwnValues) {
  // Seventy characters, so the folder's name has to be kept outside a short string's own buffer.
  const std::string longFolder(70, 'f');
  std::filesystem::create_directories(folder.path + "/" + longFolder);
  const std::string label = "A label longer than a short text", keyword = "a keyword longer than a short text";
  std::vector<FilterNodeRef> batch;
  // The order is deliberate: an item with a value in many categories is followed by one with
  // nothing read and then by a folder. Anything left over from the first would be counted for the
  // next two.
  for (int i = 0; i < 4; ++i) {
    batch.push_back(Make(Photo{longFolder + "/r" + std::to_string(i) + ".jpg", 5, label, 30, 20, {keyword}, true}));
    batch.push_back(KelvraCore::KelvraNode::GetNode(CString(File("bare" + std::to_string(i) + ".jpg").c_str())));
    std::filesystem::create_directories(folder.path + "/sub" + std::to_string(i));
    const FilterNodeRef sub = KelvraCore::KelvraNode::GetNode(CString((folder.path + "/sub" + std::to_string(i)).c_str()));
    sub->GetCacheElement()->AddDescriptors(KelvraCore::kDescContainer);
    batch.push_back(sub);
  }
  // Works like Counts but is keyed by the key text, so the long texts are compared as the
  // categories hold them, not as they are shown.
  const auto texts = [](FilterSet& set, const char* name) {
    std::map<std::string, int32_t> out;
    for (const FilterValue& value : set.FindCategory(name)->values)
      if (value.count > 0)
        out[value.text.UTF8String()] = value.count;
    return out;
  };
  FilterSet here, found;
  for (FilterSet* set : {&here, &found})
    set->SetDescriptions(DefaultFilterDescriptions(), true);
  // Find may run on any thread; here it runs on the test's own, which leaves the contents of the
  // batch as the one thing tested.
  const std::unique_ptr<FoundFilterValues> values = FoundFilterValues::Find(found.Reading(), batch);
  ASSERT_TRUE(values);
  for (const FilterNodeRef& node : batch) {
    found.TestAndRecordFound(node, *values);
    here.TestAndRecordNode(node);
  }
  const std::string home = std::filesystem::path(folder.path).filename().string();
  for (FilterSet* set : {&here, &found}) {
    // Of the twelve items just the four photos have a rating. The bare files and the folders must
    // not even count as "No Rating", whose key would be "0".
    EXPECT_EQ(texts(*set, "rating"), (std::map<std::string, int32_t>{{"5", 4}}));
    EXPECT_EQ(texts(*set, "label"), (std::map<std::string, int32_t>{{label, 4}}));
    EXPECT_EQ(texts(*set, "keywords")[keyword], 4);
    EXPECT_EQ(texts(*set, "aspect-ratio").size(), 1u);
    // The four photos lie in the long folder; the four bare files and the four folders lie
    // directly in the test's own, which makes eight.
    EXPECT_EQ(texts(*set, "parent-folder"), (std::map<std::string, int32_t>{{longFolder, 4}, {home, 8}}));
  }
  for (const char* category : {"filetype", "keywords", "date-created", "orientation"})
    EXPECT_EQ(texts(found, category), texts(here, category)) << category;
}

// A batch answers for each of its items whichever order they are counted
// in: a batch longer than the reads it keeps ahead, an item listed twice
// (found once), and the items counted backwards and then again.
TEST_F(FilterSetTest, ABatchAnswersForItsItemsInAnyOrder) {
  std::vector<FilterNodeRef> batch;
  for (int i = 0; i < 14; ++i)
    batch.push_back(Make(Photo{"b" + std::to_string(i) + ".jpg", i % 6, i % 2 ? "Red" : "", 10 + i, 10,
                               {"k" + std::to_string(i % 3)}, true}));
  // Puts the third node in again at place 5, which makes 15 entries for 14 nodes. Inserting an
  // element of the vector into itself is allowed here, as the standard requires insert to cope
  // with it.
  batch.insert(batch.begin() + 5, batch[2]);
  FilterSet here, found;
  for (FilterSet* set : {&here, &found}) {
    set->SetDescriptions(DefaultFilterDescriptions(), true);
    ASSERT_TRUE(set->SetChecked(CString("rating"), CString("3"), true));
  }
  const std::unique_ptr<FoundFilterValues> values = FoundFilterValues::Find(found.Reading(), batch);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->NodeCount(), batch.size() - 1) << "the item listed twice is found once";
  // The batch tries the node after the last one found first, so going backwards makes it look
  // nodes up by address instead. The second round records the same nodes again, which must leave
  // the counts as they are.
  for (int round = 0; round < 2; ++round)
    for (auto node = batch.rbegin(); node != batch.rend(); ++node)
      EXPECT_EQ(found.TestAndRecordFound(*node, *values), here.TestAndRecordNode(*node));
  EXPECT_EQ(found.RecordedNodeCount(), here.RecordedNodeCount());
  for (const char* category : {"rating", "label", "keywords", "aspect-ratio"})
    EXPECT_EQ(Counts(found, category), Counts(here, category)) << category;
}

// Values found on another thread leave the asking to the set: an item
// whose metadata was not good when its values were found has it asked for
// once it is counted, and one whose metadata was good is not asked again.
TEST_F(FilterSetTest, AFoundItemAsksForItsMetadataOnlyWhenItWasNotGood) {
  const FilterNodeRef unread = Make(Photo{"u.jpg", 2, "", 10, 10, {}, false});
  const FilterNodeRef read = Make(Photo{"r.jpg", 3, "", 10, 10, {"Paris"}, true});
  // Answers how often an item's metadata was asked for, from the refreshes its model saw, or -1
  // when there is no model. The -1 keeps a wrong address from passing as "asked 0 times".
  const auto asked = [&](const char* name) {
    const auto model = handler->ModelOf(Uri(folder.path + "/" + name));
    if (!model)
      return -1;
    const std::vector<int32_t> kinds = model->Refreshed();
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), KelvraCore::kMetadataInfoset));
  };
  FilterSet set;
  set.SetDescriptions(DefaultFilterDescriptions(), false);
  const std::unique_ptr<FoundFilterValues> values = FoundFilterValues::Find(set.Reading(), {unread, read});
  ASSERT_TRUE(values);
  EXPECT_EQ(asked("u.jpg"), 0) << "finding the values asks for nothing";
  EXPECT_EQ(asked("r.jpg"), 0);
  // Counting is where the request is made: the batch noted that u.jpg's metadata was not good, and
  // the set asks for it here, once. r.jpg was good when it was found, so its number stays 0.
  set.TestAndRecordFound(unread, *values);
  set.TestAndRecordFound(read, *values);
  EXPECT_EQ(asked("u.jpg"), 1);
  EXPECT_EQ(asked("r.jpg"), 0);
  EXPECT_EQ(Counts(set, "keywords")["Paris"], 1);
}

// What the counting reads of an item at once answers as the item's
// getters one by one: photos with and without metadata, one whose item
// content and dates are known, a folder (whose metadata is not read) and an
// item nothing was read of.
TEST_F(FilterSetTest, AnItemsValuesReadAtOnceAnswerAsItsGetters) {
  using KelvraCore::KelvraNode;
  // The places in this list are used again below: 0 has no metadata, 1 has some, 2 has a known
  // type and dates, 3 is the folder and 4 was never read.
  std::vector<FilterNodeRef> items = {Make(kPhotos[0]), Make(Photo{"m.jpg", -1, "Blue", 640, 480, {"Paris"}, true})};
  {
    const FilterNodeRef known = Make(Photo{"k.jpg", 5, "Red", 480, 640, {"Night"}, true});
    auto element = known->GetCacheElement();
    element->SetMimeType(CString("image/jpeg"));
    element->SetInfosetStatus(KelvraCore::kItemContentInfoset, CString(), CString(),
                              KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
    element->SetModificationDate(3'800'000'000);
    element->SetRotation(6);
    items.push_back(known);
  }
  std::filesystem::create_directories(folder.path + "/sub");
  const FilterNodeRef sub = KelvraNode::GetNode(CString((folder.path + "/sub").c_str()));
  sub->GetCacheElement()->AddDescriptors(KelvraCore::kDescContainer);
  sub->GetInfoset(KelvraCore::kMetadataInfoset);
  items.push_back(sub);
  items.push_back(KelvraNode::GetNode(CString(File("bare.jpg").c_str())));

  // Asks for the parts together. The getters called one by one in the loop are the measure for
  // what this single read returns.
  const uint32_t all = KelvraNode::kReadContainer | KelvraNode::kReadQuickValues | KelvraNode::kReadMimeType |
                       KelvraNode::kReadModificationDate | KelvraNode::kReadURI | KelvraNode::kReadMetadata |
                       KelvraNode::kReadMetadataTree;
  const KelvraCore::CallbackRef none;
  for (const FilterNodeRef& node : items) {
    const std::string name = node->GetURI().UTF8String();
    KelvraNode::ReadValues read;
    node->Read(all, read);
    EXPECT_EQ(read.container, node->IsContainer()) << name;
    KelvraNode::QuickValues quick;
    EXPECT_EQ(read.quickValid, node->GetQuickValues(&quick)) << name;
    // The single values are compared only when both ways say they are valid; for the bare item
    // there is nothing to compare.
    if (read.quickValid) {
      EXPECT_EQ(read.quick.rating, quick.rating) << name;
      EXPECT_EQ(read.label, quick.label.UTF8String()) << name;
      EXPECT_EQ(std::make_pair(read.quick.width, read.quick.height), std::make_pair(quick.width, quick.height))
          << name;
      EXPECT_EQ(KelvraCore::CompareXMPDateTime(read.quick.bestCreationDate, quick.bestCreationDate), 0) << name;
    }
    CString mime;
    EXPECT_EQ(read.mimeTypeValid, node->GetMimeType(&mime, none)) << name;
    EXPECT_EQ(read.mimeType, mime.UTF8String()) << name;
    XMP_DateTime modified;
    EXPECT_EQ(read.modificationDateKnown, node->GetModificationDate(&modified, none)) << name;
    if (read.modificationDateKnown)
      EXPECT_EQ(KelvraCore::CompareXMPDateTime(read.modificationDate, modified), 0) << name;
    EXPECT_EQ(read.uri, node->GetURI().UTF8String()) << name;
    // A folder's metadata is left out of the read even though it was asked for, so the comparisons
    // with the metadata getters do not apply to it.
    if (read.container) {
      EXPECT_FALSE(read.metadataRead) << name;
      continue;
    }
    boost::shared_ptr<KelvraCore::Metadata> metadata;
    EXPECT_EQ(read.metadataValid,
              node->GetMetadata(&metadata, false, none, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited))
        << name;
    // Compares the pointers, so the read must hand out the very object the getter does, or null
    // where the getter gives none.
    EXPECT_EQ(read.metadata, metadata) << name;
    EXPECT_EQ(read.metadataRead, node->GetInfosetStatus(KelvraCore::kMetadataInfoset) != KelvraCore::kStatusInvalid)
        << name;
    if (read.metadataRead)
      EXPECT_EQ(read.metadataStatus, node->GetInfosetStatus(KelvraCore::kMetadataInfoset)) << name;
  }
  // The parts not asked for are left as they were.
  KelvraNode::ReadValues some;
  // The item read here has good quick values, a type and metadata. That the fields stay empty is
  // therefore due to the mask and not to missing values.
  items[2]->Read(KelvraNode::kReadURI, some);
  EXPECT_FALSE(some.quickValid);
  EXPECT_FALSE(some.metadataRead);
  EXPECT_TRUE(some.mimeType.empty());
  EXPECT_EQ(some.uri, items[2]->GetURI().UTF8String());
  // Values cleared for another read answer as new ones.
  KelvraNode::ReadValues reused;
  items[0]->Read(all, reused);
  // The values have to be filled before Clear can be tested: the first item supplies a label and a
  // metadata status to get rid of. An assertion stops the test if it does not.
  ASSERT_TRUE(reused.quickValid && reused.metadataRead && !reused.label.empty());
  reused.Clear();
  // Reads the address of another item into the cleared values. Whatever else were found in them
  // afterwards would stem from the first item.
  items[2]->Read(KelvraNode::kReadURI, reused);
  EXPECT_FALSE(reused.container || reused.quickValid || reused.mimeTypeValid || reused.modificationDateKnown ||
               reused.metadataRead || reused.metadataValid);
  EXPECT_EQ(std::make_tuple(reused.quick.rating, reused.quick.width, reused.quick.height, reused.metadataStatus),
            std::make_tuple(0, 0, 0, 0));
  EXPECT_TRUE(reused.label.empty() && reused.mimeType.empty() && !reused.metadata);
  EXPECT_EQ(reused.quick.bestCreationDate.year, 0);
  EXPECT_EQ(reused.modificationDate.year, 0);
  EXPECT_EQ(reused.uri, some.uri);
}

TEST(FilterCriteria, TheDefaultListIsInstalledOnceAndNamesEveryCategory) {
  // The list belongs to the whole process, so it is saved here and put back at the end for the
  // tests that run later. The checks in between are expectations, which do not leave the test
  // early, so the last line is reached.
  const std::vector<KelvraCore::FilterDescription> saved = KelvraCore::GetFilterCriteria();
  // The defaults are installed only into an empty list, so it has to be emptied first.
  KelvraCore::SetFilterCriteria({});
  InstallDefaultFilterCriteria();
  std::vector<std::string> names;
  for (const KelvraCore::FilterDescription& d : KelvraCore::GetFilterCriteria())
    names.push_back(d.name.UTF8String());
  EXPECT_EQ(names, (std::vector<std::string>{"label", "rating", "filetype", "keywords", "date-created",
                                             "date-modified", "orientation", "aspect-ratio", "iso",
                                             "exposure-time", "aperture", "focal-length", "model"}));
  // One description is enough to make the list count as set: installing again must leave its size
  // at 1 instead of adding or replacing.
  KelvraCore::FilterDescription one;
  one.name = CString("mine");
  KelvraCore::SetFilterCriteria({one});
  InstallDefaultFilterCriteria();
  EXPECT_EQ(KelvraCore::GetFilterCriteria().size(), 1u) << "a list already set stays";
  KelvraCore::SetFilterCriteria(saved);
}

} // namespace
} // namespace KelvraUI
