//===- core/cache/tests/NodeQueryTests.cpp - Tests, getters, sidecars ===//

#include <boost/variant/get.hpp>

#include "NodeTestSupport.h"

#include "core/metadata/NodeGetters.h"
#include "core/services/FileOpeners.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/pixels/Pixels.h"
#include "framework/menus/CMenuItem.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraCore::test {
namespace {

// Checks what nodes answer about themselves: tri-state capability and descriptor tests, value
// getters, members set by name, and the search for companion files. A test usually creates a real
// file, takes its node, writes values and an infoset status straight into the cache element, and
// compares the getter's answer before and after the status turns good. The test handler fills only
// the Immediate and ItemContent infosets, so other infosets get their status from the test itself.
// Values and status are set by separate calls, so the order of those calls decides what an
// assertion proves.
const Tarvo::CString kNone;

// The helpers write to the cache element directly and bypass the model, so a test can bring about
// states that no request would produce here.
class NodeQueryTest : public NodeTest {
protected:
  // The file is created before the lookup because the handler makes a model only for a path that
  // exists. A failed lookup is reported without ending the test, so the caller then gets the null
  // reference.
  KelvraNodeRef Node(const std::string& name) {
    KelvraNodeRef node = KelvraNode::GetNode(C(File(name)));
    EXPECT_TRUE(node);
    return node;
  }
  // Changes the status alone. Values already in the infoset stay, so a good status vouches for
  // what Set() wrote before it and also for what is written later.
  static void SetStatus(const KelvraNodeRef& node, int32_t kind, InfosetStatusValue status) {
    node->GetCacheElement()->SetInfosetStatus(kind, kNone, kNone, InfosetStatus(C("s"), status, 0));
  }
  // The C++ type of the argument picks the alternative inside InfosetValue. That is why callers
  // write int64_t(7), true or a CString: a wrong alternative can throw boost::bad_get.
  static void Set(const KelvraNodeRef& node, int32_t kind, const char* property,
                  const InfosetValue& value) {
    node->GetCacheElement()->SetPropertyValue(kind, kNone, kNone, C(property), value);
  }
};

// Tri-state tests -------------------------------------------------------------------------------

TEST_F(NodeQueryTest, CapabilitiesAnswerNotYetUntilTheirInfosetHoldsAnAnswer) {
  KelvraNodeRef node = Node("cap.jpg");
  // The answers are 2 for not yet known, 1 for yes and 0 for no. The test model never fills the
  // item infoset, so nothing is known at this point.
  EXPECT_EQ(node->TestCapability(0x4, {}), 2);
  Set(node, kItemInfoset, "canDelete", true);
  SetStatus(node, kItemInfoset, kStatusGood);
  EXPECT_EQ(node->TestCapability(0x4, {}), 1);
  // Under a good status a capability that nobody set is a definite no, not an unknown.
  EXPECT_EQ(node->TestCapability(0x8, {}), 0);
  Set(node, kItemInfoset, "canCreateNewLink", true);
  // The same good status that settled 0x4 and 0x8 does not settle this bit, even with the property
  // just stored.
  EXPECT_EQ(node->TestCapability(0x40000, {}), 2) << "never answered";
  // 0x6 is 0x4 | 0x2. The mask is not tested bit by bit, so it stays at 2 although 0x4 alone
  // answers 1.
  EXPECT_EQ(node->TestCapability(0x6, {}), 2) << "two bits name no capability";
  // A bad status counts as an answer too: the query reads the stored bit, which is now cleared,
  // and gives 0 instead of 2.
  SetStatus(node, kItemInfoset, kStatusBad);
  Set(node, kItemInfoset, "canDelete", false);
  EXPECT_EQ(node->TestCapability(0x4, {}), 0);
  EXPECT_EQ(node->TestCapability(0x200, {}), 2) << "item content not asked for yet";
  // The handler fills ItemContent within this call, with a MIME type but no capability bits, which
  // turns the same query from 2 to 0.
  node->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
  EXPECT_EQ(node->TestCapability(0x200, {}), 0) << "item content good, the bit clear";
}

TEST_F(NodeQueryTest, DescriptorsOfThumbnailsAreNeverRequestedAndAssortmentsNeverAnswered) {
  // Switched off before the node is made, so requests reach the model and are recorded but fill
  // nothing. The test then decides when an infoset turns good.
  handler->answerAtOnce = false;
  KelvraNodeRef node = KelvraNode::MakeNode(C(File("d.jpg")), kNone);
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  auto model = handler->ModelOf(Uri(folder.path + "/d.jpg"));
  ASSERT_TRUE(model);
  // A baseline, since the element may already have listeners from being made. The later checks
  // compare with it rather than with a fixed number.
  const size_t listeners = element->GetListeners().size();
  auto log = boost::make_shared<NoticeLog>();
  CallbackRef listener = ListenerFor(log);

  // The callback leads to neither a thumbnail request nor a registration here, while the same
  // callback passed with 0x10 further down leads to both.
  EXPECT_EQ(node->TestDescriptor(0x20000, listener), 2);
  for (int32_t kind : model->Refreshed())
    EXPECT_NE(kind, kThumbnailInfoset);
  EXPECT_EQ(element->GetListeners().size(), listeners) << "nothing registered";

  Set(node, kImmediateInfoset, "isAssortment", true);
  Set(node, kImmediateInfoset, "isContainer", true);
  SetStatus(node, kImmediateInfoset, kStatusGood);
  EXPECT_TRUE(node->IsAssortment());
  // IsAssortment() reads the stored flag as true, yet the descriptor query for 0x4000 still says
  // 2. The query for 0x4 under the same status gives 1, so the status is not the reason.
  EXPECT_EQ(node->TestDescriptor(0x4000, {}), 2);
  EXPECT_EQ(node->TestDescriptor(0x4, {}), 1);
  EXPECT_TRUE(node->IsContainer());

  // With a callback the item infoset is requested and the callback heard.
  EXPECT_EQ(node->TestDescriptor(0x10, listener), 2);
  EXPECT_EQ(model->Refreshed().back(), kItemInfoset);
  EXPECT_EQ(element->GetListeners().size(), listeners + 1);
  // The item infoset is still unanswered, so the registration would otherwise stay on the element
  // when the test ends.
  node->RemoveInfosetCallback(listener);
}

TEST_F(NodeQueryTest, DatesSizeTooltipAndMimeType) {
  KelvraNodeRef node = Node("p.jpg");
  // No date is stored yet. The output pointer may be null; the return value alone tells whether
  // there is a date.
  EXPECT_FALSE(node->GetCreationDate(nullptr, {}));
  // The date goes in as an integer and comes out as an XMP_DateTime. Only the success of the call
  // is checked, not the fields.
  Set(node, kImmediateInfoset, "creationDate", int64_t(3600));
  // 5000000000 does not fit into 32 bits; a size cut to uint32_t would come back as 705032704.
  Set(node, kImmediateInfoset, "size", int64_t(5000000000));
  XMP_DateTime date;
  EXPECT_TRUE(node->GetCreationDate(&date, {}));
  EXPECT_EQ(node->GetSize({}), 5000000000u);
  Tarvo::CString mime;
  EXPECT_FALSE(node->GetTooltip(nullptr, {}));
  // With a listener the request comes first, answered at once here.
  auto log = boost::make_shared<NoticeLog>();
  CallbackRef listener = ListenerFor(log);
  // The listener makes this getter send a request. The handler answers within the call, so the
  // MIME type is there by the time it is read, and the tooltip query that failed above succeeds
  // afterwards.
  EXPECT_TRUE(node->GetMimeType(&mime, listener));
  EXPECT_EQ(S(mime), "image/jpeg");
  EXPECT_TRUE(node->GetTooltip(nullptr, {}));
  node->RemoveInfosetCallback(listener);
}

// Getters -----------------------------------------------------------------------------------------

TEST_F(NodeQueryTest, DimensionsFollowTheOrientationAndDefaultsShowNeverComputed) {
  KelvraNodeRef node = Node("q.jpg");
  int32_t rotation = 0, mode = 0;
  // Without quick metadata the getters return false but still write their outputs: 1 for the
  // rotation and -1 for the colour mode, in place of the zeros set above.
  EXPECT_FALSE(node->GetRotation(&rotation, {}));
  EXPECT_EQ(rotation, 1);
  EXPECT_FALSE(node->GetColorMode(&mode, {}));
  EXPECT_EQ(mode, -1);

  Set(node, kQuickMetadataInfoset, "width", int64_t(4000));
  Set(node, kQuickMetadataInfoset, "height", int64_t(3000));
  SetStatus(node, kQuickMetadataInfoset, kStatusGood);
  // Expected sizes for a stored 4000 by 3000. Orientations 5, 6 and 8 exchange the sides and give
  // 3000 by 4000, while 1 and 4 keep them.
  struct Case {
    int64_t orientation;
    int32_t width, height;
  };
  for (const Case& c : {Case{6, 3000, 4000}, Case{4, 4000, 3000}, Case{5, 3000, 4000},
                        Case{8, 3000, 4000}, Case{1, 4000, 3000}}) {
    // Written under a status that is already good. The next GetDimensions() call has to notice it,
    // so the sides cannot be remembered from the round before.
    Set(node, kQuickMetadataInfoset, "rotation", c.orientation);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(node->GetDimensions(&width, &height, {}));
    EXPECT_EQ(width, c.width) << c.orientation;
    EXPECT_EQ(height, c.height) << c.orientation;
  }
  // The stored width is still 4000 after the turned cases: the exchange belongs to the getter's
  // answer and does not change the infoset.
  EXPECT_EQ(node->GetCacheElement()->GetQuickMetadataInfoset()->GetWidth(), 4000);
}

TEST_F(NodeQueryTest, QuickValuesReadTogetherAnswerAsEachGetter) {
  KelvraNodeRef node = Node("v.jpg");
  // Each getter's answer, taken one by one.
  const auto expectAlike = [&](const char* when) {
    // Reads all values in one call and then one by one from the same unchanged element, so a
    // difference can only come from the two ways of reading.
    KelvraNode::QuickValues together;
    int32_t rating = 0, width = 0, height = 0;
    Tarvo::CString label;
    XMP_DateTime date;
    const bool valid = node->GetQuickValues(&together);
    // The validity is compared as well as the values, because each getter reports it for itself.
    EXPECT_EQ(valid, node->GetRating(&rating, {})) << when;
    EXPECT_EQ(valid, node->GetLabel(&label, {})) << when;
    EXPECT_EQ(valid, node->GetDimensions(&width, &height, {})) << when;
    EXPECT_EQ(valid, node->GetBestCreationDate(&date, {})) << when;
    EXPECT_EQ(together.rating, rating) << when;
    EXPECT_EQ(S(together.label), S(label)) << when;
    EXPECT_EQ(together.width, width) << when;
    EXPECT_EQ(together.height, height) << when;
    EXPECT_EQ(together.bestCreationDate.year, date.year) << when;
    EXPECT_EQ(together.bestCreationDate.day, date.day) << when;
    return valid;
  };
  // The values are written before the status is set. The first comparison therefore runs on a
  // filled but unread infoset, where both ways must report false and still hand out the same
  // values.
  auto quick = node->GetCacheElement()->GetQuickMetadataInfoset();
  quick->SetRating(4);
  quick->SetLabel(C("Select"));
  quick->SetWidth(4000);
  quick->SetHeight(3000);
  XMP_DateTime taken;
  taken.year = 2024;
  taken.month = 5;
  taken.day = 17;
  // XMP_DateTime marks its date part as present with this flag; filling in year, month and day
  // does not set it.
  taken.hasDate = true;
  quick->SetBestCreationDate(taken);
  EXPECT_FALSE(expectAlike("not read yet"));
  SetStatus(node, kQuickMetadataInfoset, kStatusGood);
  // Orientations 6 and 8 are quarter turns that exchange width and height, 1 and 3 are not, so
  // reading together has to apply the same exchange as GetDimensions().
  for (const int64_t orientation : {1, 6, 3, 8}) {
    Set(node, kQuickMetadataInfoset, "rotation", orientation);
    EXPECT_TRUE(expectAlike(orientation == 1 ? "upright" : "turned"));
  }
}

TEST_F(NodeQueryTest, DynamicMediaTypeComesFromTheFileSystemCallsAndIsStored) {
  for (const auto& [name, expected] : {std::pair<const char*, uint32_t>{"m.jpg", 1u},
                                       std::pair<const char*, uint32_t>{"clip.mpg", 2u}}) {
    KelvraNodeRef node = Node(name);
    // 99 is no expected type, so the 0 found after the failed call proves that the getter wrote
    // its output.
    uint32_t type = 99;
    EXPECT_FALSE(node->GetDynamicMediaType(&type, {})) << name;
    EXPECT_EQ(type, 0u) << name;
    // The type is given only once ItemContent is good, and the call above, made without a
    // callback, did not bring that about.
    node->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
    EXPECT_TRUE(node->GetDynamicMediaType(&type, {})) << name;
    EXPECT_EQ(type, expected) << name;
    // The handler's answer sets only a MIME type and a status, yet the infoset now holds the same
    // media type that the getter returned.
    EXPECT_EQ(node->GetCacheElement()->GetItemContentInfoset()->GetDynamicMediaType(), expected);
  }
  // Without the calls the type stays unknown, and nothing is stored.
  SetFileSystemCalls(nullptr);
  // A fresh file, because the nodes above already hold a stored type that would hide the absence
  // of the calls.
  KelvraNodeRef node = Node("alone.mpg");
  node->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
  uint32_t type = 99;
  // True together with type 0: the item content is good, so unknown is a final answer and not a
  // reason to wait.
  EXPECT_TRUE(node->GetDynamicMediaType(&type, {}));
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(node->GetCacheElement()->GetItemContentInfoset()->GetDynamicMediaType(), 0u);
  // The file-system calls are still null here, and no home node is given either. SetUp() installs
  // the calls again for the next test.
  EXPECT_FALSE(KelvraNode::GetHomeNode());
}

// An item without an icon of its own shows the icon theme's folder or the
// icon of its MIME type, which it keeps.
TEST_F(NodeQueryTest, IconsOfFoldersAndFileTypesComeFromTheIconTheme) {
  // The names are the whole list in order, from the most specific icon to the most general one,
  // and the list is compared as a whole.
  struct Case {
    KelvraNodeRef node;
    std::vector<std::string> names;
  };
  // Its names derive from the MIME type that the handler reports: video/mpeg becomes video-mpeg,
  // followed by the generic names. The other files are used without their item content being
  // requested.
  KelvraNodeRef clip = Node("clip.mpg");
  clip->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited); // video/mpeg
  const Case cases[] = {
      {KelvraNode::GetNode(C(folder.path)), {"folder"}},
      {clip, {"video-mpeg", "video-x-generic", "application-x-generic", "text-x-generic"}},
      {Node("photo.jpg"), {"image-jpeg", "image-x-generic", "application-x-generic",
                           "text-x-generic"}}, // by the extension
      {Node("notes.nothingknown"), {"application-x-generic", "text-x-generic"}},
  };
  for (const Case& c : cases) {
    const std::string name = S(c.node->GetName());
    boost::shared_ptr<Tarvo::CMaskIcon> icon;
    EXPECT_FALSE(c.node->GetIcon(&icon, {})) << name << ": no Icon infoset answer yet";
    EXPECT_FALSE(icon) << name;
    // The status turns good without any icon being set, which is the case that falls back to the
    // icon theme.
    SetStatus(c.node, kIconInfoset, kStatusGood);
    ASSERT_TRUE(c.node->GetIcon(&icon, {})) << name;
    ASSERT_TRUE(icon) << name;
    EXPECT_EQ(plat::IconRefThemeNames(static_cast<plat::IconRef>(icon->IconRef())), c.names)
        << name;
    // The fallback icon is kept in the infoset. Comparing the shared pointers, not the names,
    // proves that the second call returns the same object and makes no new one.
    EXPECT_EQ(c.node->GetCacheElement()->GetIconInfoset()->GetIcon(), icon) << name;
    boost::shared_ptr<Tarvo::CMaskIcon> again;
    EXPECT_TRUE(c.node->GetIcon(&again, {}));
    EXPECT_EQ(again, icon) << name;
  }
}

TEST_F(NodeQueryTest, ImagesGiveErrorPixelsOnlyWhenAGoodInfosetHasNone) {
  KelvraNodeRef node = Node("img.jpg");
  boost::shared_ptr<Velmira::Pixels> pixels;
  // Without a callback and no image: error pixels, answered by status.
  EXPECT_FALSE(node->GetImage(2, &pixels, 0, {}, 2, 4, false));
  // Pixels come back although the call returned false, so a caller must not take a non-null
  // pointer for success.
  EXPECT_TRUE(pixels);
  // A good preview with nothing to give: error pixels and true.
  SetStatus(node, kPreviewInfoset, kStatusGood);
  // Cleared so that the pixels of the first call cannot satisfy the check after the next one.
  pixels.reset();
  auto log = boost::make_shared<NoticeLog>();
  CallbackRef listener = ListenerFor(log);
  EXPECT_TRUE(node->GetImage(2, &pixels, 0, listener, 2, 4, false));
  EXPECT_TRUE(pixels);
  node->RemoveInfosetCallback(listener);
  // Full size without a callback while full-size images are not kept.
  pixels.reset();
  SetPersistFullsize(false);
  // Unlike the first call with 2, this one with 3 leaves the pointer null: no error pixels stand
  // in for the full-size image.
  EXPECT_FALSE(node->GetImage(3, &pixels, 0, {}, 2, 4, false));
  EXPECT_FALSE(pixels);
}

TEST_F(NodeQueryTest, ChildrenAreCompleteOnlyWhenGood) {
  // The handler does not answer requests for children, so the folder's Children infoset does not
  // become good even though files could be listed.
  KelvraNodeRef node = KelvraNode::GetNode(C(folder.path));
  NodeList children;
  // Starts as true, so the check proves that the getter itself sets it to false.
  bool complete = true;
  EXPECT_FALSE(node->GetChildren(&children, &complete, {}, 2, 4));
  EXPECT_FALSE(complete);
}

TEST_F(NodeQueryTest, ModelAnswersAndMemberListsPassThrough) {
  KelvraNodeRef node = Node("set.jpg");
  auto model = handler->ModelOf(Uri(folder.path + "/set.jpg"));
  ASSERT_TRUE(model);
  // The model names its parent by a plain path without the URI prefix. The path still has to lead
  // to the very node that the folder's own path gives.
  EXPECT_EQ(node->GetParent(), KelvraNode::GetNode(C(folder.path)));
  // FsModel overrides Lock() alone, so Unlock() shows the answer of its base class.
  EXPECT_TRUE(node->Lock());
  EXPECT_FALSE(node->Unlock());
  EXPECT_TRUE(node->Exists());
  EXPECT_EQ(S(node->GetPhysicalFileName()), "set.jpg");
  EXPECT_EQ(S(node->GetDisplayMode()), "filesystem");

  std::list<Tarvo::CString> members;
  // Neither flag is set, so the node answers false by itself. memberCalls counts the questions
  // that reach the model and has to stay at 0.
  EXPECT_FALSE(node->IsArbitraryCollection(&members));
  EXPECT_FALSE(node->GetLinkedMembers(&members));
  EXPECT_EQ(model->memberCalls.load(), 0);
  Set(node, kImmediateInfoset, "isArbitraryCollection", true);
  EXPECT_TRUE(node->IsArbitraryCollection(nullptr));
  EXPECT_EQ(model->memberCalls.load(), 0) << "no list, no question";
  EXPECT_TRUE(node->IsArbitraryCollection(&members));
  EXPECT_EQ(members.size(), 2u);
  Set(node, kQuickMetadataInfoset, "hasIngredients", true);
  EXPECT_FALSE(node->GetLinkedMembers(&members)) << "quick metadata not loaded";
  SetStatus(node, kQuickMetadataInfoset, kStatusGood);
  EXPECT_TRUE(node->GetLinkedMembers(&members));
  EXPECT_EQ(std::vector<Tarvo::CString>(members.begin(), members.end()),
            std::vector<Tarvo::CString>({C("kelvra:fs:file:///linked")}));
}

TEST_F(NodeQueryTest, MetadataReadersReachNodesThroughTheInstalledGetters) {
  // Installs the getters that the free functions below go through. After Shutdown() the same
  // functions answer false or an empty string.
  KelvraNode::Initialize();
  KelvraNodeRef node = Node("meta.jpg");
  Set(node, kQuickMetadataInfoset, "width", int64_t(4000));
  Set(node, kQuickMetadataInfoset, "height", int64_t(3000));
  // With rotation 6 the stored 4000 by 3000 must arrive as 3000 by 4000, so the free function has
  // to give the node's turned answer and not the raw numbers.
  Set(node, kQuickMetadataInfoset, "rotation", int64_t(6));
  Set(node, kQuickMetadataInfoset, "rating", int64_t(3));
  SetStatus(node, kQuickMetadataInfoset, kStatusGood);
  int32_t width = 0, height = 0, rating = 0;
  EXPECT_TRUE(NodeGetDimensions(*node, width, height));
  EXPECT_EQ(width, 3000);
  EXPECT_EQ(height, 4000);
  EXPECT_TRUE(NodeGetRating(*node, rating));
  EXPECT_EQ(rating, 3);
  EXPECT_EQ(S(NodeGetName(*node)), "meta.jpg");
  // The quick metadata is good and no crop was set, hence a definite no and not an unknown.
  EXPECT_EQ(NodeTestDescriptor(*node, kNodeDescriptorHasCrop), kNodeAnswerNo);
  // The opening application: the one the user associated with the
  // extension, by the name its desktop entry gives.
  const std::string viewer = File("viewer.desktop");
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the entry before the next line uses it.
  std::ofstream(viewer) << "[Desktop Entry]\nType=Application\nName=Harbour Viewer\nExec=true %F\n";
  SetOpenerAssociation(C("jpg"), GetOpenerForPath(C(viewer)));
  EXPECT_EQ(S(NodeGetDefaultOpenerName(*node)), "Harbour Viewer");
  // The fixture's TearDown() has no call for the openers, so the test undoes its association
  // itself.
  ClearOpenerAssociations();
  DisposeOpeners();
  // TearDown() calls Shutdown() once more, so a second call without an Initialize() in between has
  // to work.
  KelvraNode::Shutdown();
  EXPECT_FALSE(NodeGetRating(*node, rating));
  EXPECT_EQ(S(NodeGetDefaultOpenerName(*node)), "");
}

TEST_F(NodeQueryTest, FlagSettersClearTheirBitsAgain) {
  KelvraNodeRef node = Node("flags.jpg");
  auto element = node->GetCacheElement();
  using Setter = void (CacheElement::*)(bool);
  // set is the member function under test, word reads the flag word that it changes, and bit is
  // the mask expected there. word is a function because the value has to be read anew after each
  // call.
  struct Case {
    Setter set;
    std::function<uint32_t()> word;
    uint32_t bit;
  };
  // Three of the bits live in the flags of their own infosets, the other three in the descriptors
  // of the quick metadata.
  const Case cases[] = {
      {&CacheElement::SetHasSubContainers,
       [&] { return element->GetItemContentInfoset()->GetFlags(); }, 0x20},
      {&CacheElement::SetHasHighQualityThumbnail,
       [&] { return element->GetThumbnailInfoset()->GetFlags(); }, 0x20000},
      {&CacheElement::SetHasHighQualityPreview,
       [&] { return element->GetPreviewInfoset()->GetFlags(); }, 0x400000},
      {&CacheElement::SetHasCrop,
       [&] { return element->GetQuickMetadataInfoset()->GetDescriptors(); }, 0x100000},
      {&CacheElement::SetHasRawSettings,
       [&] { return element->GetQuickMetadataInfoset()->GetDescriptors(); }, 0x200000},
      {&CacheElement::SetHasIngredients,
       [&] { return element->GetQuickMetadataInfoset()->GetDescriptors(); }, 0x1000000},
  };
  for (const Case& c : cases) {
    ((*element).*c.set)(true);
    // Masked, because other flags may be set in the same word.
    EXPECT_EQ(c.word() & c.bit, c.bit);
    ((*element).*c.set)(false);
    EXPECT_EQ(c.word() & c.bit, 0u) << std::hex << c.bit;
  }
}

// Setting members by name ------------------------------------------------------------------------

TEST_F(NodeQueryTest, MembersSetByNameKeepTheirTypesAndRanges) {
  KelvraNodeRef node = Node("s.jpg");
  auto element = node->GetCacheElement();
  auto content = element->GetItemContentInfoset();
  auto gloam = element->GetGloamInfoset();
  for (int64_t count : {0, -3}) {
    // 7 goes in first, so that the 1 found afterwards comes from the count written next and not
    // from an initial value. Both 0 and -3 end as 1.
    Set(node, kItemContentInfoset, "pageCount", int64_t(7));
    Set(node, kItemContentInfoset, "pageCount", count);
    EXPECT_EQ(content->GetPageCount(), 1) << count;
  }
  // Each case starts from what the one before left, so their order matters. The string "2" stores
  // 2 and the integer 3 stores 3; "x7" does not begin with a digit and leaves the 3; "5a" stores
  // the 5 it begins with.
  struct Raw {
    InfosetValue value;
    uint32_t stored;
  };
  gloam->SetRawSupportType(9);
  for (const Raw& raw :
       {Raw{C("2"), 2}, Raw{int64_t(3), 3}, Raw{C(""), 3}, Raw{C("x7"), 3}, Raw{C("5a"), 5}}) {
    Set(node, kGloamInfoset, "rawSupportType", raw.value);
    EXPECT_EQ(gloam->GetRawSupportType(), raw.stored);
  }

  try {
    // Names are case-sensitive: "Name" is not the listed "name". A string under an unlisted name
    // throws, while the bool below is accepted and has no effect.
    Set(node, kImmediateInfoset, "Name", C("other"));
    FAIL() << "a string for an unlisted name";
  } catch (const boost::bad_get& error) {
    EXPECT_STREQ(error.what(), "boost::bad_get: failed value get using boost::get");
  }
  Set(node, kImmediateInfoset, "Name", true);
  EXPECT_EQ(S(node->GetName()), "s.jpg");
  // The member is a bool and an int64_t is not converted to it. The throw leaves the flag as it
  // was.
  EXPECT_THROW(Set(node, kImmediateInfoset, "isContainer", int64_t(1)), boost::bad_get);
  EXPECT_FALSE(node->IsContainer());
  EXPECT_THROW(Set(node, kQuickMetadataInfoset, "width", C("wide")), boost::bad_get);

  const uint32_t statusBefore = static_cast<uint32_t>(node->GetInfosetStatus(kChildrenInfoset));
  // A string for the children, and then a name for the kind 14, are both taken without an
  // exception and leave the Children status alone.
  Set(node, kChildrenInfoset, "children", C("anything"));
  Set(node, 14, "name", C("anything"));
  EXPECT_EQ(static_cast<uint32_t>(node->GetInfosetStatus(kChildrenInfoset)), statusBefore);

  Set(node, kItemInfoset, "noWritePermission", true);
  EXPECT_EQ(node->TestDescriptor(0x80000, {}), 2) << "the item infoset is not loaded";
  SetStatus(node, kItemInfoset, kStatusGood);
  EXPECT_EQ(node->TestDescriptor(0x80000, {}), 1);
  // Answered from the same infoset as 0x80000, but nobody set it, so setting noWritePermission
  // must not show up here.
  EXPECT_EQ(node->TestDescriptor(0x10, {}), 0);
  Set(node, kQuickMetadataInfoset, "hasIngredients", true);
  Set(node, kImmediateInfoset, "name", C("renamed"));
  EXPECT_EQ(S(node->GetName()), "renamed");
}

// Companion files
// ------------------------------------------------------------------------------------

TEST_F(NodeQueryTest, RawFilesTakeTheirCompanionsAndTheirJpegsGetNoEntry) {
  // A precondition: the raw files below have to be recognised without a converter. The test stops
  // here if one is present.
  ASSERT_EQ(Velmira::GloamFormat::Instance(), nullptr) << "no raw converter in these tests";
  // An empty list gives a null map, not an empty one, so callers have to check before they look
  // anything up.
  EXPECT_FALSE(KelvraNode::GetSidecars(NodeList()));
  const std::string raw = File("IMG_1.CR2"), thm = File("IMG_1.THM"), jpg = File("IMG_1.JPG");
  KelvraNodeRef rawNode = KelvraNode::GetNode(C(raw)), jpgNode = KelvraNode::GetNode(C(jpg));
  ASSERT_TRUE(rawNode && jpgNode);

  SidecarMapRef alone = KelvraNode::GetSidecars(NodeList{rawNode});
  ASSERT_TRUE(alone);
  ASSERT_EQ(alone->size(), 1u);
  std::vector<std::string> uris;
  for (const Tarvo::CString& uri : alone->at(rawNode))
    uris.push_back(S(uri));
  // The test handler keeps the order of the extensions it is given, so this comparison also fixes
  // that thm is asked for before jpg.
  EXPECT_EQ(uris, std::vector<std::string>({Uri(thm), Uri(jpg)}));

  // Added only now, so the first search sees two companions and the next one three.
  File("IMG_1.lck");
  SidecarMapRef both = KelvraNode::GetSidecars(NodeList{rawNode, jpgNode});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->count(jpgNode), 0u);
  ASSERT_EQ(both->count(rawNode), 1u);
  EXPECT_EQ(both->at(rawNode).size(), 3u) << "thm, jpg and the lock file";

  // The raw file's JPEG is recognised even while its Immediate infoset is
  // still being read.
  handler->answerAtOnce = false;
  const std::string raw2 = File("IMG_2.CR2"), jpg2 = File("IMG_2.JPG");
  File("IMG_2.THM");
  KelvraNodeRef rawNode2 = KelvraNode::MakeNode(C(raw2), kNone);
  KelvraNodeRef jpgNode2 = KelvraNode::MakeNode(C(jpg2), kNone);
  ASSERT_TRUE(rawNode2 && jpgNode2);
  // With the handler silent, the MIME type and the two good statuses are set by hand, while
  // Immediate stays unanswered. The raw node gets a good status but no MIME type.
  Set(jpgNode2, kItemContentInfoset, "mimeType", C("image/jpeg"));
  SetStatus(rawNode2, kItemContentInfoset, kStatusGood);
  SetStatus(jpgNode2, kItemContentInfoset, kStatusGood);
  SidecarMapRef slow = KelvraNode::GetSidecars(NodeList{rawNode2, jpgNode2});
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->count(jpgNode2), 0u);
  EXPECT_EQ(slow->count(rawNode2), 1u);
}

TEST_F(NodeQueryTest, FoldersAndCollectionsAreSkippedOthersSearchedForLockFiles) {
  File("doc.txt");
  File("doc.lck");
  File("movie.mpg");
  File("movie.xmp");
  KelvraNodeRef doc = KelvraNode::GetNode(C(folder.path + "/doc.txt"));
  KelvraNodeRef movie = KelvraNode::GetNode(C(folder.path + "/movie.mpg"));
  KelvraNodeRef dir = KelvraNode::GetNode(C(folder.path));
  KelvraNodeRef collection = KelvraNode::GetNode(C(File("x.collection")));
  SidecarMapRef found = KelvraNode::GetSidecars(NodeList{dir, collection, doc, movie});
  ASSERT_TRUE(found);
  // Four nodes go in and two entries come out: the folder and the collection have no entry at all,
  // not an empty list.
  EXPECT_EQ(found->size(), 2u);
  EXPECT_EQ(S(found->at(doc).at(0)), Uri(folder.path + "/doc.lck"));
  EXPECT_EQ(S(found->at(movie).at(0)), Uri(folder.path + "/movie.xmp"));
}

// A DNG's edited metadata lives in its XMP sidecar: renaming, moving or
// trashing the DNG without it would leave its rating and keywords behind.
// It is no raw master, so its camera thumbnail and JPEG stay on their own.
TEST_F(NodeQueryTest, ADngTakesItsXmpSidecarAndLockFileOnly) {
  const std::string dng = File("PHONE_7.dng");
  File("PHONE_7.xmp");
  File("PHONE_7.lck");
  // This file and the JPEG below exist but have to be left out, although the same two extensions
  // were taken for IMG_1.CR2.
  File("PHONE_7.THM");
  File("PHONE_7.JPG");
  KelvraNodeRef node = KelvraNode::GetNode(C(dng));
  ASSERT_TRUE(node);
  SidecarMapRef found = KelvraNode::GetSidecars(NodeList{node});
  ASSERT_TRUE(found);
  ASSERT_EQ(found->count(node), 1u) << "the DNG's sidecar was not found";
  std::vector<std::string> uris;
  for (const Tarvo::CString& uri : found->at(node))
    uris.push_back(S(uri));
  // Compared as a whole list, so an extra companion fails the test just as a missing one does, and
  // the XMP file has to come before the lock file.
  EXPECT_EQ(uris, std::vector<std::string>({Uri(folder.path + "/PHONE_7.xmp"), Uri(folder.path + "/PHONE_7.lck")}));
}

} // namespace
} // namespace KelvraCore::test
