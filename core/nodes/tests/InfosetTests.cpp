//===- core/nodes/tests/InfosetTests.cpp ----------------------------------===//
//
// Tests of the infoset base, member values and the kinds' descriptions.
//
//===----------------------------------------------------------------------===//
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

// Checks the infoset descriptions and their member type tables, then the infoset object itself and
// the variant values it stores. The fixture makes the descriptions before each of its tests and
// releases them afterwards, while the plain tests use only the type tables, which need no
// descriptions to be made. Copying and assignment get the most attention: names, values,
// attachment and table must follow the source, yet stay independent of it.
std::string S(const CString& c) {
  // Built from pointer and byte count, so the text needs no terminator and zero bytes inside it
  // are kept.
  return std::string(reinterpret_cast<const char*>(c.UTF8Bytes()), c.Bytes());
}

class InfosetDescriptionsTest : public ::testing::Test {
protected:
  void SetUp() override { MakeInfosetDescriptions(); }
  void TearDown() override { ReleaseInfosetDescriptions(); }
};

TEST_F(InfosetDescriptionsTest, EveryStandardKindHasItsMembers) {
  // Each pair is a kind and the number of members its table must hold, so adding or removing a
  // member means changing the count here.
  const std::pair<uint32_t, size_t> sizes[] = {{1, 16}, {2, 22}, {3, 17}, {4, 2}, {5, 1},
                                               {6, 1},  {7, 2},  {8, 2},  {9, 1}, {10, 1},
                                               {11, 1}, {12, 1}, {13, 14}};
  for (auto [kind, size] : sizes) {
    SCOPED_TRACE(kind);
    InfosetRef description = GetInfosetDescription(kind);
    // An assertion rather than an expectation, since the next lines dereference the description.
    ASSERT_TRUE(description);
    EXPECT_EQ(description->GetKind(), kind);
    EXPECT_EQ(description->GetMemberTypes()->size(), size);
    EXPECT_EQ(description->GetMemberTypes(), GetMemberTypeTable(kind)); // shared, not copied
  }
  // Kinds run from 1 to 13, so the numbers on either side have no description.
  EXPECT_FALSE(GetInfosetDescription(0));
  EXPECT_FALSE(GetInfosetDescription(14));
  EXPECT_FALSE(GetMemberTypeTable(0));

  const MemberTypeTable& gloam = *GetMemberTypeTable(12);
  ASSERT_EQ(gloam.size(), 1u);
  EXPECT_EQ(S(gloam.begin()->first), "rawSupportType");
  EXPECT_EQ(S(gloam.begin()->second), "Unsigned Integer");

  const struct {
    uint32_t kind;
    const char* member;
    const char* type;
  } types[] = {{1, "size", "SizeInBytes"},
               {1, "modificationDate", "Date"},
               {1, "descriptors", "Integer"},
               {2, "canPublish", "Boolean"},
               {2, "capabilities", "Integer"},
               {3, "capabilities", "Integer"},
               // clang-format off
               {4, "icon", "BitmapData"},        {5, "badges", "Array of Badge"}, {6, "children", "Array of Thumbnail"},
               {10, "metadata", "Metadata"},     {13, "bestCreationDate", "Date"}, {13, "descriptors", "Integer"}};
  // clang-format on
  for (const auto& t : types) {
    SCOPED_TRACE(t.member);
    const MemberTypeTable& table = *GetMemberTypeTable(t.kind);
    auto found = table.find(CString(t.member));
    // Stops the test here when the member is missing, because the next line reads through the
    // iterator.
    ASSERT_NE(found, table.end());
    EXPECT_EQ(S(found->second), t.type);
  }
}

TEST_F(InfosetDescriptionsTest, HandlersReceiveThirteenInKindOrder) {
  std::vector<InfosetRef> list;
  AppendInfosetDescriptions(list);
  ASSERT_EQ(list.size(), 13u);
  // Index and kind differ by one: list[0] is kind 1 and list[12] is kind 13.
  for (uint32_t i = 0; i < 13; ++i)
    EXPECT_EQ(list[i]->GetKind(), i + 1);

  // Made again, the tables keep one entry per member and live infosets
  // keep sharing them.
  MemberTypeTableRef before = GetMemberTypeTable(1);
  MakeInfosetDescriptions();
  EXPECT_EQ(GetMemberTypeTable(1), before);
  EXPECT_EQ(before->size(), 16u);

  // TearDown releases once more after this, so a release with nothing left must also work.
  ReleaseInfosetDescriptions();
  list.clear();
  AppendInfosetDescriptions(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(GetMemberTypeTable(1)->size(), 16u); // the tables outlive the descriptions
}

TEST(InfosetTest, NewInfosetsStartUnknown) {
  for (uint32_t kind = 0; kind < kInfosetKindCount; ++kind) {
    SCOPED_TRACE(kind);
    // The loop starts at kind 0, which has no table, so a null table is accepted here as well.
    InfosetRef infoset = Infoset::Create(kind, GetMemberTypeTable(kind));
    EXPECT_EQ(infoset->GetKind(), kind);
    EXPECT_EQ(infoset->GetStatus(), kStatusUnknown);
    EXPECT_TRUE(infoset->GetCookie().IsEmpty());
    EXPECT_EQ(infoset->GetRequestedLevel(), 0);
    EXPECT_EQ(infoset->GetRequestedPriority(), 0);
    EXPECT_FALSE(infoset->IsRequestPending());
    EXPECT_FALSE(infoset->IsPersistent());
    EXPECT_EQ(infoset->shared_from_this(), infoset); // the factory set the self reference
  }
  // Infosets of extensions all have kind 0 and are told apart by extension name and infoset name.
  InfosetRef custom = Infoset::CreateCustom(CString("ext"), CString("mine"), MemberTypeTableRef());
  EXPECT_EQ(custom->GetKind(), 0u);
  EXPECT_EQ(S(custom->GetExtensionName()), "ext");
  EXPECT_EQ(S(custom->GetInfosetName()), "mine");
  EXPECT_EQ(custom->GetStatus(), kStatusUnknown);
}

TEST(InfosetTest, MembersAreReadByExactName) {
  InfosetRef infoset = Infoset::CreateCustom(CString("ext"), CString("mine"), MemberTypeTableRef());
  infoset->SetMemberValue(CString("name"), InfosetValue(CString("a.jpg")));
  infoset->SetMemberValue(CString("count"), InfosetValue(int64_t(7)));

  InfosetValue name = infoset->GetPropertyValue(CString("name"));
  // Checked first because boost::get throws when the variant holds another type.
  ASSERT_EQ(name.which(), kValueString);
  EXPECT_EQ(S(boost::get<CString>(name)), "a.jpg");
  EXPECT_EQ(boost::get<int64_t>(infoset->GetPropertyValue(CString("count"))), 7);

  // Names that differ in case, were never set or are empty all count as missing.
  for (const char* other : {"Name", "NAME", "width", ""}) {
    SCOPED_TRACE(other);
    InfosetValue value = infoset->GetPropertyValue(CString(other));
    // A missing member reads as the boolean false, not as an error, so a caller cannot tell it
    // from a member set to false.
    ASSERT_EQ(value.which(), kValueBool);
    EXPECT_FALSE(boost::get<bool>(value));
  }
}

TEST(InfosetTest, ARequestKeepsItsLevelAndPriorityWhole) {
  // The pairs sit on and beyond the limits of 16 bits and at the ends of 32 bits, so any narrowing
  // shows: 70000 cut to 16 bits would read back as 4464.
  const std::pair<int32_t, int32_t> requests[] = {
      {kLevelUnlimited, kPriorityHigh}, {32767, -32767}, {32768, -32768},
      {INT32_MAX, INT32_MIN}, {-40000, 100000}, {kLevelGuaranteedLow, 70000},
  };
  InfosetRef infoset = Infoset::Create(kItemInfoset, GetMemberTypeTable(kItemInfoset));
  for (const auto& [level, priority] : requests) {
    SCOPED_TRACE(level);
    // The same infoset is used for every pair, so each request must fully replace the one before.
    infoset->SetRequest(level, priority);
    EXPECT_EQ(infoset->GetRequestedLevel(), level);
    EXPECT_EQ(infoset->GetRequestedPriority(), priority);
    // Copy construction and assignment are separate paths, and each must carry both numbers.
    Infoset copy(*infoset);
    EXPECT_EQ(copy.GetRequestedLevel(), level);
    EXPECT_EQ(copy.GetRequestedPriority(), priority);
    InfosetRef assigned = Infoset::Create(kItemInfoset, GetMemberTypeTable(kItemInfoset));
    *assigned = *infoset;
    EXPECT_EQ(assigned->GetRequestedLevel(), level);
    EXPECT_EQ(assigned->GetRequestedPriority(), priority);
    // Nothing else of the few fields changes with them.
    EXPECT_TRUE(assigned->GetInfosetName().IsEmpty());
    EXPECT_EQ(assigned->GetMemberTypes(), GetMemberTypeTable(kItemInfoset));
  }
  infoset->ClearRequest();
  EXPECT_EQ(infoset->GetRequestedLevel(), 0);
  EXPECT_EQ(infoset->GetRequestedPriority(), 0);
  // Clearing the request must leave the kind alone.
  EXPECT_EQ(infoset->GetKind(), uint32_t{kItemInfoset});
}

TEST(InfosetTest, AssignmentCopiesEveryFieldButTheSelfReference) {
  InfosetRef source = Infoset::CreateCustom(CString("ext"), CString("mine"), GetMemberTypeTable(1));
  source->SetCookie(CString("stamp"));
  source->SetStatus(kStatusGood);
  // A negative code, so the sign has to survive the copy too.
  source->SetStatusCode(-43);
  source->SetPersistent(true);
  source->SetRequest(kLevelUnlimited, kPriorityHigh);
  source->SetLoadPixelsWhenGood(true);
  auto attachment = boost::shared_ptr<int>(new int(5));
  source->SetAttachment(attachment);
  source->SetMemberValue(CString("m"), InfosetValue(true));

  // Starts as a standard infoset of kind 7, so the kind, names and table below can only have come
  // from the source.
  InfosetRef target = Infoset::Create(7, GetMemberTypeTable(7));
  *target = *source;
  EXPECT_EQ(target->GetKind(), 0u);
  EXPECT_EQ(S(target->GetExtensionName()), "ext");
  EXPECT_EQ(S(target->GetInfosetName()), "mine");
  EXPECT_EQ(S(target->GetCookie()), "stamp");
  EXPECT_EQ(target->GetStatus(), kStatusGood);
  EXPECT_EQ(target->GetStatusCode(), -43);
  EXPECT_TRUE(target->IsPersistent());
  EXPECT_TRUE(target->IsRequestPending());
  EXPECT_EQ(target->GetRequestedLevel(), kLevelUnlimited);
  EXPECT_EQ(target->GetRequestedPriority(), kPriorityHigh);
  EXPECT_TRUE(target->GetLoadPixelsWhenGood());
  EXPECT_EQ(target->GetAttachment(), source->GetAttachment());
  // The table travels with the assignment even though the source has kind 0 and the table belongs
  // to kind 1.
  EXPECT_EQ(target->GetMemberTypes(), GetMemberTypeTable(1));
  EXPECT_TRUE(boost::get<bool>(target->GetPropertyValue(CString("m"))));
  // The self reference must still lead to target; had it been copied, shared_from_this would
  // return the source.
  EXPECT_EQ(target->shared_from_this(), target);

  // The pending flag was copied along with the request, and clearing resets it together with the
  // level.
  target->ClearRequest();
  EXPECT_FALSE(target->IsRequestPending());
  EXPECT_EQ(target->GetRequestedLevel(), 0);

  // The attachment goes with the last infoset that holds it.
  source.reset();
  target.reset();
  // Source and target shared the attachment, so only the local reference is left once both are
  // gone.
  EXPECT_EQ(attachment.use_count(), 1);
}

TEST(InfosetTest, CopiesKeepTheirOwnNamesValuesAndAttachment) {
  InfosetRef named = Infoset::CreateCustom(CString("ext"), CString("mine"), MemberTypeTableRef());
  named->SetMemberValue(CString("m"), InfosetValue(int64_t(1)));
  named->SetAttachment(boost::shared_ptr<int>(new int(5)));

  // A copy made or assigned from it changes apart from it.
  Infoset made(*named);
  InfosetRef assigned = Infoset::Create(7, GetMemberTypeTable(7));
  *assigned = *named;
  // Runs the same changes on the copy-constructed and the assigned infoset, since either could
  // wrongly share storage with the original.
  for (Infoset* copy : {&made, assigned.get()}) {
    copy->SetMemberValue(CString("m"), InfosetValue(int64_t(2)));
    copy->SetInfosetName(CString("other"));
  }
  // The original still reads 1 and its old name, although both copies now hold 2 and another name.
  EXPECT_EQ(boost::get<int64_t>(named->GetPropertyValue(CString("m"))), 1);
  EXPECT_EQ(S(named->GetInfosetName()), "mine");
  EXPECT_EQ(boost::get<int64_t>(made.GetPropertyValue(CString("m"))), 2);
  EXPECT_EQ(S(made.GetExtensionName()), "ext");
  // Values and names are separate, but the attachment is shared: both point at the same object.
  EXPECT_EQ(made.GetAttachment(), named->GetAttachment());

  // An infoset that has none of them, assigned over one that has them,
  // leaves none behind.
  *assigned = *Infoset::Create(7, GetMemberTypeTable(7));
  // The kind is back to 7, and the names, values and attachment that the earlier assignment
  // brought must be gone.
  EXPECT_EQ(assigned->GetKind(), 7u);
  EXPECT_TRUE(assigned->GetExtensionName().IsEmpty());
  EXPECT_TRUE(assigned->GetInfosetName().IsEmpty());
  EXPECT_TRUE(assigned->GetMemberValues().empty());
  EXPECT_FALSE(assigned->GetAttachment());
  EXPECT_FALSE(boost::get<bool>(assigned->GetPropertyValue(CString("m"))));
  // Clearing values and setting an empty attachment must also work on an infoset that has neither.
  assigned->ClearMemberValues();
  assigned->SetAttachment(boost::shared_ptr<void>());
  EXPECT_TRUE(assigned->GetMemberValues().empty());
}

TEST(InfosetTest, MemberTypesAreTheKindsUnlessAnotherTableIsGiven) {
  // An empty table of the test's own, so it can be told by address from the table of the kind.
  const MemberTypeTableRef own(new MemberTypeTable);
  InfosetRef standard = Infoset::Create(7, GetMemberTypeTable(7));
  InfosetRef none = Infoset::Create(7, MemberTypeTableRef());
  InfosetRef other = Infoset::Create(7, own);
  EXPECT_EQ(standard->GetMemberTypes(), GetMemberTypeTable(7));
  // A null table stays null; the kind's table is not filled in for it.
  EXPECT_EQ(none->GetMemberTypes(), nullptr);
  EXPECT_EQ(other->GetMemberTypes(), own);
  EXPECT_EQ(Infoset::CreateCustom(CString("e"), CString("n"), own)->GetMemberTypes(), own);
  EXPECT_EQ(Infoset::CreateCustom(CString("e"), CString("n"), {})->GetMemberTypes(), nullptr);

  // A given table is held; the kind's comes back when it is given again.
  const long held = own.use_count();
  other->SetMemberTypes(GetMemberTypeTable(7));
  EXPECT_EQ(other->GetMemberTypes(), GetMemberTypeTable(7));
  // Replacing the table must let go of the old one, so exactly one holder disappears.
  EXPECT_EQ(own.use_count(), held - 1);
  standard->SetMemberTypes(own);
  EXPECT_EQ(standard->GetMemberTypes(), own);
  // Assignment takes the other's kind and table.
  *standard = *Infoset::Create(3, GetMemberTypeTable(3));
  // The table given a few lines earlier must not survive the assignment.
  EXPECT_EQ(standard->GetMemberTypes(), GetMemberTypeTable(3));
  *none = *other;
  // The other infoset was switched to the kind's table above, so that is what arrives here, in
  // place of null.
  EXPECT_EQ(none->GetMemberTypes(), GetMemberTypeTable(7));
}

TEST(InfosetValueTest, CopiesShareOrCopyTheirAlternative) {
  // A list with one empty node reference; only its length matters here.
  NodeList nodes{boost::shared_ptr<KelvraNode>()};
  InfosetValue a(nodes);
  InfosetValue b = a;
  boost::get<NodeList>(b).clear();
  // The list was copied with the value, so clearing b leaves the one entry of a.
  EXPECT_EQ(boost::get<NodeList>(a).size(), 1u);

  // The deleter restores the int type, which a shared pointer to void made from a raw void pointer
  // would not know.
  auto data = boost::shared_ptr<void>(new int(1), [](void* p) { delete static_cast<int*>(p); });
  InfosetValue pointer(data);
  EXPECT_EQ(pointer.which(), kValuePointer);
  InfosetValue copy = pointer;
  // The three holders are the local, the first value and its copy: a pointer is shared, not
  // cloned.
  EXPECT_EQ(data.use_count(), 3);
  // Assigning another alternative must destroy the pointer held before, which takes the count from
  // 3 to 2.
  copy = InfosetValue(std::vector<Badge>(2));
  EXPECT_EQ(copy.which(), kValueBadges);
  EXPECT_EQ(data.use_count(), 2);
}

} // namespace
