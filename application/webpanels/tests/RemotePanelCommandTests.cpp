//===- application/webpanels/tests/RemotePanelCommandTests.cpp ------------===//
//
// Application commands of the remote panel against the running program's
// state: what a request posts to the application while the program is
// busy and once it is free again.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include "application/dialogs/GloamOperations.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/ApplicationRequests.h"
#include "application/webpanels/AppHandler.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

class RemoteCommands : public testing::DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    handler = std::make_unique<AppHandler>(CString("client"));
    handler->Worker().Pause(); // the test executes the requests itself
    calls.available = [] { return true; };
    calls.handledFile = [](const ZFileSpec&, const CString&) { return Velmira::kRawFile; };
    calls.applySettings = [](std::list<Velmira::FBBulkInfo>&, const KelvraCommon::GloamParams&) {
      // A request arrives while the converter works.
      if (current) {
        EXPECT_TRUE(IsGloamBusy());
        current->Request();
        ++current->duringRun;
      }
      return true;
    };
    current = this;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      current = nullptr;
      handler.reset();
    }
    DialogTest::TearDown();
  }
  /// A File Info request for the photo, executed as the worker would.
  void Request() {
    auto request = boost::make_shared<AppRequest>(CString("client"), kFileInfo);
    request->nodeUris.push_back(photo->GetURI());
    request->handler = handler.get();
    ExecuteApplicationCommand(*handler, request);
  }
  /// The File Info messages posted to the application; every event left
  /// runs.
  int PostedFileInfo() {
    int count = 0;
    while (Tarvo::CProcessEvent* next = process->NextProcessEvent()) {
      if (const auto* event = dynamic_cast<Tarvo::CMessageEvent*>(next))
        count += dynamic_cast<const FileInfoMessage*>(event->Message()) != nullptr;
      process->DispatchProcessEvent();
    }
    return count;
  }

  static inline RemoteCommands* current = nullptr;
  int duringRun = 0;
  std::unique_ptr<AppHandler> handler;
  GloamCalls calls;
  KelvraCore::KelvraNodeRef photo;
};

TEST_F(RemoteCommands, ARequestWhileRawSettingsAreAppliedIsRefusedAsBusy) {
  photo = Node(File("a.cr2", 3));
  ASSERT_TRUE(photo);
  PostedFileInfo();
  KelvraCommon::GloamParams params;
  params.kind = 1;
  KelvraCore::NodeList deletions;
  process->Suspend(); // another program is in front
  ASSERT_FALSE(process->IsFrontProcess());
  ApplyGloamSettings({photo}, params, deletions, calls);
  ASSERT_EQ(duringRun, 1);
  EXPECT_FALSE(IsGloamBusy());
  EXPECT_EQ(PostedFileInfo(), 0) << "refused while the converter ran";
  EXPECT_TRUE(process->IsFrontProcess()) << "the refusal brought the program forward";
  Request();
  EXPECT_EQ(PostedFileInfo(), 1) << "carried out once it is done";
}

} // namespace
} // namespace KelvraUI
