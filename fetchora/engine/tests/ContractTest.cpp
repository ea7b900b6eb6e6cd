// ContractTest.cpp - the engine's enumerators for plug-ins and the name checks of the plug-in contract.
#include "fetchora/engine/CEnumSourceManager.h"
#include "fetchora/engine/CQuixSinkEnumMediaItem.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the engine's enumerators by calling them as a plug-in would, and the contract's helpers
// for names and text. Records get their header from QuixSetHeader, go into a CEnumSourceManager or
// CQuixSinkEnumMediaItem and come back through Next, with unfit headers tried as well. CountedInfo
// stands in for a media info object: it only counts references and never deletes itself, so it can
// live on the stack and be read after the enumerator is gone.
class CountedInfo : public ISinkMediaInfo {
public:
  bool QueryInterface(int32_t, void** out) override
  {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t GetThumbnailInfo(int&, int&, int&, long&) override { return kQuixErrFail; }
  int32_t GetThumbnailBuffer(char*) override { return kQuixErrFail; }
  int32_t WriteThumbnailFile(const unsigned short*, eThumbnailFormat) override { return kQuixErrFail; }
  int32_t GetVideoPreviewTimeStamp(double&) override { return kQuixErrFail; }
  // The one reference is the one the item carries into the enumerator, which takes it over without
  // adding its own.
  int refs = 1;
};

TEST(CEnumSourceManager, ChecksHeadersAndEndsUntilReset)
{
  CPropSourceManager one{};
  QuixSetHeader(one);
  one.type = 7;
  one.id[0] = 0x42;
  const std::u16string name = U16("Devices");
  QuixCopyText(one.name, kQuixNameUnits, Ucs(name));
  // A new enumerator counts 0 references: AddRef makes 1, the successful QueryInterface below 2,
  // and the two Release calls answer 1 and 0. After the last, e must not be used.
  auto* e = new CEnumSourceManager({one});
  e->AddRef();

  // Starts non-null, so that a refused query is seen to clear it.
  void* face = &one;
  EXPECT_FALSE(e->QueryInterface(kIdSinkEnumMediaItem, &face));
  EXPECT_EQ(face, nullptr);
  EXPECT_TRUE(e->QueryInterface(kIdEnumSourceManager, &face));
  EXPECT_EQ(e->Release(), 1);
  EXPECT_EQ(e->GetCount(nullptr), kQuixErrFail);

  CPropSource wrong{};
  QuixSetHeader(wrong);
  // A refused record does not use up an entry: the next call still gets the only one.
  EXPECT_EQ(e->Next(&wrong.hdr), kQuixErrInvalidArg);
  CPropSourceManager out{};
  QuixSetHeader(out);
  ASSERT_EQ(e->Next(&out.hdr), kQuixOk);
  EXPECT_EQ(FromUcs(out.name), QStringLiteral("Devices"));
  EXPECT_EQ(out.type, 7);
  EXPECT_EQ(out.id[0], 0x42);
  EXPECT_EQ(e->Next(&out.hdr), kQuixEnumEnd);
  EXPECT_EQ(e->Next(&out.hdr), kQuixEnumEnd);
  e->Reset();
  EXPECT_EQ(e->Next(&out.hdr), kQuixOk);
  EXPECT_EQ(e->Release(), 0);
}

TEST(CQuixSinkEnumMediaItem, CopiesTheFieldsTheRecordHasRoomFor)
{
  CountedInfo info;
  CPropSinkMediaItem2 item{};
  QuixSetHeader(item);
  item.mediaId = 12;
  item.orientation = 3;
  const std::u16string file = U16("IMG_0001.JPG");
  QuixCopyText(item.fileName, kQuixNameUnits, Ucs(file));
  item.mediaInfo = &info;
  CPropSource device{};
  QuixSetHeader(device);
  device.sourceType = kSourceVolume;

  auto* e = new CQuixSinkEnumMediaItem({item}, device);
  e->AddRef();
  void* face = &item;
  EXPECT_FALSE(e->QueryInterface(kIdEnumSourceManager, &face));
  EXPECT_EQ(face, nullptr);

  CPropSinkMediaItem2 out{};
  // The size alone is right here; the version must fit too.
  out.hdr.version = 1;
  out.hdr.size = CPropSinkMediaItem2::kSize;
  EXPECT_EQ(e->Next(&out.hdr), kQuixErrInvalidArg);
  // A 2100-byte record: everything up to the pointer, and not the pointer.
  out.hdr.version = 3;
  out.hdr.size = CPropSinkMediaItem::kSize;
  // A marker address that is never dereferenced. If it is unchanged after Next, nothing was
  // written past the end of the shorter record.
  out.mediaInfo = reinterpret_cast<ISinkMediaInfo*>(0x1234);
  ASSERT_EQ(e->Next(&out.hdr), kQuixOk);
  EXPECT_EQ(out.mediaId, 12u);
  EXPECT_EQ(out.orientation, 3);
  EXPECT_EQ(FromUcs(out.fileName), QStringLiteral("IMG_0001.JPG"));
  EXPECT_EQ(out.mediaInfo, reinterpret_cast<ISinkMediaInfo*>(0x1234));
  EXPECT_EQ(e->Next(&out.hdr), kQuixEnumEnd);
  e->Reset();
  out.hdr.size = CPropSinkMediaItem2::kSize;
  ASSERT_EQ(e->Next(&out.hdr), kQuixOk);
  EXPECT_EQ(out.mediaInfo, &info);
  EXPECT_EQ(info.refs, 1); // handed out without a reference

  CPropSource got{};
  EXPECT_EQ(e->GetSourceInformation(got.hdr), kQuixErrInvalidArg);
  QuixSetHeader(got);
  ASSERT_EQ(e->GetSourceInformation(got.hdr), kQuixOk);
  EXPECT_EQ(got.sourceType, kSourceVolume);
  // Starts as true, so the false below must come from the enumerator.
  bool status = true;
  e->GetEnumeratorDeleteStatus(status);
  EXPECT_FALSE(status);
  e->SetEnumeratorDeleteStatus(true);
  e->GetEnumeratorDeleteStatus(status);
  EXPECT_TRUE(status);

  e->Release();
  EXPECT_EQ(info.refs, 0); // the list's reference goes with the enumerator
}

TEST(QuixContract, DeviceNamesThatCannotBecomePathComponents)
{
  struct Case {
    std::u16string name;
    bool safe;
  };
  // Only the exact names "." and ".." are refused, not others that begin with a dot. The last name
  // is built with its length of 3; without it the string would end at the zero and be the harmless
  // "a".
  const Case cases[] = {
      {u"IMG_0001.JPG", true}, {u"...", true},     {u".hidden", true}, {u"", false},
      {u".", false},           {u"..", false},     {u"a/b", false},    {u"a\\b", false},
      {std::u16string(u"a\0b", 3), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuixIsSafeLeafName(Ucs(c.name), static_cast<int>(c.name.size())), c.safe)
        << QString::fromStdU16String(c.name).toStdString();

  // All four units are taken and no zero ends the text. QuixTerminate gives up the last unit for
  // it, so "abc" remains.
  uint16_t full[4] = {'a', 'b', 'c', 'd'};
  QuixTerminate(full);
  EXPECT_EQ(QuixTextLength(full), 3);
}

} // namespace
