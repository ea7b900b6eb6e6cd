// A target registry filled by the tests, of kind "ZRN".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "messaging/core/KelvraTalkConnector.h"

namespace messaging_testing {

// Serves a fixed list of targets as the registry, so that a test decides which programs exist. The
// targets given to the constructor and the group entries set afterwards become new records and
// strings at each call of buildLists, which counts the call in builds and ends by resolving the
// redirects. With loads false the build fails and adds nothing to either list. The other overrides
// are fixed answers: every target is accepted, and no group entry can be added or removed.
class TestConnector : public NbObjects::KelvraTalkConnector {
public:
  struct Target {
    Target(std::string specifier, std::string path, std::string displayName = "", std::string redirectTo = "",
           int processId = 0)
        : specifier(std::move(specifier)), path(std::move(path)), displayName(std::move(displayName)),
          redirectTo(std::move(redirectTo)), processId(processId) {}
    std::string specifier;
    std::string path;
    std::string displayName;
    std::string redirectTo;
    int processId = 0;
  };

  TestConnector(const char* own, std::vector<Target> targets, bool loads = true)
      : KelvraTalkConnector(NbObjects::SoString(own)), targets(std::move(targets)), loads(loads) {}

  bool buildLists(NbObjects::KTConnectorAppInfoList& list, NbObjects::SoVector<NbObjects::SoString>& groups) override {
    ++builds;
    // The call has been counted by now, so builds tells how often a build was tried, not how often
    // it succeeded.
    if (!loads)
      return false;
    for (const std::string& entry : groupEntries)
      groups.append(new NbObjects::SoString(entry.c_str()));
    for (const Target& t : targets) {
      auto* record = new NbObjects::KTConnectorAppInfo;
      record->specifier.assign(t.specifier.c_str());
      record->path.assign(t.path.c_str());
      record->displayName.assign(t.displayName.c_str());
      record->redirectTo.assign(t.redirectTo.c_str());
      record->processId = t.processId;
      list.add(record);
    }
    // Comes after the loop, so that a record can redirect to one that stands later in targets.
    resolveRedirects();
    return true;
  }
  bool acceptTarget(const NbObjects::KTConnectorAppInfo&) override { return true; }
  bool addGroupEntry(const NbObjects::SoString&, const NbObjects::SoString&, const NbObjects::SoString&) override {
    return false;
  }
  bool removeGroupEntry(const NbObjects::SoString&, const NbObjects::SoString&, const NbObjects::SoString&) override {
    return false;
  }
  NbObjects::SoString getKindName() override { return NbObjects::SoString(kind.c_str()); }

  std::vector<Target> targets;
  std::vector<std::string> groupEntries;
  std::string kind = "ZRN";
  bool loads;
  int builds = 0;
};

} // namespace messaging_testing
