// ProcessQueueCompare.cpp - the process's event queue under a burst.
//
// One round posts N message events to one receiver over two priorities,
// while N/8 other messengers come and go with nothing queued (each goes
// through the queue as it is destroyed), then runs them all. Ours goes
// through the process; the reference keeps the same message copies in a
// std::deque per priority and hands them to the receiver itself: the cost
// of the work without a queue that knows priorities and dead receivers.
// Both ratios are per round; the reference is linear in N.
#include "CompareMain.h"

#include <deque>
#include <memory>
#include <string>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "platform/loop/PlatLoop.h"

namespace {

using namespace Tarvo;

class Receiver : public CMessenger {
public:
  bool HandleCommand(const CCommandMessage&) override {
    ++received;
    return true;
  }
  long received = 0;
};

CProcess& Process() {
  static CProcess* process = new CProcess();
  return *process;
}

void QueueOurs(benchmark::State& state, long n) {
  CProcess& process = Process();
  Receiver receiver;
  CCommandMessage cmd(&receiver, CObjID(7));
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) {
      CMessageEvent::Post(cmd, &receiver, CMessageEvent::kRouteTarget,
                          static_cast<signed char>(i & 1));
      if (i % 8 == 0) {
        Receiver passing;
      }
    }
    while (process.NextProcessEvent() != nullptr)
      process.DispatchProcessEvent();
    plat::FlushEventQueue(plat::GetMainEventQueue()); // the wake-ups
  }
  benchmark::DoNotOptimize(receiver.received);
}

void QueueReference(benchmark::State& state, long n) {
  Receiver receiver;
  CCommandMessage cmd(&receiver, CObjID(7));
  std::deque<std::unique_ptr<CMessage>> lines[2];
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) {
      auto* copy = cmd.Clone();
      copy->Posted(true);
      lines[i & 1].emplace_back(copy);
      if (i % 8 == 0) {
        Receiver passing;
      }
    }
    for (int p = 1; p >= 0; --p) {
      while (!lines[p].empty()) {
        std::unique_ptr<CMessage> msg = std::move(lines[p].front());
        lines[p].pop_front();
        if (CMessenger::IsValid(&receiver))
          receiver.Receive(*msg);
      }
    }
  }
  benchmark::DoNotOptimize(receiver.received);
}

const bool kRegistered = [] {
  for (long n : {1000L, 10000L, 50000L}) {
    const std::string name = "ProcessQueue-" + std::to_string(n);
    benchmark::RegisterBenchmark((name + "/ours").c_str(), QueueOurs, n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/reference").c_str(), QueueReference, n)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace
