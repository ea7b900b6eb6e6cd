//===- core/fs/tests/FileSystemExtensionTests.cpp --------------===//

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/ComputerModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/NodeAccess.h"
#include "core/cache/FileSystemCalls.h"
#include "formats/handlers/FBFileFormat.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

/// The extension registered for the test, removed again.
class FileSystemExtensionTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    extension = FileSystemExtension::Instance();
    ASSERT_TRUE(extension);
  }
  void TearDown() override {
    extension.reset();
    UnregisterFileSystemExtension();
    EXPECT_FALSE(FileSystemExtension::Instance());
    EXPECT_FALSE(FindExtensionHandler(C("/")));
  }
  std::string Uri(const std::string& text) { return S(extension->GetKelvraUriForPath(C(text))); }

  boost::shared_ptr<FileSystemExtension> extension;
};

TEST_F(FileSystemExtensionTest, RegistersOnceWithTheEmptyPrefix) {
  RegisterFileSystemExtension();
  EXPECT_EQ(FileSystemExtension::Instance(), extension);
  EXPECT_EQ(GetExtensionHandlers().size(), 1u);
  EXPECT_EQ(S(extension->GetName()), "fileSystem");
  for (const char* uri : {"", "http://x", "kelvra:fs:file:///"})
    EXPECT_EQ(FindExtensionHandler(C(uri)), extension) << uri;
  EXPECT_EQ(FindExtensionHandlerByName(C("fileSystem")), extension);
  EXPECT_FALSE(FindExtensionHandlerByName(C("FileSystem")));
}

// An extension released after a new one took the empty prefix leaves that
// prefix alone.
TEST_F(FileSystemExtensionTest, AnOldExtensionLetGoLateLeavesTheNewOnesPrefix) {
  boost::shared_ptr<FileSystemExtension> old = extension;
  extension.reset();
  UnregisterFileSystemExtension();
  RegisterFileSystemExtension();
  extension = FileSystemExtension::Instance();
  ASSERT_NE(extension, old);
  old.reset();
  EXPECT_EQ(FindExtensionHandler(C("/x")), extension);
  EXPECT_EQ(extension->GetPrefixes().size(), 1u);
}

TEST_F(FileSystemExtensionTest, PathsAndUrlsBecomeOneCanonicalUri) {
  const std::string home = TestHome();
  const std::pair<std::string, std::string> cases[] = {
      {"/", "kelvra:fs:file:///"},
      {"/tmp/a b/", "kelvra:fs:file:///tmp/a%20b"},
      {"/tmp/a b", "kelvra:fs:file:///tmp/a%20b"},
      {"file:///tmp/x/", "kelvra:fs:file:///tmp/x"},
      {"file:///", "kelvra:fs:file:///"},
      {"kelvra:fs:file:///", "kelvra:fs:file:///"},
      {"kelvra:fs:file:///tmp/", "kelvra:fs:file:///tmp"},
      {"rel/x", ""},
      {"", ""},
      {"kelvra:special:computer", "kelvra:special:computer"},
      {"kelvra:special:Home", ""},
      {"kelvra:special:nothing", ""},
      {"kelvra:special:home", "kelvra:fs:file://" + home},
      {"kelvra:special:querySession=7&target=kelvra%3Afs%3Afile%3A%2F%2F%2Ftmp",
       "kelvra:special:querySession=7&target=kelvra%3Afs%3Afile%3A%2F%2F%2Ftmp"},
  };
  for (const auto& [text, uri] : cases)
    EXPECT_EQ(Uri(text), uri) << text;
}

TEST_F(FileSystemExtensionTest, WellKnownLocationsLiveInTheUsersFolders) {
  const std::string home = TestHome();
  // The table keeps the folders' URIs as their paths end, in "/";
  // GetKelvraUriForPath takes it off.
  EXPECT_EQ(S(GetWellKnownLocationUri(5)), "kelvra:fs:file://" + home + "/");
  EXPECT_EQ(S(GetWellKnownLocationUri(1)), "kelvra:fs:file://" + home + "/Desktop/");
  EXPECT_EQ(S(GetWellKnownLocationUri(2)), "kelvra:fs:file://" + home + "/Documents/");
  EXPECT_EQ(S(GetWellKnownLocationUri(4)), "kelvra:fs:file://" + home + "/Pictures/");
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Pictures"));
  EXPECT_EQ(S(GetWellKnownLocationUri(3)), "kelvra:special:computer");
  for (int32_t location : {0, 6, -1})
    EXPECT_TRUE(GetWellKnownLocationUri(location).IsEmpty()) << location;
  EXPECT_TRUE(IsComputerUri(C("kelvra:special:computer/x")));
  EXPECT_FALSE(IsComputerUri(C("kelvra:special:Computer")));

  EXPECT_FALSE(FileSystemModel::MakeWellKnownModel(0));
  EXPECT_FALSE(FileSystemModel::MakeWellKnownModel(6));
  ExtensionModelRef computer = FileSystemModel::MakeWellKnownModel(3);
  EXPECT_TRUE(boost::dynamic_pointer_cast<ComputerModel>(computer));
  auto pictures = boost::dynamic_pointer_cast<FileSystemModel>(
      extension->MakeModel(C("kelvra:special:pictures")));
  ASSERT_TRUE(pictures);
  EXPECT_EQ(pictures->GetLocationId(), 4);
  EXPECT_EQ(S(pictures->GetFullPath()), home + "/Pictures");
  EXPECT_EQ(S(pictures->GetURI()), "kelvra:fs:file://" + home + "/Pictures/");
  EXPECT_EQ(pictures->GetHandler(), extension);
}

// The node layer, below the extension, asks it through the calls that the
// registration installs.
TEST_F(FileSystemExtensionTest, TheNodeLayerAsksTheRegisteredExtension) {
  for (int32_t location : {1, 3, 5})
    EXPECT_EQ(S(WellKnownLocationNodeUri(location)), S(GetWellKnownLocationUri(location)));
  Velmira::FBFileFormat* unknown = Velmira::FBUnknownFileFormat::Instance().get();
  const std::pair<const char*, uint32_t> files[] = {
      {"/tmp/clip.mov", 2}, {"/tmp/trailer.vmv", 5}, {"/tmp/page.pdf", 1}};
  for (const auto& [path, media] : files)
    EXPECT_EQ(DynamicMediaTypeOfFile(ZFileSpec(C(path)), unknown, nullptr), media) << path;

  // Of its models: the item's path, and cookies of a copied file.
  TempFolder folder;
  const std::string file = folder.Touch("a.jpg");
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(
      extension->MakeModel(extension->GetKelvraUriForPath(C(file))));
  ASSERT_TRUE(model);
  EXPECT_EQ(S(FileSystemItemPath(*model)), file);
  const std::string stamp = S(model->GetStamp());
  const std::pair<std::string, std::string> cookies[] = {
      {"", ""},
      {"Imported", "Imported"},
      {stamp + ":77:1", stamp + ":77:1"},
      {"12:77:1", stamp + ":77:1"},
      {":0", stamp + ":0"},
  };
  for (const auto& [cookie, rebased] : cookies)
    EXPECT_EQ(S(RebaseFileSystemCookie(*model, C(cookie))), rebased) << cookie;

  UnregisterFileSystemExtension();
  EXPECT_TRUE(WellKnownLocationNodeUri(5).IsEmpty());
  EXPECT_EQ(DynamicMediaTypeOfFile(ZFileSpec(C("/tmp/clip.mov")), unknown, nullptr), 0u);
  EXPECT_TRUE(FileSystemItemPath(*model).IsEmpty());
  EXPECT_EQ(S(RebaseFileSystemCookie(*model, C("12:77:1"))), "12:77:1");
}

TEST_F(FileSystemExtensionTest, ModelsAreMadeOnlyForWhatExists) {
  TempFolder folder;
  folder.Make("a b");
  const std::string path = folder.Path() + "/a b";
  const CString uri = extension->GetKelvraUriForPath(C(path + "/"));
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(extension->MakeModel(uri));
  ASSERT_TRUE(model);
  EXPECT_EQ(S(model->GetURI()), S(uri));
  EXPECT_EQ(S(model->GetFullPath()), path);
  EXPECT_EQ(S(model->GetPhysicalFileName()), "a b");
  EXPECT_EQ(S(model->GetParent()), S(extension->GetKelvraUriForPath(C(folder.Path()))));
  EXPECT_TRUE(model->Exists());
  EXPECT_TRUE(extension->MakeModel(C("file://" + folder.Path())));

  for (const std::string& none :
       {"kelvra:fs:file://" + folder.Path() + "/missing", "file://" + folder.Path() + "/missing",
        std::string("kelvra:special:querySession="), std::string("kelvra:special:querySession=7"),
        std::string("kelvra:special:Desktop"), std::string("http://x/"), std::string("/tmp"),
        std::string("")})
    EXPECT_FALSE(extension->MakeModel(C(none))) << none;

  // A model's cached path with "/.." in it is not trusted.
  folder.Make("b");
  auto fromDots =
      boost::make_shared<FileSystemModel>(ZFileSpec(C(folder.Path() + "/a b/../b")), URL(), 0);
  EXPECT_EQ(S(fromDots->GetFullPath()), folder.Path() + "/b");
  EXPECT_EQ(S(fromDots->GetURI()), S(extension->GetKelvraUriForPath(C(folder.Path() + "/b"))));
}

TEST_F(FileSystemExtensionTest, SidecarsAreFoundBesideEachNode) {
  // Stand-in nodes: the handle points at the node's path.
  NodeAccess access;
  access.getNode = [](const CString& path) {
    auto owner = boost::make_shared<std::string>(S(path));
    return KelvraNodeRef(owner, reinterpret_cast<KelvraNode*>(owner.get()));
  };
  access.getFilePath = [](const KelvraNodeRef& node) {
    return C(*reinterpret_cast<const std::string*>(node.get()));
  };
  access.getPhysicalFileName = [](const KelvraNodeRef& node) {
    const std::string& path = *reinterpret_cast<const std::string*>(node.get());
    return C(path.substr(path.find_last_of('/') + 1));
  };
  access.getURI = [](const KelvraNodeRef& node) {
    return MakeFileSystemUri(C(*reinterpret_cast<const std::string*>(node.get())));
  };
  SetNodeAccess(access);

  TempFolder folder;
  KelvraNodeRef photo = access.getNode(C(folder.Touch("IMG 1.JPG")));
  KelvraNodeRef lone = access.getNode(C(folder.Touch("lone.jpg")));
  folder.Touch("IMG 1.xmp");
  folder.Touch("lone.jpg.xmp");
  NodeList nodes{photo, lone};
  SidecarMapRef map = extension->GetSidecars(nodes, {C("xmp"), C("thm")});
  SetNodeAccess(NodeAccess());
  ASSERT_TRUE(map);
  ASSERT_EQ(map->size(), 1u);
  ASSERT_EQ(map->count(photo), 1u);
  EXPECT_EQ((*map)[photo],
            std::vector<CString>{MakeFileSystemUri(C(folder.Path() + "/IMG 1.xmp"))});

  // Without node access nothing is found, but a map is made.
  map = extension->GetSidecars(nodes, {C("xmp")});
  ResetNodeAccess();
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->empty());
}

TEST_F(FileSystemExtensionTest, OperatorsAreMadeByTheirFactories) {
  NodeList nodes(2);
  EXPECT_FALSE(extension->MoveToTrash(nodes, CallbackRef(), 0, false, CString()))
      << "trashing comes from the installed maker";
  EXPECT_FALSE(extension->Duplicate(nodes, CallbackRef(), 0, false, CString()))
      << "duplicating comes from the installed maker";
  EXPECT_FALSE(extension->Rotate(nodes, CallbackRef(), 90, 0, false, CString()));
  EXPECT_FALSE(extension->AcquirePhysicalFiles(nodes, CallbackRef(), 0, false, CString(), true));
}

} // namespace
} // namespace KelvraCore
