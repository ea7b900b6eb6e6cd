//===- platform/dnd/PlatDnd.cpp - Drags over the program's windows ----------===//
#include "platform/dnd/PlatDnd.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "platform/win/PlatWinInternal.h"

namespace plat {

struct Drag {
  Window* window = nullptr;
  Point mouse;
  uint32_t modifiers = 0;
  uint16_t items = 0;
  std::vector<std::string> files;
  long action = 0;
};

namespace {

Drag* gDrag = nullptr;
DragTrackingHandler gTracking = nullptr;
void* gTrackingRef = nullptr;
DragReceiveHandler gReceive = nullptr;
void* gReceiveRef = nullptr;
std::optional<uint32_t> gTestModifiers;

void DndFill(Drag* d, Window* w, const QDropEvent* e) {
  const QPointF p = e->position();
  d->mouse = Point{static_cast<int16_t>(w->content.top - w->barHeight + static_cast<int>(p.y())),
                   static_cast<int16_t>(w->content.left + static_cast<int>(p.x()))};
  d->modifiers = MacModifiers(e->modifiers());
  d->files.clear();
  d->items = 0;
  if (const QMimeData* data = e->mimeData()) {
    const QList<QUrl> urls = data->urls();
    d->items = static_cast<uint16_t>(std::min<qsizetype>(urls.size(), 65535));
    for (const QUrl& u : urls)
      if (u.isLocalFile())
        d->files.push_back(u.toLocalFile().toStdString());
    if (d->items == 0 && data->hasText())
      d->items = 1;
  }
}

void Track(int16_t message, Window* w) {
  if (gTracking == nullptr || gDrag == nullptr)
    return;
  try {
    gTracking(message, w, gTrackingRef, gDrag);
  } catch (...) {
  }
}

Qt::DropAction QtAction(long action) {
  switch (action) {
  case 1: return Qt::MoveAction;
  case 2: return Qt::CopyAction;
  case 3: return Qt::LinkAction;
  default: return Qt::IgnoreAction;
  }
}

void Answer(QDropEvent* e, long action) {
  if (action >= 1 && action <= 3) {
    e->setDropAction(QtAction(action));
    e->accept();
  } else {
    e->ignore();
  }
}

void EndDrag(Window* w) {
  if (gDrag == nullptr)
    return;
  if (LiveWindow(w)) {
    Track(kDragTrackingLeaveWindow, w);
    Track(kDragTrackingLeaveHandler, w);
  }
  delete gDrag;
  gDrag = nullptr;
}

bool OnDragEvent(Window* w, QEvent* e) {
  switch (e->type()) {
  case QEvent::DragEnter: {
    if (gDrag != nullptr)
      EndDrag(gDrag->window);
    gDrag = new Drag;
    gDrag->window = w;
    auto* d = static_cast<QDragEnterEvent*>(e);
    DndFill(gDrag, w, d);
    Track(kDragTrackingEnterHandler, w);
    Track(kDragTrackingEnterWindow, w);
    Track(kDragTrackingInWindow, w);
    Answer(d, gDrag ? gDrag->action : 0);
    return true;
  }
  case QEvent::DragMove: {
    auto* d = static_cast<QDragMoveEvent*>(e);
    if (gDrag == nullptr || gDrag->window != w) {
      d->ignore();
      return true;
    }
    DndFill(gDrag, w, d);
    Track(kDragTrackingInWindow, w);
    Answer(d, gDrag ? gDrag->action : 0);
    return true;
  }
  case QEvent::DragLeave:
    if (gDrag != nullptr && gDrag->window == w)
      EndDrag(w);
    return true;
  case QEvent::Drop: {
    auto* d = static_cast<QDropEvent*>(e);
    if (gDrag == nullptr || gDrag->window != w) {
      d->ignore();
      return true;
    }
    DndFill(gDrag, w, d);
    Track(kDragTrackingInWindow, w);
    OSStatus status = dragNotAcceptedErr;
    if (gReceive != nullptr && gDrag != nullptr && LiveWindow(w)) {
      try {
        status = gReceive(w, gReceiveRef, gDrag);
      } catch (...) {
        status = dragNotAcceptedErr;
      }
    }
    Answer(d, status == noErr && gDrag != nullptr ? gDrag->action : 0);
    EndDrag(w);
    return true;
  }
  default: return false;
  }
}

} // namespace

OSStatus InstallTrackingHandler(DragTrackingHandler handler, WindowRef, void* refCon) {
  if (handler == nullptr)
    return paramErr;
  gTracking = handler;
  gTrackingRef = refCon;
  SetDragEventHook(OnDragEvent);
  return noErr;
}

OSStatus InstallReceiveHandler(DragReceiveHandler handler, WindowRef, void* refCon) {
  if (handler == nullptr)
    return paramErr;
  gReceive = handler;
  gReceiveRef = refCon;
  SetDragEventHook(OnDragEvent);
  return noErr;
}

OSStatus RemoveTrackingHandler(DragTrackingHandler handler, WindowRef) {
  if (handler == nullptr || handler != gTracking)
    return paramErr;
  gTracking = nullptr;
  gTrackingRef = nullptr;
  return noErr;
}

OSStatus RemoveReceiveHandler(DragReceiveHandler handler, WindowRef) {
  if (handler == nullptr || handler != gReceive)
    return paramErr;
  gReceive = nullptr;
  gReceiveRef = nullptr;
  return noErr;
}

OSStatus GetDragMouse(DragRef drag, Point* mouse) {
  if (drag == nullptr || mouse == nullptr)
    return paramErr;
  *mouse = drag->mouse;
  return noErr;
}

OSStatus GetDragModifiers(DragRef drag, uint32_t* modifiers) {
  if (drag == nullptr || modifiers == nullptr)
    return paramErr;
  *modifiers = drag->modifiers;
  return noErr;
}

uint32_t GetCurrentDragModifiers() {
  if (gTestModifiers)
    return *gTestModifiers;
  if (!HaveGui())
    return 0;
  return MacModifiers(QGuiApplication::queryKeyboardModifiers());
}

uint16_t CountDragItems(DragRef drag) { return drag ? drag->items : 0; }

std::vector<std::string> GetDragFilePaths(DragRef drag) {
  return drag ? drag->files : std::vector<std::string>();
}

void SetDragDropAction(DragRef drag, long action) {
  if (drag != nullptr)
    drag->action = action;
}

long GetDragDropAction(DragRef drag) { return drag ? drag->action : 0; }

void SetDragModifiersForTesting(std::optional<uint32_t> modifiers) { gTestModifiers = modifiers; }

bool SimulateDrag(WindowRef window, ESimulatedDrag kind, Point where,
                  const std::vector<std::string>& files, uint32_t modifiers) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w->qt == nullptr)
    return false;
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& f : files)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
  data.setUrls(urls);
  const QPoint local(where.h - w->content.left, where.v - w->content.top + w->barHeight);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  const Qt::KeyboardModifiers mods = QtModifiers(modifiers);
  switch (kind) {
  case kSimDragEnter: {
    QDragEnterEvent e(local, actions, &data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w->qt, &e);
    return e.isAccepted();
  }
  case kSimDragMove: {
    QDragMoveEvent e(local, actions, &data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w->qt, &e);
    return e.isAccepted();
  }
  case kSimDragLeave: {
    QDragLeaveEvent e;
    QCoreApplication::sendEvent(w->qt, &e);
    return false;
  }
  case kSimDrop: {
    QDropEvent e(QPointF(local), actions, &data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w->qt, &e);
    return e.isAccepted();
  }
  }
  return false;
}

} // namespace plat
