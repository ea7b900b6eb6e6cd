//===- common/ZFileInformation.cpp - One item's catalogue information -----===//
#include "common/ZFileInformation.h"

#include "platform/fs/PlatItems.h"

namespace pfs = plat::fs;

namespace {

// What the answers read, and no more: the volume, the parent's and the
// item's ids cost the file system further work (the volume's root test
// and the parent's status) and nothing here uses them.
constexpr uint32_t kWhich = pfs::kCatInfoNodeFlags | pfs::kCatInfoCreateDate |
                            pfs::kCatInfoContentMod | pfs::kCatInfoFinderInfo |
                            pfs::kCatInfoDataSizes | pfs::kCatInfoRsrcSizes;

// The two parts of a date's seconds: the low 32 bits and the 16 above.
void SplitSeconds(uint64_t date, unsigned long& low, unsigned long& high) {
  const uint64_t seconds = date >> 16;
  low = static_cast<unsigned long>(seconds & 0xFFFFFFFFu);
  high = static_cast<unsigned long>((seconds >> 32) & 0xFFFFu);
}

unsigned long ZFileInformationCode(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace

ZFileInformation::ZFileInformation(const ZFileSpec& spec)
    : fSpec(std::make_unique<ZFileSpec>(spec)) {}

ZFileInformation::~ZFileInformation() = default;

std::unique_ptr<ZFileInformation> ZFileInformation::ReadNow(const ZFileSpec& spec,
                                                            OSErr& result) {
  std::unique_ptr<ZFileInformation> info(new ZFileInformation());
  result = info->Read(spec);
  // Without a read made, the next question tries again, as it would of
  // an information made lazily.
  if (!info->fLoaded)
    info->fSpec = std::make_unique<ZFileSpec>(spec);
  return info;
}

OSErr ZFileInformation::UpdateInfo() {
  if (!fSpec)
    return fResult;
  return Read(*fSpec);
}

OSErr ZFileInformation::Read(const ZFileSpec& spec) {
  Tarvo::FSRef ref;
  if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
    return err;
  fCreateDate = fContentModDate = fSize = 0;
  fType = fCreator = 0;
  fDirectory = fLocked = fInvisible = false;
  ++fReads;
  pfs::CatalogInfo info{};
  const OSErr err = pfs::GetCatalogInfo(ref, kWhich, &info, nullptr, nullptr);
  fLoaded = true;
  fResult = err;
  if (err == 0) {
    fCreateDate = info.createDate;
    fContentModDate = info.contentModDate;
    fSize = info.dataLogicalSize + info.rsrcLogicalSize;
    fType = ZFileInformationCode(info.finderInfo);
    fCreator = ZFileInformationCode(info.finderInfo + 4);
    fDirectory = (info.nodeFlags & pfs::kNodeIsDirectory) != 0;
    pfs::GetLocked(ref, fLocked);
    pfs::GetHidden(ref, fInvisible);
  }
  return err;
}

bool ZFileInformation::IsInvisible() {
  Load();
  return fInvisible;
}

void ZFileInformation::GetCreationTime(unsigned long& lowSeconds, unsigned long& highSeconds) {
  Load();
  SplitSeconds(fCreateDate, lowSeconds, highSeconds);
}

void ZFileInformation::GetContentModTime(unsigned long& lowSeconds, unsigned long& highSeconds) {
  Load();
  SplitSeconds(fContentModDate, lowSeconds, highSeconds);
}

bool ZFileInformation::IsDirectory() {
  Load();
  return fDirectory;
}

bool ZFileInformation::IsLocked() {
  Load();
  return fLocked;
}

unsigned long ZFileInformation::GetFileCreator() {
  Load();
  return fCreator;
}

unsigned long ZFileInformation::GetFileType() {
  Load();
  return fType;
}

unsigned long long ZFileInformation::GetFileSize64() {
  Load();
  return fSize;
}

IconRef ZFileInformation::GetIconRef() { return nullptr; }
