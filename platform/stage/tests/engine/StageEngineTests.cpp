// StageEngineTests.cpp - web stages on the real engine, under Xvfb: a test
// component loaded from this folder, and a page served on 127.0.0.1.
//
// Run as root (CI), the engine refuses to start with its sandbox on: this
// program alone turns it off then (QTWEBENGINE_DISABLE_SANDBOX=1) and says
// so. Waits have no time limit of their own: ctest's timeout ends a test
// that never gets its answer.
#include <unistd.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PrivateTestFolder.h"
#include "platform/stage/PlatStage.h"
#include "platform/win/PlatOverlay.h"
#include "platform/win/PlatWin.h"

namespace {

using plat::Stage;
using plat::StageAnswer;
using plat::StageRequest;
using plat::StageRequestKind;
using plat::StageValue;

// Tests done first, then runs the Qt event loop for at most 20 ms a round. Answers reach this
// process as events, so a plain sleep here would keep them from arriving. With no events pending,
// processEvents returns at once and the loop goes straight round again.
template <class F> void WaitUntil(F done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Stands in for the program: keeps a copy of each request in order of arrival and answers from
// fixed rules, so that a test can check both what the page was told and what the host was asked.
class RecordingHost : public plat::StageHost {
public:
  // Returns 0 to grant a request and -9874 to refuse it. The page sees a refusal as null for a
  // property and as false for a new stage. Setting properties, resizing, tracing and closing fall
  // to the default and are granted.
  int32_t HandleStageRequest(const StageRequest& request, StageAnswer& answer) override {
    requests.push_back(request);
    switch (request.kind) {
    case StageRequestKind::kCall: answer.text = "<string>answer</string>"; return 0;
    case StageRequestKind::kGetProperty:
      if (request.property == 2u) {
        // The order is x, y, width, height: the page reads this back as x 300, y 200, width 400,
        // height 300.
        answer.value = plat::StageRect{300, 200, 400, 300};
        return 0;
      }
      return -9874;
    case StageRequestKind::kNewStage: return request.hasChannel ? 0 : -9874;
    default: return 0;
    }
  }
  void StageMouseDown() override { ++clicks; }

  // Gives the first request of the kind, or null. The pointer goes into requests, which may move
  // its elements when another request is added, so use it before events run again.
  const StageRequest* Find(StageRequestKind kind) const {
    for (const StageRequest& r : requests)
      if (r.kind == kind)
        return &r;
    return nullptr;
  }
  std::vector<StageRequest> requests;
  int clicks = 0;
};

/// Serves one page to every connection on 127.0.0.1.
class PageServer {
public:
  // The server shares the test's thread, so it accepts and answers while WaitUntil runs the event
  // loop.
  explicit PageServer(QByteArray body) : fBody(std::move(body)) {
    QObject::connect(&fServer, &QTcpServer::newConnection, [this] {
      // One newConnection signal may stand for several waiting connections, hence the loop until
      // null.
      while (QTcpSocket* socket = fServer.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // The request is read but not looked at: whatever path is asked for, the same page comes
          // back.
          socket->readAll();
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                        "Content-Length: " +
                        QByteArray::number(fBody.size()) + "\r\n\r\n" + fBody);
          // Closes once the written bytes have gone out; the disconnected signal then frees the
          // socket.
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    // Port 0 lets the system pick a free port, which Address() reads back from the server.
    fServer.listen(QHostAddress::LocalHost, 0);
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(fServer.serverPort()) + "/page.html"; }

private:
  QTcpServer fServer;
  QByteArray fBody;
};

class StageEngine : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(plat::HaveWindows());
    ASSERT_EQ(plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{100, 100, 500, 600}, &window),
              plat::noErr);
    plat::ShowWindow(window);
    stage = Stage::Create(window, host);
    ASSERT_NE(stage, nullptr);
    // Left, top, right, bottom: the stage is 360 wide and 300 high. The zoom test counts on that
    // width.
    stage->SetBounds(120, 140, 480, 440);
    stage->SetVisible(true);
  }
  void TearDown() override {
    // The stage goes before the window it was made for.
    stage.reset();
    plat::DisposeWindow(window);
  }

  void LoadTestComponent() {
    ASSERT_TRUE(stage->LoadComponent(KELVRA_STAGE_COMPONENT));
    // A true from LoadComponent does not yet mean that the page's scripts have run, so wait for
    // the flag the page sets itself.
    WaitUntil([&] { return stage->Evaluate("String(window.hostReady)") == "true"; });
  }
  /// Runs script (which stores window.results[name]) and waits for it.
  std::string Result(const std::string& name, const std::string& script) {
    // The page's answer comes later, through a callback, so the entry reads "undefined" until it
    // is stored. Use a name once per loaded page, or the first poll returns the older result. If
    // Evaluate gives no value, got is empty and the wait ends with "".
    stage->Evaluate(script);
    std::string got;
    WaitUntil([&] {
      got = stage->Evaluate("String(window.results['" + name + "'])").value_or("");
      return got != "undefined";
    });
    return got;
  }

  plat::WindowRef window = nullptr;
  RecordingHost host;
  // Declared after host, so it is also destroyed before the host it refers to.
  std::unique_ptr<Stage> stage;
};

TEST_F(StageEngine, AComponentAnswersInvokeTextsAndCallsItsHost) {
  LoadTestComponent();
  EXPECT_EQ(plat::GetOverlayParent(stage->GetWindow()), window);

  // Texts reach the page as they stand: quotes, markup and line ends.
  const std::string request =
      "<invoke name='f' returntype='xml'><arguments><string>a \"b\" 'c' &amp; \\ \n</string></arguments></invoke>";
  std::string answer;
  ASSERT_EQ(stage->Invoke(request, answer), 0);
  EXPECT_EQ(answer, "echo:" + request);
  // answer still holds the echo from the call before, so this also shows that Invoke clears it.
  ASSERT_EQ(stage->Invoke("<invoke name='nothing' returntype='xml'><arguments></arguments></invoke>", answer), 0);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(stage->Invoke("<invoke name='throw' returntype='xml'><arguments></arguments></invoke>", answer),
            plat::kStageNoInvokeErr);

  // The page's calls: the host's answer comes back to it.
  EXPECT_EQ(Result("call", "host.call(\"<invoke name='g'><arguments><string>x</string></arguments></invoke>\", "
                           "keep('call'))"),
            "\"<string>answer</string>\"");
  ASSERT_NE(host.Find(StageRequestKind::kCall), nullptr);
  EXPECT_EQ(host.Find(StageRequestKind::kCall)->text,
            "<invoke name='g'><arguments><string>x</string></arguments></invoke>");
}

TEST_F(StageEngine, AComponentMakesEveryStageRequest) {
  LoadTestComponent();
  // What keep stores reads as JSON, with an object's keys in alphabetical order and strings in
  // quotes. The trace callback below stores a bare word, so that one has no quotes.
  EXPECT_EQ(Result("p2", "host.stageProperty(2, keep('p2'))"), "{\"height\":300,\"width\":400,\"x\":300,\"y\":200}");
  EXPECT_EQ(Result("p9", "host.stageProperty(9, keep('p9'))"), "null");
  EXPECT_EQ(Result("set", "host.setStageProperty(6, 'Title', keep('set'))"), "true");
  EXPECT_EQ(Result("rect", "host.setStageProperty(2, {x: 1, y: 2, width: 3, height: 4}, keep('rect'))"), "true");
  // The half must survive the trip to the host, where the size is compared as 200.5.
  EXPECT_EQ(Result("resize", "host.resize(200.5, 100, keep('resize'))"), "true");
  EXPECT_EQ(Result("trace", "host.trace('line', function () { window.results.trace = 'done'; })"), "done");
  EXPECT_EQ(Result("stage", "host.newStage(true, keep('stage'))"), "true");
  EXPECT_EQ(Result("nostage", "host.newStage(false, keep('nostage'))"), "false");
  EXPECT_EQ(Result("close", "host.close(keep('close'))"), "true");
  WaitUntil([&] { return host.Find(StageRequestKind::kClose) != nullptr; });

  // Pointers into host.requests are taken from here on, after the last wait, so no new request can
  // move them.
  const StageRequest* get = host.Find(StageRequestKind::kGetProperty);
  ASSERT_NE(get, nullptr);
  EXPECT_TRUE(get->stageVisible);
  std::vector<const StageRequest*> sets;
  for (const StageRequest& r : host.requests)
    if (r.kind == StageRequestKind::kSetProperty)
      sets.push_back(&r);
  // Result waits for each answer before the next call, so the sets stand in script order: property
  // 6, then 2.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0]->property, 6u);
  EXPECT_EQ(sets[0]->value, StageValue(std::string("Title")));
  EXPECT_EQ(sets[1]->value, StageValue(plat::StageRect{1, 2, 3, 4}));
  const StageRequest* resize = host.Find(StageRequestKind::kResize);
  ASSERT_NE(resize, nullptr);
  EXPECT_EQ(resize->size, (plat::StagePoint{200.5, 100}));
  ASSERT_NE(host.Find(StageRequestKind::kTrace), nullptr);
  EXPECT_EQ(host.Find(StageRequestKind::kTrace)->text, "line");
}

TEST_F(StageEngine, AComponentStaysInsideItsFolder) {
  LoadTestComponent();
  // Taken before the page navigates, as GetAddress later gives the inner page.
  const std::string index = stage->GetAddress();
  stage->Evaluate("location.href = 'file:///etc/hostname'");
  // A refused navigation leaves the page as it was; an allowed one ends on
  // the inner page.
  stage->Evaluate("location.href = 'inner/page.html'");
  WaitUntil([&] { return stage->Evaluate("document.title") == "inner page"; });
  EXPECT_NE(stage->GetAddress().find("/component/inner/page.html"), std::string::npos);
  EXPECT_EQ(stage->GetAddress().find("hostname"), std::string::npos);
  EXPECT_NE(index.find("/component/index.html"), std::string::npos);
}

TEST_F(StageEngine, MoviesAndFoldersWithoutAPageDoNotLoad) {
  EXPECT_FALSE(stage->LoadMovieFile("/tmp/movie.VMF"));
  // This folder exists and holds page.html, yet is refused as a component.
  EXPECT_FALSE(stage->LoadComponent(std::string(KELVRA_STAGE_COMPONENT) + "/inner"));
  EXPECT_FALSE(stage->LoadComponent("/nowhere/at/all"));
  EXPECT_FALSE(stage->ShowPage("ftp://127.0.0.1/x"));
  EXPECT_FALSE(stage->ShowPage("javascript:alert(1)"));
}

// Starts from a loaded component, so it also checks that the move to a web page takes away the
// channel, the component folder and Invoke.
TEST_F(StageEngine, AWebPageGetsNoChannelAndOpensNoWindows) {
  LoadTestComponent();
  PageServer server("<!DOCTYPE html><html><head><title>served</title></head><body>"
                    "<script>window.seen = typeof qt === 'undefined' ? 'no channel' : 'channel';</script>"
                    "</body></html>");
  ASSERT_TRUE(stage->ShowPage(server.Address()));
  WaitUntil([&] { return stage->Evaluate("document.title") == "served"; });
  EXPECT_EQ(stage->Evaluate("window.seen"), "no channel");
  EXPECT_EQ(stage->Evaluate("String(window.open('about:blank'))"), "null");
  EXPECT_EQ(stage->GetComponentFolder(), "");
  std::string answer;
  EXPECT_EQ(stage->Invoke("<invoke name='f' returntype='xml'><arguments></arguments></invoke>", answer),
            plat::kStageNoInvokeErr);

  // Zoomed to the stage's width against the width it was shown at.
  stage->SetScaleOnResize(true);
  // The width goes from 360 to 720 at the same height, so the zoom is 2 and the rounded ratio 200.
  // It is polled because the page takes the new zoom later.
  stage->SetBounds(120, 140, 120 + 720, 440);
  WaitUntil([&] { return stage->Evaluate("String(Math.round(window.devicePixelRatio * 100))") == "200"; });
}

TEST_F(StageEngine, TheStageFollowsItsBoundsAndVisibility) {
  plat::Rect bounds{};
  ASSERT_EQ(plat::GetWindowBounds(stage->GetWindow(), plat::kWindowContentRgn, &bounds), plat::noErr);
  EXPECT_EQ(bounds.left, 120);
  EXPECT_EQ(bounds.top, 140);
  EXPECT_EQ(bounds.right, 480);
  EXPECT_EQ(bounds.bottom, 440);
  EXPECT_TRUE(stage->IsVisible());
  stage->SetVisible(false);
  EXPECT_FALSE(stage->IsVisible());
  EXPECT_FALSE(plat::IsWindowVisible(stage->GetWindow()));
}

TEST(StageModule, WithoutItNoStageIsMadeAndWhyIsSaid) {
  // In a process of its own, which has loaded no module yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the program afresh, so main has already set the real path when the
  // statement replaces it with a missing one. Create is called twice: a failed load must give null
  // again the second time. The child exits with 0 if both did, and its stderr must match the
  // pattern.
  EXPECT_EXIT(
      {
        plat::SetStageModulePath(std::string(KELVRA_STAGE_MODULE) + ".missing");
        plat::WindowRef window = nullptr;
        bool right = plat::HaveWindows() &&
                     plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{100, 100, 300, 400}, &window) ==
                         plat::noErr;
        RecordingHost host;
        right = right && Stage::Create(window, host) == nullptr && Stage::Create(window, host) == nullptr;
        plat::DisposeWindow(window);
        std::fflush(stderr);
        std::_Exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "stages: the web engine's module .*\\.missing could not be loaded");
}

} // namespace

int main(int argc, char** argv) {
  if (kelvra_testing::EnterPrivateTestFolder().empty())
    return 1;
  // The final 0 keeps a value the caller has already set. The engine's variables must be in place
  // before the first stage loads it.
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
  plat::SetStageModulePath(KELVRA_STAGE_MODULE);
  if (geteuid() == 0) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    std::printf("Running as root: the web engine's sandbox is off for this test (QTWEBENGINE_DISABLE_SANDBOX=1).\n");
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
