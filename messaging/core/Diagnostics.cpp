//===- messaging/core/Diagnostics.cpp - The messaging diagnostics tree ----===//
#include "messaging/core/Diagnostics.h"

#include <cstdio>
#include <cstring>

#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/MessageQueue.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"

namespace NbObjects {
namespace {

using diagnostics::Line;

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// The number is appended to an empty string, so 12 becomes "12"; the result is returned by value.
SoString Number(long n) { return SoString() += n; }

// Only an empty string is replaced; a value of one blank would pass unchanged.
SoString Undefined(const SoString& value) { return value.length ? value : SoString("undefined"); }

// timeText reads the time through a pointer, hence the local variable. The cast keeps the bits, so
// a stamp stored as a negative number is read as a large unsigned one.
SoString Stamp(int32_t seconds) {
  const uint32_t when = uint32_t(seconds);
  return KelvraTalkUtils::timeText(&when);
}

// Works on a copy, so one path can serve as the prefix of many rows without growing.
SoString Joined(const SoString& a, const char* b) {
  SoString out(a);
  out += b;
  return out;
}

} // namespace

// For example path "/app/context/name", no children, label "Name" and value "app" append
// "/app/context/name;0;Name;app;" and a line break. The row is added to what out already holds.
void diagnostics::Line(SoString& out, const SoString& path, bool hasChildren, const char* label,
                       const SoString& value) {
  out += path;
  out += hasChildren ? ";1;" : ";0;";
  out += label;
  out += ';';
  out += value;
  out += ";\n";
}

void KelvraTalk::Message::addDiagnostics(SoString& out, const SoString& parentPath) const {
  // Held to the end, so the rows of one message agree with each other.
  ObjectLock hold(*this);
  SoString m(parentPath);
  m += "/msg";
  // The path takes the plain number while the row's value is padded to eight digits: serial 42
  // gives the path part "/msg42" and the value "00000042".
  m += static_cast<unsigned long>(serialNumber);
  char serial[32];
  std::snprintf(serial, sizeof serial, "%08lu", static_cast<unsigned long>(serialNumber));
  const SoString label = Joined(Joined(SoString("msg["), Stamp(timestamp).data), "]");
  Line(out, m, true, label.data, SoString(serial));
  Line(out, Joined(m, "/version"), false, "@KT>Version", version);
  Line(out, Joined(m, "/target"), false, "Target", target);
  Line(out, Joined(m, "/sender"), false, "Sender", sender);
  Line(out, Joined(m, "/senderid"), false, "Sender-ID", getHeader("Sender-ID"));
  // The row shows the moment of expiry, not the span: a timestamp of 1000 with a timeout of 60 is
  // shown as the time 1060. The sum is unsigned because signed overflow would be undefined. A
  // timeout of 0 means none.
  Line(out, Joined(m, "/timeout"), false, "Timeout",
       timeout ? Stamp(static_cast<int32_t>(uint32_t(timestamp) + uint32_t(timeout))) : SoString("undefined"));
  Line(out, Joined(m, "/type"), false, "Type", Undefined(type));
  if (responseRequest.length) {
    out += m;
    out += "/request;0;Response-Request;";
    out += responseRequest;
    out += '\n';
  } else {
    Line(out, Joined(m, "/request"), false, "Response-Request", SoString("undefined"));
  }
  // With headers the node is a parent with one child for each header, in list order; without them
  // it is a leaf that says so.
  if (headers) {
    Line(out, Joined(m, "/headers"), true, "Headers", SoString());
    for (const Header* h = headers; h; h = h->next)
      Line(out, Joined(Joined(m, "/headers/"), h->name.data), false, h->name.data, h->value);
  } else {
    Line(out, Joined(m, "/headers"), false, "Headers", SoString("(no headers)"));
  }
  Line(out, Joined(m, "/timestamp"), false, "Timestamp", timestamp ? Stamp(timestamp) : SoString("undefined"));
  Line(out, Joined(m, "/serialnumber"), false, "Serial-Number", SoString() += static_cast<unsigned long>(serialNumber));
  // In these three fields -1 stands for not set, so a 0 is printed as a number.
  auto reply = [&](const char* suffix, const char* name, int32_t value) {
    Line(out, Joined(m, suffix), false, name, value == -1 ? SoString("undefined") : Number(value));
  };
  reply("/received", "Received", received);
  reply("/result", "Result", result);
  reply("/error", "Error", error);
  // An empty body is written as a leaf, and the return leaves out the text row that would be its
  // child.
  if (body.length == 0) {
    Line(out, Joined(m, "/body"), false, "Body", SoString("(empty)"));
    return;
  }
  Line(out, Joined(m, "/body"), true, "Body", Joined(Number(body.length), " bytes"));
  // A row of the tree is one line, so only the body's first line is shown. A body of "ab", a line
  // break and "cd" gives "5 bytes" as the value and "ab" as the text.
  const char* newline = std::strchr(body.data, '\n');
  out += m;
  out += "/body/text;0;Text;";
  out.append(body.data, newline ? static_cast<int>(newline - body.data) : body.length);
  out += '\n';
}

int KelvraTalkData::MessageQueue::addDiagnostics(SoString& out, const SoString& path) const {
  ObjectLock hold(*this);
  // The path chooses the messages: one that begins with "/log" lists only those of type "Log", and
  // any other path lists only the rest.
  const bool logs = std::strncmp(path.data, "/log", 4) == 0;
  int listed = 0;
  for (int i = 0; i < messages.count; ++i) {
    if ((messages[i]->type == "Log") != logs)
      continue;
    // The queue's lock is held while each message takes its own, so the order of locking is queue
    // first, then message.
    messages[i]->addDiagnostics(out, path);
    ++listed;
  }
  // The number of messages listed, which is smaller than the queue's count when some were passed
  // over.
  return listed;
}

void KelvraTalk::addDiagnostics(SoString& out, const SoString& parentPath) {
  const SoString name = getName();
  SoString q(parentPath);
  q += '/';
  q += name;
  KelvraTalkContext* context = getContext();
  // The main endpoint is marked as such, with a longer note if it had to create the context
  // itself.
  const bool isMain = context && context->getMain() == this;
  Line(out, q, true, name.data,
       SoString(!isMain ? "" : implicitContext ? "(main, init() hasn't been called)" : "(main)"));
  const SoString in = Joined(q, "/in");
  // The count is known only once the queue has written its messages, so their lines stand before
  // this row in the text.
  Line(out, in, true, "Incoming", Number(data->inbound.addDiagnostics(out, in)));
  const SoString outPath = Joined(q, "/out");
  Line(out, outPath, true, "Outgoing", Number(data->outbound.addDiagnostics(out, outPath)));
  data->describeHandlers(out, parentPath);
}

void KelvraTalkContext::addDiagnostics(SoString& out, const SoString& parentPath) {
  // The registry and the thread are asked before this object's lock is taken, so the lock is not
  // held during calls into them. Without a registry or a thread the values stay empty.
  const SoString own = getSpecifier();
  KelvraTalkConnector* registry = getConnector();
  SoString groupVersion;
  const SoString group = registry ? registry->getGroupForSpecifier(own, groupVersion) : SoString();
  const SoString path = registry ? registry->getAppPath(own) : SoString();
  const SoString status = thread ? thread->getPingData("STATUS") : SoString();
  const KelvraTalkData::MessageGlobals& globals = KelvraTalkData::MessageGlobals::get();
  ObjectLock hold(*this);
  const SoString c = Joined(parentPath, "/context");
  Line(out, c, true, "Info", SoString());
  Line(out, Joined(c, "/name"), false, "Name", own);
  Line(out, Joined(c, "/status"), false, "Status", status);
  // Unlike the other rows, this one is left out when there is nothing to show.
  if (group.length)
    Line(out, Joined(c, "/group"), false, "Group", group);
  Line(out, Joined(c, "/path"), false, "Path", path);
  Line(out, Joined(c, "/version"), false, "Version", SoString("2.0"));
  Line(out, Joined(c, "/build"), false, "Build", SoString("CX 4.1.25"));
  // Reads the counter without advancing it: a stored 41 is shown as 42.
  Line(out, Joined(c, "/nextsnr"), false, "Next serial number", SoString() += static_cast<unsigned long>(nextSerial + 1));
  Line(out, Joined(c, "/logging"), false, "Logging:", SoString(OnOff(logging)));
  Line(out, Joined(c, "/now"), false, "Now", KelvraTalkUtils::timeText(nullptr));
  const SoString m = Joined(c, "/messages");
  Line(out, m, true, "Messages", SoString());
  Line(out, Joined(m, "/version"), false, "Message Version", SoString("2.05"));
  Line(out, Joined(m, "/authentication"), false, "Authentication", SoString(OnOff(globals.isVerifying())));
  Line(out, Joined(m, "/digest"), false, "Digest", SoString(OnOff(globals.isAddingDigest())));
}

void localContextDiagnostics(SoString& out, const SoString& path) {
  if (KelvraTalkContext* context = KelvraTalkContext::get())
    context->addDiagnostics(out, path);
}

void localThreadDiagnostics(SoString& out, const SoString& path) {
  if (KelvraTalkContext* context = KelvraTalkContext::get())
    if (KelvraTalkThread* thread = context->getThread())
      thread->describe(out, path);
}

// Both the context and its thread may be missing, and each is tested before use.
SoString localStatus() {
  KelvraTalkContext* context = KelvraTalkContext::get();
  KelvraTalkThread* thread = context ? context->getThread() : nullptr;
  return thread ? thread->getPingData("STATUS") : SoString();
}

SoString prettyDiagnostics(const SoString& tree) {
  SoString out("KelvraTalk Diagnostics\n----------------------\n");
  SoString path, label, value;
  bool children = false;
  // The parser returns where the next line starts and null when there is none, which ends the
  // loop. The strings are reused from line to line.
  for (const char* at = tree.data; (at = KelvraTalkUtils::parseDiagnosticsLine(at, path, label, value, children));) {
    SoString tabs;
    // Starts behind the first character, so the leading "/" adds no tab: "/app/context/name" is
    // indented by two.
    for (const char* c = path.data + 1; *c; ++c)
      if (*c == '/')
        tabs += '\t';
    // A parent gets a blank line before it and reads "label: value"; a leaf reads "label = value",
    // or the label alone when the value is empty.
    if (children) {
      out += '\n';
      out += tabs;
      out += label;
      out += ": ";
      out += value;
      out += '\n';
    } else {
      out += tabs;
      out += label;
      if (value.length) {
        out += " = ";
        out += value;
      }
      out += '\n';
    }
  }
  out += "----------------------\n";
  return out;
}

void getDiagnostics(SoString& out, bool pretty) {
  KelvraTalkContext* context = KelvraTalkContext::get();
  // Without a context out is left as it was.
  if (context == nullptr)
    return;
  SoString root("/");
  root += context->getSpecifier();
  // Collected apart from out, because the report needs the whole tree and out may already hold
  // other text.
  SoString tree;
  context->addDiagnostics(tree, root);
  if (KelvraTalkThread* thread = context->getThread())
    thread->describe(tree, root);
  {
    // Endpoints are not deleted while their lines are written.
    ObjectLock inUse(context->instancesInUse);
    const int count = context->getInstanceCount();
    const SoString under = Joined(root, "/instances");
    Line(tree, under, true, "Instances", Number(count));
    // An instance that comes back null is skipped, so fewer endpoints can follow than the count in
    // the row above says.
    for (int i = 0; i < count; ++i)
      if (KelvraTalk* instance = context->getInstance(i))
        instance->addDiagnostics(tree, under);
  }
  // The block above has released the instances' lock before the registry is asked.
  if (KelvraTalkConnector* registry = context->getConnector())
    registry->writeDiagnostics(tree, root);
  out += pretty ? prettyDiagnostics(tree) : tree;
}

} // namespace NbObjects
