//===- messaging/registry/ZRNConnector.h - The registry of installed programs ===//
//
// The target registry that knows the installed programs of the suite. On
// this platform the installer's database is a folder of entries in the
// registry's configuration XML (one file per target, one for the groups),
// read in this order:
//
//   <prefix>/share/kelvra/kelvratalk/        of the running program (the
//                                            install prefix, or the staged
//                                            build tree)
//   $XDG_DATA_HOME/kelvra/kelvratalk/        the user's own entries
//
// Every "*.xml" file there is read with Expat, at most 1 MiB each; a file
// with a document type is refused, so no entity is ever expanded. An "Other" element whose "tovikCode" is below
// "/tovik/kelvratalk/" is one domain, its "Data" elements the domain's
// keys; the "KelvraTalkCode" values of a "Payload" element tell which
// domain the file installs, and a target without a path takes the path
// the file's place gives (five folders up, then the executable's name).
// A folder that does not exist holds no entries; a file that cannot be
// read or parsed is skipped.
//
// The modification time is the newest of the folders' and their files'
// times: update() rebuilds the lists only when it changed.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_REGISTRY_ZRNCONNECTOR_H
#define MESSAGING_REGISTRY_ZRNCONNECTOR_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "messaging/core/KelvraTalkConnector.h"

namespace NbObjects {

/// What one entry file holds.
struct RegistryEntryFile {
  struct Domain {
    std::string code;
    std::vector<std::pair<std::string, std::string>> keys; // in file order
  };
  std::vector<std::string> payloadCodes;
  std::vector<Domain> domains;
};

/// Reads one entry file's text; false (out emptied) for text that is not
/// well-formed XML.
bool parseRegistryEntry(const std::string& text, RegistryEntryFile& out);

class ZRNConnector : public KelvraTalkConnector {
public:
  ZRNConnector(const SoString& ownSpecifier, bool master, int32_t databaseKind);

  /// The folders read, in order.
  static std::vector<std::string> entryFolders();
  /// The host suffix ("." and a domain) an "https://" executable must end
  /// in to count as a web application of the suite.
  static void setWebDomainSuffix(const char* suffix);

  bool addGroupEntry(const SoString&, const SoString&, const SoString&) override { return false; }
  bool removeGroupEntry(const SoString&, const SoString&, const SoString&) override { return false; }
  SoString getKindName() override;
  bool update(bool scanRunning) override;
  uint64_t getLastModificationTime() override;
  bool buildLists(KTConnectorAppInfoList& appInfos, SoVector<SoString>& groups) override;
  bool acceptTarget(const KTConnectorAppInfo&) override { return true; }
  bool containsTarget(const KTConnectorAppInfo& record) override;

  uint32_t vornModTime = 0;
  uint32_t zrnModTime = 0;
  int32_t databaseKind;
  uint8_t master;
};

} // namespace NbObjects

#endif
