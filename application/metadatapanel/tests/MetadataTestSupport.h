//===- application/metadatapanel/tests/MetadataTestSupport.h --------------===//
//
// Real JPEGs whose metadata exiftool wrote, and file-system nodes over them
// whose item infosets are computed and whose metadata infoset holds what
// exiftool reads back as the file's XMP (the extraction jobs do not run in
// these tests).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_TESTS_METADATATESTSUPPORT_H
#define APPLICATION_METADATAPANEL_TESTS_METADATATESTSUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "application/browser/tests/BrowserTestSupport.h"

#include "core/extensions/ExtensionModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "Exiftool.h"

namespace KelvraUI::testing {

inline std::string RunShell(const std::string& command) {
  return kelvra_testing::ShellOutput(command, kelvra_testing::ErrTo::Discard);
}

inline bool HaveJPEGTools() {
  return std::system("command -v cjpeg >/dev/null && command -v exiftool >/dev/null") == 0;
}

/// A small JPEG made by cjpeg, then tagged by exiftool with the arguments
/// (for instance "-XMP-photoshop:Headline=Harbour").
inline void MakeTaggedJPEG(const std::string& path, const std::string& exiftoolArguments) {
  const std::string ppm = path + ".ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n48 32\n255\n";
    for (int i = 0; i < 48 * 32 * 3; ++i)
      out.put(static_cast<char>(i * 7));
  }
  ASSERT_EQ(std::system(("cjpeg -quality 85 '" + ppm + "' > '" + path + "'").c_str()), 0);
  std::filesystem::remove(ppm);
  if (!exiftoolArguments.empty())
    ASSERT_EQ(kelvra_testing::System("exiftool -q -overwrite_original " + exiftoolArguments + " '" + path + "'"), 0);
}

/// One tag as exiftool reads it back ("-XMP-dc:Description").
inline std::string ReadTag(const std::string& path, const std::string& tag) {
  std::string out = RunShell("exiftool -s3 " + tag + " '" + path + "'");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

/// The node of the file with its item infosets computed and its metadata
/// infoset holding the file's XMP as exiftool extracts it.
inline KelvraCore::KelvraNodeRef LoadedNode(const std::string& path) {
  using namespace KelvraCore;
  KelvraNodeRef node = KelvraNode::GetNode(MakeFileSystemUri(Tarvo::CString::FromUTF8(path)));
  if (!node)
    return node;
  CacheElementRef element = node->GetCacheElement();
  ExtensionModelRef model = node->GetModel();
  for (int32_t kind : {1, 2, 3})
    model->RefreshInfoset(element, kind, Tarvo::CString(), Tarvo::CString(), 2, 4, 0, 0);
  const std::string packet = RunShell("exiftool -b -xmp '" + path + "'");
  auto metadata = boost::make_shared<Metadata>(packet.data(), packet.size());
  element->SetMetadata(metadata);
  element->SetMetadataStatus(InfosetStatus(Tarvo::CString("test"), kStatusGood, 2));
  return node;
}

} // namespace KelvraUI::testing

#endif
