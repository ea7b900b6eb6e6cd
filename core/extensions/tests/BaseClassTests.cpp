//===- core/extensions/tests/BaseClassTests.cpp ---------------------------===//

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/nodes/SortCriterion.h"
#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"

namespace KelvraCore {
namespace {

using Tarvo::CString;

// Pins down what the extension base classes answer when a subclass overrides next to nothing, and
// how the core preferences start, change and reset. The model here supplies only its handler, so
// every other answer comes from ExtensionModel. The preferences are shared by the whole process:
// the check of their initial values needs them untouched by earlier code, and the tests put back
// what they change.
class OnlyHandlerModel : public ExtensionModel {
public:
  ExtensionHandlerRef GetHandler() override { return fHandler; }
  ExtensionHandlerRef fHandler = boost::make_shared<ExtensionHandler>();
};

TEST(ExtensionBases, AHandlerThatOverridesNothingMakesNoNodes) {
  auto handler = boost::make_shared<ExtensionHandler>();
  EXPECT_TRUE(handler->GetName().IsEmpty());
  EXPECT_TRUE(handler->GetPrefixes().empty());
  EXPECT_TRUE(handler->GetPrototypes().empty());
  // Even a file-system URI, a web address and the empty text must go unclaimed by the base
  // handler.
  for (const char* path : {"/", "kelvra:fs:file:///", "http://x", ""})
    EXPECT_TRUE(handler->GetKelvraUriForPath(CString(path)).IsEmpty()) << path;
  EXPECT_FALSE(handler->MakeModel(CString("/")));
  // This works only because a shared pointer owns the handler, hence make_shared above.
  EXPECT_EQ(handler->shared_from_this(), handler);
}

TEST(ExtensionBases, AModelThatOverridesOnlyItsHandlerIsAlwaysCurrentAndInert) {
  auto model = boost::make_shared<OnlyHandlerModel>();
  // The answer must be the same for every kind, 0 included, which lies below the standard kinds 1
  // to 13.
  for (int32_t kind = 0; kind <= 13; ++kind)
    EXPECT_EQ(model->GetCacheStatus(kind, CString(), CString(), CString("c"), 4), 4);
  EXPECT_TRUE(model->Exists());
  EXPECT_EQ(model->GetDisplayMode().UTF8String(), "filesystem");
  EXPECT_TRUE(model->GetDisplayPath().IsEmpty());
  EXPECT_TRUE(model->GetSortCriteria().empty());
  EXPECT_TRUE(model->GetFilterCriteria().empty());
  EXPECT_FALSE(model->Lock());
  EXPECT_FALSE(model->PhysicalFileExists());
  EXPECT_TRUE(model->GetParent().IsEmpty());
  EXPECT_TRUE(model->SetName(CString("x")).IsEmpty());
  EXPECT_TRUE(model->CreateNewContainer(CString("x")).IsEmpty());
  // Filled beforehand to show that a false answer leaves the caller's text untouched.
  CString order("kept");
  EXPECT_FALSE(model->GetUserSortOrder(order));
  EXPECT_EQ(order.UTF8String(), "kept");
  EXPECT_FALSE(model->Eject(CallbackRef(), 0, false, CString()));
  EXPECT_FALSE(model->ResolveLink(CallbackRef(), 0, false, CString()));
  EXPECT_EQ(model->GetHandler(), model->fHandler);

  // The display mode is one shared text.
  auto other = boost::make_shared<OnlyHandlerModel>();
  // Compares addresses, not texts: the reference must lead to the same object for every model.
  EXPECT_EQ(&model->GetDisplayMode(), &other->GetDisplayMode());
}

TEST(CorePreferences, InitialValuesThenSettersAndResets) {
  EXPECT_EQ(GetPreviewSize(), 1024u);
  EXPECT_TRUE(GetHighQualityThumbnails());
  EXPECT_TRUE(GetPersistFullsizeFlag());
  EXPECT_EQ(GetNodeCacheThreshold(), 4000u);
  EXPECT_TRUE(GetFilterCriteria().empty());
  EXPECT_EQ(GetProcessingSizeLimit(), int64_t(400) << 20);

  SetNodeCacheThreshold(1);
  EXPECT_EQ(GetNodeCacheThreshold(), 1u);
  ResetNodeCacheThreshold();
  EXPECT_EQ(GetNodeCacheThreshold(), 4000u);

  SetProcessingSizeLimit(int64_t(5) << 30); // above 32 bits
  // 5 << 30 is 5,368,709,120; cut to 32 bits it would read back as 1,073,741,824.
  EXPECT_EQ(GetProcessingSizeLimit(), int64_t(5) << 30);
  // The limit is put back by hand to its initial 419,430,400 bytes, so later tests find it
  // unchanged.
  SetProcessingSizeLimit(int64_t(400) << 20);

  FilterDescription rating;
  rating.name = CString("rating");
  rating.closedValueList = {CString("1"), CString("2")};
  SetFilterCriteria({rating});
  std::vector<FilterDescription> copy = GetFilterCriteria();
  // Clearing the preference must leave the list fetched before it whole, names and values
  // included.
  SetFilterCriteria({});
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].name.UTF8String(), "rating");
  EXPECT_EQ(copy[0].closedValueList.size(), 2u);
  EXPECT_TRUE(GetFilterCriteria().empty());
}

TEST(CorePreferences, NonRawHandlingOptionsReadAsFlags) {
  FormatLibraryCalls calls;
  calls.getNonRawHandling = [](int32_t& first, int32_t& second) {
    // A 2 rather than a 1 shows that any value other than zero should read as true.
    first = 2;
    second = 0;
  };
  SetFormatLibraryCalls(calls);
  RefreshNonRawHandling();
  // The default calls are back before the flags are read, so the checks below pass only if the
  // refresh stored the values.
  SetFormatLibraryCalls(FormatLibraryCalls());
  EXPECT_TRUE(GetFirstNonRawHandlingFlag());
  EXPECT_FALSE(GetSecondNonRawHandlingFlag());
  // The flags change only on a refresh; this one, with the default calls in place, brings the
  // first back to false.
  RefreshNonRawHandling();
  EXPECT_FALSE(GetFirstNonRawHandlingFlag());
}

} // namespace
} // namespace KelvraCore
