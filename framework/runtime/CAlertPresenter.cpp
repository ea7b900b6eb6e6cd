//===- framework/runtime/CAlertPresenter.cpp - Where alerts and beeps go --===//
#include "framework/runtime/CAlertPresenter.h"

#include <cstdio>
#include <string>

namespace Tarvo {

namespace {

// Not owned: whoever installs a presenter must keep it alive until another, or null, replaces it.
CAlertPresenter* gInstalled = nullptr;

std::string ToStd(const CString& s) {
  // A null pointer gives an empty string, since building a std::string from null is undefined.
  const unsigned char* bytes = s.UTF8Bytes();
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), s.Bytes()) : std::string();
}

} // namespace

CAlertPresenter& CAlertPresenter::Current() {
  // Built on the first call, so it needs no start-up order among globals.
  static CStandardErrorPresenter standardError;
  return gInstalled ? *gInstalled : standardError;
}

CAlertPresenter* CAlertPresenter::Installed() { return gInstalled; }

CAlertPresenter* CAlertPresenter::Install(CAlertPresenter* p) {
  CAlertPresenter* previous = gInstalled;
  gInstalled = p;
  return previous;
}

CString CAlertPresenter::LookUp(const CString& key) {
  // The conversion works in place, so a copy is converted and the caller's key stays unchanged.
  CString text(key);
  text.ConvertZString();
  return text;
}

// Standard error ----------------------------------------------------------------

CObjID CStandardErrorPresenter::Show(const CAlertRequest& request) {
  std::string title = ToStd(LookUp(request.title));
  std::string message = ToStd(LookUp(request.message));
  std::string explanation = ToStd(LookUp(request.explanation));
  std::fprintf(stderr, "%s: %s\n", title.empty() ? "Alert" : title.c_str(), message.c_str());
  if (!explanation.empty())
    std::fprintf(stderr, "    %s\n", explanation.c_str());
  std::fflush(stderr);
  // Nobody is asked and nothing waits: the caller goes on as if the default button had been
  // pressed.
  return request.defaultButton;
}

void CStandardErrorPresenter::Beep() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

// Recording -----------------------------------------------------------------------

CObjID CRecordingPresenter::Show(const CAlertRequest& request) {
  Entry e;
  // The request keeps the texts as they were passed, beside the resolved ones, so a test can check
  // either.
  e.request = request;
  e.message = LookUp(request.message);
  e.explanation = LookUp(request.explanation);
  e.title = LookUp(request.title);
  fEntries.push_back(e);
  return request.defaultButton;
}

void CRecordingPresenter::Beep() {
  Entry e;
  // Beeps go into the same list as alerts, which preserves their order relative to each other. The
  // request and texts of such an entry stay empty.
  e.beep = true;
  fEntries.push_back(e);
}

} // namespace Tarvo
