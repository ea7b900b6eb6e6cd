//===- core/query/QuerySession.cpp - A search on its way to its node ===//

#include "core/query/QuerySession.h"

#include <atomic>
#include <map>
#include <mutex>

#include "framework/files/CVolEntry.h"

namespace KelvraCore {

namespace {

// An entry keeps its session, and through it the target node, until Take or Clear drops it.
struct Sessions {
  std::mutex lock;
  std::map<uint64_t, boost::shared_ptr<QuerySession>> byId;
  // The highest id given out; Clear leaves it alone, so ids do not repeat afterwards.
  uint64_t last = 0;
};

Sessions& GetSessions() {
  // Never destroyed, so the map stays usable while other statics are torn down at exit.
  static Sessions* sessions = new Sessions();
  return *sessions;
}

std::atomic<QuerySessionModelMaker> gMaker{nullptr};

} // namespace

QuerySession::~QuerySession() = default;

uint64_t QuerySession::Create(const boost::shared_ptr<KelvraNode>& target,
                              const SearchSpecification& search) {
  auto session = boost::shared_ptr<QuerySession>(new QuerySession());
  session->target = target;
  session->search = search;
  // Read before the lock is taken, so another thread may already have stored a later id: with last
  // at 500 and a reading of 498, the id becomes 501.
  uint64_t id = Tarvo::CurrentFileTime();
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  // Two searches within one clock step still get ids of their own.
  if (id <= sessions.last)
    id = sessions.last + 1;
  sessions.last = id;
  session->id = id;
  sessions.byId[id] = session;
  return id;
}

boost::shared_ptr<QuerySession> QuerySession::Take(uint64_t id) {
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  auto found = sessions.byId.find(id);
  if (found == sessions.byId.end())
    return {};
  // Copied first, because erase destroys the map's own pointer.
  auto session = found->second;
  sessions.byId.erase(found);
  return session;
}

std::size_t QuerySession::Count() {
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  return sessions.byId.size();
}

void QuerySession::Clear() {
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  sessions.byId.clear();
}

void SetQuerySessionModelMaker(QuerySessionModelMaker maker) { gMaker.store(maker); }

boost::shared_ptr<ExtensionModel> MakeQuerySessionModel(const Tarvo::CString& text) {
  // Loaded once, so the pointer tested is the one called even if another is installed meanwhile.
  if (QuerySessionModelMaker maker = gMaker.load())
    return maker(text);
  return {};
}

} // namespace KelvraCore
