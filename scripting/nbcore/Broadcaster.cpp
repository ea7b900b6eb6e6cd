//===- scripting/nbcore/Broadcaster.cpp - Messages between live objects ---===//

#include "scripting/nbcore/Broadcaster.h"

#include <algorithm>

namespace NbCore {

namespace {

// Keeps a two-way link between senders and receivers: listenTo enters each side in the other's
// list, and stopListening or either destructor takes the entries out again, so neither side keeps
// a pointer to one that has gone. broadcast walks a copy of the sender's list and delivers to
// those still found in the live one.
template <typename T>
void Erase(std::vector<T*>& v, const T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

} // namespace

Broadcaster::~Broadcaster() {
  for (Listener* l : fListeners) {
    Erase(l->fSources, this);
  }
}

void Broadcaster::broadcast(uint32_t id, void* data) {
  // notify may add or remove listeners, which would invalidate iterators into fListeners. A
  // listener added during the walk first hears the next broadcast.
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

void Listener::listenTo(Broadcaster* broadcaster) {
  if (!broadcaster || isListeningTo(broadcaster)) {
    return;
  }
  fSources.push_back(broadcaster);
  broadcaster->fListeners.push_back(this);
}

void Listener::stopListening(Broadcaster* broadcaster) {
  if (!broadcaster || !isListeningTo(broadcaster)) {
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
  return std::find(fSources.begin(), fSources.end(), broadcaster) != fSources.end();
}

} // namespace NbCore
