#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"

namespace {

struct Trace {
  std::vector<std::string>& log;
  std::string name;
  ~Trace() { log.push_back("~" + name); }
};

TEST(ZQExceptions, RaiseInNestedFrameReachesInnerHandlerThenOuter) {
  std::vector<std::string> log;
  ZQGuard(
      [&] {
        Trace outerLocal{log, "outer"};
        ZQGuard(
            [&] {
              Trace innerLocal{log, "inner"};
              ZQRaiseException(0x40000003, "bad");
            },
            [&](int32_t code, const char* message) {
              log.push_back("inner handler " + std::to_string(code) + " " + message);
              ZQRaise(code);
            });
        log.push_back("not reached");
      },
      [&](int32_t code, const char* message) {
        log.push_back("outer handler " + std::to_string(code) + (message == nullptr ? " null" : " text"));
      });
  EXPECT_THAT(log, ::testing::ElementsAre("~inner", "inner handler 1073741827 bad", "~outer",
                                          "outer handler 1073741827 null"));
  EXPECT_EQ(_gZQThreadSafeExceptionStackTop, nullptr);
}

TEST(ZQExceptions, RaiseAfterInnerRegionEndedReachesOuterHandler) {
  int innerHandled = 0;
  int32_t outerCode = 0;
  ZQGuard(
      [&] {
        ZQGuard([] {}, [&](int32_t, const char*) { ++innerHandled; });
        ZQRaise(515);
      },
      [&](int32_t code, const char*) { outerCode = code; });
  EXPECT_EQ(innerHandled, 0);
  EXPECT_EQ(outerCode, 515);
}

TEST(ZQExceptions, GuardReturnsWhatBodyOrHandlerReturns) {
  auto run = [](bool raise) {
    return ZQGuard(
        [&] {
          if (raise) ZQRaise(1);
          return 0;
        },
        [](int32_t, const char*) { return -8; });
  };
  EXPECT_EQ(run(false), 0);
  EXPECT_EQ(run(true), -8);
}

TEST(ZQExceptions, FrameIsPoppedWhenAnotherExceptionLeavesTheRegion) {
  EXPECT_THROW(ZQGuard([] { throw std::runtime_error("other"); }, [](int32_t, const char*) {}),
               std::runtime_error);
  EXPECT_EQ(_gZQThreadSafeExceptionStackTop, nullptr);
}

struct CallbackEscape {
  _t_ZQExceptionFrame* frame;
  int32_t code;
  std::string message;
};

void EscapingCallback(_t_ZQExceptionFrame* frame, int32_t code, const char* message) {
  throw CallbackEscape{frame, code, message};
}

TEST(ZQExceptions, FrameWithCallbackGetsTheRaiseWithoutUnwinding) {
  ZQHandlerFrame frame(EscapingCallback);
  try {
    ZQRaiseException(42, "cb");
  } catch (const CallbackEscape& e) {
    EXPECT_EQ(e.frame, &frame.rec);
    EXPECT_EQ(e.code, 42);
    EXPECT_EQ(e.message, "cb");
    // The callback's frame stays the innermost one.
    EXPECT_EQ(_gZQThreadSafeExceptionStackTop, &frame.rec);
  }
  frame.EndBody();
  EXPECT_EQ(_gZQThreadSafeExceptionStackTop, nullptr);
}

struct Unhandled {
  int32_t code;
  std::string message;
};

void ThrowingDefaultHandler(int32_t code, const char* message) {
  throw Unhandled{code, message != nullptr ? message : ""};
}

TEST(ZQExceptions, RaiseWithoutFrameGoesToDefaultHandlerOfItsOwnThread) {
  ZQDefaultExceptionHandler saved = ZQGetDefaultExceptionHandler();
  ZQSetDefaultExceptionHandler(ThrowingDefaultHandler);
  ZQHandlerFrame mainFrame;
  Unhandled seen{0, ""};
  std::thread worker([&] {
    try {
      ZQRaiseException(7, "worker");
    } catch (const Unhandled& u) {
      seen = u;
    }
  });
  worker.join();
  EXPECT_EQ(seen.code, 7);
  EXPECT_EQ(seen.message, "worker");
  EXPECT_EQ(_gZQThreadSafeExceptionStackTop, &mainFrame.rec);
  mainFrame.EndBody();
  ZQSetDefaultExceptionHandler(saved);
}

TEST(ZQExceptionsDeathTest, UnhandledRaiseEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ZQSetDefaultExceptionHandler(nullptr);
        ZQRaise(1);
      },
      "eDefaultHandler != NULL");
  EXPECT_DEATH(
      {
        RgstCantHappenProc(nullptr);
        ZQRaiseException(5, "boom");
      },
      "CantHappenMsg Abort with ErrID 0x27000003\n>>Uncaught exception: 5  boom");
  // Numeric message values are not text.
  EXPECT_DEATH(
      {
        RgstCantHappenProc(nullptr);
        ZQRaiseException(514, reinterpret_cast<const char*>(0x9170));
      },
      "Uncaught exception: 514  \n");
}

}  // namespace
