//===- messaging/registry/ConnectorReports.cpp - Registry diagnostics and configuration XML ===//
//
// Two text renderings of the registry: the diagnostics subtree (lines of
// path;hasChildren;label;value;) and one target's entry, or the group
// list, as configuration XML. The XML escapes "&", "<", ">" and '"' in
// values; a value without them is written byte for byte.
//
//===----------------------------------------------------------------------===//
#include <cstdio>
#include <cstring>
#include <string>

#include "messaging/core/Diagnostics.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/runtime/XmlNode.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;

constexpr const char* kBuiltInGroupMembers[] = {"kelvra-2.0",     "fennic-13.0",     "sarvo-5.0",    "sarvoserver-5.0",
                                                "quolm-5.0",      "tessaline-10.0",  "ombrel-8.0",   "cxtoolkit-2.0",
                                                "wistral-9.0",    "winshell-2.0",    "shell-2.0"};

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

SoString Escaped(const SoString& value) {
  if (std::strpbrk(value.data, "&<>\"") == nullptr)
    return value;
  std::string out;
  appendEscapedXml(out, value.data, static_cast<std::size_t>(value.length));
  return SoString(out.c_str(), static_cast<int>(out.size()));
}

void dataElement(SoString& out, const SoString& key, const SoString& value) {
  out += "\t\t<Data key=\"";
  out += Escaped(key);
  out += "\">";
  out += Escaped(value);
  out += "</Data>\n";
}

void OtherStart(SoString& out, const SoString& code) {
  out += "\t<Other tovikCode=\"";
  out += Escaped(code);
  out += "\">\n";
}

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n";
constexpr const char* kEnd = "\t</Other>\n</Configuration>\n";

/// Appends the lines of a running target's own report with prefix in
/// front, leaving out its root and the lines the registry wrote itself.
void AppendForeign(SoString& out, const SoString& report, const SoString& root, const SoString& prefix,
                   bool skipOwn) {
  SoString path, label, value;
  bool children = false;
  const char* at = report.data;
  while (at && *at) {
    const char* lineEnd = std::strchr(at, '\n');
    const SoString line(at, lineEnd ? static_cast<int>(lineEnd - at) : -1);
    at = lineEnd ? lineEnd + 1 : nullptr;
    if (line.length == 0)
      continue;
    if (skipOwn) {
      if (KelvraTalkUtils::parseDiagnosticsLine(line.data, path, label, value, children) == nullptr)
        continue;
      if (path == root || label == "Name" || label == "Path" || label == "Status")
        continue;
    }
    out += prefix;
    out += line;
    out += '\n';
  }
}

} // namespace

void KelvraTalkConnector::writeDiagnostics(SoString& out, const SoString& basePath) {
  // This program's own subtrees are taken before the registry's lock: the
  // messaging thread takes its lock before the registry's, never after.
  const SoString own = KelvraTalk::getOwnSpecifier();
  SoString ownRoot("/");
  ownRoot += own;
  SoString ownContext, ownThread;
  localContextDiagnostics(ownContext, ownRoot);
  localThreadDiagnostics(ownThread, ownRoot);
  const SoString ownStatus = localStatus();
  ObjectLock hold(*this);
  SoString t(basePath);
  t += "/targets";
  const int count = getTargetCount();
  diagnostics::Line(out, t, true, "Targets", SoString() += static_cast<long>(count));
  diagnostics::Line(out, SoString(t) += "/connector", false, "Connector", getKindName());
  diagnostics::Line(out, SoString(t) += "/installed", true, "Installed", SoString("0"));
  diagnostics::Line(out, SoString(t) += "/running", true, "Running", SoString("0"));
  long installed = 0, running = 0;
  for (int i = 0; i < count; ++i) {
    const Specifier s(getTarget(i).data);
    const bool isRunning = s.isRunning();
    SoString status;
    SoString node(t);
    if (isRunning) {
      status = s == own ? ownStatus : pingApplication(s, "STATUS", 2, "");
      node += "/running/";
      ++running;
    } else {
      node += "/installed/";
      ++installed;
    }
    node += s;
    diagnostics::Line(out, node, true, s.data, status);
    SoString groupVersion;
    const SoString group = getGroupForSpecifier(s, groupVersion);
    if (group.length)
      diagnostics::Line(out, SoString(node) += "/group", false, "Group", group);
    diagnostics::Line(out, SoString(node) += "/path", false, "Path", getAppPath(s));
    const SoString display = getDisplayName(s.getName(), s.getVersion(), s.getLocale());
    if (display.length)
      diagnostics::Line(out, SoString(node) += "/displayname", false, "Display Name", display);
    diagnostics::Line(out, SoString(node) += "/authentication", false, "MsgAuthentication",
                      SoString(OnOff(getMessageAuthentication(s))));
    diagnostics::Line(out, SoString(node) += "/digest", false, "MsgDigest", SoString(OnOff(getMessageDigest(s))));
    diagnostics::Line(out, SoString(node) += "/cxtk", false, "CXTK", SoString(OnOff(supportsCXTK(s))));
    const SoString bundle = getBundleIdentifier(s);
    if (bundle.length)
      diagnostics::Line(out, SoString(node) += "/bundleid", false, "BundleID", bundle);
    if (status.length) {
      diagnostics::Line(out, SoString(node) += "/status", false, "Status", status);
      SoString root("/");
      root += s;
      SoString prefix(t);
      prefix += "/running";
      SoString context, thread;
      if (s == own) {
        context = ownContext;
        thread = ownThread;
      } else {
        context = pingApplication(s, "INFO", 10, "context");
        thread = pingApplication(s, "INFO", 10, "thread");
      }
      AppendForeign(out, context, root, prefix, true);
      AppendForeign(out, thread, root, prefix, false);
    } else {
      diagnostics::Line(out, SoString(node) += "/status", false, "Status", SoString("(not running)"));
    }
    const SoString basename = getExecutableBasename(s);
    if (basename.length) {
      SoString exe(basename);
      exe += '.';
      exe += getExecutableExtension(s);
      diagnostics::Line(out, SoString(node) += "/exename", false, "ExeName", exe);
    }
  }
  diagnostics::Line(out, SoString(t) += "/installed", true, "Installed", SoString() += installed);
  diagnostics::Line(out, SoString(t) += "/running", true, "Running", SoString() += running);

  SoString g(t);
  g += "/groups";
  if (groups == nullptr || groups->count == 0) {
    diagnostics::Line(out, g, false, "Groups", SoString("(no groups defined)"));
    return;
  }
  diagnostics::Line(out, g, true, "Groups", SoString() += static_cast<long>(groups->count));
  SoString lastNode;
  for (int i = 0; i < groups->count; ++i) {
    SoString group, version, member;
    if (!parseGroupEntry(*(*groups)[i], group, version, member))
      continue;
    SoString p(group);
    p += version;
    SoString node(g);
    node += '/';
    node += p;
    if (!(node == lastNode)) {
      out += node;
      out += ";1;";
      out += p;
      out += ";;";
      out += member;
      out += ";\n";
      lastNode = node;
    }
    SoString leaf(node);
    leaf += '/';
    leaf += member;
    diagnostics::Line(out, leaf, false, member.data, SoString());
  }
}

SoString KelvraTalkConnector::writeConfigurationXML(const SoString& what) {
  ObjectLock hold(*this);
  if (what.length == 0 || ensureLoaded() == nullptr)
    return SoString();
  const SoString& root = keyNames[0];
  SoString out(kDeclaration);
  if (what == "groups") {
    if (groups == nullptr)
      return SoString();
    SoString code(root);
    code += "groups";
    OtherStart(out, code);
    auto groupKey = [&](int i) {
      char key[32];
      std::snprintf(key, sizeof key, "%s%03d", keyNames[2].data, i);
      return SoString(key);
    };
    if (groups->count) {
      for (int i = 0; i < groups->count; ++i) {
        Specifier entry((*groups)[i]->data);
        entry.setLocale("");
        entry.setInstance("");
        SoString value(keyNames[1]);
        value += entry;
        dataElement(out, groupKey(i), value);
      }
    } else {
      int i = 0;
      for (const char* member : kBuiltInGroupMembers) {
        SoString value(keyNames[1]);
        value += "zs/3/";
        value += member;
        dataElement(out, groupKey(i++), value);
      }
    }
    out += kEnd;
    return out;
  }
  KTConnectorAppInfo r;
  if (!findRecord(what, r))
    return SoString();
  SoString code(root);
  code += r.specifier;
  out += "\t<Payload>\n";
  dataElement(out, SoString("KelvraTalkCode"), code);
  out += "\t</Payload>\n\n";
  OtherStart(out, code);
  const SoString yes("true"), no("false");
  dataElement(out, keyNames[3], r.specifier);
  if (r.windowClassName.length)
    dataElement(out, keyNames[5], r.windowClassName);
  if (r.bundleIdentifier.length)
    dataElement(out, keyNames[7], r.bundleIdentifier);
  if (r.displayName.length)
    dataElement(out, keyNames[6], r.displayName);
  if (r.version != 1.0) {
    char version[64];
    std::snprintf(version, sizeof version, "%.0f", r.version);
    dataElement(out, keyNames[8], SoString(version));
  }
  if (r.allowMultipleInstances)
    dataElement(out, keyNames[9], yes);
  if (r.isShellTool)
    dataElement(out, keyNames[10], yes);
  if (!r.messageAuthentication)
    dataElement(out, keyNames[11], no);
  if (!r.messageDigest)
    dataElement(out, keyNames[12], no);
  if (r.supportsCXTK)
    dataElement(out, keyNames[13], yes);
  if (r.executableBasename.length) {
    dataElement(out, keyNames[14], r.executableBasename);
    if (r.executableExtension.length)
      dataElement(out, keyNames[15], r.executableExtension);
  }
  if (r.omvDictionary.length && !(r.omvDictionary == "none"))
    dataElement(out, keyNames[16], r.omvDictionary);
  if (r.developerInstallPath.length)
    dataElement(out, keyNames[17], r.developerInstallPath);
  if (r.redirectTo.length)
    dataElement(out, keyNames[18], r.redirectTo);
  out += kEnd;
  return out;
}

} // namespace NbObjects
