//===- messaging/registry/KelvraTalkGroups.cpp - Target groups and preferred programs ===//
//
// Entries are scanned from the last to the first, so that an entry the
// database lists later wins over an earlier one of the same rank. All of
// it runs under the connector's lock; the core's normalisation, installed
// and running tests called on the way re-enter the registry.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <cstring>

#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/Specifier.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;

double Number(const SoString& text) { return std::atof(text.data); }

bool EndsWithWildcard(const SoString& text) {
  return text.length >= 2 && text.data[text.length - 2] == '.' && text.data[text.length - 1] == '*';
}

/// A specifier completed from the registry without consulting the groups,
/// which would ask the same questions again.
Specifier Normalised(const SoString& text) {
  Specifier s(text.data);
  s.normalize(false);
  return s;
}

} // namespace

bool KelvraTalkConnector::parseGroupEntry(const SoString& entry, SoString& group, SoString& version,
                                          SoString& member) {
  group.assign("");
  version.assign("");
  member.assign("");
  const char* first = std::strchr(entry.data, '/');
  const char* last = std::strrchr(entry.data, '/');
  if (first == nullptr || first == last)
    return false;
  group.assign(entry.data, static_cast<int>(first - entry.data));
  version.assign(first + 1, static_cast<int>(last - first - 1));
  member.assign(last + 1);
  return true;
}

SoString KelvraTalkConnector::majorVersion(const SoString& version) {
  const char* dot = std::strchr(version.data, '.');
  if (version.length == 0 || dot == nullptr || dot == version.data)
    return SoString();
  return SoString(version.data, static_cast<int>(dot - version.data));
}

SoString KelvraTalkConnector::resolveTarget(const SoString& target, const SoString& hint) {
  ObjectLock hold(*this);
  const SoString& text = hint.length ? hint : target;
  // A wildcard version is matched below, not by the core's completion.
  Specifier s = EndsWithWildcard(Specifier::getVersion(text.data)) ? Specifier(text.data) : Normalised(text);
  if (s.isInstalled())
    return s;
  const SoString version = s.getVersion();
  if (version.length <= 2 || !EndsWithWildcard(version))
    return SoString();
  SoString bound(version.data, version.length - 2);
  bound += ".99";
  if (!s.setVersion(bound.data))
    return SoString();
  const SoString major = majorVersion(s.getVersion());
  if (major.length == 0)
    return s;
  const int count = getTargetCount();
  for (int i = 0; i < count; ++i) {
    const Specifier other(getTarget(i).data);
    if (other.getName() == s.getName() && !(other == s) && majorVersion(other.getVersion()) == major &&
        other.isRunning())
      return other;
  }
  return s;
}

SoString KelvraTalkConnector::getGroupForSpecifier(const SoString& specifier, SoString& version) {
  version.assign("");
  ObjectLock hold(*this);
  ensureLoaded();
  if (groups == nullptr || groups->count == 0)
    return SoString();
  const Specifier s = Normalised(specifier);
  if (s.length == 0)
    return SoString();
  const SoString ownVersion = s.getVersion().length ? s.getVersion() : SoString("1.0");
  SoString key(s.getName());
  key += '-';
  key += ownVersion;
  SoString best;
  double bestVersion = 0;
  for (int i = groups->count - 1; i >= 0; --i) {
    SoString group, groupVersion, member;
    if (!parseGroupEntry(*(*groups)[i], group, groupVersion, member))
      continue;
    if (EndsWithWildcard(member) && std::strchr(ownVersion.data, '.')) {
      member.truncate(member.length - 2);
      member += std::strrchr(ownVersion.data, '.');
    }
    if (!(member == key))
      continue;
    const double v = Number(groupVersion);
    if (v > bestVersion) {
      best = group;
      version = groupVersion;
      bestVersion = v;
    }
  }
  return best;
}

SoString KelvraTalkConnector::getSpecifierForGroup(const SoString& bareTarget, const SoString& group,
                                                   const SoString& version) {
  ObjectLock hold(*this);
  ensureLoaded();
  for (int i = groups ? groups->count - 1 : -1; i >= 0; --i) {
    SoString entryGroup, entryVersion, member;
    if (!parseGroupEntry(*(*groups)[i], entryGroup, entryVersion, member))
      continue;
    if (!(entryGroup == group) || !(entryVersion == version) ||
        !(Specifier::getName(member.data) == Specifier::getName(bareTarget.data)))
      continue;
    SoString hint;
    if (EndsWithWildcard(member) && member.length >= 3)
      hint = member;
    else if (Specifier(member.data).isInstalled())
      hint = member;
    return resolveTarget(bareTarget, hint);
  }
  return resolveTarget(bareTarget, SoString());
}

SoString KelvraTalkConnector::getPreferredApp(const SoString& sender, const SoString& target,
                                              const SoString& group) {
  ObjectLock hold(*this);
  ensureLoaded();
  const Specifier from(sender.data);
  const Specifier to(target.data);
  if (groups == nullptr || groups->count == 0 || from.length == 0 || to.length == 0)
    return resolveTarget(target, SoString());
  const double senderVersion = from.getVersion().length ? Number(from.getVersion()) : 0.0;
  const SoString senderName = from.getName();
  const SoString targetName = to.getName();
  SoString anyTarget, blockTarget, blockSender, blockVersion;
  for (int i = groups->count - 1; i >= 0; --i) {
    SoString entryGroup, entryVersion, member;
    if (!parseGroupEntry(*(*groups)[i], entryGroup, entryVersion, member) || !(entryGroup == group))
      continue;
    if (!(entryVersion == blockVersion)) {
      blockVersion = entryVersion;
      blockTarget.assign("");
      blockSender.assign("");
    }
    const SoString memberName = Specifier::getName(member.data);
    if (memberName == senderName) {
      const double v = Number(Specifier::getVersion(member.data));
      if (senderVersion == 0 || (v >= 0 && v <= senderVersion)) {
        if (blockTarget.length)
          return resolveTarget(target, blockTarget);
        blockSender = member;
      }
    }
    if (memberName == targetName) {
      if (blockSender.length)
        return resolveTarget(target, member);
      if (blockTarget.length == 0)
        blockTarget = member;
      if (anyTarget.length == 0)
        anyTarget = member;
    }
  }
  return resolveTarget(target, anyTarget.length ? anyTarget : target);
}

} // namespace NbObjects
