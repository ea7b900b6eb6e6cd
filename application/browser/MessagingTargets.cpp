//===- application/browser/MessagingTargets.cpp ---------------------------===//
#include "application/browser/MessagingTargets.h"

#include <string>

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/Specifier.h"

namespace KelvraUI {
namespace {

using NbObjects::KelvraTalk;
using NbObjects::SoString;

// Adapts CString specifiers to the UTF-8 C strings that KelvraTalk takes and turns its SoString
// answers back into CString through Text. Questions about the registry go through
// GetKnownTargetNames, which IsTessalineInstalled searches. The calls that name one target skip an
// empty specifier before KelvraTalk is reached, so IsTargetRunning then answers false.
Tarvo::CString Text(const SoString& text) {
  // Null data is read as an empty literal, so its length must be 0.
  return Tarvo::CString::FromUTF8(std::string(text.data != nullptr ? text.data : "",
                                              static_cast<size_t>(text.length)));
}

} // namespace

Tarvo::CString GetTargetDisplayName(const Tarvo::CString& specifier) {
  const std::string text = specifier.UTF8String();
  const SoString name = KelvraTalk::Specifier::getName(text.c_str());
  const SoString version = KelvraTalk::Specifier::getVersion(text.c_str());
  const SoString locale = KelvraTalk::Specifier::getLocale(text.c_str());
  return Text(KelvraTalk::getDisplayName(name.data, version.data, locale.data));
}

bool IsTessalineInstalled() {
  // The lambda runs on the first call and its answer is kept, so a target installed later goes
  // unnoticed until the next run. The search is case-sensitive and matches anywhere in the name.
  static const bool installed = [] {
    for (const Tarvo::CString& name : GetKnownTargetNames())
      if (name.UTF8String().find("tessaline") != std::string::npos)
        return true;
    return false;
  }();
  return installed;
}

std::vector<Tarvo::CString> GetKnownTargetNames() {
  std::vector<Tarvo::CString> names;
  const int count = KelvraTalk::getTargetCount();
  for (int i = 0; i < count; ++i)
    names.push_back(Text(KelvraTalk::getTargetName(i)));
  return names;
}

bool IsTargetRunning(const Tarvo::CString& specifier) {
  return !specifier.IsEmpty() && KelvraTalk::isRunning(specifier.UTF8String().c_str());
}

void BringTargetToFront(const Tarvo::CString& specifier) {
  if (!specifier.IsEmpty())
    KelvraTalk::bringToFront(specifier.UTF8String().c_str(), nullptr);
}

void LaunchTarget(const Tarvo::CString& specifier, const Tarvo::CString& arguments) {
  if (!specifier.IsEmpty())
    KelvraTalk::launch(specifier.UTF8String().c_str(), arguments.UTF8String().c_str(), false,
                       nullptr);
}

} // namespace KelvraUI
