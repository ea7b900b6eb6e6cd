//===- application/shell/ApplicationTexts.cpp -----------------------------===//
#include "application/shell/ApplicationTexts.h"

#include <string>

#include "platform/app/PlatPreferences.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {
constexpr const char kVersion[] = "4.0.5.11";
constexpr const char kBuildNumber[] = "260376";
constexpr const char kOnlineHelpDomain[] = "com.tovik.TovikOnlineHelp";
} // namespace

// The text is converted once, on the first call, and kept until the program ends, so whatever the
// conversion depends on must be ready before then.
const CString& GetLoadingText() {
  static const CString text = [] {
    CString t("$$$/Kelvra/OperaPane/Loading=Loading...");
    t.ConvertZString();
    return t;
  }();
  return text;
}

bool UseUpperCaseTabAndWorkspaceNames() {
  static const bool upper = [] {
    CString t("$$$/Kelvra/UpperCaseTabAndWorkspaceNames=1");
    t.ConvertZString();
    // Only the exact text "0" turns upper case off; any other text, even an empty one, leaves it
    // on.
    return t != CString("0");
  }();
  return upper;
}

CString GetVersionString(bool shortForm) {
  std::string text = kVersion;
  if (!shortForm && kBuildNumber[0] != 0)
    text = text + " (" + kBuildNumber + ")";
  return CString(text.c_str());
}

CString GetBuildIdentifier() { return CString((std::string("20101026.kelvra.") + kBuildNumber).c_str()); }

// Text that is already escaped gets escaped again, so call this once per text.
CString EscapeXMLEntities(const CString& text) {
  const std::string in = text.UTF8String();
  std::string out;
  out.reserve(in.size());
  // One pass gives what the replacements in turn give: each character is
  // replaced once, ampersands of the entities made never again.
  for (char c : in) {
    // Comparing single bytes is enough: in UTF-8 each byte of a multi-byte character is 0x80 or
    // above and matches none of these cases.
    switch (c) {
    case '&': out += "&amp;"; break;
    case '>': out += "&gt;"; break;
    case '<': out += "&lt;"; break;
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return CString::FromUTF8(out);
}

// On false, value is left as it was, so a caller can put its default there first.
bool GetOnlineHelpPreference(const CString& key, CString& value) {
  plat::app::SynchronizePreferences(kOnlineHelpDomain, plat::app::PrefHost::Current);
  const auto v = plat::app::CopyPreference(kOnlineHelpDomain, key.UTF8String(), plat::app::PrefHost::Current);
  // A preference of another kind, such as a number, counts as absent and is not converted.
  if (!v || !v->Is(plat::app::PrefValue::Kind::String))
    return false;
  value = CString::FromUTF8(v->Text());
  return true;
}

} // namespace KelvraUI
