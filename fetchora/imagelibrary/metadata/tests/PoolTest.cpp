#include <gmock/gmock.h>

#include "MDTestUtil.h"

namespace {

using ::testing::ElementsAre;

class PoolTest : public MetadataTest {
protected:
  // A big-endian TIFF whose directory 0 holds Make and ImageWidth.
  void ReadBigEndianTiff() {
    ASSERT_EQ(Read(BuildTiff(true, {{{Short(true, 0x0100, {640}), Ascii(0x010F, "Maker")}}}),
                   MDGetTiffMetadata),
              0);
  }
};

TEST_F(PoolTest, InitSetsTheMcuToOne) {
  _t_MetadataPool p;
  std::memset(&p, 0xAB, sizeof p);
  InitMDPool(&p);
  EXPECT_EQ(p.mcuWidth, 1);
  EXPECT_EQ(p.mcuHeight, 1);
  EXPECT_EQ(p.root, nullptr);
  EXPECT_EQ(p.width, 0);
}

TEST_F(PoolTest, PutOrientationOnABigEndianPoolStoresBigEndianAndReplacesInPlace) {
  ReadBigEndianTiff();
  ASSERT_EQ(PutMDProp(&pool, "tiff", "Orientation", "short", "6", 3), 0);
  _t_MetadataItem* item = Find("tiff", "Orientation");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->length, 2);
  EXPECT_EQ(item->data[0], 0x00);
  EXPECT_EQ(item->data[1], 0x06);
  EXPECT_STREQ(item->text, "6");
  EXPECT_TRUE(item->flags & kMDModified);
  EXPECT_EQ(item->tag, 0x0112);
  EXPECT_EQ(MDGetOrientation(&pool), kMDRot90CW);

  ASSERT_EQ(PutMDProp(&pool, "tiff", "Orientation", "short", "1", 3), 0);
  EXPECT_EQ(Find("tiff", "Orientation"), item);
  EXPECT_EQ(item->data[1], 0x01);
}

TEST_F(PoolTest, PutModesFourAndTwo) {
  ReadBigEndianTiff();
  _t_MetadataItem* make = Find("tiff", "Make");
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(PutMDProp(&pool, "tiff", "Make", "ascii", "Other", 4), 0);
  EXPECT_STREQ(Find("tiff", "Make")->text, "Maker");
  const int before = GetPoolSize(&pool);
  EXPECT_EQ(PutMDProp(&pool, "tiff", "Model", "ascii", "X", 2), kMDNotFound);
  EXPECT_EQ(Find("tiff", "Model"), nullptr);
  EXPECT_EQ(GetPoolSize(&pool), before);
  EXPECT_EQ(PutMDProp(&pool, "tiff", "Make", "ascii", "X", 7), kMDUnsupported);
}

TEST_F(PoolTest, AFailedFillLeavesNoLiveEmptyItem) {
  ReadBigEndianTiff();
  _t_MetadataItem* ifd = pool.root->child;
  const int before = MDCountList(ifd->child);
  // The name is not in the tag table: the fill fails after the add.
  EXPECT_EQ(PutMDProp(&pool, "tiff", "NoSuchTag", "short", "1", 1), kMDBadArgument);
  EXPECT_EQ(MDCountList(ifd->child), before);
  EXPECT_EQ(PutMDProp(&pool, "tiff", "Orientation", "nosuchtype", "1", 3), kMDBadArgument);
  EXPECT_EQ(MDCountList(ifd->child), before);
}

TEST_F(PoolTest, ValueEncodeTable) {
  struct Case {
    const char* text;
    int type;
    int bigEndian;
    int terminator;
    int status;
    Bytes bytes;
  } cases[] = {
      {"1/2 3/4", 5, 1, 1, 0, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}},
      {"0 2", 7, 0, 1, 0, {0, 2}},
      {"abc", 2, 0, 1, 0, {'a', 'b', 'c', 0}},
      {"abc", 2, 0, 0, 0, {'a', 'b', 'c'}},
      {"300 -1", 3, 0, 1, 0, {0x2C, 0x01, 0xFF, 0xFF}},
      {"70000", 4, 1, 1, 0, {0x00, 0x01, 0x11, 0x70}},
      {"-2/3", 10, 0, 1, 0, {0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}},
      {"1 2 x 3", 1, 0, 1, 0, {1, 2}},
      {"1.5", 11, 0, 1, kMDUnsupported, {}},
      {"", 11, 0, 1, 0, {}},
      {"", 2, 0, 1, 0, {}},
      {nullptr, 5, 1, 1, 0, {}},
  };
  for (const Case& c : cases) {
    int32_t length = -1;
    uint8_t* out = nullptr;
    EXPECT_EQ(ValueEncode(c.text, c.type, c.bigEndian, &length, &out, c.terminator), c.status)
        << (c.text ? c.text : "null");
    if (c.status == 0) {
      EXPECT_EQ(Bytes(out, out + length), c.bytes)
          << (c.text ? c.text : "null") << " type " << c.type;
      if (c.text == nullptr || *c.text == '\0') {
        EXPECT_NE(out, nullptr);
      }
    }
    MDBasicFree(out);
  }
}

TEST_F(PoolTest, AddingIptcToABareJpegBuildsTheContainers) {
  ASSERT_EQ(Read(Concat({kSoi, Dqt(2, 5), Sof(0xC0, 8, 8, {0x11}), kSosEoi}), MDGetJpegMetadata),
            0);
  ASSERT_EQ(PutMDProp(&pool, "iptc", "Keywords", "ascii", "tree", 1), 0);
  _t_MetadataItem* app13 = Find("jpeg", "APP13");
  ASSERT_NE(app13, nullptr);
  EXPECT_EQ(Bytes(app13->data, app13->data + app13->length),
            Concat({Bytes{0, 0}, Chars("Photoshop 3.0", 14)}));
  _t_MetadataItem* iptcNaa = nullptr;
  ASSERT_EQ(GetMDDownMatch(app13, "vq", "IptcNaa", nullptr, nullptr, &iptcNaa), 0);
  EXPECT_THAT(ChildNames(iptcNaa), ElementsAre("RecordVersion", "Keywords"));
  _t_MetadataItem* version = iptcNaa->child;
  EXPECT_EQ(Bytes(version->data, version->data + version->length), (Bytes{0, 2}));
  // IPTC texts are stored without a terminator.
  EXPECT_EQ(iptcNaa->child->next->length, 4);
  // A new marker lands right after SOI, before the first existing one.
  EXPECT_EQ(pool.root->child, app13);
}

TEST_F(PoolTest, AddingToATiffPoolWithoutRootMakesALittleEndianHeader) {
  ASSERT_EQ(PutMDProp(&pool, "exif", "ExposureTime", "ratl", "1/250", 3), 0);
  ASSERT_NE(pool.root, nullptr);
  EXPECT_STREQ(pool.root->name, "IFDHeader");
  EXPECT_EQ(Bytes(pool.root->data, pool.root->data + 8), (Bytes{0x49, 0x49, 0x2A, 0, 8, 0, 0, 0}));
  _t_MetadataItem* pointer = Find("tiff", "ExifOffset");
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->length, 4);
  EXPECT_THAT(ChildNames(pointer), ElementsAre("ExposureTime"));
}

TEST_F(PoolTest, DeletedItemsAreInvisible) {
  ReadBigEndianTiff();
  _t_MetadataItem* ifd = pool.root->child;
  const int count = MDCountList(ifd->child);
  const int32_t size = GetPoolSize(&pool);
  _t_MetadataItem* make = Find("tiff", "Make");
  ASSERT_EQ(DeleteMDProp(&pool, "tiff", "Make", nullptr, nullptr), 0);
  EXPECT_EQ(Find("tiff", "Make"), nullptr);
  EXPECT_EQ(MDCountList(ifd->child), count - 1);
  EXPECT_EQ(GetPoolSize(&pool), size - make->length);
  EXPECT_EQ(DeleteMDProp(&pool, "tiff", "Make", nullptr, nullptr), kMDNotFound);
}

TEST_F(PoolTest, LastVisibleHidesTheThumbnailDirectoryFromSearches) {
  const bool be = false;
  Bytes tiff = BuildTiff(be, {{{Short(be, 0x0100, {4000})}, 1}, {{Short(be, 0x0100, {160})}}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  EXPECT_EQ(pool.width, 4000);
  _t_MetadataItem* width = nullptr;
  GetMDMatch(pool.root, "tiff", "ImageWidth", nullptr, nullptr, &width);
  EXPECT_EQ(GetIFDInt(width), 4000);
  _t_MetadataItem *first = pool.root->child, *second = nullptr;
  ASSERT_EQ(GetMDNextMatch(first, "tiffh", "IFD", nullptr, nullptr, &second), 0);
  ASSERT_EQ(GetMDDownMatch(second, "tiff", "ImageWidth", nullptr, nullptr, &width), 0);
  EXPECT_EQ(GetIFDInt(width), 160);
}

TEST_F(PoolTest, NullStringsAreDeleted) {
  const bool be = false;
  Bytes blank = {' ', ' ', ' ', 0}, letter = {'a', ' ', ' ', 0};
  Bytes comment(8 + 20, ' ');
  std::fill(comment.begin(), comment.begin() + 8, 0);
  Bytes tiff = BuildTiff(
      be, {{{TiffEntry{0x010E, 2, 4, blank}, TiffEntry{0x010F, 2, 4, letter}, Pointer(0x8769, 1)}},
           {{Undef(0x9286, comment)}}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  MDDeleteNullStrings(&pool);
  EXPECT_EQ(Find("tiff", "ImageDescription"), nullptr);
  EXPECT_NE(Find("tiff", "Make"), nullptr);
  EXPECT_EQ(Find("exif", "UserComment"), nullptr);
}

TEST_F(PoolTest, OrientationCodes) {
  const int expected[] = {0, 0, 4, 2, 6, 7, 1, 5, 3, 0};
  for (uint32_t v = 0; v <= 9; ++v) {
    ASSERT_EQ(Read(BuildTiff(false, {{{Short(false, 0x0112, {v})}}}), MDGetTiffMetadata), 0);
    EXPECT_EQ(MDGetOrientation(&pool), expected[v]) << v;
  }
}

TEST_F(PoolTest, IterationAndSwap) {
  ReadBigEndianTiff();
  MDPropIter* iter = InitMDPropIter(&pool);
  std::vector<std::string> names;
  _t_MetadataItem* item;
  while (MDPropIterNext(iter, &item, 0) == 0)
    names.push_back(item->name);
  EXPECT_EQ(MDPropIterNext(iter, &item, 0), kMDIterEnd);
  DestroyMDPropIter(iter);
  EXPECT_THAT(names, ElementsAre("IFDHeader", "IFD", "ImageWidth", "Make"));

  iter = InitMDTextIter(&pool);
  names.clear();
  while (MDTextIterNext(iter, &item) == 0)
    names.push_back(item->name);
  DestroyMDTextIter(iter);
  EXPECT_THAT(names, ElementsAre("ImageWidth", "Make"));

  _t_MetadataItem *w = Find("tiff", "ImageWidth"), *m = Find("tiff", "Make");
  SwapMDProps(w, m);
  EXPECT_STREQ(w->name, "Make");
  EXPECT_EQ(w->tag, 0x010F);
  EXPECT_TRUE(m->flags & kMDModified);
  EXPECT_EQ(MDPropDirty(pool.root), pool.root);
  EXPECT_TRUE(pool.root->flags & kMDModified);
}

TEST_F(PoolTest, DeepTreesEndTheIterationWithRaised) {
  _t_MetadataItem* top = nullptr;
  _t_MetadataItem** link = &top;
  for (int i = 0; i < 35; ++i) {
    *link = CreateMetadataItem("x", "n", 0, 0, kMDTypeUndef, 0, nullptr);
    link = &(*link)->child;
  }
  pool.root = top;
  MDPropIter* iter = InitMDPropIter(&pool);
  int delivered = 0, status;
  _t_MetadataItem* item;
  while ((status = MDPropIterNext(iter, &item, 0)) == 0)
    ++delivered;
  DestroyMDPropIter(iter);
  EXPECT_EQ(status, kMDRaised);
  EXPECT_EQ(delivered, 30);
}

TEST_F(PoolTest, UnsignedIntegerPuts) {
  ReadBigEndianTiff();
  _t_MetadataItem* width = Find("tiff", "ImageWidth");
  PutMDItemPropUnsInt(width, 1200, 0);
  EXPECT_EQ(width->length, 2);
  EXPECT_EQ(GetIFDInt(width), 1200);
  PutMDItemPropUnsInt(width, 70000, 0);
  EXPECT_EQ(width->type, kMDTypeLong);
  EXPECT_STREQ(width->typeName, "long");
  EXPECT_EQ(GetIFDInt(width), 70000);
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(3));
  PutMDItemPropUnsChar(width, block, 3, kMDOwnsData);
  EXPECT_EQ(width->type, kMDTypeUndef);
  EXPECT_TRUE(width->flags & kMDOwnsData);
  EXPECT_STREQ(GetMDType(5), "ratl");
  EXPECT_EQ(GetMDType(16), nullptr);
}

TEST_F(PoolTest, EndianHelpers) {
  const uint8_t b[4] = {1, 2, 3, 4};
  EXPECT_EQ(Endian2P(b, 1), 0x0102u);
  EXPECT_EQ(Endian2P(b, 0), 0x0201u);
  EXPECT_EQ(Endian4P(b, 1), 0x01020304u);
  EXPECT_EQ(Endian4P(b, 0), 0x04030201u);
  EXPECT_EQ(Endian2T(0x0102, 1), 0x0201);
  EXPECT_EQ(Endian4T(0x01020304, 0), 0x01020304u);
}

} // namespace
