//===- core/fs/tests/FileSystemWriteMetadataTests.cpp ----------===//
//
// Writing metadata into files and sidecars: the answers for what cannot be
// written, a real JPEG rewritten without touching its image, catalogue
// information and cached renditions kept, failed steps that leave the file
// as it was, a handler's cancel, raws and other files written through their
// sidecars, cookies carried to a new stamp, and the record a kill leaves
// at any point of its write.
//
//===----------------------------------------------------------------------===//

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MutableMetadata.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/cache/tests/CacheTestSupport.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CException.h"
#include "platform/fs/PlatFS.h"
#include "platform/xmp/XmpFileFormats.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;
namespace stdfs = std::filesystem;

// The tests open a file as this pair, call WriteMetadata on the model, then compare the disk, the
// element's infosets and the cookies with what they held before. The handlers, fault hooks and
// stores further down are plugged in around that call to steer it or to watch its order. Hooks,
// converter and node store are global, so a test that sets one has to clear it again. The
// destructor terminates the model, and its null check covers an item whose model was not filled in
// yet.
struct FileSystemWriteMetadataItem {
  boost::shared_ptr<FileSystemModel> model;
  CacheElementRef element;
  ~FileSystemWriteMetadataItem() {
    if (model)
      model->Terminate();
  }
};

/// A model with an element, its Item and item-content infosets computed.
FileSystemWriteMetadataItem FileSystemWriteMetadataOpen(const std::string& path) {
  FileSystemWriteMetadataItem item;
  item.model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
  item.element =
      CacheElement::Create(FileSystemExtension::Instance(), MakeFileSystemUri(C(path)), item.model);
  // Interest is set on the element and registered with the model before the refreshes, so both
  // infosets are computed for an element the model already knows.
  item.element->SetInterest(true);
  item.model->RegisterInterest(item.element);
  item.model->RefreshInfoset(item.element, 2, CString(), CString(), 2, 4, 0, 0);
  item.model->RefreshInfoset(item.element, 3, CString(), CString(), 2, 4, 0, 0);
  return item;
}

std::string FileSystemWriteMetadataCookie(const InfosetRef& infoset) { return S(infoset->GetCookie()); }

// Reads in binary so that image bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns what the command prints and drops its error output. A command that is missing or fails
// early gives an empty string, so a caller comparing two outputs should first check that one of
// them is not empty.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    // Appends by count, not as a C string, because jpegtran's output is binary and contains zero
    // bytes.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// One missing tool makes the answer false, even for a test that needs just cjpeg.
bool HaveTools() {
  return std::system("command -v cjpeg >/dev/null && command -v jpegtran >/dev/null && "
                     "command -v exiftool >/dev/null") == 0;
}

/// A small JPEG made by cjpeg from a generated picture.
void MakeJPEG(const std::string& path) {
  // The picture lies beside the JPEG until cjpeg has read it. A failed ASSERT in this helper
  // returns from the helper alone, so the calling test goes on.
  const std::string ppm = path + ".ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    // The header promises 96 by 64 pixels of three bytes, so 18432 bytes must follow. The cast
    // keeps the low eight bits: i = 20 gives 260, stored as 4, which makes a repeating pattern
    // with some detail.
    out << "P6\n96 64\n255\n";
    for (int i = 0; i < 96 * 64 * 3; ++i)
      out.put(static_cast<char>(i * 13));
  }
  ASSERT_EQ(std::system(("cjpeg -quality 85 '" + ppm + "' > '" + path + "'").c_str()), 0);
  stdfs::remove(ppm);
}

// The title is the same in each packet; rating, label and orientation vary so that a test can tell
// which packet reached the file or the element.
boost::shared_ptr<Metadata> Packet(const char* rating, const char* label, int orientation) {
  SXMPMeta xmp;
  xmp.SetProperty(kXMP_NS_XMP, "Rating", rating);
  xmp.SetProperty(kXMP_NS_XMP, "Label", label);
  xmp.SetProperty(kXMP_NS_TIFF, "Orientation", std::to_string(orientation).c_str());
  xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Harbour at dusk");
  boost::shared_ptr<Metadata> metadata(new Metadata());
  metadata->AssignPacket(xmp);
  return metadata;
}

/// Hidden entries of a folder: temporary files a write may have left.
int Hidden(const std::string& folder) {
  // The iterator leaves out the "." and ".." entries, so 0 means no dot file is there. It does not
  // go into subfolders, which have to be counted by a call of their own.
  int n = 0;
  for (const auto& entry : stdfs::directory_iterator(folder))
    n += entry.path().filename().string()[0] == '.';
  return n;
}

/// A handler that writes XMP itself, as a plug-in does, or cancels.
class DirectHandler : public Velmira::FBFileFormat {
public:
  // The first three behaviours claim direct writing and differ in how the write ends;
  // kNoDirectWrite denies both write and append, which leaves the model to find another way.
  enum Behaviour { kWrites, kFails, kCancels, kNoDirectWrite };
  explicit DirectHandler(Behaviour behaviour) : fBehaviour(behaviour) {}
  CString GetName() const override { return CString("Direct"); }
  bool CanGenerateDraftThumbnail() override { return false; }
  Velmira::PixelsPtr ReadDraftThumbnail(const ZFileSpec&, Velmira::ThumbnailMetaInfo&) override {
    return Velmira::PixelsPtr();
  }
  Velmira::PixelsPtr ReadFile(const ZFileSpec&, long, Velmira::ThumbnailMetaInfo&) override {
    return Velmira::PixelsPtr();
  }
  bool CanDoDirectXMPWrite() override { return fBehaviour != kNoDirectWrite; }
  bool CanDoDirectXMPAppend() override { return fBehaviour != kNoDirectWrite; }
  int32_t DoDirectXMPWrite(ZFileSpec&, const TXMPMeta<std::string>& xmp, bool append) override {
    // Counted before the cancel is thrown, so a test can tell a cancelled write from a handler
    // that was not called.
    ++writes;
    appended = append;
    if (fBehaviour == kCancels)
      throw Tarvo::CAbort(true, false);
    // Only the rating is noted; the file itself is not touched. That is why a test can expect the
    // old bytes after a successful write.
    xmp.GetProperty(kXMP_NS_XMP, "Rating", &rating, nullptr);
    return fBehaviour == kWrites ? 0 : -1;
  }
  int writes = 0;
  bool appended = false;
  std::string rating;

private:
  Behaviour fBehaviour;
};

// The folder is a member, so it exists before SetUp and is removed after TearDown. Items opened in
// a test body are gone by then, their models terminated while the folder is still there.
class WriteMetadataTest : public ::testing::Test {
protected:
  void SetUp() override {
    MakeInfosetDescriptions();
    RegisterFileSystemExtension();
    Velmira::FileFormatManager::Instance()->AddFormat(Velmira::FBJPEGFormat::Instance());
    SetPluginCheckValue(77);
  }
  void TearDown() override {
    // Runs even when a failed ASSERT left the test early, so a fault hook or converter does not
    // carry over into the next test.
    plat::xmp::files::SetReplaceFaultHook(nullptr);
    Velmira::GloamFormat::SetInstance(nullptr);
    UnregisterFileSystemExtension();
  }
  TempFolder folder;
};

TEST_F(WriteMetadataTest, WhatCannotBeWrittenIsAnsweredAndLeftAlone) {
  if (!HaveTools())
    GTEST_SKIP() << "cjpeg not installed";
  const auto metadata = Packet("3", "Red", 1);
  FileSystemWriteMetadataItem sub = FileSystemWriteMetadataOpen(folder.Make("sub"));
  // A folder is answered with 3; the refusals below each have their own number, so a test can tell
  // which reason applied.
  EXPECT_EQ(sub.model->WriteMetadata(metadata, 0), 3);

  const std::string locked = folder.Path() + "/locked.jpg";
  MakeJPEG(locked);
  const std::string bytes = Slurp(locked);
  // Opened while the file could still be written, so the model has to notice the changed
  // permission at the time of the write.
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(locked);
  ::chmod(locked.c_str(), 0444);
  EXPECT_EQ(a.model->WriteMetadata(metadata, 0), 4);
  EXPECT_EQ(Slurp(locked), bytes);
  ::chmod(locked.c_str(), 0644);

  const std::string gone = folder.Path() + "/gone.jpg";
  MakeJPEG(gone);
  // The model is opened first and the file removed afterwards; the write then meets a name that
  // has vanished since it was listed.
  FileSystemWriteMetadataItem b = FileSystemWriteMetadataOpen(gone);
  stdfs::remove(gone);
  EXPECT_EQ(b.model->WriteMetadata(metadata, 0), 9);

  FileSystemWriteMetadataItem text = FileSystemWriteMetadataOpen(folder.Touch("notes.txt"));
  EXPECT_EQ(text.model->WriteMetadata(metadata, 0), 17);
  EXPECT_EQ(Slurp(folder.Path() + "/notes.txt"), "x");

  // A packet the reader could not parse would replace the file's metadata
  // with almost nothing.
  const std::string damaged("<x:xmpmeta><broken");
  const boost::shared_ptr<Metadata> unreadable(new Metadata(damaged.data(), damaged.size()));
  ASSERT_TRUE(unreadable->ParseFailed());
  // The file has its write permission back by now, so the 12 comes from the unreadable packet and
  // not from the lock tested above.
  EXPECT_EQ(a.model->WriteMetadata(unreadable, 0), 12);
  EXPECT_EQ(Slurp(locked), bytes);
  EXPECT_EQ(Hidden(folder.Path()), 0);
}

TEST_F(WriteMetadataTest, AJPEGTakesTheXMPAndKeepsItsImageAttributesAndRenditions) {
  if (!HaveTools())
    GTEST_SKIP() << "cjpeg, jpegtran or exiftool not installed";
  const std::string path = folder.Path() + "/harbour.jpg";
  MakeJPEG(path);
  // Puts camera fields into the EXIF block before the write. The Make value is read back later to
  // show that adding XMP did not push them out.
  ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Make=Tovik -Model=K1 "
                         "'-DateTimeOriginal=2009:03:07 14:05:09' '" +
                         path + "'")
                            .c_str()),
            0);
  ::chmod(path.c_str(), 0640);
  // Not every file system takes user attributes. Where this one refuses, the note and the creation
  // date are left out of the comparison below instead of failing the test.
  const bool xattrs = ::setxattr(path.c_str(), "user.kelvra.note", "kept", 4, 0) == 0;
  // With -copy none jpegtran drops the metadata and keeps the image data, so equal output before
  // and after the write shows that the image was not encoded again.
  const std::string before = Shell("jpegtran -copy none '" + path + "'");
  ASSERT_FALSE(before.empty());
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  plat::fs::CatalogInfo created;
  ASSERT_EQ(plat::fs::GetCatalogInfo(ref, plat::fs::kCatInfoCreateDate, &created, nullptr, nullptr),
            0);

  // The file looks older than the write, so that the new stamp shows.
  struct timespec past[2] = {{1236434709, 0}, {1236434709, 0}};
  // Has to come before the model is opened, because the old stamp is taken from the file as it is
  // then. Without it the write could fall so close to the file's creation that both stamps look
  // alike.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(path);
  const std::string oldStamp = S(a.model->GetStamp());
  auto pixels = Velmira::Pixels::FromJPEGFile(C(path), 0);
  ASSERT_TRUE(pixels);
  // Storing one full-size picture is expected to fill the three rendition kinds 7, 8 and 9, which
  // the loop below checks before the write puts them at risk.
  a.model->StoreFullsize(pixels, CString(), 0);
  for (auto kind : {7, 8, 9})
    ASSERT_EQ(a.element->GetInfoset(kind, CString(), CString())->GetStatus(), 4) << kind;
  const std::string oldThumbnail = FileSystemWriteMetadataCookie(a.element->GetThumbnailInfoset());
  ASSERT_TRUE(a.element->GetItemContentInfoset()->CanSetXmp());

  EXPECT_EQ(a.model->WriteMetadata(Packet("4", "Red", 6), 0), 1);

  // With -s3 exiftool prints bare values, one to a line in the order asked, so the three fields
  // make three lines.
  EXPECT_EQ(Shell("exiftool -s3 -XMP:Rating -XMP:Label -XMP:Title '" + path + "'"),
            "4\nRed\nHarbour at dusk\n");
  EXPECT_EQ(Shell("exiftool -s3 -EXIF:Make '" + path + "'"), "Tovik\n");
  EXPECT_EQ(Shell("jpegtran -copy none '" + path + "'"), before);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file-type bits and keeps the permissions, which must still be the 0640 set
  // before the write and not the default of a new file.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    char value[8] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.kelvra.note", value, sizeof value), 4);
  }
  plat::fs::CatalogInfo after;
  // The reference is made again because the write may have put a new file at this path, and the
  // earlier one was made for the old file.
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  ASSERT_EQ(plat::fs::GetCatalogInfo(ref, plat::fs::kCatInfoCreateDate, &after, nullptr, nullptr), 0);
  if (xattrs)
    EXPECT_EQ(after.createDate, created.createDate);
  EXPECT_EQ(Hidden(folder.Path()), 0);

  // Renditions stay good under the new stamp; nothing is extracted again.
  const std::string stamp = S(a.model->GetStamp());
  EXPECT_NE(stamp, oldStamp);
  for (auto kind : {3, 7, 8, 9}) {
    auto infoset = a.element->GetInfoset(kind, CString(), CString());
    EXPECT_EQ(infoset->GetStatus(), 4) << kind;
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    // The colon keeps a longer stamp that merely begins with the same digits from passing.
    EXPECT_EQ(FileSystemWriteMetadataCookie(infoset).rfind(stamp + ":", 0), 0u) << kind << " " << FileSystemWriteMetadataCookie(infoset);
    EXPECT_EQ(a.model->GetCacheStatus(kind, CString(), CString(), infoset->GetCookie(), 4), 4)
        << kind;
  }
  // Cuts the old stamp's length off both cookies, which relies on both stamps being equally long.
  // With cookies 100:77:5:0 and 200:77:5:0 and a stamp of three characters, both leave :77:5:0, so
  // only the stamp changed.
  EXPECT_EQ(FileSystemWriteMetadataCookie(a.element->GetThumbnailInfoset()).substr(oldStamp.size()),
            oldThumbnail.substr(oldStamp.size()));
  EXPECT_FALSE(a.model->IsThumbnailOutOfDate(1));
  EXPECT_FALSE(a.model->IsPreviewOutOfDate(1));
  EXPECT_FALSE(a.model->GetExtractionJob().get());

  // Immediate and Item show the rewritten file; Metadata and QuickMetadata
  // come from the packet written.
  EXPECT_EQ(FileSystemWriteMetadataCookie(a.element->GetImmediateInfoset()), S(a.model->EnsureImmediateCookie()));
  EXPECT_EQ(FileSystemWriteMetadataCookie(a.element->GetItemInfoset()), S(a.model->EnsureItemCookie()));
  // The size comes from the stat made after the write, so an element still holding the size from
  // before the XMP was added would fail here.
  EXPECT_EQ(a.element->GetSize(), uint64_t(st.st_size));
  EXPECT_EQ(a.element->GetMetadataInfoset()->GetStatus(), 4);
  EXPECT_EQ(S(a.element->GetMetadata()->GetProperty(kXMP_NS_XMP, "Rating")), "4");
  EXPECT_EQ(a.element->GetQuickMetadataInfoset()->GetStatus(), 4);
  EXPECT_EQ(a.element->GetRating(), 4);
  EXPECT_EQ(S(a.element->GetLabel()), "Red");
  // The 6 is the orientation in the packet written, so the element turned with the new metadata
  // without the file being read again.
  EXPECT_EQ(a.element->GetRotation(), 6);

  // A later look at the file finds nothing changed behind the model's back.
  a.model->CheckForChanges(nullptr);
  for (auto kind : {3, 7, 8, 9, 10, 13})
    EXPECT_EQ(a.element->GetInfoset(kind, CString(), CString())->GetStatus(), 4) << kind;
}

TEST_F(WriteMetadataTest, AJPEGWhoseContentCameFromTheCacheTakesTheXMPItselfAndGetsNoSidecar) {
  if (!HaveTools())
    GTEST_SKIP() << "cjpeg or exiftool not installed";
  const std::string path = folder.Path() + "/DSC_3079.jpg";
  MakeJPEG(path);
  // As in a later run: the ItemContent infoset came good from the cache,
  // so nothing in this run chose the file's handler yet.
  FileSystemWriteMetadataItem a;
  a.model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
  a.element = CacheElement::Create(FileSystemExtension::Instance(), MakeFileSystemUri(C(path)), a.model);
  a.element->SetInterest(true);
  a.model->RegisterInterest(a.element);
  // Computes the Item infoset alone. Kind 3, item content, is left out on purpose and filled in by
  // hand below, since refreshing it would make the model look at the file's content.
  a.model->RefreshInfoset(a.element, 2, CString(), CString(), 2, 4, 0, 0);
  a.element->AddContentCapabilities(0x1000 | 0x2000); // can get and set XMP
  a.element->SetItemContentStatus(InfosetStatus(CString("cached"), kStatusGood, 2));
  ASSERT_TRUE(a.element->GetItemContentInfoset()->CanSetXmp());

  // The write has to find the JPEG handler by itself. If it took the missing handler for one that
  // cannot hold XMP, the packet would end up in the sidecar ruled out below.
  EXPECT_EQ(a.model->WriteMetadata(Packet("5", "", 1), 0), 1);
  EXPECT_EQ(Shell("exiftool -s3 -XMP:Rating '" + path + "'"), "5\n");
  EXPECT_FALSE(stdfs::exists(folder.Path() + "/DSC_3079.xmp"));
  EXPECT_EQ(Hidden(folder.Path()), 0);
}

// The hook is a plain function pointer and cannot carry a test's own variables, so the step to
// fail and the error to report are passed in globals.
int gFaultError = 0;
plat::xmp::files::ReplaceStep gFaultStep = plat::xmp::files::ReplaceStep::kWrite;
// Zero lets a step go on; another value makes it fail with that errno.
int Fault(plat::xmp::files::ReplaceStep step) { return step == gFaultStep ? gFaultError : 0; }

TEST_F(WriteMetadataTest, AFailedStepLeavesTheFileByteForByteAndNoTemporary) {
  if (!HaveTools())
    GTEST_SKIP() << "cjpeg not installed";
  using Step = plat::xmp::files::ReplaceStep;
  const std::string path = folder.Path() + "/a.jpg";
  MakeJPEG(path);
  const std::string bytes = Slurp(path);
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(path);
  const std::string immediate = FileSystemWriteMetadataCookie(a.element->GetImmediateInfoset());
  // The answer depends on both step and error. A failed write or verify gives 12, while a rename
  // gives 18 for EACCES, EPERM or ETXTBSY and 12 for EXDEV.
  const struct {
    Step step;
    int error;
    int32_t answer;
  } cases[] = {{Step::kWrite, ENOSPC, 12}, {Step::kWrite, EIO, 12},     {Step::kVerify, EIO, 12},
               {Step::kRename, EXDEV, 12}, {Step::kRename, EACCES, 18}, {Step::kRename, EPERM, 18},
               {Step::kRename, ETXTBSY, 18}};
  plat::xmp::files::SetReplaceFaultHook(Fault);
  // The same model goes through all seven cases, so a failed write must also leave the model fit
  // for the next one.
  for (const auto& c : cases) {
    gFaultStep = c.step;
    gFaultError = c.error;
    EXPECT_EQ(a.model->WriteMetadata(Packet("5", "Blue", 1), 0), c.answer) << c.error;
    EXPECT_EQ(Slurp(path), bytes) << c.error;
    EXPECT_EQ(Hidden(folder.Path()), 0) << c.error;
    EXPECT_EQ(FileSystemWriteMetadataCookie(a.element->GetImmediateInfoset()), immediate);
    // The packet did not reach the file, so the element must not show it as good metadata either.
    EXPECT_NE(a.element->GetMetadataInfoset()->GetStatus(), 4);
  }
}

/// The link a test plants at a listed photo's name at one step of its write:
/// the photo moves aside and a link to another folder's photo takes its name.
struct PlantedLink {
  plat::xmp::files::ReplaceStep step = plat::xmp::files::ReplaceStep::kWrite;
  std::string listed, other;
  int planted = 0;
};
PlantedLink gPlant;
int PlantLink(plat::xmp::files::ReplaceStep step) {
  // Acts the first time the chosen step is reached. The counter goes on after that, so a repeated
  // step does not rename the link itself, and a count above 0 shows that the step was reached.
  if (step == gPlant.step && gPlant.planted++ == 0) {
    // The photo must move first, because symlink fails while the name is taken.
    std::rename(gPlant.listed.c_str(), (gPlant.listed + ".moved").c_str());
    ::symlink(gPlant.other.c_str(), gPlant.listed.c_str());
  }
  // Reports no fault, so the write carries on and has to notice by itself that the name now leads
  // elsewhere.
  return 0;
}

TEST_F(WriteMetadataTest, ALinkPlantedAtAnyStepOfTheWriteIsNeverWrittenThrough) {
  if (!HaveTools())
    GTEST_SKIP() << "cjpeg not installed";
  using Step = plat::xmp::files::ReplaceStep;
  const std::string elsewhere = folder.Path() + "/elsewhere";
  stdfs::create_directory(elsewhere);
  gPlant.other = elsewhere + "/theirs.jpg";
  MakeJPEG(gPlant.other);
  const std::string theirs = Slurp(gPlant.other);
  plat::xmp::files::SetReplaceFaultHook(PlantLink);
  int n = 0;
  for (const Step step : {Step::kWrite, Step::kVerify, Step::kRename}) {
    SCOPED_TRACE(::testing::Message() << "planted at step " << int(step));
    gPlant.step = step;
    gPlant.planted = 0;
    // A new name for each step, as the name used before is now a link: mine1.jpg, mine2.jpg,
    // mine3.jpg.
    gPlant.listed = folder.Path() + "/mine" + std::to_string(++n) + ".jpg";
    MakeJPEG(gPlant.listed);
    const std::string mine = Slurp(gPlant.listed);
    // Opened before the link exists, so what the model knows of this path is an ordinary file.
    FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(gPlant.listed);
    ASSERT_FALSE(a.model->GetSpec().IsAlias(nullptr)) << "listed as no link";
    EXPECT_EQ(a.model->WriteMetadata(Packet("5", "Blue", 1), 0), kMetadataNotWritten);
    EXPECT_EQ(gPlant.planted > 0, true) << "the link was planted";
    EXPECT_TRUE(Slurp(gPlant.other) == theirs) << "the other folder's photo is untouched";
    EXPECT_TRUE(Slurp(gPlant.listed + ".moved") == mine) << "the photo moved aside is untouched";
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the other photo as a regular
    // file.
    ASSERT_EQ(::lstat(gPlant.listed.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(Hidden(folder.Path()), 0) << "no temporary left";
    // Counted separately because a write that followed the link could have put its temporary
    // beside the other photo, where the count above does not look.
    EXPECT_EQ(Hidden(elsewhere), 0) << "no temporary left";
  }
}

TEST_F(WriteMetadataTest, AHandlersOwnWriteAndItsCancel) {
  const std::string path = folder.Touch("page.dir");
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(path);
  DirectHandler cancels(DirectHandler::kCancels), fails(DirectHandler::kFails),
      writes(DirectHandler::kWrites);

  // Sets the handler by hand, so the tests below depend on how it behaves and not on what the file
  // is.
  a.model->SetFileFormat(&cancels, true, Velmira::kRawNone);
  ASSERT_TRUE(a.element->GetItemContentInfoset()->CanSetXmp());
  const std::string immediate = FileSystemWriteMetadataCookie(a.element->GetImmediateInfoset());
  const std::string content = FileSystemWriteMetadataCookie(a.element->GetItemContentInfoset());
  // The user's cancel reaches the write job; nothing is stamped anew.
  EXPECT_THROW(a.model->WriteMetadata(Packet("2", "", 1), 0), Tarvo::CAbort);
  EXPECT_EQ(cancels.writes, 1);
  EXPECT_EQ(FileSystemWriteMetadataCookie(a.element->GetImmediateInfoset()), immediate);
  EXPECT_EQ(FileSystemWriteMetadataCookie(a.element->GetItemContentInfoset()), content);
  EXPECT_NE(a.element->GetMetadataInfoset()->GetStatus(), 4);

  a.model->SetFileFormat(&fails, true, Velmira::kRawNone);
  // The handler returned -1; the caller sees 12, the same answer as for a failed write step in a
  // JPEG.
  EXPECT_EQ(a.model->WriteMetadata(Packet("2", "", 1), 0), 12);
  EXPECT_NE(a.element->GetMetadataInfoset()->GetStatus(), 4);

  a.model->SetFileFormat(&writes, true, Velmira::kRawNone);
  // The last argument is 1 here, and the check below expects it to reach the handler as its append
  // flag.
  EXPECT_EQ(a.model->WriteMetadata(Packet("2", "", 1), 1), 1);
  EXPECT_TRUE(writes.appended);
  EXPECT_EQ(writes.rating, "2");
  EXPECT_EQ(a.element->GetMetadataInfoset()->GetStatus(), 4);
  // Still the single byte Touch wrote: the handler just notes the rating, and the model must not
  // write the file on top of the handler's own write.
  EXPECT_EQ(Slurp(path), "x");
}

TEST_F(WriteMetadataTest, RawsAndSidecarFilesWriteTheSidecarOfTheirBaseName) {
  // A dot in a folder's name is no extension.
  const std::string shots = folder.Make("shots.2009");
  const std::string raw = shots + "/IMG_1.cr2";
  std::ofstream(raw, std::ios::binary) << "raw sensor data";
  std::unique_ptr<Velmira::GloamFormat> converter(new Velmira::GloamFormat());
  // Installed before the raw file is opened and handed to the model as its handler, so both refer
  // to the same converter.
  Velmira::GloamFormat::SetInstance(converter.get());
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(raw);
  a.model->SetFileFormat(converter.get(), true, Velmira::kRawFile);
  a.model->EnableSidecarXmp();
  ASSERT_TRUE(a.element->GetItemContentInfoset()->CanSetXmp());

  // The converter's settings changed since the metadata was read: the
  // write would lose them.
  a.model->StoreMetadata(Packet("1", "", 1), C("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_EQ(a.model->WriteMetadata(Packet("5", "Green", 1), 0), 12);
  // The refusal must come before the sidecar is created; an empty or half-written one would be
  // read as the raw's metadata later.
  EXPECT_FALSE(stdfs::exists(shots + "/IMG_1.xmp"));

  // Read with the settings the converter reports now (none: no converter
  // is running here).
  a.model->StoreMetadata(Packet("1", "", 1), CString());
  EXPECT_EQ(a.model->WriteMetadata(Packet("5", "Green", 1), 0), 1);
  EXPECT_EQ(Slurp(raw), "raw sensor data");
  ASSERT_TRUE(stdfs::exists(shots + "/IMG_1.xmp"));
  // Cutting the path at the folder's dot would give shots.xmp beside the folder instead of
  // IMG_1.xmp inside it.
  EXPECT_FALSE(stdfs::exists(folder.Path() + "/shots.xmp"));
  const std::string packet = Slurp(shots + "/IMG_1.xmp");
  SXMPMeta sidecar(packet.c_str(), static_cast<unsigned>(packet.size()));
  std::string rating;
  ASSERT_TRUE(sidecar.GetProperty(kXMP_NS_XMP, "Rating", &rating, nullptr));
  EXPECT_EQ(rating, "5");
  Velmira::GloamFormat::SetInstance(nullptr);

  // A file whose handler cannot hold XMP, opened for sidecar XMP.
  const std::string picture = folder.Touch("scan.pcx");
  FileSystemWriteMetadataItem b = FileSystemWriteMetadataOpen(picture);
  DirectHandler plain(DirectHandler::kNoDirectWrite);
  b.model->SetFileFormat(&plain, true, Velmira::kRawNone);
  // First without sidecar XMP: the handler denies direct writing, so there is nowhere to put the
  // packet. The same packet is accepted once EnableSidecarXmp has been called.
  EXPECT_EQ(b.model->WriteMetadata(Packet("2", "", 1), 0), 17);
  b.model->EnableSidecarXmp();
  EXPECT_EQ(b.model->WriteMetadata(Packet("2", "", 1), 0), 1);
  EXPECT_EQ(Slurp(picture), "x");
  EXPECT_TRUE(stdfs::exists(folder.Path() + "/scan.xmp"));
  EXPECT_EQ(Hidden(folder.Path()), 0);
}

TEST_F(WriteMetadataTest, APNGTakesItsXMPItselfAndReadsItBackFromAFreshStart) {
  const std::string png = folder.Path() + "/drawing.png";
  ASSERT_EQ(std::system(("convert -size 8x6 xc:red '" + png + "'").c_str()), 0);
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(png);
  DirectHandler plain(DirectHandler::kNoDirectWrite);
  a.model->SetFileFormat(&plain, true, Velmira::kRawNone);
  // The same setup as for scan.pcx above, a handler without direct writing and sidecar XMP
  // enabled, but here the PNG must take the packet into the file.
  a.model->EnableSidecarXmp();
  ASSERT_TRUE(a.element->GetItemContentInfoset()->CanSetXmp());
  ASSERT_EQ(a.model->WriteMetadata(Packet("4", "Red", 1), 0), 1);
  EXPECT_FALSE(stdfs::exists(folder.Path() + "/drawing.xmp")) << "a sidecar no reader looks at";
  // What a start with a fresh cache reads of the file.
  TXMPMeta<std::string> read;
  // Reads from the path alone, without the model or element, so values remembered in memory cannot
  // make this pass.
  ASSERT_EQ(Velmira::ExtractXMPFromFile(&plain, ZFileSpec(C(png)), read, true),
            Velmira::kXMPWritable);
  std::string rating;
  EXPECT_TRUE(read.GetProperty(kXMP_NS_XMP, "Rating", &rating, nullptr));
  EXPECT_EQ(rating, "4");
  // Adding the packet changes the file's bytes, so another program has to confirm that it is still
  // a picture.
  EXPECT_EQ(std::system(("identify -quiet '" + png + "' > /dev/null").c_str()), 0) << "the PNG still reads";
  EXPECT_EQ(Hidden(folder.Path()), 0);
}

/// A store that notes, when a record forgets its metadata cookies, what
/// the file's sidecar then holds.
class ForgettingStore : public test::MemoryStore {
public:
  // Reads the sidecar at the moment of the call, which is how the test can tell whether forgetting
  // came before or after the write. The ids and contents are appended together, so equal positions
  // belong to the same call.
  bool ForgetMetadataCookies(const PersistentRecord& element) override {
    forgotten.push_back(element.GetRecordId());
    sidecarThen.push_back(Slurp(sidecar));
    return true;
  }
  std::string sidecar;
  std::vector<int32_t> forgotten;
  std::vector<std::string> sidecarThen;
};

TEST_F(WriteMetadataTest, ARecordForgetsItsMetadataCookiesBeforeTheWriteAndNeverTrustsThemAfterAnEnd) {
  // A raw's values live in its sidecar: the raw itself does not change,
  // so its stored record looks current at the next start. Should the
  // process end after the sidecar is written but before the record takes
  // the new values, the record must not keep cookies that vouch for the
  // old ones.
  const std::string raw = folder.Path() + "/IMG_2.cr2";
  std::ofstream(raw, std::ios::binary) << "raw sensor data";
  std::unique_ptr<Velmira::GloamFormat> converter(new Velmira::GloamFormat());
  Velmira::GloamFormat::SetInstance(converter.get());
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(raw);
  a.model->SetFileFormat(converter.get(), true, Velmira::kRawFile);
  a.model->EnableSidecarXmp();
  a.model->StoreMetadata(Packet("1", "", 1), CString());
  ForgettingStore store;
  // Set before the store is installed, because the store reads this path as soon as a record
  // forgets its cookies.
  store.sidecar = folder.Path() + "/IMG_2.xmp";
  SetNodeStore(&store);
  // Declared after the store and so destroyed before it: the global pointer is cleared while the
  // store still exists, even when an ASSERT ends the test early.
  struct Restore {
    ~Restore() { SetNodeStore(nullptr); }
  } restore;

  // Without a record nothing is asked of the store.
  ASSERT_EQ(a.model->WriteMetadata(Packet("3", "", 1), 0), 1);
  EXPECT_TRUE(store.forgotten.empty());
  // From here on the element has a stored record, so the next write has cookies to forget.
  a.element->SetRecordId(41);
  ASSERT_EQ(a.model->WriteMetadata(Packet("5", "", 1), 0), 1);
  ASSERT_EQ(store.forgotten, std::vector<int32_t>{41});
  auto rating = [](const std::string& packet) {
    std::string value;
    SXMPMeta meta(packet.c_str(), static_cast<unsigned>(packet.size()));
    meta.GetProperty(kXMP_NS_XMP, "Rating", &value, nullptr);
    return value;
  };
  // Rating 3 at the time of the call and 5 afterwards prove the order: cookies first, sidecar
  // second. The other way round, an end between the two would leave old values with cookies that
  // still vouch for them.
  EXPECT_EQ(rating(store.sidecarThen[0]), "3") << "forgotten before the sidecar took the new rating";
  EXPECT_EQ(rating(Slurp(store.sidecar)), "5");
  // A write that is refused forgets nothing it would not change.
  ::chmod(store.sidecar.c_str(), 0444);
  ::chmod(raw.c_str(), 0444);
  // Both the sidecar and the raw are read-only here. The answer is not checked, just that the
  // store was not asked a second time.
  a.model->WriteMetadata(Packet("2", "", 1), 0);
  EXPECT_EQ(store.forgotten.size(), 1u);
  ::chmod(raw.c_str(), 0644);
  ::chmod(store.sidecar.c_str(), 0644);
}

} // namespace

// Called between the steps that bring a written file's element up to date.
extern void (*gWrittenElementStepHook)();

namespace {

/// The row a node store keeps of one file, as far as a next start judges
/// the file's rating by it. Once `landing` reaches 0 no write lands any
/// more, as when the process was killed.
class KilledRowStore : public test::MemoryStore {
public:
  // Three groups matter: size, inode and times say which file the row describes, the cookies say
  // whether its values may be believed, and the ratings are those values. A kill can leave the
  // groups out of step with each other.
  struct Row {
    uint64_t size = 0, inode = 0, changeTime = 0;
    uint32_t nanoseconds = 0;
    int32_t rating = 0;
    std::string quickCookie, metadataCookie, metadataRating;
  } row;
  /// Writes that still land after the next forgotten cookies; -1 all.
  int afterForget = -1;
  // Counts down with each write that lands: 2 lets two writes through, reaches 0 and drops the
  // third. A value of -1 is not counted down, so nothing is dropped.
  int landing = -1;
  int written = 0; // since the cookies were forgotten

  bool ForgetMetadataCookies(const PersistentRecord&) override {
    // Clears the cookies and leaves the ratings, so the row may hold an old rating as long as
    // nothing vouches for it. Forgetting is not counted and takes effect even when landing is 0.
    row.quickCookie.clear();
    row.metadataCookie.clear();
    // Starts the countdown at the moment the cookies are forgotten and resets afterForget to -1,
    // so a count set by the test applies to one write.
    landing = std::exchange(afterForget, -1);
    written = 0;
    return true;
  }
  // Returns true even when the write is dropped, here and in the methods below. A reported failure
  // could make the caller act on it, which a killed process could not do.
  bool UpdateRecord(const PersistentRecord& e) override {
    if (Lands()) {
      row.size = e.GetSize();
      row.inode = e.GetInode();
      row.nanoseconds = e.GetModifiedNanoseconds();
      row.changeTime = e.GetChangeTime();
    }
    return true;
  }
  bool UpdateMetadata(const PersistentRecord& e) override {
    if (Lands()) {
      row.metadataCookie = S(e.GetMetadataCookie());
      const auto metadata = e.GetMetadata();
      row.metadataRating = metadata ? S(metadata->GetProperty(kXMP_NS_XMP, "Rating")) : "";
    }
    return true;
  }
  bool UpdateQuickMetadata(const PersistentRecord& e) override {
    if (Lands()) {
      row.rating = e.GetRating();
      row.quickCookie = S(e.GetQuickMetadataCookie());
    }
    return true;
  }
  // Stores the cookie without the rating. This is the dangerous write: with the new cookie stored
  // and the rating not yet, the row would vouch for the old rating.
  bool UpdateCookies(const PersistentRecord& e) override {
    if (Lands())
      row.quickCookie = S(e.GetQuickMetadataCookie());
    return true;
  }
  // The row keeps nothing of item content or renditions, but these writes still use up the
  // countdown, so a kill can also fall on one of them.
  bool UpdateItemContent(const PersistentRecord&) override { return Lands(), true; }
  bool UpdateThumbnail(const PersistentRecord&) override { return Lands(), true; }
  bool UpdatePreview(const PersistentRecord&) override { return Lands(), true; }
  bool UpdateFullsize(const PersistentRecord&) override { return Lands(), true; }

private:
  bool Lands() {
    ++written;
    if (landing == 0)
      return false;
    if (landing > 0)
      --landing;
    return true;
  }
};

TEST_F(WriteMetadataTest, AKillAtAnyPointOfTheRecordsWriteNeverLeavesTheOldRatingTrusted) {
  // The store-update job may run while the file is written or at any
  // step of bringing the element up to date after it, once or at every
  // step, and the process may be killed after any of its writes. Whatever
  // the record then holds, a record that matches the new file by size,
  // inode and times holds the new values or no cookie that vouches for
  // the old. A raw's values live in its sidecar: the raw itself, and so
  // its record's identity, stays as it was.
  if (!HaveTools())
    GTEST_SKIP() << "cjpeg, jpegtran or exiftool not installed";
  // Made once and copied for each case, which spares running cjpeg again for every kill point.
  const std::string original = folder.Path() + "/original.jpg";
  MakeJPEG(original);
  std::unique_ptr<Velmira::GloamFormat> converter(new Velmira::GloamFormat());
  Velmira::GloamFormat::SetInstance(converter.get());
  KelvraController controller{1};
  KilledRowStore store;
  SetNodeStore(&store);
  SetKelvraController(&controller);
  // Both hooks take lambdas without captures, and those can still reach a static. Each case puts
  // its own function in here.
  static std::function<void()> atStep;
  struct Restore {
    KelvraController& controller;
    ~Restore() {
      // The hooks go before atStep is emptied, since calling an empty std::function throws. Queued
      // jobs are cancelled while the controller and the store are still set, and this struct is
      // declared after both, so it runs before they are destroyed.
      gWrittenElementStepHook = nullptr;
      gFileWrittenHook = nullptr;
      atStep = nullptr;
      CancelQueuedJobs(*controller.GetStoreUpdateManager());
      SetKelvraController(nullptr);
      SetNodeStore(nullptr);
    }
  } restore{controller};
  gWrittenElementStepHook = [] { atStep(); };
  gFileWrittenHook = [](const std::string&) { atStep(); };
  // Runs the queued store jobs on the test's own thread until none is left, so where a job falls
  // within the write is chosen by the test and not by timing.
  const auto runJobs = [&controller] {
    while (ManagedJobRef job = controller.GetStoreUpdateManager()->GetNextJob())
      job->Run();
  };

  int cases = 0, trustedNew = 0;
  for (const auto& [raw, everyStep] : std::vector<std::pair<bool, bool>>{
           {false, false}, {false, true}, {true, false}, {true, true}}) {
    // Moves the job to a later step each round. When no step with this number comes up, the write
    // has fewer steps than that and the loop ends.
    for (int at = 0;; ++at) {
      bool reached = false;
      // Moves the kill one store write later each round, until a write finishes with some of its
      // count left. If three writes follow the forgetting, landing 3 ends at 0 and counts as
      // killed, while landing 4 ends at 1 and is the last round.
      for (int landing = 0;; ++landing) {
        const std::string path =
            folder.Path() + "/IMG_" + std::to_string(++cases) + (raw ? ".cr2" : ".jpg");
        if (raw)
          std::ofstream(path, std::ios::binary) << "raw sensor data";
        else
          stdfs::copy_file(original, path);
        FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(path);
        if (raw) {
          a.model->SetFileFormat(converter.get(), true, Velmira::kRawFile);
          a.model->EnableSidecarXmp();
          a.model->StoreMetadata(Packet("0", "", 1), CString());
        } else {
          a.model->SetFileFormat(Velmira::FBJPEGFormat::Instance().get(), true, Velmira::kRawNone);
        }
        // Without a record id the store would not be asked to forget anything, and the countdown
        // would not start.
        a.element->SetRecordId(7);
        store.row = {};
        // The hooks fire during the first write too, so they need something to call that does
        // nothing.
        atStep = [] {};
        // Gives the row an old rating of 1 with cookies that vouch for it. Its call to forget also
        // sets landing back to -1, so a kill left over from the round before does not cut this
        // write short.
        ASSERT_EQ(a.model->WriteMetadata(Packet("1", "Red", 1), 0), 1);
        runJobs();
        ASSERT_EQ(store.row.rating, 1) << "the first write is stored whole";
        ASSERT_FALSE(store.row.quickCookie.empty());

        int step = 0;
        // With at = 2 the jobs run at step 2 alone, or at steps 0, 1 and 2 when everyStep is set.
        // reached stays true once any round of this position has come that far.
        atStep = [&] {
          if (step == at || (everyStep && step < at))
            runJobs();
          reached = reached || step == at;
          ++step;
        };
        // A mark still waiting from before: the job that writes it may run
        // while the file is written.
        a.element->MarkDirty(kDirtyCookies);
        // Set after the first write was stored, so the kill falls in the second write.
        store.afterForget = landing;
        ASSERT_EQ(a.model->WriteMetadata(Packet("5", "Green", 1), 0), 1);
        runJobs(); // what the job thread would write next, until the kill
        // Copied here, so nothing that happens after the kill can change what the next start is
        // given to judge.
        const KilledRowStore::Row row = store.row;
        const bool whole = store.landing != 0;

        // The next start: the file as it is, judged by the record.
        FileSystemWriteMetadataItem next;
        // A new model that shares nothing in memory with the one that wrote, as after a restart.
        // It gets no element, since the checks below ask the model alone.
        next.model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        uint64_t inode = 0, changeTime = 0;
        uint32_t nanoseconds = 0;
        ASSERT_TRUE(next.model->GetItemMarks(inode, nanoseconds, changeTime));
        // The row describes the file as it is now when all four marks agree. A raw keeps its marks
        // through the write, so even the old row matches and just the missing cookies protect
        // against its rating.
        const bool claimsFile = row.size == uint64_t(st.st_size) && row.inode == inode &&
                                row.nanoseconds == nanoseconds && row.changeTime == changeTime;
        const std::string where = std::string(raw ? "raw, " : "JPEG, ") +
                                  (everyStep ? "job at every step up to " : "job at step ") +
                                  std::to_string(at) + ", killed after " + std::to_string(landing) +
                                  " writes";
        // A row that does not match is left out here, because a next start would see that the file
        // has changed since.
        if (claimsFile) {
          EXPECT_TRUE(row.quickCookie.empty() || row.rating == 5) << where;
          EXPECT_TRUE(row.metadataCookie.empty() || row.metadataRating == "5") << where;
        }
        StoredItemMarks stored;
        stored.size = row.size;
        stored.inode = row.inode;
        stored.modifiedNanoseconds = row.nanoseconds;
        stored.changeTime = row.changeTime;
        // The row's marks are handed over before the cookies are judged and withdrawn after, so
        // both judgements below are made against this row.
        next.model->BeginStoredRecordCheck(stored);
        const auto judged = [&](int32_t kind, const std::string& cookie) {
          return next.model->GetCacheStatus(kind, CString(), CString(), C(cookie), 2);
        };
        // Kind 13 is judged by the quick-metadata cookie and kind 10 by the metadata cookie. A
        // good status means the row's value would be shown without reading the file again, so it
        // has to be the new one.
        if (judged(13, row.quickCookie) == kStatusGood) {
          EXPECT_EQ(row.rating, 5) << where;
          ++trustedNew;
        }
        if (judged(10, row.metadataCookie) == kStatusGood)
          EXPECT_EQ(row.metadataRating, "5") << where;
        next.model->EndStoredRecordCheck();
        stdfs::remove(path);
        // A JPEG has no sidecar, and remove just returns false for a missing path.
        stdfs::remove(stdfs::path(path).replace_extension(".xmp"));
        // Nothing was dropped in this round, so the row must match the file and hold the new
        // rating, not merely avoid vouching for the old one.
        if (whole) {
          EXPECT_TRUE(claimsFile) << where << ": the whole write is stored";
          EXPECT_EQ(row.rating, 5) << where;
          break;
        }
      }
      if (!reached)
        break;
    }
  }
  // Most checks above depend on a condition. A row that was never judged good would pass them
  // without testing anything, so at least one good verdict is required.
  EXPECT_GT(trustedNew, 0) << "a record written whole is trusted at the next start";
}

TEST_F(WriteMetadataTest, ItemsGoToTheTrash) {
  const std::string file = folder.Touch("old.jpg");
  const std::string sub = folder.Make("old folder");
  folder.Touch("old folder/inside.jpg");
  FileSystemWriteMetadataItem a = FileSystemWriteMetadataOpen(file), b = FileSystemWriteMetadataOpen(sub);
  CString error;
  EXPECT_TRUE(a.model->MoveToTrash(error));
  EXPECT_FALSE(stdfs::exists(file));
  // The file is gone after the first move, so a second try must report failure instead of claiming
  // success.
  EXPECT_FALSE(a.model->MoveToTrash(error)) << "missing";
  // The folder still holds a photo, so the move has to take a folder with its contents and not
  // just an empty one.
  EXPECT_TRUE(b.model->MoveToTrash(error));
  EXPECT_FALSE(stdfs::exists(sub));
}

TEST(RestampCookies, TheFirstFieldTakesTheNewStamp) {
  const struct {
    CString (*restamp)(const CString&, const CString&);
    const char* cookie;
    const char* expected;
  } cases[] = {
      {RestampRenditionCookie, "100:77:5:0", "200:77:5:0"},
      {RestampRenditionCookie, "100:77:5:ab:cd", "200:77:5:ab:cd"},
      {RestampRenditionCookie, "100:77:5", ""},
      {RestampTwoPartCookie, "100:0", "200:0"},
      {RestampTwoPartCookie, "100:D1GEST", "200:D1GEST"},
      {RestampTwoPartCookie, "100:1:2", ""},
      {RestampTwoPartCookie, "100", ""},
      {RestampThreePartCookie, "100:77:1", "200:77:1"},
      {RestampThreePartCookie, "100:77", ""},
      {RestampThreePartCookie, "100:77:1:0", ""},
      {RestampThreePartCookie, "", ""},
  };
  // The number of fields decides. A rendition cookie needs at least four, so 100:77:5 gives an
  // empty string while 100:77:5:ab:cd keeps its tail; the other two need exactly two and exactly
  // three.
  for (const auto& c : cases)
    EXPECT_EQ(S(c.restamp(C(c.cookie), C("200"))), c.expected) << c.cookie;
}

TEST_F(WriteMetadataTest, AWriteJobStampsThePacketAndWritesThroughTheNodesModel) {
  const std::string path = folder.Touch("page.dir");
  KelvraNodeRef file = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(file);
  // The cast gives null for a node with another kind of model, which the assertion below catches
  // before the handler is set.
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(file->GetModel());
  ASSERT_TRUE(model);
  DirectHandler writes(DirectHandler::kWrites);
  model->SetFileFormat(&writes, true, Velmira::kRawNone);

  auto packet = boost::make_shared<MutableMetadata>(Packet("4", "", 1));
  // Nodes and packets are given as two lists, here one of each. The job is run directly below, so
  // no job manager is needed.
  ManagedJobRef job(new MetadataWriteJob({file}, {packet}, nullptr, true));
  job->Run();
  EXPECT_EQ(writes.writes, 1);
  EXPECT_EQ(writes.rating, "4");
  std::string date;
  // The date is read from the packet passed in, which shows that the job stamps that object
  // itself. Its value depends on when the test runs, so the test just asks that it is there and
  // not empty.
  EXPECT_TRUE(packet->GetXMP().GetProperty(kXMP_NS_XMP, "MetadataDate", &date, nullptr));
  EXPECT_FALSE(date.empty());
}

} // namespace
} // namespace KelvraCore
