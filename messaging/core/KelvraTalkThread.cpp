//===- messaging/core/KelvraTalkThread.cpp - The setup and messaging threads ===//
#include "messaging/core/KelvraTalkThread.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <vector>
#include <mutex>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Launch.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;

// The setup's state. The thread doing the work writes it; the others read
// it once they have seen gSetupDone set (release, then acquire).
std::atomic<bool> gSetupDone{false};
// Set by the setup thread's run and cleared by takeSetupEnded, so one end is reported to one
// caller. A synchronous setup leaves it false.
std::atomic<bool> gSetupEndedUnseen{false};
// These three times are in milliseconds, and 0 means "not yet". resetSetup puts them back to 0.
std::atomic<double> gSetupStart{0};
std::atomic<double> gSetupEnd{0};
std::atomic<double> gFirstWait{0};
// This mutex is not recursive and waitForSetup holds it through the join, so code on the setup
// thread must not take it, or both would wait for good.
std::mutex gSetupLock; // the current setup thread pointer, its join and deletion
KelvraTalkSetupThread* gSetupThread = nullptr;
thread_local bool tOnSetupThread = false;

// Runs at the end of a setup and again from waitForSetup, as either may come last. With start 1000
// and end 1400, a first wait at 1650 gives "thread=400ms, left=250ms" and one at 1300 gives
// "thread=400ms, lost=100ms". Without a wait, first is 0 and left is negative, which leads to the
// last branch.
void SetupTimingReport() {
  const double end = gSetupEnd.load();
  // peek does not wait, so a report made from within waitForSetup cannot begin another wait.
  KelvraTalkContext* context = end != 0 ? KelvraTalkContext::peek() : nullptr;
  KelvraTalkThread* thread = context ? context->getThread() : nullptr;
  if (thread == nullptr)
    return;
  char text[128];
  const double first = gFirstWait.load();
  const double left = first - end;
  const double took = end - gSetupStart.load();
  if (left >= 0)
    std::snprintf(text, sizeof text, "thread=%.0fms, left=%.0fms", took, left);
  else if (first != 0)
    std::snprintf(text, sizeof text, "thread=%.0fms, lost=%.0fms", took, -left);
  else
    std::snprintf(text, sizeof text, "thread=%.0fms, (synchronous setup)", took);
  thread->setPingData("SETUPTIME", text);
}

void NoteStart() {
  double zero = 0;
  // The exchange stores the time just while the start is still 0, so the first start stands until
  // resetSetup.
  gSetupStart.compare_exchange_strong(zero, currentTimeMilliseconds());
}

void NoteEnd() {
  double zero = 0;
  gSetupEnd.compare_exchange_strong(zero, currentTimeMilliseconds());
}

} // namespace

// The ping table ---------------------------------------------------------------------

KelvraTalkThread::PingData::~PingData() { delete handler; }

// Setting "STATUS" here passes through notePump, so lastPump counts from construction. averagePump
// is still 0, so "BUSY" cannot be answered until an interval between two pumps has been measured.
KelvraTalkThread::KelvraTalkThread(KelvraTalkContext* owner, const SoString& specifier)
    : threadSpecifier(makeThreadSpecifier(specifier)), context(owner) {
  setPingData("ECHO_REQUEST", "ECHO_RESPONSE");
  setPingData("STATUS", "IDLE");
  setPingHandler("MAIN", new ThreadMainMsgHandler(this));
  setPingHandler("LAUNCHED", new ThreadLaunchedMsgHandler);
  setPingHandler("DIAGNOSTICS", new ThreadDiagnosticsMsgHandler);
  setPingHandler("INFO", new ThreadInfoMsgHandler);
}

// The lock alone does not protect the stream: waitForTraffic polls its descriptors without holding
// it, so the thread must have been joined before this runs.
KelvraTalkThread::~KelvraTalkThread() {
  ObjectLock hold(*this);
  delete stream;
  stream = nullptr;
  // Once the table is empty the index is -1, and the loop relies on removeAt returning null for
  // it.
  while (PingData* r = pingTable.removeAt(pingTable.count - 1))
    delete r;
}

// The caller holds the thread's lock and uses the row no longer than that, since an expiry or an
// empty value deletes it.
KelvraTalkThread::PingData* KelvraTalkThread::row(const char* key) const {
  for (int i = 0; i < pingTable.count; ++i)
    if (pingTable[i]->key == key)
      return pingTable[i];
  return nullptr;
}

// Keeps a running mean of the time between "PUMPING" reports; "IDLE" moves lastPump without
// counting an interval. Any status ends the main thread's rest.
void KelvraTalkThread::notePump(const char* value) {
  const SoString v(value);
  const double now = currentTimeMilliseconds();
  mainResting = false;
  if (v == "PUMPING") {
    const double interval = now - lastPump;
    // Intervals of 10 ms or less are skipped, and so are pauses of ten averages or more, which
    // would spoil the mean. With an average of 100, an interval of 300 makes it 200; a following
    // one of 2000 is not below 10 * 200 and is left out.
    if (lastPump > 0 && interval > 10) {
      if (averagePump == 0)
        averagePump = interval;
      else if (interval < 10 * averagePump)
        averagePump = (interval + averagePump) / 2;
    }
    lastPump = now;
  } else if (v == "IDLE") {
    lastPump = now;
  }
}

bool KelvraTalkThread::setPingData(const char* key, const char* value) {
  if (key == nullptr || *key == 0)
    return false;
  ObjectLock hold(*this);
  // Done before the row is touched, so repeating the same status still counts as a sign of life.
  if (SoString(key) == "STATUS")
    notePump(value);
  const bool empty = value == nullptr || *value == 0;
  for (int i = 0; i < pingTable.count; ++i) {
    if (!(pingTable[i]->key == key))
      continue;
    // Deleting the row also deletes its handler and expiry, while a new value leaves both as they
    // were. The return below ends the loop before the shifted indexes could matter.
    if (empty)
      delete pingTable.removeAt(i);
    else
      pingTable[i]->value.assign(value);
    return true;
  }
  if (!empty) {
    auto* r = new PingData;
    r->key.assign(key);
    r->value.assign(value);
    pingTable.append(r);
  }
  return true;
}

void KelvraTalkThread::setMainResting(bool resting) {
  ObjectLock hold(*this);
  mainResting = resting;
}

SoString KelvraTalkThread::getPingData(const char* key) const {
  ObjectLock hold(*this);
  const PingData* r = row(key);
  if (r == nullptr)
    return SoString();
  // A resting main thread has an old lastPump and would look busy. Restarting the count gives it
  // ten average intervals to wake: with an average of 50 ms, this question gets the stored status,
  // and one 600 ms later gets "BUSY" if nothing was pumped in between.
  if (r->key == "STATUS" && mainResting) {
    mainResting = false;
    lastPump = currentTimeMilliseconds();
    KelvraTalk::notifyArrival();
  }
  if (r->key == "STATUS" && r->value == "IDLE" && lastPump > 0 && averagePump > 0) {
    double since = currentTimeMilliseconds() - lastPump;
    // The clock may have been set back since the last pump.
    if (since < 0)
      since = 0;
    if (since > 10 * averagePump)
      return SoString("BUSY");
  }
  return r->value;
}

// The index holds until the table next changes; the lock is released on return, so a caller that
// goes on to use it must hold the lock itself.
int KelvraTalkThread::findPingRow(const char* key) const {
  ObjectLock hold(*this);
  for (int i = 0; i < pingTable.count; ++i)
    if (pingTable[i]->key == key)
      return i;
  return -1;
}

// Takes ownership of handler even when it fails: with an empty key the handler is deleted here. A
// null handler removes the old one but keeps the row.
bool KelvraTalkThread::setPingHandler(const char* key, KelvraTalk::MsgHandler* handler) {
  if (key == nullptr || *key == 0) {
    delete handler;
    return false;
  }
  ObjectLock hold(*this);
  PingData* r = row(key);
  if (r == nullptr) {
    r = new PingData;
    r->key.assign(key);
    r->value.assign(key);
    pingTable.append(r);
  }
  // Installing the same handler again must not delete it, as the row would then keep a dangling
  // pointer.
  if (r->handler != handler)
    delete r->handler;
  r->handler = handler;
  return true;
}

// The row still owns the result, so the caller keeps the thread's lock while using it, as
// answerPings does.
KelvraTalk::MsgHandler* KelvraTalkThread::getPingHandler(const char* key) const {
  ObjectLock hold(*this);
  const PingData* r = row(key);
  return r ? r->handler : nullptr;
}

bool KelvraTalkThread::setPingTimeout(const char* key, uint32_t seconds) {
  ObjectLock hold(*this);
  PingData* r = row(key);
  if (r == nullptr)
    return false;
  r->expiry = seconds ? KelvraTalkUtils::now() + seconds : 0;
  // The messaging thread may be sleeping without a time limit. Waking it makes waitForTraffic see
  // the expiry and switch to short pauses; otherwise the row could outlive its time until other
  // traffic came.
  transport::SignalTraffic();
  return true;
}

void KelvraTalkThread::expirePingData() {
  ObjectLock hold(*this);
  const uint32_t now = KelvraTalkUtils::now();
  // Walks backwards because removeAt shifts the later rows down. A timeout of 5 seconds set at
  // 1000 ends at the first tick where now is 1005 or more.
  for (int i = pingTable.count - 1; i >= 0; --i)
    if (pingTable[i]->expiry != 0 && pingTable[i]->expiry <= now)
      delete pingTable.removeAt(i);
}

SoString KelvraTalkThread::getStreamName() const {
  ObjectLock hold(*this);
  return stream && stream->isOpen() ? stream->name : SoString();
}

// Writes lines of the form path;flag;label;value; where the flag is 1 for entries with lines
// beneath them and 0 for single values.
void KelvraTalkThread::describe(SoString& out, const SoString& prefix) const {
  ObjectLock hold(*this);
  SoString p(prefix);
  p += "/thread";
  char number[64];
  out += p;
  out += ";1;Thread;";
  out += getStreamName();
  out += ";\n";
  std::snprintf(number, sizeof number, "%.0f", averagePump);
  out += p;
  out += "/avgpump;0;Avg. pump interval;";
  out += number;
  out += "ms;\n";
  double since = lastPump > 0 ? currentTimeMilliseconds() - lastPump : 0;
  std::snprintf(number, sizeof number, "%.0f", since > 0 ? since : 0.0);
  out += p;
  out += "/lastpump;0;Last pump;";
  out += number;
  out += "ms ago;\n";
  if (pingTable.count == 0)
    return;
  out += p;
  out += "/ping;1;Ping;";
  out += static_cast<long>(pingTable.count);
  out += ";\n";
  const uint32_t now = KelvraTalkUtils::now();
  for (int i = 0; i < pingTable.count; ++i) {
    const PingData& r = *pingTable[i];
    SoString rp(p);
    rp += "/ping/";
    rp += r.key;
    out += rp;
    out += ";1;";
    out += r.key;
    out += ';';
    out += r.value;
    out += ";\n";
    out += rp;
    if (r.expiry) {
      out += "/timeout;0;Timeout;in ";
      // The values are unsigned, so a row already due but not yet removed must be shown as 0
      // rather than wrap to a huge number.
      out += static_cast<unsigned long>(r.expiry > now ? r.expiry - now : 0);
      out += "secs at ";
      out += KelvraTalkUtils::timeText(&r.expiry);
      out += ";;\n";
    } else {
      out += "/timeout;0;Timeout;undefined;\n";
    }
    out += rp;
    out += r.handler ? "/msghandler;0;Handler;installed;\n" : "/msghandler;0;Handler;undefined;\n";
  }
}

bool KelvraTalkThread::sendPingAnswer(const KelvraTalk::Message& request, const SoString& answer) {
  ObjectLock hold(*this);
  if (stream == nullptr || !stream->isOpen())
    return false;
  KelvraTalk::Message reply;
  reply.target = request.sender;
  reply.sender = stream->name;
  reply.type.assign("ping");
  reply.body = request.body;
  // The answer travels in this header, while the body repeats the request's own.
  reply.setHeader("ECHO_REQUEST", answer.data);
  reply.serialNumber = context ? context->nextSerialNumber() : KelvraTalk::nextSerialNumber(nullptr);
  SoString text;
  return reply.toString(text) && stream->send(reply.target, text);
}

void KelvraTalkThread::answerPings(const SoString& text) {
  ObjectLock hold(*this);
  KelvraTalk::MsgHandler* main = getPingHandler("MAIN");
  const char* at = text.data;
  const char* end = text.data + text.length;
  while (at < end) {
    KelvraTalk::Message message;
    const char* next = message.fromString(at);
    // The text may hold several messages in a row, and fromString returns where the next begins.
    // If it makes no progress the rest is dropped, so the loop ends.
    at = next > at ? next : end;
    // The thread port takes only texts whose digest it verified, as the
    // endpoints' ports do: it can forward traffic and hand out reports.
    if (!message.digestVerified || main == nullptr)
      continue;
    message.timestamp = static_cast<int32_t>(KelvraTalkUtils::now());
    SoString reply;
    // An answer goes out just when the handler returns 0 and has filled reply.
    if (main->handleMessage(KelvraTalk::MsgHandler::kRequest, message, reply) == 0 && reply.length)
      sendPingAnswer(message, reply);
  }
}

void KelvraTalkThread::tick() {
  ObjectLock hold(*this);
  // One pass over what the wait found: the wait after the tick asks the
  // port again anyway, and ends at once for a connection still waiting.
  if (stream && stream->pumpOnce()) {
    while (stream->receive()) {
    }
  }
  if (stream && !stream->isEmpty())
    answerPings(stream->readAll());
  if (context) {
    // Held over the whole walk, and taken after the thread's lock, as the lock order demands.
    ObjectLock inUse(context->instancesInUse);
    bool arrived = false;
    for (int i = 0; i < context->getInstanceCount(); ++i)
      if (KelvraTalk* instance = context->getInstance(i)) {
        instance->pumpIncoming(-1, false);
        instance->pumpOutgoing();
        // Looks at the queue rather than at new arrivals, so messages left uncollected from an
        // earlier tick cause another notification.
        arrived = arrived || !instance->data->inbound.isEmpty();
      }
    if (arrived)
      KelvraTalk::notifyArrival();
  }
  expirePingData();
}

void KelvraTalkThread::run() {
  {
    ObjectLock hold(*this);
    if (stream == nullptr) {
      // Without a port the thread ends here, so no ticks run and endpoints are not moved in the
      // background. Later code can rely on stream being set.
      stream = claimStream(threadSpecifier);
      if (stream == nullptr)
        return;
      threadSpecifier = stream->name;
    }
  }
  // The context's constructor starts this thread while a setup may still be running. The port is
  // claimed already, but ticks wait until that setup is done.
  while (isSetupInProgress() && !stopRequested)
    sleepMilliseconds(10);
  while (!stopRequested) {
    tick();
    waitForTraffic();
  }
}

void KelvraTalkThread::waitForTraffic() {
  // Traffic on any port of the process ends the pause, so that a ping is
  // answered and a message queued at once. While something is under way
  // (an open connection, a queued message, a row that expires) the pause
  // lasts at most 100 ms; with nothing under way the thread sleeps until
  // a port or the traffic signal wakes it. (The streams live until this
  // thread has been joined.)
  std::vector<pollfd> fds{{trafficSignal.descriptor(), POLLIN, 0}};
  // Without a signal descriptor nothing could wake an unlimited poll, so the pause is kept short.
  bool busy = fds[0].fd < 0;
  // Where each port's descriptors lie in fds, to hand the answer back.
  struct Slice {
    InterAppStream* port;
    std::size_t at, count;
  };
  std::vector<Slice> slices;
  const auto add = [&](InterAppStream* port) {
    // Offsets are kept instead of pointers, because fds may move in memory as it grows.
    const std::size_t at = fds.size();
    port->addWaitDescriptors(fds, busy);
    slices.push_back({port, at, fds.size() - at});
  };
  {
    ObjectLock hold(*this);
    add(stream);
    for (int i = 0; i < pingTable.count; ++i)
      busy = busy || pingTable[i]->expiry != 0;
    if (context) {
      ObjectLock inUse(context->instancesInUse);
      for (int i = 0; i < context->getInstanceCount(); ++i)
        if (KelvraTalk* instance = context->getInstance(i)) {
          busy = busy || instance->hasOutgoing();
          if (InterAppStream* port = instance->data->getStream())
            add(port);
        }
    }
  }
  // stop sets the flag before it signals, so a stop that comes just after this check still signals
  // the poll below.
  if (stopRequested)
    return;
  int rc;
  do
    rc = ::poll(fds.data(), fds.size(), busy ? kTickMilliseconds : -1);
  while (rc < 0 && errno == EINTR);
  if (rc < 0 || fds[0].revents != 0)
    trafficSignal.drain();
  if (rc < 0)
    return;
  // The next tick's pumps take what this wait found instead of asking
  // again. An endpoint may have gone during the wait: only the ports of
  // those still there are handed their answer.
  ObjectLock hold(*this);
  // The first slice is the thread port's own, added before the endpoints' ports.
  slices[0].port->takeWaitResults(fds.data() + slices[0].at, slices[0].count);
  if (context && slices.size() > 1) {
    ObjectLock inUse(context->instancesInUse);
    for (int i = 0; i < context->getInstanceCount(); ++i)
      if (KelvraTalk* instance = context->getInstance(i))
        if (InterAppStream* port = instance->data->getStream())
          for (std::size_t k = 1; k < slices.size(); ++k)
            if (slices[k].port == port)
              port->takeWaitResults(fds.data() + slices[k].at, slices[k].count);
  }
}

bool KelvraTalkThread::stop() {
  {
    // The lock is released before the join: run needs it to finish its tick, and holding it would
    // block both threads.
    ObjectLock hold(*this);
    stopRequested = true;
  }
  transport::SignalTraffic();
  Thread::stop();
  return join();
}

// Setup ---------------------------------------------------------------------------------

SoString applyLaunchParameters(const SoString& specifier, const SoString& parameters) {
  Specifier result(specifier.data);
  SoVector<SoString> tokens;
  KelvraTalkUtils::splitTokens(parameters.data, tokens);
  // The bound leaves out an option at the very end with no value after it. For "-instance 2
  // -specifier x" the instance becomes 2 and the specifier option is never reached.
  for (int i = 0; i + 1 < tokens.count; ++i) {
    if (*tokens[i] == "-specifier") {
      result = Specifier(tokens[i + 1]->data);
      break;
    }
    if (*tokens[i] == "-instance") {
      result.setInstance(tokens[i + 1]->data);
      break;
    }
  }
  while (SoString* t = tokens.removeAt(tokens.count - 1))
    delete t;
  return result;
}

// status is left untouched on success, and runSetupSynchronously takes an empty status to mean
// that the setup worked.
void doSetup(const SoString& requested, SoString& status) {
  if (KelvraTalkConnector* registry = getConnector())
    registry->getTargetCount();
  const Specifier specifier(requested.data, true);
  if (specifier.length == 0) {
    status.assign("INVALIDSPEC");
    return;
  }
  SoString parameters;
  if (!fetchLaunchParameters(specifier, parameters)) {
    status.assign("INVALIDSPEC");
    return;
  }
  const SoString own = parameters.length ? applyLaunchParameters(specifier, parameters) : SoString(specifier);
  auto* context = new KelvraTalkContext(own);
  KelvraTalkContext::setCurrent(context);
  if (parameters.length)
    if (KelvraTalkThread* thread = context->getThread())
      thread->setPingData("LAUNCHPARAMS", parameters.data);
}

KelvraTalkSetupThread::KelvraTalkSetupThread(const SoString& s) : specifier(s) {
  std::lock_guard<std::mutex> guard(gSetupLock);
  // The first thread object made registers itself; a later one finds the place taken, which is how
  // startSetup knows that it lost.
  if (gSetupThread == nullptr)
    gSetupThread = this;
}

KelvraTalkSetupThread::~KelvraTalkSetupThread() {
  // gSetupLock is held by waitForSetup, the only place that deletes one.
  if (gSetupThread == this)
    gSetupThread = nullptr;
}

void KelvraTalkSetupThread::run() {
  ObjectLock hold(*this);
  // Set before the work, so that a waitForSetup reached from doSetup returns at once instead of
  // joining its own thread.
  tOnSetupThread = true;
  NoteStart();
  // An exception becomes a failed status, so done is still set below; the messaging thread and
  // other waiters depend on it.
  try {
    doSetup(specifier, status);
  } catch (...) {
    status.assign("INVALIDSPEC");
  }
  NoteEnd();
  gSetupEndedUnseen = true;
  done = true;
  // The release makes the context and status written above visible to a thread that reads the flag
  // with acquire.
  gSetupDone.store(true, std::memory_order_release);
  SetupTimingReport();
}

bool startSetup(const SoString& specifier) {
  if (gSetupDone.load(std::memory_order_acquire))
    return false;
  auto* thread = new KelvraTalkSetupThread(specifier);
  {
    std::lock_guard<std::mutex> guard(gSetupLock);
    // Another setup thread is already registered. Deleting this one, which was never started,
    // leaves gSetupThread as it is.
    if (gSetupThread != thread) {
      delete thread;
      return false;
    }
  }
  thread->start();
  return true;
}

bool runSetupSynchronously(const SoString& specifier) {
  if (gSetupDone.load(std::memory_order_acquire))
    return false;
  NoteStart();
  SoString status;
  try {
    doSetup(specifier, status);
  } catch (...) {
    status.assign("INVALIDSPEC");
  }
  // Set after a failure too, so further attempts return false until resetSetup.
  gSetupDone.store(true, std::memory_order_release);
  NoteEnd();
  SetupTimingReport();
  return status.length == 0;
}

bool isSetupInProgress() {
  // Needed even for reading done, since waitForSetup deletes the thread under this lock. The call
  // therefore blocks while a join is going on.
  std::lock_guard<std::mutex> guard(gSetupLock);
  return gSetupThread != nullptr && !gSetupThread->done;
}

bool onSetupThread() { return tOnSetupThread; }

bool takeSetupEnded() { return gSetupEndedUnseen.exchange(false); }

bool waitForSetup() {
  if (tOnSetupThread)
    return true;
  {
    std::lock_guard<std::mutex> guard(gSetupLock);
    if (gFirstWait.load() == 0) {
      // With no setup begun there is nothing to wait for, and the time is not noted, so a later
      // real wait still counts as the first.
      if (!gSetupDone.load(std::memory_order_acquire) && gSetupThread == nullptr)
        return true;
      gFirstWait = currentTimeMilliseconds();
    }
  }
  SetupTimingReport();
  std::lock_guard<std::mutex> guard(gSetupLock);
  // Read again under the new lock, because another waiter may have joined and deleted the thread
  // in the meantime.
  KelvraTalkSetupThread* thread = gSetupThread;
  if (thread == nullptr)
    return true;
  // The object registers in its constructor, before startSetup calls start, so it may not be
  // running yet. The join waits until it is.
  while (!thread->done && !thread->isRunning())
    sleepMilliseconds(10);
  thread->join();
  // The destructor clears gSetupThread, so the next waiter to get the lock finds null and returns.
  if (thread->done)
    delete thread;
  return true;
}

void resetSetup() {
  // Comes first so that no setup thread is still writing the state cleared below, and before the
  // lock, which waitForSetup takes itself.
  waitForSetup();
  std::lock_guard<std::mutex> guard(gSetupLock);
  gSetupDone = false;
  gSetupEndedUnseen = false;
  gSetupStart = 0;
  gSetupEnd = 0;
  gFirstWait = 0;
}

} // namespace NbObjects
