// Tests of property lists and PiPL conversion, file lists and discovery.
#include "formats/pluginruntime/tests/RuntimeTestSupport.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/pluginruntime/QZBundle.h"
#include "platform/res/PlatRes.h"

namespace {

using namespace Velmira::qz;
using namespace qztest;

// Big-endian PiPL builder -----------------------------------------------------------------

struct BE {
  std::string bytes;
  // Shifting writes the highest byte first on any host: 0x01020304 becomes 01 02 03 04. Returning
  // the builder lets calls be chained.
  BE& u32(uint32_t v) {
    bytes += char(v >> 24);
    bytes += char(v >> 16);
    bytes += char(v >> 8);
    bytes += char(v);
    return *this;
  }
  // Copies by the string's own length, so NUL bytes inside it are kept.
  BE& raw(const std::string& s) {
    bytes += s;
    return *this;
  }
  // Pads to a multiple of four counted from the start of this builder, not of the last piece. Five
  // bytes become eight; a multiple of four stays as it is.
  BE& pad() {
    while (bytes.size() % 4)
      bytes += '\0';
    return *this;
  }
};

// The parameter takes exactly four characters and the closing NUL, so a shorter code does not
// compile and has to be filled with spaces, as in "x   ".
uint32_t C(const char (&s)[5]) { return uint32_t(QZ_FOURCC(s[0], s[1], s[2], s[3])); }

// Four header words, then the data. The length word holds the size before padding, so "12345" says
// 5 although 8 bytes follow. The header is 16 bytes, so padding the whole also pads the data.
std::string Property(uint32_t vendor, uint32_t key, const std::string& data) {
  BE p;
  p.u32(vendor).u32(key).u32(0).u32(uint32_t(data.size())).raw(data).pad();
  return p.bytes;
}

// The count word is taken from the vector; a test that needs a wrong count builds its bytes by
// hand.
std::string PiPL(const std::vector<std::string>& properties, uint32_t version = 0) {
  BE p;
  p.u32(version).u32(uint32_t(properties.size()));
  for (const auto& s : properties)
    p.raw(s);
  return p.bytes;
}

std::string BEWord(uint32_t v) { return BE().u32(v).bytes; }

/// Host-order words backing a converted PiPL.
struct Converted {
  // Words rather than bytes, so that the buffer is aligned for the structures read from it.
  std::vector<uint32_t> words;
  bool ok;
  // The extra word covers sizes that are not a multiple of four and keeps the buffer from being
  // empty: 3 bytes need 1 word, 24 bytes get 7.
  explicit Converted(const std::string& be) : words(be.size() / 4 + 1) {
    std::memcpy(words.data(), be.data(), be.size());
    // Conversion happens in place and is told the true byte size, not the size of the rounded-up
    // buffer.
    ok = SwapPiPL(words.data(), be.size());
  }
  // Points into words, so it is valid only while this object lives.
  const PIPropertyList* pipl() const { return reinterpret_cast<const PIPropertyList*>(words.data()); }
};

class Properties : public RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_EQ(Start(), 0);
  }
};

TEST_F(Properties, BigEndianPiPLConvertsAsTheRuntimeReadsIt) {
  BE expt;
  // One export entry: the word 20, twelve characters with four NULs, and version 2. Within the
  // property's data that puts 20 at offset 4, the name at 8 and the version at 24, where the
  // checks below read them.
  expt.u32(1).u32(20).raw("Twelve chars").raw(std::string(4, '\0')).u32(2);
  const Converted c(PiPL({Property(kQZVendorTovik, kQZPropKind, BEWord(C("QZEA"))),
                          Property(kQZVendorTovik, kQZPropPluginName, std::string("Name\0", 5)),
                          Property(kQZVendorTovik, kQZPropExports, expt.bytes)}));
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.pipl()->version, 0);
  EXPECT_EQ(c.pipl()->count, 3);
  QZPropertyList* list = nullptr;
  ASSERT_EQ(AllocatePropertyList(&list), 0);
  ASSERT_EQ(AddPiPLProperties(list, c.pipl(), nullptr, 1), 0);
  EXPECT_EQ(list->count, 3);
  QZProperty* p = nullptr;
  FindProperty(list, kQZVendorTovik, kQZPropKind, 0, &p);
  ASSERT_NE(p, nullptr);
  // The four characters were written big-endian, so comparing them as a host number shows that the
  // word was turned.
  EXPECT_EQ(FirstDataWord(p->data), uint32_t(kQZKindQZEA));
  FindProperty(list, kQZVendorTovik, kQZPropPluginName, 0, &p);
  EXPECT_EQ(PropertyString(p->data), "Name");
  FindProperty(list, kQZVendorTovik, kQZPropExports, 0, &p);
  ASSERT_NE(p, nullptr);
  const unsigned char* d = QZ_PROPERTY_DATA(p->data);
  EXPECT_EQ(ReadHostWord(d), 1u);
  EXPECT_EQ(ReadHostWord(d + 4), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 8)), "Twelve chars");
  EXPECT_EQ(ReadHostWord(d + 24), 2u);
  // The checks inside the callback would pass unnoticed if it never ran, so the calls are counted.
  int seen = 0;
  ForEachExport(p->data, [&](const std::string& name, int32_t version) {
    EXPECT_EQ(name, "Twelve chars");
    EXPECT_EQ(version, 2);
    ++seen;
    return false;
  });
  EXPECT_EQ(seen, 1);
  // Iteration yields the last property first.
  QZPropertyListIterator* it = nullptr;
  ASSERT_EQ(kPropertiesSuite.NewPropertyListIterator(list, &it), 0);
  kPropertiesSuite.NextProperty(it, &p);
  EXPECT_EQ(p->key, uint32_t(kQZPropExports));
  EXPECT_EQ(p->owned, 1);
  int32_t borrowed = -1;
  kPropertiesSuite.GetPropertyIsBorrowed(p, &borrowed);
  EXPECT_EQ(borrowed, 0);
  // Adding to the list while an iterator is open makes that iterator stale. p holds the new
  // property at this point, so finding it null afterwards shows that NextProperty cleared it.
  ASSERT_EQ(AddProperty(list, 1, 2, 3, nullptr, nullptr, 0, &p), 0);
  EXPECT_EQ(kPropertiesSuite.NextProperty(it, &p), kQZBadPropertyListIterator);
  EXPECT_EQ(p, nullptr);
  kPropertiesSuite.DeletePropertyListIterator(it);
  EXPECT_EQ(FreePropertyList(list), 0);
}

TEST_F(Properties, OddLengthsArePaddedAndOtherVendorsStayAsTheyAre) {
  const Converted c(PiPL({Property(C("ABCD"), C("five"), "12345"),
                          Property(C("ABCD"), kQZPropVersion, BEWord(0x01020304)),
                          Property(kQZVendorTovik, kQZPropVersion, BEWord(0x01020304))}));
  ASSERT_TRUE(c.ok);
  const auto* base = reinterpret_cast<const unsigned char*>(c.pipl() + 1);
  const auto* five = reinterpret_cast<const PIProperty*>(base);
  // The length stays 5 after conversion. The size adds the 16-byte header and rounds the data up
  // to 8, giving 24, which is where the next property begins.
  EXPECT_EQ(five->propertyLength, 5u);
  EXPECT_EQ(QZ_PROPERTY_SIZE(five->propertyLength), 24u);
  const auto* other = reinterpret_cast<const PIProperty*>(base + 24);
  EXPECT_EQ(other->vendorID, C("ABCD"));
  // The key is the same as in the third property, but the vendor is not ours, so the data bytes
  // keep their order and the first one is still 1.
  EXPECT_EQ(QZ_PROPERTY_DATA(other)[0], 1); // left big-endian
  // 24 bytes for the first property and 16 + 4 for the second put the third at 44.
  const auto* ours = reinterpret_cast<const PIProperty*>(base + 44);
  EXPECT_EQ(FirstDataWord(ours), 0x01020304u);

  QZPropertyList* list = nullptr;
  ASSERT_EQ(AllocatePropertyList(&list), 0);
  // The refCon given here must turn up in the property found below.
  ASSERT_EQ(AddPiPLProperties(list, c.pipl(), reinterpret_cast<void*>(7), 0), 0);
  QZProperty* p = nullptr;
  FindProperty(list, C("ABCD"), C("five"), 0, &p);
  ASSERT_NE(p, nullptr);
  // The data has no closing NUL that counts, so the length is given explicitly.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(QZ_PROPERTY_DATA(p->data)), 5), "12345");
  EXPECT_EQ(p->refCon, reinterpret_cast<void*>(7));
  EXPECT_EQ(FreePropertyList(list), 0);
}

TEST_F(Properties, DamagedPiPLsAreRefusedUnchanged) {
  BE longEntry;
  // The entry claims 200 bytes, but only the padded "x" follows.
  longEntry.u32(1).u32(200).raw("x").pad();
  BE tooMany;
  // The count says two entries, and the data ends after one.
  tooMany.u32(2).u32(8).raw("abc").pad().u32(1);
  // In the first case 24 bytes are kept: 8 of list header and 16 of property header, so the four
  // data bytes promised by the length are missing. The second announces five properties and
  // carries one. The last is shorter than a list header, and needs its length given because it is
  // all NULs.
  const std::string cases[] = {
      // a property whose data runs past the end
      PiPL({Property(C("ABCD"), C("long"), "abcd")}).substr(0, 24),
      // more properties than bytes
      BE().u32(0).u32(5).raw(Property(C("ABCD"), C("x   "), "")).bytes,
      // 'kind' too short to convert
      PiPL({Property(kQZVendorTovik, kQZPropKind, "QZ")}),
      // export entries past the property's data
      PiPL({Property(kQZVendorTovik, kQZPropExports, longEntry.bytes)}),
      PiPL({Property(kQZVendorTovik, kQZPropExports, tooMany.bytes)}),
      std::string("\0\0\0", 3),
  };
  for (const auto& be : cases) {
    std::vector<uint32_t> words(be.size() / 4 + 1);
    std::memcpy(words.data(), be.data(), be.size());
    // The copy is compared after the refusal: even where the start of a list is sound, no word of
    // it may stay converted.
    const auto before = words;
    EXPECT_FALSE(SwapPiPL(words.data(), be.size()));
    EXPECT_EQ(words, before);
  }
  // No properties at all is valid, unlike the cases above: it converts and adds nothing to the
  // list.
  const Converted empty(PiPL({}));
  ASSERT_TRUE(empty.ok);
  QZPropertyList* list = nullptr;
  ASSERT_EQ(AllocatePropertyList(&list), 0);
  ASSERT_EQ(AddPiPLProperties(list, empty.pipl(), nullptr, 1), 0);
  EXPECT_EQ(list->first, nullptr);
  EXPECT_FALSE(kPropertiesSuite.HasNextPropertyList(list));
  FreePropertyList(list);
}

TEST_F(Properties, ChainsAreSearchedInOrderAndFreedFromTheGivenList) {
  QZPropertyList* first = nullptr;
  QZPropertyList* second = nullptr;
  QZPropertyList* third = nullptr;
  ASSERT_EQ(AllocatePropertyList(&first), 0);
  ASSERT_EQ(AllocatePropertyList(&second), 0);
  ASSERT_EQ(AllocatePropertyList(&third), 0);
  // The chain is first, second, third. The same property goes into the last two and first stays
  // empty, so the search has to move on and then choose.
  first->next = second;
  second->next = third;
  QZProperty* a = nullptr;
  QZProperty* b = nullptr;
  AddProperty(second, 1, 2, 3, nullptr, nullptr, 0, &a);
  AddProperty(third, 1, 2, 3, nullptr, nullptr, 0, &b);
  QZProperty* found = nullptr;
  EXPECT_EQ(FindProperty(first, 1, 2, 3, &found), 0);
  // The nearer list wins, so the copy in third is not reached.
  EXPECT_EQ(found, a);
  // This variant looks at the given list alone and does not follow next; finding nothing is
  // answered with 0 and null.
  EXPECT_EQ(kPropertiesSuite.FindPropertyInList(first, 1, 2, 3, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(kPropertiesSuite.HasNextPropertyList(first));
  EXPECT_EQ(FreePropertyList(second), 0); // second and third go, first stays
  // first still points at the freed list, and FreePropertyList follows next, so the link has to be
  // cut before first itself is freed.
  first->next = nullptr;
  EXPECT_EQ(first->count, 0);
  EXPECT_EQ(FreePropertyList(first), 0);
}

// Files and discovery -------------------------------------------------------------------------

class Files : public RuntimeTest {
protected:
  // The runtime starts without a folder, so the file list holds just what each test adds.
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_EQ(Start(), 0);
  }
  // Sorted, because the order in which a folder is read is not fixed. Only the last part of each
  // path is kept.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (QZFile* f = g.files->first; f; f = f->next)
      out.push_back(std::filesystem::path(f->ref.path).filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Answers null when no file has this name, and the first match when several folders hold one.
  QZFile* File(const std::string& name) {
    for (QZFile* f = g.files->first; f; f = f->next)
      if (std::filesystem::path(f->ref.path).filename() == name)
        return f;
    return nullptr;
  }
  TempFolder fFolder;
};

TEST_F(Files, DefaultFilterLeavesOutSymbolsAndParenthesisedNames) {
  for (const char* name : {"a.SYM", "b.xSYM", "(old)", "xSYM", ".SYM", "keep.txt", "(half", "x.sym"})
    fFolder.AddFile(name);
  const auto spec = fFolder.Spec();
  ASSERT_EQ(AddFiles(nullptr, &spec), 0);
  // ".SYM" stays because nothing precedes the dot, "xSYM" because it has no dot, "x.sym" because
  // case counts, and "(half" because the closing parenthesis is missing. Gone are "a.SYM",
  // "b.xSYM" and "(old)".
  EXPECT_EQ(Names(), (std::vector<std::string>{"(half", ".SYM", "keep.txt", "x.sym", "xSYM"}));
}

TEST_F(Files, FoldersAreWalkedOnceAndLinksFollowed) {
  fFolder.AddFile("top.txt");
  fFolder.AddFile("sub/inner.txt");
  fFolder.AddFile("sub/deeper/last.txt");
  const std::string sub = fFolder.Path() + "/sub";
  // Three links for three cases: to a folder inside the scanned one, to a file listed elsewhere in
  // the walk, and to nothing.
  ASSERT_EQ(::symlink(sub.c_str(), (fFolder.Path() + "/again").c_str()), 0);
  ASSERT_EQ(::symlink((fFolder.Path() + "/top.txt").c_str(), (sub + "/top-link").c_str()), 0);
  ASSERT_EQ(::symlink("/nowhere/at/all", (fFolder.Path() + "/dangling").c_str()), 0);
  const auto spec = fFolder.Spec();
  ASSERT_EQ(AddFiles(nullptr, &spec), 0);
  // The link to the folder does not scan it again; the link to a file that
  // is already listed is dropped in the same call; the dangling one skipped.
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner.txt", "last.txt", "top.txt"}));
  // Remembered so that the calls below can be told apart by whether they touched the list at all,
  // not just by the final count.
  const int32_t changes = g.files->changes;
  // The same folder again adds nothing; a link to it neither.
  ASSERT_EQ(AddFiles(nullptr, &spec), 0);
  const auto link = fFolder.Spec("again");
  ASSERT_EQ(AddFiles(nullptr, &link), 0);
  EXPECT_EQ(g.files->count, 3);
  EXPECT_EQ(g.files->changes, changes);
  // A single file already listed, given again, is dropped again.
  const auto file = fFolder.Spec("top.txt");
  ASSERT_EQ(AddFiles(nullptr, &file), 0);
  EXPECT_EQ(g.files->count, 3);
  // The count is back at 3, but the list was altered on the way, so changes moved by one and
  // iterators made before are stale.
  EXPECT_EQ(g.files->changes, changes + 1);
  // Dropping the entry at the tail must also move last back, or later additions would hang off a
  // removed record.
  for (QZFile* f = g.files->first; f; f = f->next) {
    if (f->next == nullptr) {
      EXPECT_EQ(g.files->last, f);
    }
  }
}

TEST_F(Files, IteratorsNoticeAddedFiles) {
  fFolder.AddFile("one");
  const auto spec = fFolder.Spec();
  QZFileListIterator* it = nullptr;
  // The iterator is made while the list is still empty, so the files added next make it stale
  // before its first step.
  ASSERT_EQ(kFilesSuite.NewFileListIterator(nullptr, &it), 0);
  ASSERT_EQ(AddFiles(nullptr, &spec), 0);
  // A non-null start value, so the null check below proves that NextFile cleared it.
  QZFile* f = reinterpret_cast<QZFile*>(&it);
  EXPECT_EQ(kFilesSuite.NextFile(it, &f), kQZBadFileListIterator);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(gLog.reports.back(), kQZBadFileListIterator);
  kFilesSuite.DeleteFileListIterator(it);
}

TEST_F(Files, BundlesArePluginFilesThatPassTheRule) {
  fFolder.AddPlugin("qz-twin.so");
  fFolder.AddPlugin("qz-provider.so", "group-writable.so");
  ::chmod((fFolder.Path() + "/group-writable.so").c_str(), 0775);
  // Here the file itself keeps its mode and only the folder around it is opened up.
  fFolder.AddPlugin("qz-purger.so", "purger.so", "open");
  ::chmod((fFolder.Path() + "/open").c_str(), 0777);
  fFolder.AddPlugin("qz-nosection.so");
  fFolder.AddFile("notes.txt");
  fFolder.AddPlugin("qz-releaser.so", "releaser.so.txt");
  const auto spec = fFolder.Spec();
  ASSERT_EQ(AddFiles(nullptr, &spec), 0);
  // All six files are listed; being a bundle is decided separately for each.
  ASSERT_EQ(g.files->count, 6);
  EXPECT_NE(File("qz-twin.so")->bundle, nullptr);
  // This one has no resources, yet it is a bundle: the rule does not look for them.
  EXPECT_NE(File("qz-nosection.so")->bundle, nullptr);
  EXPECT_EQ(File("group-writable.so")->bundle, nullptr);
  EXPECT_EQ(File("purger.so")->bundle, nullptr); // its folder is writable by others
  EXPECT_EQ(File("notes.txt")->bundle, nullptr);
  // The content is a real plug-in, but the name does not end in .so.
  EXPECT_EQ(File("releaser.so.txt")->bundle, nullptr);

  ASSERT_EQ(QZReadFileProperties(nullptr, nullptr), 0);
  // Plain files and a bundle without resources: read, nothing found.
  EXPECT_EQ(File("notes.txt")->chain, kChainReadEmpty);
  EXPECT_EQ(File("group-writable.so")->chain, kChainReadEmpty);
  EXPECT_EQ(File("qz-nosection.so")->chain, kChainReadEmpty);
  // Three PiPLs: a chain of three lists, the last resource first.
  QZPropertyList* chain = File("qz-twin.so")->chain;
  ASSERT_TRUE(IsRealChain(chain));
  int lists = 0;
  for (QZPropertyList* l = chain; l; l = l->next)
    ++lists;
  EXPECT_EQ(lists, 3);
  QZProperty* name = nullptr;
  // The search takes the first match along the chain, so this name comes from the list at its
  // head.
  FindProperty(chain, kQZVendorTovik, kQZPropPluginName, 0, &name);
  EXPECT_EQ(PropertyString(name->data), "Twin Old");
  QZFileInfo info;
  ASSERT_EQ(kFilesSuite.GetFileInfo(File("notes.txt"), &info), 0);
  EXPECT_EQ(info.reserved, 0);
  EXPECT_NE(info.modificationDate, 0u);
  // Only the twin bundle's resources stay open.
  EXPECT_EQ(plat::res::FindOpenResImage(BundleKey(File("qz-nosection.so")->bundle)), -1);
  EXPECT_NE(plat::res::FindOpenResImage(BundleKey(File("qz-twin.so")->bundle)), -1);
}

TEST_F(Files, SpecificationsRoundTripThroughTheFolderTable) {
  // 80 letters and ".txt" make 84 characters, more than the name in a specification can hold.
  const std::string path = fFolder.AddFile(std::string(80, 'n') + ".txt");
  QZPlatformFileSpecification spec;
  ASSERT_EQ(QZMakeFileSpecification(path.c_str(), &spec), 0);
  // The first byte of the name is its length.
  EXPECT_EQ(spec.name[0], 63); // cut, but still found
  plat::fs::Ref ref;
  ASSERT_EQ(RefFromSpec(spec, ref), 0);
  // The full path comes back although the specification carries only 63 of the 84 characters.
  EXPECT_EQ(ref.path, path);
  QZPlatformFileSpecification unknown = spec;
  // No folder was registered under this number, so the failure is about the folder and not the
  // name.
  unknown.parID = 12345;
  unknown.name[0] = 3;
  EXPECT_EQ(RefFromSpec(unknown, ref), plat::fs::kDirNFErr);
  // An unknown folder handed to AddFiles is reported.
  EXPECT_EQ(AddFiles(nullptr, &unknown), kQZCantAddFile);
  EXPECT_EQ(gLog.reports.back(), kQZCantAddFile);
}

} // namespace
