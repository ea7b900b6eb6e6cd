//===- messaging/core/Specifier.cpp ---------------------------------------===//
#include "messaging/core/Specifier.h"

#include <cstdlib>
#include <cstring>

#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/SharedStream.h"
#include "messaging/core/ThreadHandlers.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;

const char* FindFirst(const char* text, const char* any) {
  const char* at = std::strpbrk(text, any);
  return at ? at : text + std::strlen(text);
}

SoString Span(const char* from, const char* to) { return SoString(from, static_cast<int>(to - from)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double VersionNumber(const SoString& version) { return std::atof(version.data); }

bool HasDigit(const char* text) {
  for (; *text; ++text)
    if (IsDigit(*text))
      return true;
  return false;
}

} // namespace

Specifier::Specifier(const char* text, bool normalise) {
  if (text == nullptr || std::strlen(text) >= 256)
    return;
  assign(text);
  *static_cast<SoString*>(this) = toLower();
  if (normalise)
    normalize(true);
}

SoString Specifier::getName(const char* text) {
  if (text == nullptr)
    return SoString();
  return Span(text, FindFirst(text, "-#_"));
}

SoString Specifier::getInstance(const char* text) {
  if (text == nullptr)
    return SoString();
  const char* mark = FindFirst(text, "-#_");
  if (*mark != '_')
    return SoString();
  return Span(mark + 1, FindFirst(mark + 1, "-#"));
}

SoString Specifier::getVersion(const char* text) {
  if (text == nullptr)
    return SoString();
  const char* dash = FindFirst(text, "-#");
  if (*dash != '-' || !IsDigit(dash[1]))
    return SoString();
  return Span(dash + 1, FindFirst(dash + 1, "-#"));
}

SoString Specifier::getLocale(const char* text) {
  if (text == nullptr)
    return SoString();
  const char* dash = FindFirst(text, "-#");
  if (*dash != '-')
    return SoString();
  const char* from = dash + 1;
  if (IsDigit(*from)) {
    const char* second = FindFirst(from, "-#");
    if (*second != '-')
      return SoString();
    from = second + 1;
  }
  return Span(from, FindFirst(from, "#"));
}

SoString Specifier::getTag(const char* text) {
  if (text == nullptr)
    return SoString();
  const char* hash = std::strchr(text, '#');
  return hash ? SoString(hash + 1) : SoString();
}

SoString Specifier::build(const SoString& name, const SoString& instance, const SoString& version,
                          const SoString& locale, const SoString& tag) {
  SoString text(name);
  if (instance.length) {
    text += '_';
    text += instance;
  }
  if (version.length) {
    text += '-';
    text += version;
  }
  if (locale.length) {
    text += '-';
    text += locale;
  }
  if (tag.length) {
    text += '#';
    text += tag;
  }
  return text;
}

bool Specifier::setTag(const char* tag) {
  replace(build(getName(), getInstance(), getVersion(), getLocale(), SoString(tag)));
  return true;
}

bool Specifier::setInstance(const char* instance) {
  // Specifiers are lower case, as the constructor makes them; an instance
  // taken as given would name a target no one else could address.
  replace(build(getName(), SoString(instance).toLower(), getVersion(), getLocale(), getTag()));
  return true;
}

bool Specifier::setLocale(const char* locale) {
  SoString wanted = locale && *locale ? SoString(locale).toLower() : currentLocale();
  KelvraTalkConnector* registry = getConnector();
  if (registry == nullptr)
    return false;
  const SoString name = getName(), version = getVersion();
  const int count = registry->getTargetCount();
  for (int i = 0; i < count; ++i) {
    const SoString target = registry->getTarget(i);
    const SoString targetLocale = getLocale(target.data);
    if (getName(target.data) == name && getVersion(target.data) == version &&
        (targetLocale.length == 0 || targetLocale == wanted)) {
      replace(build(name, getInstance(), version, targetLocale, getTag()));
      return true;
    }
  }
  return false;
}

bool Specifier::setVersion(const char* versionText) {
  KelvraTalkConnector* registry = getConnector();
  if (registry == nullptr || versionText == nullptr)
    return false;
  double wanted = HasDigit(versionText) ? std::atof(versionText) : 98.0;
  const bool below = wanted < 0;
  if (below)
    wanted = -wanted;
  const SoString name = getName();
  const SoString ownLocale = getLocale();
  const SoString wantedLocale = ownLocale.length ? ownLocale : currentLocale();
  SoString exact, best;
  double bestVersion = -1;
  const int count = registry->getTargetCount();
  for (int i = 0; i < count; ++i) {
    const SoString target = registry->getTarget(i);
    const SoString locale = getLocale(target.data);
    if (getName(target.data) != name || (locale.length != 0 && !(locale == wantedLocale)))
      continue;
    const SoString version = getVersion(target.data);
    if (version.length == 0)
      continue;
    const double v = VersionNumber(version);
    if (!below && v == wanted && exact.length == 0)
      exact = target;
    if (v <= wanted && v > bestVersion) {
      bestVersion = v;
      best = target;
    }
  }
  const SoString& chosen = exact.length ? exact : best;
  if (chosen.length == 0)
    return false;
  const SoString locale = getLocale(chosen.data);
  const bool localeChanged = !(locale == ownLocale);
  replace(build(name, getInstance(), getVersion(chosen.data), locale, getTag()));
  if (localeChanged)
    setLocale(locale.data);
  return true;
}

void Specifier::normalize(bool useGroup) {
  replace(toLower());
  const SoString name = getName(), instance = getInstance(), version = getVersion(), tag = getTag();
  if (name.length == 0)
    return;
  KelvraTalkConnector* registry = getConnector();
  if (version.length == 0) {
    const SoString own = KelvraTalkContext::ownSpecifier();
    if (useGroup && own.length && registry) {
      SoString groupVersion;
      const SoString group = registry->getGroupForSpecifier(own, groupVersion);
      if (group.length) {
        const SoString member = registry->getSpecifierForGroup(name, group, groupVersion);
        if (member.length && !(member == *this)) {
          replace(build(getName(member.data), instance, getVersion(member.data), getLocale(member.data), tag));
          return;
        }
      }
    }
    if (registry) {
      const int count = registry->getTargetCount();
      for (int i = 0; i < count; ++i) {
        const SoString target = registry->getTarget(i);
        if (!(getName(target.data) == name))
          continue;
        Specifier candidate;
        candidate.assign(build(name, instance, getVersion(target.data), getLocale(target.data), tag).data);
        if (candidate.isRunning()) {
          replace(candidate);
          return;
        }
      }
    }
  }
  if (registry == nullptr || getLocale().length != 0)
    return;
  const SoString current = currentLocale();
  const bool dotted = std::strchr(version.data, '.') != nullptr;
  const double wanted = version.length ? VersionNumber(version) : 0.0;
  const double upper = version.length ? wanted + 1 : 99.0;
  SoString here, other;
  double hereVersion = wanted, otherVersion = wanted;
  const int count = registry->getTargetCount();
  for (int i = 0; i < count; ++i) {
    const SoString target = registry->getTarget(i);
    if (!(getName(target.data) == name))
      continue;
    const SoString targetVersion = getVersion(target.data);
    const SoString locale = getLocale(target.data);
    const bool local = locale.length == 0 || locale == current;
    const double v = VersionNumber(targetVersion);
    if (dotted) {
      if (targetVersion.length == 0 || v != wanted)
        continue;
      if (local) {
        here = target;
        break;
      }
      if (other.length == 0)
        other = target;
      continue;
    }
    if (targetVersion.length == 0 || v < wanted || v >= upper)
      continue;
    if (local && v >= hereVersion) {
      here = target;
      hereVersion = v;
    } else if (!local && v >= otherVersion) {
      other = target;
      otherVersion = v;
    }
  }
  SoString chosen;
  if (here.length && other.length && !dotted && otherVersion > hereVersion)
    chosen = other;
  else if (here.length)
    chosen = here;
  else
    chosen = other;
  if (chosen.length == 0)
    return;
  SoString chosenInstance = getInstance(chosen.data);
  if (instance.length && !(chosenInstance == instance))
    chosenInstance = instance;
  replace(build(getName(chosen.data), chosenInstance, getVersion(chosen.data), getLocale(chosen.data), tag));
}

bool Specifier::isRunning() const {
  if (length == 0)
    return false;
  const SoString own = KelvraTalkContext::ownSpecifier();
  if (own.length && own == *this)
    return true;
  const bool tagged = getTag().length != 0;
  if (!tagged && KelvraTalkContext::get()) {
    if (KelvraTalkConnector* registry = getConnector())
      if (processExists(registry->getProcessId(*this)))
        return true;
  }
  if (!tagged) {
    Specifier thread(*this);
    thread.setTag("thread");
    if (probeTarget(thread, "ping"))
      return true;
  }
  return probeTarget(*this, "Calyxo");
}

bool Specifier::isInstalled() const { return length != 0 && getPath(nullptr).length != 0; }

SoString Specifier::getPath(const char*) const {
  KelvraTalkConnector* registry = getConnector();
  return registry ? registry->getAppPath(*this) : SoString();
}

SoString Specifier::getGroup(SoString& groupVersion) const {
  KelvraTalkConnector* registry = getConnector();
  return registry ? registry->getGroupForSpecifier(*this, groupVersion) : SoString();
}

SoString Specifier::resolveInGroup(const char* name, const char* group) const {
  KelvraTalkConnector* registry = getConnector();
  if (registry == nullptr)
    return SoString(name);
  SoString groupVersion;
  getGroup(groupVersion);
  const SoString member = registry->getSpecifierForGroup(SoString(name), SoString(group), groupVersion);
  return member.length ? member : SoString(name);
}

SoString Specifier::getStatus() const { return pingApplication(*this, "STATUS", 2, ""); }

SoString Specifier::getDisplayName(const char* name, const char* version, const char* locale) {
  KelvraTalkConnector* registry = getConnector();
  return registry ? registry->getDisplayName(SoString(name), SoString(version), SoString(locale)) : SoString();
}

bool probeTarget(const SoString& target, const char* probeType) {
  const SoString own = KelvraTalkContext::ownSpecifier();
  Specifier sender(own.data);
  sender.setTag(probeType);
  if (sender == target)
    return true;
  InterAppStream* probe = getSharedStream();
  if (probe == nullptr || !probe->isOpen() || probe->isNameFree(target))
    return false;
  // A sender name another port uses (not the probe port itself) would
  // draw any answer there.
  for (int tries = 0; tries < 10 && sender.length && !(sender == probe->name) && !probe->isNameFree(sender);
       ++tries) {
    SoString numbered(own);
    numbered += '_';
    numbered += static_cast<long>(std::rand());
    sender.assign(numbered.data);
    sender.setTag(probeType);
  }
  KelvraTalk::Message message;
  message.target = target;
  message.sender = sender.length ? static_cast<const SoString&>(sender) : probe->name;
  message.type.assign(probeType);
  SoString text;
  if (!message.toString(text))
    return false;
  // Whatever may answer the probe there, no one reads it.
  noteSharedStreamUnread(UnreadTraffic::Possible);
  return probe->send(target, text);
}

} // namespace NbObjects
