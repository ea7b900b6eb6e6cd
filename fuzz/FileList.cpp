//===- fuzz/FileList.cpp --------------------------------------------------===//
//
// Feeds outside bytes (a ".filelist" file of the collections folder) to
// the hand-made collection's reader. Members must be "kelvra:fs:" URIs,
// and what is read, written again, must read back to the same members
// and profile.
//
//===----------------------------------------------------------------------===//
#include "core/search/ArbitraryCollection.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto model = boost::shared_ptr<ArbitraryCollectionModel>(
      new ArbitraryCollectionModel(CString("kelvra:collection:/kelvra:fs:file:///nowhere/x.filelist")));
  model->ParseFileList(bytes);
  const std::vector<CString> members = model->GetMembers();
  for (const CString& member : members)
    if (!member.StartsWithASCII("kelvra:fs:", true))
      std::abort();
  CString profile;
  model->GetPublishProfile(profile);

  auto again = boost::shared_ptr<ArbitraryCollectionModel>(
      new ArbitraryCollectionModel(CString("kelvra:collection:/kelvra:fs:file:///nowhere/y.filelist")));
  again->ParseFileList(model->MakeFileText());
  CString profileAgain;
  again->GetPublishProfile(profileAgain);
  const std::vector<CString> membersAgain = again->GetMembers();
  if (membersAgain.size() != members.size())
    std::abort();
  for (std::size_t i = 0; i < members.size(); ++i)
    if (members[i].UTF8String() != membersAgain[i].UTF8String())
      std::abort();
  if (profile.UTF8String() != profileAgain.UTF8String())
    std::abort();
  return 0;
}
