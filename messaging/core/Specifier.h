//===- messaging/core/Specifier.h - Application specifiers ----------------===//
//
// Every program that takes part in messaging is named by a specifier, a
// short lower-case text of fewer than 256 bytes:
//
//   name [ "_" instance ] [ "-" version [ "-" locale ] ] [ "#" tag ]
//
// such as kelvra-4.0, tessaline-12.0-en_us, fennic_2 or cxtoolkit#thread.
// A version begins with a digit and compares as the number it begins
// with; kelvra-en_us has a locale and no version. Tags address special
// endpoints of a program ("thread", "ping", "haslaunchparams"). A partial
// specifier (tessaline, tessaline-12) is completed by normalize against
// the programs the target registry knows and the ones that run.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_SPECIFIER_H
#define MESSAGING_CORE_SPECIFIER_H

#include "messaging/core/KelvraTalk.h"
#include "messaging/runtime/SoString.h"

namespace NbObjects {

class KelvraTalk::Specifier : public SoString {
public:
  Specifier() = default;
  /// Empty for null or a text of 256 bytes or more; otherwise the text
  /// lower-cased, completed by normalize(true) when asked.
  explicit Specifier(const char* text, bool normalise = false);
  ~Specifier() override = default;

  // The parts of a specifier text; empty when absent.
  static SoString getName(const char* text);
  static SoString getInstance(const char* text);
  static SoString getVersion(const char* text);
  static SoString getLocale(const char* text);
  static SoString getTag(const char* text);
  /// name, "_" instance, "-" version, "-" locale, "#" tag, each part only
  /// when it is not empty.
  static SoString build(const SoString& name, const SoString& instance, const SoString& version,
                        const SoString& locale, const SoString& tag);

  SoString getName() const { return getName(data); }
  SoString getInstance() const { return getInstance(data); }
  SoString getVersion() const { return getVersion(data); }
  SoString getLocale() const { return getLocale(data); }
  SoString getTag() const { return getTag(data); }

  // Editors
  /// An empty tag removes it. Always succeeds.
  bool setTag(const char* tag);
  /// An empty instance removes it. Always succeeds.
  bool setInstance(const char* instance);
  /// Takes the locale of the first registered program of the same name and
  /// version whose locale is empty or the wanted one (the current locale
  /// when none is given); false, unchanged, when there is none.
  bool setLocale(const char* locale);
  /// Takes the registered version equal to the wanted one, else the
  /// highest registered version not above it (98 for a text without a
  /// number); false, unchanged, when there is none.
  bool setVersion(const char* version);
  /// Completes a specifier without a version against the registry.
  void normalize(bool useGroup);

  // Questions to the registry and the ports
  bool isRunning() const;
  bool isInstalled() const;
  SoString getPath(const char* ownSpecifier) const;
  SoString getGroup(SoString& groupVersion) const;
  SoString resolveInGroup(const char* name, const char* group) const;
  /// The program's "STATUS" as its messaging thread reports it.
  SoString getStatus() const;
  static SoString getDisplayName(const char* name, const char* version, const char* locale);

private:
  /// Keeps the old text when the new one would be 256 bytes or more, so a
  /// rebuilt specifier stays a specifier.
  void replace(const SoString& text) {
    if (text.length < 256)
      assign(text.data, text.length);
  }
};

/// Sends a probe of type probeType to target through the process's probe
/// port; true when it was delivered (at once when target is the sender).
bool probeTarget(const SoString& target, const char* probeType);

} // namespace NbObjects

#endif
