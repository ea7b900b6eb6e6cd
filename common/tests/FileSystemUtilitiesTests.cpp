//===- common/tests/FileSystemUtilitiesTests.cpp --------------------------===//
//
// File operations: copy and move rules, locks, ages, renames, unique names,
// deletion, the Trash, hidden items and the program's folders.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <time.h>

#include "common/FileSystemUtilities.h"
#include "common/FolderUtilities.h"
#include "common/ZFileInformation.h"
#include "common/tests/TestFolder.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatTrash.h"
#include "platform/sys/FourCC.h"

using common_test::TestFolder;
using KelvraCommon::FileSystemUtilities;
using KelvraCommon::FolderUtilities;
using Tarvo::CString;

namespace {

using plat::FourCC;

// Every leaf passed to these helpers is relative to the test's own folder, so "dst/big" names a
// file one level down.
class FileOps : public TestFolder {
protected:
  // The path constructor follows links, so this cannot name a link itself. Resolve's result is
  // dropped on purpose: for a missing leaf in an existing folder it answers -43 and leaves the
  // value split, which is the form a copy or move target needs.
  ZFileSpec Spec(const std::string& leaf) const {
    ZFileSpec spec(S(Path(leaf)));
    spec.Resolve();
    return spec;
  }
  // Unix time plus nanoseconds as the item's modification date.
  void SetModified(const std::string& leaf, time_t seconds, long nanos = 0) const {
    // The first entry is the access time and the second the modification time; both get the same
    // moment.
    timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    // ASSERT_EQ leaves only the function it stands in, so a failure here is recorded but the
    // calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(leaf).c_str(), times, 0), 0);
  }
  bool Locked(const std::string& leaf) const {
    return FileSystemUtilities::IsFileLocked(Spec(leaf));
  }
  void Lock(const std::string& leaf) const {
    ASSERT_EQ(FileSystemUtilities::SetFileLocked(Spec(leaf), true, 0), 0);
  }
  // Counts working files that a copy or move left behind, known by ".copy-" or ".old-" anywhere in
  // their names. Only the folder's own entries are seen, not those of its subfolders.
  int Leftovers(const std::string& folder) const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(Path(folder)))
      n += e.path().filename().string().find(".copy-") != std::string::npos ||
           e.path().filename().string().find(".old-") != std::string::npos;
    return n;
  }
};

// The source is dated 100,000,000 seconds after the target. The age starts as kSameAge, so a call
// that never wrote it would be noticed.
TEST_F(FileOps, CopyRulesForAnExistingTarget) {
  Write("new.txt", "new");
  Write("old.txt", "old");
  SetModified("new.txt", 1700000000);
  SetModified("old.txt", 1600000000);
  ZFileSpec target = Spec("old.txt");
  KelvraCommon::FileAgeComparisonEnum age = KelvraCommon::kSameAge;
  EXPECT_EQ(FileSystemUtilities::CopyFile(Spec("new.txt"), target, KelvraCommon::kCopyFailIfExists,
                                          nullptr, &age, nullptr),
            -48);
  // The comparison is reported even though the copy was refused with -48.
  EXPECT_EQ(age, KelvraCommon::kSourceIsNewer);
  EXPECT_EQ(Read(Path("old.txt")), "old");

  // From here the target's lock decides: the first mode stops at it and reports it through
  // wasLocked, the second replaces the file in spite of it.
  Lock("old.txt");
  bool wasLocked = false;
  EXPECT_EQ(FileSystemUtilities::CopyFile(Spec("new.txt"), target,
                                          KelvraCommon::kCopyReplaceUnlessLocked, nullptr, nullptr,
                                          &wasLocked),
            -48);
  EXPECT_TRUE(wasLocked);
  EXPECT_EQ(Read(Path("old.txt")), "old");
  EXPECT_EQ(FileSystemUtilities::CopyFile(Spec("new.txt"), target,
                                          KelvraCommon::kCopyReplaceAndUnlock, nullptr, nullptr,
                                          &wasLocked),
            0);
  EXPECT_EQ(Read(Path("old.txt")), "new");
  EXPECT_EQ(Leftovers(""), 0);
}

TEST_F(FileOps, KeepBothCopiesToTheNextSafeName) {
  Folder("src");
  Folder("dst");
  Write("src/photo.jpg", "new");
  Write("dst/photo.jpg", "old");
  ZFileSpec target = Spec("dst/photo.jpg");
  EXPECT_EQ(FileSystemUtilities::CopyFile(Spec("src/photo.jpg"), target,
                                          KelvraCommon::kCopyKeepBoth, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(Read(Path("dst/photo0000.jpg")), "new");
  EXPECT_EQ(Read(Path("dst/photo.jpg")), "old");
  CString path;
  // The last argument lets a cached path answer, so a cache left over from the old name would show
  // up here.
  target.GetFullPath(path, true, false, false);
  EXPECT_EQ(B(path), Path("dst/photo0000.jpg"));
}

// The result is -1 when the first file is older, 1 when it is newer and 0 when the dates are
// equal.
TEST_F(FileOps, AgesCompareTheWholeDate) {
  Write("a", "");
  Write("b", "");
  // 2030 and 2041: the second lies past 2^32 s after 1904, so its low 32
  // bits alone would make it the older one.
  SetModified("a", 1893456000);
  // Counted from 1904, 2,082,844,800 seconds are added: a becomes 3,976,300,800 and b
  // 4,323,456,000. Less 2^32, b would shrink to 28,488,704 and seem far older than a.
  SetModified("b", 2240611200);
  EXPECT_EQ(FileSystemUtilities::CompareFileTime(Spec("a"), Spec("b")), -1);
  EXPECT_EQ(FileSystemUtilities::CompareFileTime(Spec("b"), Spec("a")), 1);
  // Both files now share the same whole second, so only the half second in b can decide.
  SetModified("b", 1893456000, 500000000);
  EXPECT_EQ(FileSystemUtilities::CompareFileTime(Spec("a"), Spec("b")), -1);
  SetModified("b", 1893456000);
  EXPECT_EQ(FileSystemUtilities::CompareFileTime(Spec("a"), Spec("b")), 0);
}

// The client data is the cookie itself, which is how the callback reaches the flag that asks the
// copy to stop. It also expects some bytes to be copied before the first report.
void CancelAtOnce(uint64_t total, uint64_t copied, void* data) {
  auto* cookie = static_cast<KelvraCommon::CopyProgressCookie*>(data);
  EXPECT_GT(total, 0u);
  EXPECT_GT(copied, 0u);
  cookie->cancelRequested = true;
}

// Each report overwrites the one before, so after the copy the pair holds the final one.
void Count(uint64_t total, uint64_t copied, void* data) {
  auto* last = static_cast<std::pair<uint64_t, uint64_t>*>(data);
  *last = {total, copied};
}

// The file is 24 * 2^20 = 25,165,824 bytes, and the cancel request comes with the first progress
// report. The old target must survive, so new bytes may not be written over it before the copy is
// complete.
TEST_F(FileOps, ACancelledReplacingCopyLeavesTheTargetWhole) {
  Folder("dst");
  Write("big", std::string(24u << 20, 'b'));
  Write("dst/big", "precious");
  KelvraCommon::CopyProgressCookie cookie;
  cookie.progress = CancelAtOnce;
  cookie.clientData = &cookie;
  ZFileSpec target = Spec("dst/big");
  EXPECT_EQ(FileSystemUtilities::CopyFile(Spec("big"), target,
                                          KelvraCommon::kCopyReplaceUnlessLocked, &cookie, nullptr,
                                          nullptr),
            -128);
  // The done flag is set for a cancelled copy too, so it means finished, not successful; the
  // result code tells the two apart.
  EXPECT_TRUE(cookie.done);
  EXPECT_EQ(Read(Path("dst/big")), "precious");
  EXPECT_EQ(Leftovers("dst"), 0);

  std::pair<uint64_t, uint64_t> last;
  // A second cookie is needed because the first still has cancelRequested set.
  KelvraCommon::CopyProgressCookie counting;
  counting.progress = Count;
  counting.clientData = &last;
  EXPECT_EQ(FileSystemUtilities::CopyFile(Spec("big"), target,
                                          KelvraCommon::kCopyReplaceUnlessLocked, &counting,
                                          nullptr, nullptr),
            0);
  EXPECT_TRUE(counting.done);
  EXPECT_EQ(last.first, 24u << 20);
  // The last report must reach the total, or a progress display would stop short of the end.
  EXPECT_EQ(last.second, 24u << 20);
  EXPECT_EQ(std::filesystem::file_size(Path("dst/big")), 24u << 20);
}

TEST_F(FileOps, CopiesCarryFolderTreesLinksAndFinderData) {
  Folder("tree/sub");
  Write("tree/sub/x.txt", "x");
  // The link's text is relative, so it leads to the x.txt beside it in whichever tree holds it.
  ASSERT_EQ(::symlink("sub/x.txt", Path("tree/link").c_str()), 0);
  Folder("dst");
  plat::fs::Ref x;
  ASSERT_EQ(plat::fs::MakeRef(Path("tree/sub/x.txt").c_str(), x, nullptr), 0);
  Tarvo::CFile file;
  file.SetRef(x);
  file.SetSignatures(FourCC("TEXT"), FourCC("ttxt"));
  // The second argument is the folder that receives the tree, so the result is dst/tree, not a dst
  // with the tree's contents.
  EXPECT_EQ(FileSystemUtilities::CopyDirectory(Spec("tree"), Spec("dst")), 0);
  EXPECT_EQ(Read(Path("dst/tree/sub/x.txt")), "x");
  // is_symlink looks at the item itself; a copy that followed the link would have left a plain
  // file here.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dst/tree/link")));
  EXPECT_EQ(ZFileInformation(Spec("dst/tree/sub/x.txt")).GetFileType(), FourCC("TEXT"));
  // The first call made dst/tree, so repeating it meets an existing folder; the trees are not
  // merged.
  EXPECT_EQ(FileSystemUtilities::CopyDirectory(Spec("tree"), Spec("dst")), -48);
}

// Unlike a rename or a delete, a move is not stopped by the source's lock, and the lock arrives
// with the file.
TEST_F(FileOps, MovesKeepLocksAndReplaceOnlyWhenAsked) {
  Folder("dst");
  Write("locked.txt", "L");
  Lock("locked.txt");
  ZFileSpec target = Spec("dst/locked.txt");
  EXPECT_EQ(FileSystemUtilities::MoveFile(Spec("locked.txt"), target,
                                          KelvraCommon::kCopyFailIfExists, nullptr, nullptr),
            0);
  EXPECT_FALSE(There(Path("locked.txt")));
  EXPECT_TRUE(Locked("dst/locked.txt"));

  // The target is now a folder with something in it and the source a plain file, so replacing has
  // to clear away a whole folder, not just overwrite a file.
  Folder("dst/photos");
  Write("dst/photos/keep", "old folder");
  Write("photos", "a file");
  ZFileSpec folderTarget = Spec("dst/photos");
  EXPECT_EQ(FileSystemUtilities::MoveFile(Spec("photos"), folderTarget,
                                          KelvraCommon::kCopyFailIfExists, nullptr, nullptr),
            -48);
  EXPECT_EQ(FileSystemUtilities::MoveFile(Spec("photos"), folderTarget,
                                          KelvraCommon::kCopyReplaceUnlessLocked, nullptr, nullptr),
            0);
  EXPECT_EQ(Read(Path("dst/photos")), "a file");
  EXPECT_EQ(Leftovers("dst"), 0);
}

TEST_F(FileOps, RenamesAndDeletesRespectLimitsAndLocks) {
  Write("a.txt", "a");
  ZFileSpec result;
  // At 257 bytes the name is past the usual limit of 255, so the rename must fail before the file
  // is touched.
  const std::string tooLong(257, 'n');
  EXPECT_EQ(FileSystemUtilities::RenameFile(Spec("a.txt"), S(tooLong), result), -1410);
  EXPECT_TRUE(There(Path("a.txt")));
  Write("b.txt", "b");
  EXPECT_EQ(FileSystemUtilities::RenameFile(Spec("a.txt"), S("b.txt"), result), -48);
  // Only the letter case changes. On a volume that ignores case, A.txt already finds the file
  // being renamed, and that must not count as a clash.
  EXPECT_EQ(FileSystemUtilities::RenameFile(Spec("a.txt"), S("A.txt"), result), 0);
  EXPECT_EQ(Read(Path("A.txt")), "a");

  Lock("A.txt");
  EXPECT_EQ(FileSystemUtilities::RenameFile(Spec("A.txt"), S("c.txt"), result), -45);
  EXPECT_EQ(FileSystemUtilities::DeleteFile(Spec("A.txt")), -45);
  EXPECT_TRUE(There(Path("A.txt")));

  Folder("tree/inner");
  Write("outside", "stays");
  // The link leads out of the tree by an absolute path. Deleting the tree must remove the link and
  // leave the file it leads to.
  ASSERT_EQ(::symlink(Path("outside").c_str(), Path("tree/inner/link").c_str()), 0);
  EXPECT_EQ(FileSystemUtilities::DeleteFile(Spec("tree")), 0);
  EXPECT_FALSE(There(Path("tree")));
  EXPECT_EQ(Read(Path("outside")), "stays");
}

TEST_F(FileOps, UniqueNames) {
  Folder("f");
  Tarvo::CDirectory folder(S(Path("f")));
  // A free name comes back unchanged.
  EXPECT_EQ(B(FileSystemUtilities::Uniquify(S("photo.jpg"), folder)), "photo.jpg");
  Write("f/photo.jpg", "");
  EXPECT_EQ(B(FileSystemUtilities::Uniquify(S("photo.jpg"), folder)), "photo (1).jpg");
  Write("f/photo (3).jpg", "");
  // A number already in the name is counted up rather than a second one added: "photo (3)" gives
  // "photo (4)", even though 2 is free.
  EXPECT_EQ(B(FileSystemUtilities::Uniquify(S("photo (3).jpg"), folder)), "photo (4).jpg");
  Write("f/notes", "");
  EXPECT_EQ(B(FileSystemUtilities::Uniquify(S("notes"), folder)), "notes (1)");

  ZFileSpec spec = Spec("f/photo.jpg");
  // With both photo.jpg and photo0000.jpg taken, this numbering goes on to 0001. It has four
  // digits and no space, unlike Uniquify's.
  Write("f/photo0000.jpg", "");
  EXPECT_TRUE(FileSystemUtilities::MakeZFileSpecUnique(spec));
  EXPECT_EQ(B(spec.GetBaseName(true, true)), "photo0001.jpg");
  ZFileSpec free = Spec("f/free.jpg");
  EXPECT_TRUE(FileSystemUtilities::MakeZFileSpecUnique(free));
  EXPECT_EQ(B(free.GetBaseName(true, true)), "free.jpg");

  Tarvo::CFile made = FileSystemUtilities::CreateFileWithAutoName(folder, S("notes"), S("txt"));
  EXPECT_EQ(B(made.Name()), "notes.txt");
  // The first call really made notes.txt, so the same request now gets a number. The extensionless
  // notes made above did not matter to the first call.
  made = FileSystemUtilities::CreateFileWithAutoName(folder, S("notes"), S("txt"));
  EXPECT_EQ(B(made.Name()), "notes 1.txt");
}

// Creating over an existing file empties it but keeps its type and creator.
TEST_F(FileOps, CreateFileEmptiesAndKeepsTheType) {
  Write("t.txt", "some text");
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(Path("t.txt").c_str(), ref, nullptr), 0);
  Tarvo::CFile file;
  file.SetRef(ref);
  file.SetSignatures(FourCC("TEXT"), FourCC("ttxt"));
  EXPECT_EQ(FileSystemUtilities::CreateFile(Spec("t.txt")), 0);
  EXPECT_EQ(Read(Path("t.txt")), "");
  ZFileInformation info(Spec("t.txt"));
  EXPECT_EQ(info.GetFileType(), FourCC("TEXT"));
  EXPECT_EQ(info.GetFileCreator(), FourCC("ttxt"));
}

TEST_F(FileOps, HiddenItemsUseTheFoldersList) {
  Write("shown.jpg", "");
  ASSERT_EQ(::symlink(Path("shown.jpg").c_str(), Path("alias").c_str()), 0);
  plat::fs::Ref root, link;
  ASSERT_EQ(plat::fs::MakeRef(fRoot.c_str(), root, nullptr), 0);
  // The reference is built from the folder and a name so that it stays on the link; Spec("alias")
  // would follow it to shown.jpg and hide the wrong item.
  ASSERT_EQ(plat::fs::MakeChildRef(root, "alias", link), 0);
  ZFileSpec alias(link);
  EXPECT_EQ(FileSystemUtilities::SetFileHidden(alias, true), 0);
  EXPECT_EQ(FileSystemUtilities::SetFileHidden(Spec("shown.jpg"), true), 0);
  EXPECT_EQ(Read(Path(".hidden")), "alias\nshown.jpg\n");
  EXPECT_TRUE(ZFileInformation(Spec("shown.jpg")).IsInvisible());
  // Showing an item again takes out its own line and leaves the others in place.
  EXPECT_EQ(FileSystemUtilities::SetFileHidden(alias, false), 0);
  EXPECT_EQ(Read(Path(".hidden")), "shown.jpg\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("alias")));
  EXPECT_TRUE(alias.IsAlias(nullptr));
  // A leading dot hides an item without any entry in the list.
  Write(".dotted", "");
  bool invisible = false;
  EXPECT_TRUE(FileSystemUtilities::GetBasicFileInfo(Spec(".dotted"), nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, &invisible, nullptr));
  EXPECT_TRUE(invisible);
}

TEST_F(FileOps, TrashingMovesIntoTheHomeTrashWithItsRecord) {
  const std::string trash = common_test::SandboxRoot() + "/data/Trash";
  Write("gone.jpg", "1");
  CString trashed;
  ASSERT_EQ(FileSystemUtilities::TrashFile(Spec("gone.jpg"), trashed), 0);
  EXPECT_FALSE(There(Path("gone.jpg")));
  EXPECT_EQ(B(trashed), trash + "/files/gone.jpg");
  const std::string info = Read(trash + "/info/gone.jpg.trashinfo");
  EXPECT_NE(info.find("[Trash Info]\nPath=" + Path("gone.jpg") + "\nDeletionDate="),
            std::string::npos);

  // A lock that makes DeleteFile fail with -45 does not keep a file out of the Trash. As gone.jpg
  // is taken there, the number goes before the extension and starts at 2.
  Write("gone.jpg", "2");
  Lock("gone.jpg");
  ASSERT_EQ(FileSystemUtilities::TrashFile(Spec("gone.jpg"), trashed), 0);
  EXPECT_EQ(B(trashed), trash + "/files/gone 2.jpg");
  EXPECT_EQ(Read(trash + "/files/gone 2.jpg"), "2");
  // The record is named after the trashed file, but its Path line keeps the original name, which
  // is what a restore needs.
  EXPECT_NE(Read(trash + "/info/gone 2.jpg.trashinfo").find("\nPath=" + Path("gone.jpg") + "\n"),
            std::string::npos);

  // Folders and names without an extension take the number at the end.
  for (const char* want : {"untitled folder", "untitled folder 2", "untitled folder 3"}) {
    // The folder is made anew each round because the round before moved it away.
    std::filesystem::create_directory(Path("untitled folder"));
    ASSERT_EQ(FileSystemUtilities::TrashDirectory(Spec("untitled folder"), false, trashed), 0);
    EXPECT_EQ(B(trashed), trash + "/files/" + want);
  }
  // The Trash lies under the sandbox, and items left in it would shift the numbers expected above.
  std::filesystem::remove_all(trash);
}

TEST(TrashFolders, AVolumeTrashMustBeAFolderOfOurs) {
  // mkdtemp replaces the X's in this string, which is why it is not const. The new folder plays
  // the part of a volume's root.
  std::string templ = common_test::SandboxRoot() + "/vol-XXXXXX";
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const std::string uid = std::to_string(::geteuid());
  plat::fs::TrashFolder trash;
  // A file where the trash would go: no usable trash, nothing replaced.
  { std::ofstream(templ + "/.Trash-" + uid) << "x"; }
  EXPECT_FALSE(plat::fs::FindTrashFolder(templ, true, trash));
  // The plain file has to go, or no trash folder of that name could be made in the next step.
  std::filesystem::remove(templ + "/.Trash-" + uid);
  // An administrator's .Trash without the sticky bit is passed over.
  ::mkdir((templ + "/.Trash").c_str(), 0777);
  ASSERT_TRUE(plat::fs::FindTrashFolder(templ, true, trash));
  EXPECT_EQ(trash.files, templ + "/.Trash-" + uid + "/files");
  struct stat st;
  ASSERT_EQ(::stat((templ + "/.Trash-" + uid).c_str(), &st), 0);
  // The mask drops the file type bits; 0700 leaves the trash open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod((templ + "/.Trash").c_str(), 01777);
  // With the sticky bit set, the shared .Trash is preferred, even though the .Trash- folder from
  // the step before still exists.
  ASSERT_TRUE(plat::fs::FindTrashFolder(templ, true, trash));
  EXPECT_EQ(trash.files, templ + "/.Trash/" + uid + "/files");
  std::filesystem::remove_all(templ);
}

TEST_F(FileOps, TheTemporaryFolderIsPrivate) {
  Tarvo::CDirectory temp;
  ASSERT_TRUE(FolderUtilities::GetKelvraTempFolder(temp, true));
  const std::string path = B(temp.Path());
  EXPECT_NE(path.find("/Tovik/Kelvra ZS5"), std::string::npos);
  // Comparing the first size() characters with the root gives 0 only when the path begins with it,
  // so the folder lies inside the sandbox.
  EXPECT_EQ(path.compare(0, common_test::SandboxRoot().size(), common_test::SandboxRoot()), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// A lookup that fails with -43 must leave nothing registered, or later callers would be handed a
// folder that is not there.
TEST_F(FileOps, FixedFoldersRegisterOnlyWhatExists) {
  ZFileSpec folder;
  EXPECT_EQ(FolderUtilities::GetFixedSpec(0, folder, false, false), -43);
  EXPECT_EQ(
      FolderUtilities::GetFixedSpec(FolderUtilities::kFileFormatsFolder, folder, false, false),
      -43);
  EXPECT_FALSE(
      FolderUtilities::GetRegisteredFileObject(FolderUtilities::kFileFormatsFolder, folder));
  // The third argument asks for a missing folder to be made; the same call with false answered -43
  // above.
  EXPECT_EQ(FolderUtilities::GetFixedSpec(FolderUtilities::kFileFormatsFolder, folder, true, false),
            0);
  EXPECT_TRUE(There(common_test::SandboxRoot() + "/data/Tovik/Plug-Ins/ZS5/File Formats"));
  EXPECT_TRUE(
      FolderUtilities::GetRegisteredFileObject(FolderUtilities::kFileFormatsFolder, folder));

  ASSERT_EQ(FolderUtilities::GetFixedSpec(FolderUtilities::kExecutableFolder, folder, false, false),
            0);
  ZFileSpec again;
  EXPECT_EQ(FolderUtilities::GetFixedSpec(FolderUtilities::kExecutableFolder, again, false, false),
            0);
  EXPECT_TRUE(again == folder);
  EXPECT_TRUE(FolderUtilities::GetApplicationFolder(again));

  ZFileSpec base(S(fRoot));
  FolderUtilities::RegisterFolder(FourCC("Tst1"), base);
  ZFileSpec child;
  // An id of 0 makes the folder without registering it. The next call passes Tst2 for the same,
  // now existing folder, and that registers it.
  EXPECT_EQ(FolderUtilities::GetNewFolderSpec(FourCC("Tst1"), S("cache"), 0, child, true), 0);
  EXPECT_TRUE(There(Path("cache")));
  EXPECT_FALSE(FolderUtilities::GetRegisteredFileObject(0, child));
  EXPECT_EQ(
      FolderUtilities::GetNewFolderSpec(FourCC("Tst1"), S("cache"), FourCC("Tst2"), child, false),
      0);
  EXPECT_TRUE(FolderUtilities::GetRegisteredFileObject(FourCC("Tst2"), child));

  ZFileSpec existing = Spec("cache");
  EXPECT_EQ(FolderUtilities::CreateFolder(existing), 0);
  // Neither the item nor its parent exists, so Resolve has no folder to split on. CreateFolder
  // must fail and not make the missing parent on the way.
  ZFileSpec orphan(S(Path("nowhere/new")));
  orphan.Resolve();
  EXPECT_NE(FolderUtilities::CreateFolder(orphan), 0);
  EXPECT_FALSE(There(Path("nowhere")));
}

TEST_F(FileOps, WritableFoldersAndExistence) {
  Folder("w");
  // Starting from kVolumeLocked shows that the call really writes its answer.
  FileSystemUtilities::WriteableType type = FileSystemUtilities::kVolumeLocked;
  EXPECT_EQ(FileSystemUtilities::CanWriteToDirectory(Spec("w"), type), 0);
  EXPECT_EQ(type, FileSystemUtilities::kWriteable);
  Lock("w");
  // A locked folder is an answer, not an error: the result stays 0 and only the type tells, so
  // callers must look at both.
  EXPECT_EQ(FileSystemUtilities::CanWriteToDirectory(Spec("w"), type), 0);
  EXPECT_EQ(type, FileSystemUtilities::kFolderLocked);

  // Both flags start opposite to what is expected of them. A missing item also gives result 0,
  // with exists set to false.
  bool exists = true, isFolder = false;
  EXPECT_EQ(FileSystemUtilities::FileExists(Spec("missing"), exists, &isFolder, nullptr), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(FileSystemUtilities::FileExists(Spec("w"), exists, &isFolder, nullptr), 0);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(isFolder);
  EXPECT_TRUE(FileSystemUtilities::FileSystemObjectExists(S(Path("w")), &isFolder));
  EXPECT_FALSE(FileSystemUtilities::FileSystemObjectExists(S(Path("nope")), nullptr));
}

} // namespace
