//===- common/tests/ZFileSpecTests.cpp ------------------------------------===//
//
// File specifications: forms, resolution, paths and names, comparison, queries,
// aliases, and the free helpers.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "common/FileSystemUtilities.h"
#include "common/ZFileInformation.h"
#include "common/ZFileSpec.h"
#include "common/tests/TestFolder.h"
#include "platform/fs/PlatFS.h"

using common_test::TestFolder;
using Tarvo::CString;

namespace {

class ZFileSpecTest : public TestFolder {};

TEST_F(ZFileSpecTest, AnExistingFileTakesReferenceFormWithItsNameParts) {
  Write("photo.jpg", "x");
  ZFileSpec spec(S(Path("photo.jpg")));
  EXPECT_TRUE(spec.HasReference());
  // GetName() holds a leaf only in the split form, where the reference stands for the parent
  // folder. Here the reference covers the item itself, so the name is empty.
  EXPECT_TRUE(spec.GetName().IsEmpty());
  CString path;
  EXPECT_EQ(spec.GetFullPath(path, true, false, false), 0);
  EXPECT_EQ(B(path), Path("photo.jpg"));
  EXPECT_EQ(B(spec.GetBaseName(false, false)), "photo");
  EXPECT_EQ(B(spec.GetExtension()), "jpg");
  EXPECT_TRUE(spec.Exists());
  EXPECT_FALSE(spec.IsDirectory());
}

// A model's ZFileSpec is shared by threads: one writing the file asks for
// the path again, ignoring the cache, while others copy it and read its
// names. The answers stay whole, and asking again for the same path leaves
// what others read.
TEST_F(ZFileSpecTest, PathsAskedAgainWhileOtherThreadsCopyTheReferenceStayWhole) {
  const std::string name = "a photo whose name is longer than a short string.jpg";
  Write(name, "x");
  const ZFileSpec spec(S(Path(name)));
  // The spec is const, yet caching still works on it: threads that only call const methods share
  // state that changes. The cache is set up and the path asked once before the second thread
  // starts.
  spec.MakeCached();
  CString first;
  spec.GetFullPath(first, true, true, true);
  std::atomic<bool> done{false};
  // Both threads add to the wrong count, so it is atomic; the results are checked once the copier
  // has been joined.
  std::atomic<int> copies{0}, wrong{0};
  std::thread copier([&] {
    while (!done.load()) {
      const ZFileSpec copy(spec);
      CString path;
      copy.GetCachedFullPath(path, true);
      if (B(path) != Path(name) || B(spec.GetBaseName(true, false)) != name)
        ++wrong;
      ++copies;
    }
  });
  int asked = 0;
  // Runs at least 20000 asks and goes on until 1000 copies are made, but stops at 200000. With 400
  // copies after 20000 asks it continues; a starved copier ends it at the cap, and the check on
  // copies then reports that.
  for (; (asked < 20000 || copies.load() < 1000) && asked < 200000; ++asked) {
    CString path;
    spec.GetFullPath(path, true, true, true);
    (void)spec.GetBaseName(true, true);
    if (B(path) != Path(name))
      ++wrong;
  }
  // Must be set before the join, since the copier loops until it sees it.
  done = true;
  copier.join();
  EXPECT_GE(copies.load(), 1000) << "the copying thread hardly ran in " << asked << " asks";
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ZFileSpecTest, AMissingFileInAnExistingFolderIsSplitValidAndMissing) {
  // A trailing slash on the missing leaf makes no difference: both forms give the name "new.txt".
  for (const std::string& given : {Path("new.txt"), Path("new.txt") + "/"}) {
    ZFileSpec spec(S(given));
    // -43 says that the folder was found and only the leaf is missing. The spec is then a
    // reference to the folder plus a name, valid as a place to create the item.
    EXPECT_EQ(spec.Resolve(), -43) << given;
    EXPECT_TRUE(spec.HasReference());
    EXPECT_EQ(B(spec.GetName()), "new.txt");
    EXPECT_FALSE(spec.Exists());
    EXPECT_TRUE(spec.IsValid());
    CString path;
    EXPECT_EQ(spec.GetFullPath(path, true, false, false), 0);
    EXPECT_EQ(B(path), Path("new.txt"));
  }
}

TEST_F(ZFileSpecTest, AMissingFolderLeavesThePathForm) {
  ZFileSpec spec(S(Path("gone/deeper/new.txt")));
  const int err = spec.Resolve();
  EXPECT_NE(err, 0);
  // Must differ from -43, which tells a caller that the parent folder is there to create the item
  // in.
  EXPECT_NE(err, -43);
  EXPECT_FALSE(spec.HasReference());
  CString path;
  // The path still comes back as given, although nothing in it from "gone" on exists.
  EXPECT_EQ(spec.GetFullPath(path, true, false, false), 0);
  EXPECT_EQ(B(path), Path("gone/deeper/new.txt"));
  EXPECT_TRUE(spec.IsVolume()); // never resolved: no reference
  EXPECT_FALSE(spec.IsDirectory());
}

TEST_F(ZFileSpecTest, ADoubledSlashBelongsToTheLeafName) {
  Folder("a");
  ZFileSpec spec(S(Path("a/b//c")));
  EXPECT_EQ(spec.Resolve(), -43);
  // Splitting stops at the existing folder "a"; the rest, "b//c", is one leaf in which the doubled
  // slash stands for a single one.
  EXPECT_EQ(B(spec.GetName()), "b/c");
  // Made, the item carries the name with its slash (":" on disk).
  EXPECT_EQ(KelvraCommon::FileSystemUtilities::CreateFile(spec), 0);
  EXPECT_TRUE(There(Path("a/b:c")));
  // The same spec is asked again without being rebuilt, so the split form has to notice that its
  // item now exists.
  EXPECT_TRUE(spec.Exists());
}

TEST_F(ZFileSpecTest, PathsWithoutTheNameEndInASeparatorAndAreNotCached) {
  Folder("f");
  Write("f/x.txt", "1");
  ZFileSpec folder(S(Path("f")));
  ZFileSpec file(S(Path("f/x.txt")));
  CString p;
  // For a folder given by path, leaving out the name yields the folder itself with a separator. A
  // cached entry from a listing yields its parent instead, as the listed-entry cases show.
  EXPECT_EQ(folder.GetFullPath(p, false, false, false), 0);
  EXPECT_EQ(B(p), Path("f") + "/");
  ZFileSpec fresh(S(Path("f/x.txt")));
  fresh.ClearCache();
  EXPECT_EQ(fresh.GetFullPath(p, false, false, false), 0);
  EXPECT_EQ(B(p), Path("f") + "/");
  // The shortened path was asked for first. Had it been kept as the cached path, the next call
  // would answer "f/" instead of "f/x.txt".
  fresh.MakeCached();
  EXPECT_EQ(fresh.GetCachedFullPath(p, true), 0);
  EXPECT_EQ(B(p), Path("f/x.txt"));
  (void)file;
}

TEST_F(ZFileSpecTest, AReferenceThatNamesNothingHasNoPath) {
  Folder("f");
  Write("f/x.txt", "1");
  plat::fs::Ref root, folderRef, fileRef;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  ASSERT_EQ(plat::fs::MakeChildRef(root, "f", folderRef), 0);
  ASSERT_EQ(plat::fs::MakeChildRef(folderRef, "x.txt", fileRef), 0);
  // Kinds known up front, as a folder listing gives them.
  ZFileSpec folder(folderRef, ZFileSpec::kYes, ZFileSpec::kNo, ZFileSpec::kNo);
  ZFileSpec file(fileRef, ZFileSpec::kNo, ZFileSpec::kNo, ZFileSpec::kNo);
  CString p;
  // A folder's full path ends in a separator, a file's does not; the kind comes from the value
  // passed to the constructor.
  EXPECT_EQ(folder.GetFullPath(p, true, false, false), 0);
  EXPECT_EQ(B(p), Path("f") + "/");
  EXPECT_EQ(file.GetFullPath(p, true, false, false), 0);
  EXPECT_EQ(B(p), Path("f/x.txt"));
  EXPECT_EQ(file.GetFullPath(p, false, false, false), 0);
  EXPECT_EQ(B(p), Path("f") + "/");
  // Made while the file exists but first asked for its path after the removal, so the reference is
  // checked then and fails with -10. The output still holds "f/" from the call above and has to be
  // emptied.
  ZFileSpec gone(fileRef, ZFileSpec::kNo, ZFileSpec::kNo, ZFileSpec::kNo);
  ASSERT_TRUE(std::filesystem::remove(Path("f/x.txt")));
  EXPECT_EQ(gone.GetFullPath(p, true, false, false), -10);
  EXPECT_TRUE(p.IsEmpty());
}

TEST_F(ZFileSpecTest, AListedEntryAnswersItsPathAndNamesFromWhatTheListingRead) {
  Folder("f");
  Write("f/x.txt", "1");
  Folder("f/sub");
  plat::fs::Ref root, folderRef;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  ASSERT_EQ(plat::fs::MakeChildRef(root, "f", folderRef), 0);
  struct Case {
    const char* leaf;
    ZFileSpec::TriState isFolder;
    std::string path, withoutName, base, display;
  };
  // Without its name, each entry answers with the parent: "f/sub/" becomes "f/", just as "f/x.txt"
  // does.
  const Case cases[] = {
      {"x.txt", ZFileSpec::kNo, Path("f/x.txt"), Path("f") + "/", "x", "x.txt"},
      {"sub", ZFileSpec::kYes, Path("f/sub") + "/", Path("f") + "/", "sub", "sub"},
  };
  for (const Case& c : cases) {
    plat::fs::Ref ref;
    ASSERT_EQ(plat::fs::MakeChildRef(folderRef, c.leaf, ref), 0) << c.leaf;
    ZFileSpec listed(std::move(ref), c.isFolder, ZFileSpec::kNo, ZFileSpec::kUndetermined);
    listed.MakeCached();
    // The copy is taken and its cache cleared before the item is removed, so the two specs differ
    // only in what they remember.
    ZFileSpec uncached(listed);
    uncached.ClearCache();
    // Gone after the listing read it: the cached entry keeps what was read,
    // while a value asked afresh checks its reference.
    std::filesystem::remove_all(Path("f/") + c.leaf);
    CString p;
    EXPECT_EQ(listed.GetFullPath(p, true, false, false), 0) << c.leaf;
    EXPECT_EQ(B(p), c.path) << c.leaf;
    EXPECT_EQ(listed.GetCachedFullPath(p, false), 0) << c.leaf;
    EXPECT_EQ(B(p), c.withoutName) << c.leaf;
    EXPECT_EQ(B(listed.GetBaseName(false, false)), c.base) << c.leaf;
    listed.GetDisplayName(p);
    EXPECT_EQ(B(p), c.display) << c.leaf;
    // The last argument bypasses the cache, so the vanished item is noticed, where the cached
    // entry above still returns 0.
    EXPECT_EQ(uncached.GetFullPath(p, true, false, true), -10) << c.leaf;
    // Renamed, it forgets the path read.
    ZFileSpec renamed(listed);
    // For the file this names a sibling, for the folder a child; in both cases the path read by
    // the listing no longer applies.
    renamed.SetName(S("other"));
    renamed.MakeCached();
    renamed.GetCachedFullPath(p, true);
    EXPECT_NE(B(p), c.path) << c.leaf;
  }
}

TEST_F(ZFileSpecTest, AListedEntryAnswersItsWholeReferenceInEveryForm) {
  // Long names, so that the paths do not fit inside a string; one with a
  // stray continuation byte, which reading the path as UTF-8 rewrites.
  const std::string leaves[] = {"a-file-with-a-rather-long-name.jpg",
                                "a-folder-with-a-rather-long-name",
                                std::string("\xA9-a-stray-byte-before-a-long-name.jpg")};
  Write(leaves[0], "1");
  Folder(leaves[1]);
  Write(leaves[2], "2");
  plat::fs::Ref root;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  for (const std::string& leaf : leaves) {
    plat::fs::Ref ref, expected;
    ASSERT_EQ(plat::fs::MakeChildRef(root, leaf, ref), 0) << leaf;
    // Copied before the reference is moved into the spec below, as the comparisons need its path,
    // device and inode intact.
    expected = ref;
    const ZFileSpec::TriState isFolder = leaf == leaves[1] ? ZFileSpec::kYes : ZFileSpec::kNo;
    ZFileSpec listed(std::move(ref), isFolder, ZFileSpec::kNo, ZFileSpec::kUndetermined);
    listed.MakeCached();
    CString p;
    // Asking for the path first makes the spec hand it out as text. AsFSRef() must still give the
    // exact bytes on disk, which for the stray-byte name differ from that text.
    listed.GetCachedFullPath(p, true);
    ZFileSpec copied(listed);
    ZFileSpec assigned;
    assigned = listed;
    ZFileSpec cleared(listed);
    cleared.ClearCache();
    ZFileSpec renamed(listed);
    renamed.SetName(S("renamed"));
    // The renamed spec is left out because it names another item; it is checked on its own after
    // the loop.
    for (const ZFileSpec* spec : {&listed, &copied, &assigned, &cleared}) {
      plat::fs::Ref answered;
      ASSERT_EQ(spec->AsFSRef(answered), 0) << leaf;
      EXPECT_EQ(answered.path, expected.path) << leaf;
      EXPECT_EQ(answered.device, expected.device) << leaf;
      EXPECT_EQ(answered.inode, expected.inode) << leaf;
      EXPECT_TRUE(spec->Exists()) << leaf;
      // The right side is built from the plain reference, so a cached and an uncached spec of one
      // item must compare equal.
      EXPECT_TRUE(*spec == ZFileSpec(expected)) << leaf;
      EXPECT_EQ(spec->IsDirectory(), isFolder == ZFileSpec::kYes) << leaf;
      EXPECT_EQ(spec->GetFullPath(p, true, false, true), 0) << leaf;
      plat::fs::Ref parent;
      ASSERT_EQ(spec->AsParentFSRef(parent), 0) << leaf;
      EXPECT_EQ(parent.path, root.path) << leaf;
    }
    plat::fs::Ref sibling;
    ASSERT_EQ(renamed.AsParentFSRef(sibling), 0) << leaf;
    // A renamed folder entry names a child, so its parent is the old folder itself; a renamed file
    // entry keeps the file's own parent.
    EXPECT_EQ(sibling.path, isFolder == ZFileSpec::kYes ? expected.path : root.path) << leaf;
    EXPECT_EQ(renamed.GetName().IsEmpty(), false) << leaf;
  }
}

TEST_F(ZFileSpecTest, SetNameGivesAFoldersChildAndAFilesSibling) {
  Folder("f");
  Write("f/x.txt", "1");
  ZFileSpec folder(S(Path("f")));
  // The kind of the current item decides: "child" goes inside the folder "f", while "y.txt" below
  // replaces the leaf of "f/x.txt". SetName() therefore depends on telling the two apart.
  folder.SetName(S("child"));
  CString p;
  folder.GetFullPath(p, true, false, false);
  EXPECT_EQ(B(p), Path("f/child"));
  ZFileSpec file(S(Path("f/x.txt")));
  file.SetName(S("y.txt"));
  file.GetFullPath(p, true, false, false);
  EXPECT_EQ(B(p), Path("f/y.txt"));
}

TEST_F(ZFileSpecTest, LetterCaseMattersWhereTheVolumeKeepsIt) {
  // The test folder lies on a case-sensitive volume: two names, two items.
  ZFileSpec upper(S(Path("F.JPG"))), lower(S(Path("f.jpg")));
  upper.Resolve();
  lower.Resolve();
  EXPECT_FALSE(upper == lower);
  // Unequal specs must be ordered one way or the other; an ordered container would otherwise merge
  // the two.
  EXPECT_TRUE(upper < lower || lower < upper);
  Write("f.jpg", "1");
  ZFileSpec byPath(S(Path("f.jpg")));
  ZFileSpec split(S(Path("f.jpg")));
  // Turns the whole reference into parent plus leaf although the file exists. Equality has to hold
  // across the two forms.
  split.ForceSplit();
  EXPECT_TRUE(byPath == split);
  EXPECT_TRUE(ZFileSpec() == ZFileSpec());
}

TEST_F(ZFileSpecTest, CopiesKeepTheCachedNamesAndAnotherItemForgetsThem) {
  Write("a.txt", "1");
  Write("photo.jpg", "1");
  ASSERT_EQ(::symlink(Path("photo.jpg").c_str(), Path("link.txt").c_str()), 0);
  ZFileSpec a(S(Path("a.txt")));
  a.MakeCached();
  EXPECT_EQ(B(a.GetExtension()), "txt");
  // Both copies are made after the names have been cached. Renaming the original must drop its own
  // names only, so the copies still answer "txt" and "a.txt".
  ZFileSpec copy(a);
  ZFileSpec assigned;
  assigned = a;
  a.SetName(S("b.jpg"));
  EXPECT_EQ(B(a.GetExtension()), "jpg");
  EXPECT_EQ(B(a.GetBaseName(false, false)), "b");
  EXPECT_EQ(B(copy.GetExtension()), "txt");
  EXPECT_EQ(B(assigned.GetBaseName(true, false)), "a.txt");

  // A resolved link is its target, names and all.
  ZFileSpec link(S(Path("link.txt")));
  plat::fs::Ref root, ref;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  ASSERT_EQ(plat::fs::MakeChildRef(root, "link.txt", ref), 0);
  // A child reference names the link itself, not its target, so the names start out as the link's
  // own.
  ZFileSpec alias(ref);
  alias.MakeCached();
  EXPECT_EQ(B(alias.GetExtension()), "txt");
  EXPECT_EQ(B(alias.GetBaseName(true, false)), "link.txt");
  bool was = false;
  // Resolving changes the spec in place. The names asked for just above are already cached, and if
  // they were kept the extension would still be "txt" instead of "jpg".
  ASSERT_EQ(alias.ResolveAlias(&was, nullptr, ZFileSpec::kAliasNoUI), 0);
  EXPECT_TRUE(was);
  EXPECT_EQ(B(alias.GetExtension()), "jpg");
  EXPECT_EQ(B(alias.GetBaseName(true, false)), "photo.jpg");
  (void)link;
}

TEST_F(ZFileSpecTest, LinksAreAliasesAndResolveToTheirTargets) {
  Folder("target");
  Write("file.txt", "1");
  ASSERT_EQ(::symlink(Path("target").c_str(), Path("link").c_str()), 0);
  plat::fs::Ref root, link;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  ASSERT_EQ(plat::fs::MakeChildRef(root, "link", link), 0);
  ZFileSpec alias(link);
  bool isFolder = false;
  // The flag reports the kind of the target, not of the link.
  EXPECT_TRUE(alias.IsAlias(&isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_EQ(alias.GetAliasKindHint(), ZFileSpec::kLinkToFolder);
  EXPECT_TRUE(alias.IsAliasedFolder());
  bool was = false;
  // Resolving also settles the hints: the spec now counts as a folder and no longer as an alias,
  // and equals one built from the target's path.
  EXPECT_EQ(alias.ResolveAlias(&was, &isFolder, ZFileSpec::kAliasNoUI), 0);
  EXPECT_TRUE(was);
  EXPECT_EQ(alias.GetDirectoryHint(), ZFileSpec::kYes);
  EXPECT_EQ(alias.GetAliasKindHint(), ZFileSpec::kNotAlias);
  EXPECT_TRUE(alias == ZFileSpec(S(Path("target"))));
}

TEST_F(ZFileSpecTest, MakingAnAliasNeverReplacesAnItem) {
  Write("photo.jpg", "original");
  Write("taken", "keep me");
  ZFileSpec item(S(Path("photo.jpg"))), folder(S(fRoot));
  int result = 0;
  // A taken name is refused with -48 and the item there keeps its content. The result starts at 0,
  // so the code has to be written by the call.
  EXPECT_FALSE(item.MakeAlias(folder, S("taken"), &result));
  EXPECT_EQ(result, -48);
  EXPECT_EQ(Read(Path("taken")), "keep me");
  EXPECT_TRUE(item.MakeAlias(folder, S("photo alias"), &result));
  // Reading through the new alias reaches the content of the photo.
  EXPECT_EQ(Read(Path("photo alias")), "original");
}

TEST_F(ZFileSpecTest, SubfoldersAreFoundFromTheFirstBatch) {
  Folder("many");
  for (int i = 0; i < 40; ++i)
    Write("many/f" + std::to_string(i), "");
  Folder("few");
  for (int i = 0; i < 3; ++i)
    Write("few/f" + std::to_string(i), "");
  Folder("nested/sub");
  // The folder holds 40 plain files and no subfolder, yet the answer is yes. Only the first batch
  // of entries is looked at, and a folder that goes on beyond it is assumed to have subfolders, so
  // callers must take true as "perhaps". The three files in "few" fit in one batch and give a
  // definite no.
  EXPECT_TRUE(ZFileSpec(S(Path("many"))).HasSubDirectories());
  EXPECT_FALSE(ZFileSpec(S(Path("few"))).HasSubDirectories());
  EXPECT_TRUE(ZFileSpec(S(Path("nested"))).HasSubDirectories());
}

TEST_F(ZFileSpecTest, DisplayNamesAndPlugInForms) {
  Write("Photo.jpg", "1");
  Folder("Tools.app");
  CString name;
  ZFileSpec(S(Path("Photo.jpg"))).GetDisplayName(name);
  EXPECT_EQ(B(name), "Photo.jpg");
  // The ".app" ending is dropped for the existing folder, while the missing "Later.app" below
  // keeps its full name.
  ZFileSpec(S(Path("Tools.app"))).GetDisplayName(name);
  EXPECT_EQ(B(name), "Tools");
  ZFileSpec missing(S(Path("Later.app")));
  missing.Resolve();
  missing.GetDisplayName(name);
  EXPECT_EQ(B(name), "Later.app");

  const std::string longName(70, 'n');
  ZFileSpec split(S(Path(longName)));
  split.Resolve();
  QZPlatformFileSpecification spec;
  EXPECT_EQ(split.AsQZPlatformFileSpec(spec), 0);
  // The record's name starts with a length byte. The 70-character leaf is cut to 63 and the call
  // still returns 0, so a caller gets no notice of the shortening.
  EXPECT_EQ(spec.name[0], 63);
  const int32_t parID = spec.parID; // packed: no reference into the record
  EXPECT_NE(parID, 0);
}

TEST_F(ZFileSpecTest, ChildSpecsAndHiddenLists) {
  Write("here.txt", "1");
  ZFileSpec folder(S(fRoot)), out;
  EXPECT_EQ(MakeNewParentObjectZFileSpec(folder, S("here.txt"), out), 0);
  // A missing child gives -43 but still fills the output, replacing the spec from the call above
  // with the folder plus the new name.
  EXPECT_EQ(MakeNewParentObjectZFileSpec(folder, S("not yet"), out), -43);
  EXPECT_TRUE(out.HasReference());
  EXPECT_EQ(B(out.GetName()), "not yet");

  std::vector<CString> names;
  BuildHiddenFileNameList(folder, names);
  EXPECT_TRUE(names.empty());
  // One name per line, spaces included. The final newline adds no empty third entry, and without a
  // ".hidden" file the list is empty.
  Write(".hidden", "a.jpg\nb c.jpg\n");
  BuildHiddenFileNameList(folder, names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(B(names[1]), "b c.jpg");
}

TEST_F(ZFileSpecTest, FileInformationIsReadOnce) {
  Write("ten", "0123456789");
  ZFileInformation info{ZFileSpec(S(Path("ten")))};
  EXPECT_EQ(info.GetFileSize64(), 10u);
  EXPECT_FALSE(info.IsDirectory());
  EXPECT_FALSE(info.IsLocked());
  // Three different questions have been asked by now, all answered from a single read.
  EXPECT_EQ(info.ReadCount(), 1);

  ZFileSpec missing(S(Path("missing")));
  missing.Resolve();
  ZFileInformation none(missing);
  // A missing item answers with zero, false or null rather than an error, so these values alone do
  // not prove that it exists.
  EXPECT_EQ(none.GetFileType(), 0u);
  EXPECT_FALSE(none.IsDirectory());
  EXPECT_EQ(none.GetIconRef(), nullptr);
}

TEST_F(ZFileSpecTest, FileInformationReadNowAnswersFromItsOneRead) {
  Write("ten", "0123456789");
  // Starts at -1, so that success has to be written by the call.
  OSErr result = -1;
  const auto info = ZFileInformation::ReadNow(ZFileSpec(S(Path("ten"))), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(info->GetFileSize64(), 10u);
  EXPECT_FALSE(info->IsDirectory());
  // Its copy of the location is gone: the code of the read it made, and no other.
  Write("ten", "01234567890123456789");
  // The file has grown from 10 to 20 bytes, but the object is a snapshot: UpdateInfo() repeats the
  // code of the first read and the size stays 10. Fresh numbers need a new object.
  EXPECT_EQ(info->UpdateInfo(), 0);
  EXPECT_EQ(info->GetFileSize64(), 10u);
  EXPECT_EQ(info->ReadCount(), 1);

  ZFileSpec missing(S(Path("missing")));
  missing.Resolve();
  const auto none = ZFileInformation::ReadNow(missing, result);
  // An object comes back even on failure, so the code is what tells a missing item from an empty
  // file; both have size 0.
  EXPECT_NE(result, 0);
  EXPECT_EQ(none->GetFileSize64(), 0u);
  EXPECT_FALSE(none->IsDirectory());
}

TEST_F(ZFileSpecTest, FileSizeCountsTheResourceFork) {
  Write("both", "0123456789");
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(Path("both").c_str(), ref, nullptr), 0);
  int16_t fork;
  ASSERT_EQ(plat::fs::OpenFork(ref, true, plat::fs::kRdWrPerm, fork), 0);
  const std::string rsrc(20, 'r');
  ASSERT_EQ(plat::fs::WriteFork(fork, plat::fs::kFSFromStart, 0, rsrc.size(), rsrc.data(), nullptr),
            0);
  plat::fs::CloseFork(fork);
  // 10 bytes of data plus the 20 written to the resource fork. The fork is closed before the size
  // is asked.
  EXPECT_EQ(ZFileInformation(ZFileSpec(ref)).GetFileSize64(), 30u);
}

TEST_F(ZFileSpecTest, OnlyAVolumesRootOrAnItemGoneIsAVolume) {
  Folder("f");
  Write("f/x.txt", "1");
  EXPECT_TRUE(ZFileSpec(S("/")).IsVolume());
  // A file system mounted on a folder: its root is a volume, its items not.
  if (std::filesystem::exists("/proc/self")) {
    EXPECT_TRUE(ZFileSpec(S("/proc")).IsVolume());
    EXPECT_FALSE(ZFileSpec(S("/proc/self")).IsVolume());
  }
  EXPECT_FALSE(ZFileSpec(S(Path("f"))).IsVolume());
  EXPECT_FALSE(ZFileSpec(S(Path("f/x.txt"))).IsVolume());
  ZFileSpec split(S(Path("f/later.txt")));
  // Resolving leaves a reference to the folder "f", which keeps this spec from answering as a
  // volume the way one without a reference does.
  EXPECT_EQ(split.Resolve(), -43);
  EXPECT_FALSE(split.IsVolume());
  // A reference that names nothing any more answers as a volume would.
  ZFileSpec gone(S(Path("f/x.txt")));
  ASSERT_EQ(std::filesystem::remove(Path("f/x.txt")), true);
  EXPECT_TRUE(gone.IsVolume());
}

TEST_F(ZFileSpecTest, AnApplicationIsFoundThroughALinkToIt) {
  Folder("Tools.app");
  Write("notes.txt", "1");
  ASSERT_EQ(::symlink(Path("Tools.app").c_str(), Path("Tools link").c_str()), 0);
  EXPECT_TRUE(ZFileSpec(S(Path("Tools.app"))).IsApplication());
  EXPECT_FALSE(ZFileSpec(S(Path("notes.txt"))).IsApplication());
  plat::fs::Ref root, link;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  ASSERT_EQ(plat::fs::MakeChildRef(root, "Tools link", link), 0);
  ZFileSpec alias(link);
  // The link is followed for the answer only. The spec must still name the link afterwards, which
  // the next check confirms.
  EXPECT_TRUE(alias.IsApplication());
  EXPECT_TRUE(alias.IsAlias(nullptr));
  // The link itself is no package: the target's answer does not carry over.
  EXPECT_FALSE(alias.IsPackage());
}

TEST_F(ZFileSpecTest, ACachedBaseNameIsThePathsLastSegment) {
  // Covers trailing, repeated and lone separators, colons as separators and within names, and
  // names beyond ASCII.
  for (const char* path : {"/a/b.jpg", "/a/b/", "/a/b//", "/", "//", "a:b:c.txt", "a:b:", "x",
                           "/a/\xC3\xA9t\xC3\xA9.jpg", "/\xC3\xA9/", "/a:b/c:d", "/top"}) {
    const CString given = CString::FromUTF8(path);
    ZFileSpec spec(given);
    CString expected;
    // The expected value comes from PathGetLastSegment(), so both must treat these forms alike;
    // changing one means changing the other.
    given.PathGetLastSegment(expected);
    EXPECT_EQ(B(spec.GetCachedBaseName(true)), B(expected)) << path;
  }
}

} // namespace

// A colon on disk stands for a slash in the name, so it starts a new segment: "x.y:z" ends in "z",
// which has no dot, while "a:b.c" ends in "b.c". A leading dot counts, giving "profile" for
// ".profile", and a final dot gives an empty extension.
TEST_F(ZFileSpecTest, TheExtensionFollowsTheLastDotOfTheNamesLastSegment) {
  const struct {
    const char* name;
    const char* extension;
  } cases[] = {
      {"photo.jpg", "jpg"}, {"archive.tar.gz", "gz"}, {"README", ""},
      {".profile", "profile"}, {"ends.", ""}, {"caf\xC3\xA9.JP\xC3\x89G", "JP\xC3\x89G"},
      {"a:b.c", "c"}, {"x.y:z", ""}, {"note.t:xt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, "x");
    ZFileSpec spec(S(Path(c.name)));
    spec.MakeCached();
    CString expected;
    spec.GetBaseName(true, false).GetExtension(expected);
    // Asked twice, so that an answer kept from the first call is checked too, the second time
    // against the extension worked out from the base name.
    EXPECT_EQ(B(spec.GetExtension()), c.extension);
    EXPECT_EQ(B(spec.GetExtension()), B(expected));
  }
}
