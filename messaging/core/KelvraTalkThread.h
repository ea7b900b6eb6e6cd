//===- messaging/core/KelvraTalkThread.h - The setup and messaging threads ===//
//
// Two worker threads serve a process's messaging. The setup thread does
// the slow start (fetching the launch parameters, making the context) in
// the background while the program goes on starting; every later use of
// the context waits for it. The messaging thread owns the process's
// thread port (its own specifier with the tag "thread") and answers pings
// there at once, even while the main thread is busy; every 100 ms it also
// moves the traffic of every endpoint between the ports and the queues,
// so that the main thread's pump finds received messages queued.
//
// The ping table is a small keyed table other programs read and write by
// ping. Its "STATUS" row also measures how regularly the main thread
// pumps: a program that has not pumped for ten average intervals answers
// "BUSY".
//
// Locks: a tick runs under the thread's lock, and every ping-table
// operation takes it; the lock order is thread, then endpoint. Every wait
// ends when messaging terminates.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_KELVRATALKTHREAD_H
#define MESSAGING_CORE_KELVRATALKTHREAD_H

#include <atomic>
#include <cstdint>

#include "messaging/core/KelvraTalk.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"
#include "messaging/runtime/Thread.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {

class InterAppStream;
class KelvraTalkContext;

class KelvraTalkThread : public Thread {
public:
  /// One row of the ping table; deleting it deletes its handler.
  class PingData : public SoHeap {
  public:
    ~PingData() override;

    SoString key;
    SoString value;
    KelvraTalk::MsgHandler* handler = nullptr;
    uint32_t expiry = 0; ///< seconds since 1970; 0 never
  };

  /// Names the thread port after specifier with the tag "thread" and fills
  /// the table's own rows and handlers.
  KelvraTalkThread(KelvraTalkContext* context, const SoString& specifier);
  ~KelvraTalkThread() override;

  void run() override;
  /// Sets the stop flag under the thread's lock, stops and joins.
  bool stop() override;
  /// One pass: answer pings, move every endpoint's traffic, expire rows.
  void tick();

  // The ping table
  /// An empty value deletes the row; a new key with an empty value adds
  /// nothing. False for an empty key.
  bool setPingData(const char* key, const char* value);
  /// The row's value; "BUSY" for an "IDLE" status when the main thread
  /// has not pumped for ten average intervals. While the main thread
  /// rests, "STATUS" is asked of it: the answer is its last status, the
  /// count starts from the question and the main thread is woken.
  SoString getPingData(const char* key) const;
  /// The main thread stops looking for traffic until it is woken (see
  /// KelvraTalk::setArrivalHook) and sets its status again; the status
  /// stays what it was.
  void setMainResting(bool resting);
  int findPingRow(const char* key) const;
  /// Makes the row (value the key) when missing; the row owns handler.
  bool setPingHandler(const char* key, KelvraTalk::MsgHandler* handler);
  KelvraTalk::MsgHandler* getPingHandler(const char* key) const;
  /// Expiry now + seconds (0: never); false without a row.
  bool setPingTimeout(const char* key, uint32_t seconds);
  void expirePingData();
  SoString getStreamName() const;
  /// The thread's diagnostics lines under prefix + "/thread".
  void describe(SoString& out, const SoString& prefix) const;
  /// Answers request through the thread port; true when it was delivered.
  bool sendPingAnswer(const KelvraTalk::Message& request, const SoString& answer);

  /// Handles one text that arrived on the thread port (what a tick does
  /// with each one).
  void answerPings(const SoString& text);
  /// The pause between ticks: until traffic comes, at most 100 ms while
  /// something is under way.
  void waitForTraffic();
  static constexpr int kTickMilliseconds = 100;
  transport::TrafficSignal trafficSignal;

  std::atomic<bool> stopRequested{false};
  SoString threadSpecifier;
  KelvraTalkContext* context;
  InterAppStream* stream = nullptr;
  SoVector<PingData> pingTable;
  double averagePump = 0;
  mutable double lastPump = 0;
  mutable bool mainResting = false;

private:
  PingData* row(const char* key) const;
  void notePump(const char* value);
};

/// The setup of a process's messaging, run on a thread of its own.
class KelvraTalkSetupThread : public Thread {
public:
  explicit KelvraTalkSetupThread(const SoString& specifier);
  ~KelvraTalkSetupThread() override;
  void run() override;

  SoString specifier;
  SoString status;
  std::atomic<bool> done{false};
};

/// Starts the setup on its thread; false when the setup is done.
bool startSetup(const SoString& specifier);
/// Runs the setup on this thread; false when it was done or failed.
bool runSetupSynchronously(const SoString& specifier);
bool isSetupInProgress();
/// Waits for a setup thread to finish and deletes it; always true.
bool waitForSetup();
/// Forgets that a setup ran, so that messaging can start again.
void resetSetup();
/// True when a setup ended since the last call (and clears the mark).
bool takeSetupEnded();
/// True on the setup thread itself.
bool onSetupThread();

/// The setup work: completes the specifier, fetches the launch parameters
/// and makes the process's context; status "INVALIDSPEC" when it fails.
void doSetup(const SoString& specifier, SoString& status);
/// The specifier launch parameters name: "-specifier x" replaces it and
/// "-instance n" sets its instance, the first of the two ending the scan.
SoString applyLaunchParameters(const SoString& specifier, const SoString& parameters);

} // namespace NbObjects

#endif
