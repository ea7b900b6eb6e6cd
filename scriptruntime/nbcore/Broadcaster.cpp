//===- scriptruntime/nbcore/Broadcaster.cpp - Messages between live objects -===//

#include "scriptruntime/nbcore/Broadcaster.h"

#include <algorithm>
#include <iterator>

namespace NbCore {

namespace {

/// Each side holds the other once, so one entry goes; it is looked for
/// from the end, where a list that lets go of all its rows, last first,
/// finds each of them at once.
template <typename T>
void Erase(std::vector<T*>& v, const T* p) {
  const auto at = std::find(v.rbegin(), v.rend(), p);
  if (at != v.rend()) {
    v.erase(std::next(at).base());
  }
}

} // namespace

Broadcaster::~Broadcaster() {
  for (Listener* l : fListeners) {
    Erase(l->fSources, this);
  }
}

void Broadcaster::broadcast(uint32_t id, void* data) {
  const std::vector<Listener*> listeners = fListeners;
  const Message message{id, this, data};
  for (Listener* l : listeners) {
    // A listener that stopped listening (or was destroyed) meanwhile is no
    // longer in the list.
    if (hasListener(l)) {
      l->notify(message);
    }
  }
}

bool Broadcaster::hasListener(const Listener* listener) const {
  return std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end();
}

Listener::~Listener() {
  stopListeningToAll();
}

bool Listener::isListeningToLive(const Broadcaster* broadcaster) const {
  // The two sides hold each other, so the shorter list answers (a list
  // element listens to each of its thousands of rows, a row to few).
  if (broadcaster->fListeners.size() < fSources.size()) {
    return broadcaster->hasListener(this);
  }
  return isListeningTo(broadcaster);
}

void Listener::listenTo(Broadcaster* broadcaster) {
  if (!broadcaster || isListeningToLive(broadcaster)) {
    return;
  }
  fSources.push_back(broadcaster);
  broadcaster->fListeners.push_back(this);
}

void Listener::stopListening(Broadcaster* broadcaster) {
  if (!broadcaster || !isListeningToLive(broadcaster)) {
    return;
  }
  Erase(fSources, broadcaster);
  Erase(broadcaster->fListeners, this);
}

void Listener::stopListeningToAll() {
  for (Broadcaster* b : fSources) {
    Erase(b->fListeners, this);
  }
  fSources.clear();
}

bool Listener::isListeningTo(const Broadcaster* broadcaster) const {
  // The broadcaster may be gone: only this side is read.
  return std::find(fSources.begin(), fSources.end(), broadcaster) != fSources.end();
}

} // namespace NbCore
