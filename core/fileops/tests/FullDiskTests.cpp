//===- core/fileops/tests/FullDiskTests.cpp -----------------------===//
//
// Copies and moves onto a volume that fills up: a 1 MB tmpfs mounted in a
// user and mount namespace of the test's own (`unshare -rm`). The test runs
// itself again inside one; without user namespaces it is skipped.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <vector>

#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;

// Marks the process started inside the namespaces. Its absence makes the test launch itself again,
// its presence makes it mount and run the cases, so the second process does not launch a third.
constexpr const char* kInsideNamespace = "KELVRA_FULL_DISK_IN_MOUNT_NAMESPACE";

// The filter passed to the second process spells this suite name, so the two must change together.
class FullDiskTest : public FileOperatorTest {};

TEST_F(FullDiskTest, ACopyOrMoveThatFillsTheVolumeLeavesItsSourceAndNoPartialItem) {
  if (std::getenv(kInsideNamespace) == nullptr) {
    // Probes with a harmless command first, so that a system without user namespaces gives a skip
    // and not a failure.
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "user namespaces are not available here (unshare -rm failed)";
    // Resolved in this process, because /proc/self/exe opened by unshare would name unshare
    // itself.
    const std::string self = stdfs::read_symlink("/proc/self/exe").string();
    const std::string log = fRoot + "/inside.log";
    const std::string command = std::string(kInsideNamespace) + "=1 unshare -rm '" + self +
                                "' --gtest_filter=FullDiskTest.* > '" + log + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << Read(log);
    return;
  }
  // Makes every mount private first, so that the tmpfs mounted next does not propagate out of this
  // namespace.
  ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  const std::string small = fRoot + "/small";
  stdfs::create_directories(small);
  ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);

  // 1536 KB cannot fit in the 1024 KB volume, while 20000 bytes fit easily once nothing of the big
  // file is left there.
  const std::string big(1536 * 1024, 'b'), later(20000, 'l');
  struct Case {
    const char* what;
    int32_t purpose;
    bool withCallback;
  };
  const Case cases[] = {
      {"copy, told", kPurposeCopy, true},
      {"copy, nobody to tell", kPurposeCopy, false},
      {"move, told", kPurposeMove, true},
      {"move, nobody to tell", kPurposeMove, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All four cases share one volume, and a case without a listener leaves later.txt on it. The
    // sources are written anew too, since a move takes later.txt away.
    for (const std::string& name : Names(small))
      stdfs::remove_all(small + "/" + name);
    Write(fSource + "/big.bin", big);
    Write(fSource + "/later.txt", later);
    OperatorListener<MoveCopyOperator> listener;
    auto op = MoveCopyOperator::Create(ZFileSpec(C(small)), Nodes({fSource + "/big.bin", fSource + "/later.txt"}),
                                       ListenerCallback(c.withCallback ? &listener : nullptr), 0, false,
                                       Tarvo::CString(), {}, c.purpose);
    op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
    Run(op);
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
    EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << "a failed item is never a success";
    EXPECT_TRUE(Read(fSource + "/big.bin") == big) << "the source is intact";
    EXPECT_FALSE(stdfs::exists(small + "/big.bin"));
    for (const std::string& name : Names(small))
      EXPECT_NE(name[0], '.') << "a temporary name is left: " << name;
    if (c.withCallback) {
      // Exactly one error is expected: the operation ends at big.bin, so even a move leaves
      // later.txt at its source.
      EXPECT_EQ(listener.errors, std::vector<int32_t>{kConflictFatalErrorStorageFull});
      EXPECT_EQ(listener.finals, 1);
      EXPECT_TRUE(Read(fSource + "/later.txt") == later);
    } else {
      // Nobody to tell: the later item goes on.
      EXPECT_TRUE(Read(small + "/later.txt") == later);
      // A copy keeps the source of later.txt and a move removes it.
      EXPECT_EQ(stdfs::exists(fSource + "/later.txt"), c.purpose == kPurposeCopy);
    }
  }
  // Unmounting fails with EBUSY if a file on the volume is still open.
  EXPECT_EQ(::umount(small.c_str()), 0) << std::strerror(errno);
}

} // namespace
} // namespace KelvraCore
