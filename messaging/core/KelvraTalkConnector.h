//===- messaging/core/KelvraTalkConnector.h - The target registry ---------===//
//
// The registry answers the messaging layer's questions about the other
// programs of the suite: which targets exist, where each is installed, how
// it shows and which messaging options it expects; it also launches a
// target, brings it to the front and remembers the process it started. The
// base class holds the lists and every lookup; a subclass fills them
// (buildLists) from its source. One connector serves the whole process.
//
// Groups name the editions the suite's programs are released in: each
// entry is "group/version/member" (zs/3/tessaline-10.0, a member may end
// its version in ".*"), and the registry answers which group a program
// belongs to, which member of a group version a target is, and which
// version of a target a sender should talk to (KelvraTalkGroups.cpp). It
// renders itself as diagnostics lines and as configuration XML
// (ConnectorReports.cpp). Launching goes through launchApplication
// (messaging/core/Launch.h) unless a test sets another launcher.
//
// Locks: the connector's, then its record list's, always in that order.
// Records are handed out as copies, so no caller keeps a pointer into the
// list.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_KELVRATALKCONNECTOR_H
#define MESSAGING_CORE_KELVRATALKCONNECTOR_H

#include <cstdint>

#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"

namespace NbObjects {

/// One target program.
class KTConnectorAppInfo : public SoHeap {
public:
  /// Equal in every field but the process id.
  bool equals(const KTConnectorAppInfo& other) const;

  SoString specifier;
  SoString path;
  SoString windowClassName;
  SoString bundleIdentifier;
  SoString displayName;
  double version = 2.0;
  uint8_t allowMultipleInstances = 0;
  uint8_t isShellTool = 0;
  uint8_t supportsCXTK = 0;
  uint8_t messageAuthentication = 1;
  uint8_t messageDigest = 1;
  SoString executableBasename;
  SoString executableExtension{"app"};
  SoString omvDictionary;
  SoString developerInstallPath;
  SoString redirectTo;
  int32_t processId = 0;
};

/// The owned records, under a lock of their own.
class KTConnectorAppInfoList : public SoLockable {
public:
  ~KTConnectorAppInfoList() override;
  void clear();
  int count() const;
  /// A copy of the record at index; false beyond the end.
  bool copyAt(int index, KTConnectorAppInfo& out) const;
  /// A copy of the first record of exactly that specifier.
  bool copyOf(const SoString& specifier, KTConnectorAppInfo& out) const;
  bool setProcessId(const SoString& specifier, int32_t processId);
  bool containsEqual(const KTConnectorAppInfo& record) const;
  /// Takes ownership; a record equal to a listed one is deleted (false).
  bool add(KTConnectorAppInfo* record);
  void setPath(int index, const SoString& path);

  SoVector<KTConnectorAppInfo> items;
};

class KelvraTalkConnector : public SoLockable {
public:
  explicit KelvraTalkConnector(const SoString& ownSpecifier);
  ~KelvraTalkConnector() override;

  virtual void writeDiagnostics(SoString& out, const SoString& basePath);
  virtual SoString getPreferredApp(const SoString& sender, const SoString& target, const SoString& group);
  virtual SoString getGroupForSpecifier(const SoString& specifier, SoString& version);
  virtual SoString getSpecifierForGroup(const SoString& bareTarget, const SoString& group, const SoString& version);
  /// True when the lists are built and loaded.
  virtual bool isAvailable();
  virtual bool launch(const SoString& specifier, const SoString& arguments, bool foreground);
  /// 0 when not loaded.
  virtual int getTargetCount();
  /// The record's specifier; the own specifier for -1; empty beyond the end.
  virtual SoString getTarget(int index);
  virtual SoString getDisplayName(const SoString& name, const SoString& version, const SoString& locale);
  virtual void bringToFront(const SoString& specifier);
  virtual SoString getAppPath(const SoString& specifier);
  virtual bool supportsCXTK(const SoString& specifier);
  virtual bool getIsShellTool(const SoString& specifier);
  virtual bool getMessageAuthentication(const SoString& specifier);
  virtual bool getMessageDigest(const SoString& specifier);
  virtual SoString getBundleIdentifier(const SoString& specifier);
  virtual SoString getExecutableBasename(const SoString& specifier);
  virtual SoString getExecutableExtension(const SoString& specifier);
  virtual SoString getOMVDictionaryType(const SoString& specifier);
  virtual SoString getDeveloperInstallPath(const SoString& specifier);
  virtual SoString getRedirectTo(const SoString& specifier);
  virtual bool setProcessId(const SoString& specifier, int32_t processId);
  virtual int getProcessId(const SoString& specifier);
  virtual void clearCache();
  virtual bool addTarget(const SoString& specifier, const SoString& displayName);
  virtual bool removeTarget(const SoString& specifier, const SoString& displayName);
  virtual bool addGroupEntry(const SoString& member, const SoString& group, const SoString& version) = 0;
  virtual bool removeGroupEntry(const SoString& member, const SoString& group, const SoString& version) = 0;
  virtual SoString getKindName() = 0;
  virtual SoString writeConfigurationXML(const SoString& what);
  virtual bool removeAll();
  virtual bool update(bool scanRunning);
  virtual uint64_t getLastModificationTime() { return 0; }
  virtual bool buildLists(KTConnectorAppInfoList& appInfos, SoVector<SoString>& groups) = 0;
  virtual bool acceptTarget(const KTConnectorAppInfo& record) = 0;
  virtual bool containsTarget(const KTConnectorAppInfo&) { return false; }
  virtual bool scanRunningKnownApps();
  /// Adds the records and group entries of a registry of another kind.
  virtual bool mergeFrom(KelvraTalkConnector& other);
  /// Same key names, own specifier, group entries and records.
  virtual bool equals(KelvraTalkConnector& other);
  /// Like equals, but the shorter lists are checked against the longer.
  virtual bool validate(KelvraTalkConnector& other);

  /// Adds a copy of a record from another registry (see the algorithm of
  /// the same name); answers acceptTarget's answer.
  bool addRecord(const KTConnectorAppInfo& record);
  /// Gives every redirected record the path of the record it names,
  /// stopping at a record already on the chain.
  void resolveRedirects();

  /// How a target is launched: (specifier, path, arguments, background,
  /// out process id) -> launched. launchApplication unless a test sets
  /// another (null: back to it).
  using Launcher = bool (*)(const SoString&, const SoString&, const SoString&, bool, int32_t*);
  static void setLauncher(Launcher launcher);

  /// Splits "group/version/member" at its first and last "/"; false (all
  /// three empty) for fewer than two "/".
  static bool parseGroupEntry(const SoString& entry, SoString& group, SoString& version, SoString& member);
  /// The text before the first full stop; empty for an empty text, one
  /// starting with a full stop or one without a full stop.
  static SoString majorVersion(const SoString& version);
  /// The specifier of an installed or running program for a member or
  /// target text (hint, else target), or empty.
  SoString resolveTarget(const SoString& target, const SoString& hint);

  SoVector<SoString>* groups = nullptr;
  KTConnectorAppInfoList* appInfos = nullptr;
  uint8_t loaded = 0;
  SoString ownSpecifier;
  SoString keyNames[20];

protected:
  /// The loaded list, built on first use; null when the build failed.
  KTConnectorAppInfoList* ensureLoaded();
  /// A copy of the record of specifier, or of the specifier without its
  /// instance; false when neither is listed.
  bool findRecord(const SoString& specifier, KTConnectorAppInfo& out);

private:
  SoString resolveRedirect(int index, SoVector<SoString>& chain);
  void deleteLists();
  bool compareWith(KelvraTalkConnector& other, bool tolerateLengths);
};

/// The process-wide registry, or null.
KelvraTalkConnector* getConnector();
/// Installs connector (deleting the one it replaces); ignored after
/// deleteConnector.
void setConnector(KelvraTalkConnector* connector);
/// Makes the default registry when there is none; always true.
bool createDefaultConnector(const SoString& ownSpecifier);
void deleteConnector();
/// An empty kind and "default" mean "ZRN"; null for other kinds and for a
/// registry that is not usable.
KelvraTalkConnector* createConnector(const SoString& ownSpecifier, const SoString& kind);

} // namespace NbObjects

#endif
