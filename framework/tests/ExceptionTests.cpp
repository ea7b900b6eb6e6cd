//===- framework/tests/ExceptionTests.cpp ---------------------------------===//
//
// Tests of the exception family, system error texts and the reporter.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "framework/text/CString.h"
#include "platform/res/PlatRes.h"

namespace Tarvo {
namespace {

// Takes the length from Bytes() instead of looking for a terminator. A null byte pointer gives an
// empty string and never reaches the std::string constructor.
std::string Std(const CString& s) {
  return s.UTF8Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                       : std::string();
}

// Every test reports into its own recording presenter.
class Reporting : public ::testing::Test {
protected:
  // The order of these two members matters: the scope refers to the presenter, so it must be
  // constructed after it and destroyed before it.
  CRecordingPresenter presenter;
  CScopedPresenter scope{presenter};

  // The alert entries only (the alert's own beep follows each).
  std::vector<CRecordingPresenter::Entry> Alerts() const {
    std::vector<CRecordingPresenter::Entry> out;
    for (const auto& e : presenter.Entries())
      if (!e.beep)
        out.push_back(e);
    return out;
  }
  // Counts every beep, including the one that goes with an alert. A test that expects one alert
  // therefore also expects one beep.
  size_t Beeps() const {
    size_t n = 0;
    for (const auto& e : presenter.Entries())
      n += e.beep;
    return n;
  }
};

TEST_F(Reporting, SystemErrorAtAnEntryPointShowsTaskAndCodeText) {
  // The boundary swallows the exception and reports it; the return value only tells whether the
  // function ran to its end.
  bool finished = ErrorBoundary([] { throw CSystemError(-43); });
  EXPECT_FALSE(finished);
  auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(Std(alerts[0].message), "The operation could not be completed.");
  EXPECT_EQ(Std(alerts[0].explanation), "The file or directory could not be found.");
  EXPECT_EQ(Std(alerts[0].title), "Error");
  EXPECT_EQ(alerts[0].request.style, 0);
  EXPECT_EQ(alerts[0].request.icon, 4);
  EXPECT_EQ(alerts[0].request.mode, 2);
  EXPECT_EQ(alerts[0].request.defaultButton, kAlert_OK);
  // The request keeps the unresolved key with its default text, while the entry's own explanation
  // checked above is the resolved text.
  EXPECT_EQ(Std(alerts[0].request.explanation),
            "$$$/Tarvo/SystemError/Mac/fnfErr=The file or directory could not be found.");
  EXPECT_EQ(Beeps(), 1u); // the alert's own
}

TEST_F(Reporting, WhatEachExceptionShows) {
  // The lambdas capture nothing and so convert to a plain function pointer. The texts are null
  // where no alert is expected, and the loop does not read them then.
  struct Case {
    const char* name;
    void (*raise)();
    size_t alerts;
    size_t beeps;
    const char* message;
    const char* explanation;
  };
  // The beeps column includes an alert's own beep, so only the cancel that beeps has a beep
  // without an alert. A silent error shows nothing even though its alert flag is set. For standard
  // exceptions the message is the general one, and "internal detail" does not appear.
  const Case cases[] = {
      {"unknown code", [] { throw CSystemError(-9999); }, 1, 1,
       "The operation could not be completed.", "An unknown operating system error has occurred."},
      {"error text, no task", [] { throw CError("$$$/Test/Failed=It failed.", false, true); }, 1, 1,
       "It failed.", ""},
      {"error with a task",
       [] {
         CError e("$$$/Test/Why=Because.", false, true);
         // A task changes where the error text goes. With one, "Saving" is the message and
         // "Because." the explanation; without one, as in the case before, the error text is
         // itself the message and the explanation is empty.
         e.SetTask(CString("Saving"));
         throw e;
       },
       1, 1, "Saving", "Because."},
      {"no texts at all", [] { throw CError(false, true); }, 1, 1,
       "The operation could not be completed.", ""},
      {"silent cancel", [] { throw CAbort(true, false); }, 0, 0, nullptr, nullptr},
      {"cancel that beeps", [] { throw CAbort(false, false); }, 0, 1, nullptr, nullptr},
      {"cancel with alert", [] { throw CAbort(false, true); }, 1, 1,
       "The operation was not completed.", "The operation has been canceled."},
      {"silent error", [] { throw CError("$$$/X=Y", true, true); }, 0, 0, nullptr, nullptr},
      {"standard exception", [] { throw std::runtime_error("internal detail"); }, 1, 1,
       "The operation could not be completed.", ""},
      {"out of memory", [] { throw std::bad_alloc(); }, 1, 1,
       "The operation could not be completed.", ""},
      {"anything else", [] { throw 42; }, 1, 1, "The operation could not be completed.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one presenter, so entries from the case before would be counted again.
    presenter.Clear();
    EXPECT_FALSE(ErrorBoundary(c.raise));
    auto alerts = Alerts();
    // Stops the test on a wrong count, which also keeps alerts[0] below from reading an empty
    // vector.
    ASSERT_EQ(alerts.size(), c.alerts);
    EXPECT_EQ(Beeps(), c.beeps);
    if (c.alerts) {
      EXPECT_EQ(Std(alerts[0].message), c.message);
      EXPECT_EQ(Std(alerts[0].explanation), c.explanation);
    }
  }
}

TEST_F(Reporting, BoundaryLetsTheCallerGoOn) {
  int fired = 0;
  for (int i = 0; i < 3; ++i)
    ErrorBoundary([&] {
      ++fired;
      throw std::bad_alloc();
    });
  // Each throw was contained, so the loop ran all three times and gave one alert per round. A
  // function that returns normally adds none and yields true.
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(Alerts().size(), 3u);
  EXPECT_TRUE(ErrorBoundary([] {}));
  EXPECT_EQ(Alerts().size(), 3u);
}

TEST_F(Reporting, ReporterIsAServiceMadeOnFirstUse) {
  CReporter* r = CReporter::Get(true);
  ASSERT_NE(r, nullptr);
  // Passing false does not ask for creation, so this finds the instance made by the call above.
  EXPECT_EQ(CReporter::Get(false), r);
  r->ReportUnknown();
  auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(Std(alerts[0].message), "The operation could not be completed.");
}

TEST(SystemError, TextsForCodes) {
  struct Case {
    long code;
    const char* text;
  };
  // The last three codes have no text of their own, and this includes 0. They share the general
  // one.
  const Case cases[] = {
      {-1410, "The file name is too long."},
      {-192, "The resource could not be found."},
      {-108, "There is not enough memory."},
      {-48, "A file or directory already exists with the same name."},
      {-45, "The file is locked."},
      {-44, "The disk volume is locked."},
      {-23, "The requested read or write permission is not allowed."},
      {0, "An unknown operating system error has occurred."},
      {-1, "An unknown operating system error has occurred."},
      {-9999, "An unknown operating system error has occurred."},
  };
  for (const Case& c : cases) {
    CString text;
    CSystemError(c.code).GetError(text);
    // GetError() gives a key with a default text, which LookUp() turns into what the user reads.
    EXPECT_EQ(Std(CAlertPresenter::LookUp(text)), c.text) << c.code;
  }
  // Task() is checked without LookUp(), so the whole key is expected here.
  EXPECT_EQ(Std(CSystemError(-43).Task()),
            "$$$/Tarvo/Exception/Task=The operation could not be completed.");
  EXPECT_EQ(CSystemError().Code(), 0);
}

TEST(SystemError, ThrowingFunctions) {
  EXPECT_NO_THROW(RSThrow(0));
  int anything = 0;
  // Only null matters to these checks, so the address of any variable will do.
  EXPECT_NO_THROW(RSThrowNull(&anything));
  EXPECT_NO_THROW(RSThrowResNull(&anything));
  // Returns the code of the CSystemError that was thrown, or 0 if nothing was. An exception of
  // another type is not caught and fails the test.
  auto codeOf = [](auto fn) -> long {
    try {
      fn();
    } catch (const CSystemError& e) {
      return e.Code();
    }
    return 0;
  };
  EXPECT_EQ(codeOf([] { RSThrow(-1); }), -1);
  EXPECT_EQ(codeOf([] { RSThrowNull(nullptr); }), -108);
  EXPECT_EQ(codeOf([] { RSThrowResNull(nullptr); }), -192);
  EXPECT_EQ(codeOf([] { RSThrowQDNull(nullptr); }), -108);
  // A failed resource call leaves its error for the next null resource.
  plat::res::UseResFile(12345);
  EXPECT_EQ(codeOf([] { RSThrowResNull(nullptr); }), -193);
}

TEST(Error, StandardExceptionKeepsNoMessage) {
  // The text of what() is dropped on conversion, so internal details cannot reach an alert. The
  // alert itself is still wanted, and with both texts empty it shows the general message.
  CError e(std::runtime_error("secret detail"));
  EXPECT_TRUE(e.Task().IsEmpty());
  EXPECT_TRUE(e.Error().IsEmpty());
  EXPECT_FALSE(e.IsSilent());
  EXPECT_TRUE(e.ShowAlert());
}

TEST(AlertText, KeysResolveToTheirDefaultText) {
  // The key ends at the first equals sign, so the second one stays in the text. A string without
  // the $$$ prefix comes back unchanged.
  EXPECT_EQ(Std(CAlertPresenter::LookUp(CString("$$$/A/B=Text = more"))), "Text = more");
  EXPECT_EQ(Std(CAlertPresenter::LookUp(CString("plain text"))), "plain text");
  EXPECT_EQ(Std(CAlertPresenter::LookUp(CString("$$$/No/Default"))), ""); // no default text
}

} // namespace
} // namespace Tarvo
