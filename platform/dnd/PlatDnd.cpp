//===- platform/dnd/PlatDnd.cpp - Drags over the program's windows ----------===//
#include "platform/dnd/PlatDnd.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QEventLoop>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/cg/PlatCG.h"
#include "platform/dnd/PlatDndTesting.h"
#include "platform/win/PlatWinInternal.h"

namespace plat {

// What the tests set in place of the user (PlatDndTesting.cpp): the drag
// session a drag runs, the modifier keys it reads.
void (*gTestDragSession)(DragRef, void*) = nullptr;
void* gTestDragSessionData = nullptr;
// Empty means that the real keyboard is read; a value of 0 is a real answer and means no keys.
std::optional<uint32_t> gTestDragModifiers;

namespace {

const char* const kDndUriListMime = "text/uri-list";
const char* const kDndNodeUriMime = "application/x-kelvra-node-uri";

// One representation of an item's data. While promised is true, data is empty and the sender's
// procedure is to supply it on demand.
struct DragFlavor {
  uint32_t type = 0;
  uint32_t flags = 0;
  std::vector<uint8_t> data;
  bool promised = false;
};

struct DragItem {
  // The sender picks this number; for a received drag DndFill counts up from 1. It is not the
  // item's position in the list.
  uint32_t ref = 0;
  std::vector<DragFlavor> flavors;
};

class OutgoingMime;

} // namespace

// Serves both directions: a drag arriving from another program, which DndFill rebuilds at each
// event, and one sent from here, which the caller fills before TrackDrag.
struct Drag {
  Window* window = nullptr;
  Point mouse;
  uint32_t modifiers = 0;
  /// Items counted by CountDragItems (a received text-only drag counts one
  /// item without flavours).
  uint16_t itemCount = 0;
  std::vector<DragItem> items;
  // Derived from the file flavours in items by DndDeriveFiles, so it must be rebuilt whenever
  // items or their data change.
  std::vector<std::string> files;
  // 1 is move, 2 copy, 3 link and 0 none, as QtAction and DndActionOf map them.
  long action = 0;
  // Sending
  uint32_t localActions = kDragActionAll;
  uint32_t remoteActions = kDragActionAll;
  DragSendDataProc send = nullptr;
  void* sendRef = nullptr;
  DragInputProc input = nullptr;
  void* inputRef = nullptr;
  // Set while TrackDrag runs. It also identifies the drag: an event that carries this very object
  // belongs to it.
  OutgoingMime* mime = nullptr;
  bool dropped = false;
  long droppedAction = 0;
  bool onTrash = false;
  /// The picture shown under the pointer in place of the region's pixels,
  /// and where its top-left corner lies from the pointer.
  QImage image;
  // Measured from the pointer to the picture, so it is the negative of Qt's hot spot.
  Point imageOffset;
  // Direct save
  uint32_t saveItem = 0;
  std::string saveName;
  DragSaveProc save = nullptr;
  void* saveRef = nullptr;
  EDragSave saveResult = kDragSaveNotAsked;
  /// The X window the name was published on (0: not published).
  uint32_t saveWindow = 0;
  /// Tells this drag's TrackDrag from a later one at the same address.
  uint64_t serial = 0;
};

namespace {

// The drag that is now over a window of ours. It is either the same object as gOutgoing or one
// that OnDragEvent allocated and EndDrag deletes.
Drag* gDrag = nullptr;
// The drag that TrackDrag is running, null at other times; a non-null value refuses a second one.
Drag* gOutgoing = nullptr;
uint64_t gDragSerial = 0;

// The pointer leads into the items vector, so adding an item can invalidate it.
DragItem* DndItem(Drag* d, uint32_t ref) {
  for (DragItem& item : d->items)
    if (item.ref == ref)
      return &item;
  return nullptr;
}

// Takes a null item, so a lookup by item and type can be nested without a check between the two.
DragFlavor* DndFlavor(DragItem* item, uint32_t type) {
  if (item == nullptr)
    return nullptr;
  for (DragFlavor& f : item->flavors)
    if (f.type == type)
      return &f;
  return nullptr;
}

/// Keeps a promise: asks the send-data procedure for the flavour's data.
void DndKeepPromise(Drag* d, DragItem& item, DragFlavor& f) {
  // A flavour stays promised until SetDragItemFlavorData fills it. If the procedure leaves it
  // unfilled, the next reader asks again.
  if (!f.promised || d->send == nullptr)
    return;
  try {
    // The procedure gets the drag so that it can hand the data back through SetDragItemFlavorData.
    // Callers go on using item and f afterwards, which filling an existing flavour leaves in
    // place. An exception ends here, since Qt may be the caller.
    d->send(f.type, d->sendRef, item.ref, d);
  } catch (...) {
  }
}

std::string DndBytes(const std::vector<uint8_t>& data) {
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Reads little-endian pairs: the bytes 41 00 give 'A'. An odd last byte is dropped, so 5 bytes
// give 2 characters, and one closing zero character is removed.
QString DndUtf16(const std::vector<uint8_t>& data) {
  QString text(static_cast<qsizetype>(data.size() / 2), Qt::Uninitialized);
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    text[static_cast<qsizetype>(i / 2)] =
        QChar(static_cast<char16_t>(data[i] | (uint16_t(data[i + 1]) << 8)));
  if (!text.isEmpty() && text.back() == QChar(0))
    text.chop(1);
  return text;
}

// The reverse of DndUtf16, low byte first and without a closing zero: U+00E9 becomes E9 00.
std::vector<uint8_t> DndUtf16Bytes(const QString& text) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(text.size()) * 2);
  for (QChar c : text) {
    out.push_back(static_cast<uint8_t>(c.unicode() & 0xFF));
    out.push_back(static_cast<uint8_t>(c.unicode() >> 8));
  }
  return out;
}

// Direct save over X ------------------------------------------------------------------------

#if QT_CONFIG(xcb)
xcb_connection_t* DndX() {
  // Null without a GUI and also when Qt runs on something other than X11; the direct-save
  // functions then do nothing.
  if (!HaveGui())
    return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t DndAtom(xcb_connection_t* c, const char* name) {
  // The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
  // only for a failed request.
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(r);
  return atom;
}
#endif

/// Puts the proposed name on the drag's X source window: the owner of the
/// drag selection, which Qt names in its XdndEnter.
void DndPublishDirectSave(Drag* d) {
#if QT_CONFIG(xcb)
  xcb_connection_t* c = DndX();
  if (c == nullptr || d->save == nullptr)
    return;
  const xcb_atom_t selection = DndAtom(c, "XdndSelection");
  const xcb_atom_t property = DndAtom(c, kDragDirectSaveMime);
  const xcb_atom_t type = DndAtom(c, "text/plain");
  // The selection has its owner only once Qt has started the drag, so this must run inside the
  // drag and not before it.
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const xcb_window_t window = owner != nullptr ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
  free(owner);
  if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
    return;
  // Written as 8-bit text with its length and no closing zero.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(d->saveName.size()), d->saveName.data());
  // xcb buffers requests; without the flush the receiver could look for the name before the server
  // has it.
  xcb_flush(c);
  // A window other than 0 records that the name was published; reading, removing and the wait
  // after the drop all depend on it.
  d->saveWindow = window;
#else
  (void)d;
#endif
}

void DndUnpublishDirectSave(Drag* d) {
#if QT_CONFIG(xcb)
  xcb_connection_t* c = DndX();
  if (c != nullptr && d->saveWindow != 0) {
    xcb_delete_property(c, d->saveWindow, DndAtom(c, kDragDirectSaveMime));
    xcb_flush(c);
  }
#endif
  d->saveWindow = 0;
}

/// What the receiver wrote into the property before it asked.
std::string DndReadDirectSave(Drag* d) {
  std::string out;
#if QT_CONFIG(xcb)
  xcb_connection_t* c = DndX();
  if (c == nullptr || d->saveWindow == 0)
    return out;
  // The length is counted in 4-byte units, so up to 16384 bytes are read. The property is left in
  // place.
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, d->saveWindow, DndAtom(c, kDragDirectSaveMime), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
      nullptr);
  // A property that is missing or not made of bytes leaves the string empty, which
  // DragDirectSaveTo refuses.
  if (r != nullptr && r->format == 8)
    out.assign(static_cast<const char*>(xcb_get_property_value(r)),
               static_cast<size_t>(xcb_get_property_value_length(r)));
  free(r);
#else
  (void)d;
#endif
  return out;
}

char DndAnswerDirectSave(Drag* d) { return DragDirectSaveTo(d, DndReadDirectSave(d)); }

/// The data a sending drag offers through Qt: only the flavours of the
/// table without the sender-only flag, and nothing at all when it allows
/// no action outside the program. Our own windows read the drag itself.
class OutgoingMime : public QMimeData {
public:
  explicit OutgoingMime(Drag* drag) : fDrag(drag) {}
  // Qt may keep this object after the Drag is gone. Once detached it offers no formats and returns
  // no data.
  void Detach() { fDrag = nullptr; }
  // Worked out anew at each call, so it follows the drag's present flavours and allowed actions.
  QStringList formats() const override {
    QStringList out;
    if (fDrag == nullptr || fDrag->remoteActions == kDragActionNothing)
      return out;
    bool files = false, nodes = false;
    for (const DragItem& item : fDrag->items)
      for (const DragFlavor& f : item.flavors) {
        // retrieveData repeats this test, because an item can hold an offered flavour beside a
        // withheld one.
        if (f.flags & flavorSenderOnly)
          continue;
        files |= f.type == kDragFlavorTypeHFS;
        nodes |= f.type == kDragFlavorTypeNodeURI;
      }
    if (files)
      out << QString::fromLatin1(kDndUriListMime);
    if (nodes)
      out << QString::fromLatin1(kDndNodeUriMime);
    if (fDrag->save != nullptr)
      out << QString::fromLatin1(kDragDirectSaveMime);
    return out;
  }
  // Goes through formats(), so a withheld format can neither be seen nor, through retrieveData, be
  // read.
  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
  QVariant retrieveData(const QString& mime, QMetaType) const override {
    if (fDrag == nullptr || !hasFormat(mime))
      return {};
    // Asking for this format is what carries out the save: the receiver has put the target's URI
    // in the property, and the one-byte reply tells it the result.
    if (mime == QLatin1String(kDragDirectSaveMime))
      return QByteArray(1, DndAnswerDirectSave(fDrag));
    const bool files = mime == QLatin1String(kDndUriListMime);
    const uint32_t type = files ? kDragFlavorTypeHFS : kDragFlavorTypeNodeURI;
    QList<QUrl> urls;
    QStringList lines;
    for (DragItem& item : fDrag->items)
      for (DragFlavor& f : item.flavors) {
        if (f.type != type || (f.flags & flavorSenderOnly))
          continue;
        // Promises are kept only now, when a receiver really asks for the data, and not when it
        // merely lists the formats.
        DndKeepPromise(fDrag, item, f);
        // Going through c_str() ends the path at its first zero byte, so a stored terminator does
        // not become part of the URL.
        if (files)
          urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(DndBytes(f.data).c_str())));
        else
          lines << DndUtf16(f.data);
      }
    if (files) {
      QByteArray list;
      // Each entry of a text/uri-list ends with CR LF, the last one too.
      for (const QUrl& u : urls)
        list += u.toEncoded() + "\r\n";
      return list;
    }
    // One URI to a line, the form that DndFill splits again on the receiving side.
    return lines.join(QLatin1Char('\n')).toUtf8();
  }

private:
  Drag* fDrag;
};

void DndDeriveFiles(Drag* d) {
  d->files.clear();
  for (const DragItem& item : d->items)
    for (const DragFlavor& f : item.flavors)
      if (f.type == kDragFlavorTypeHFS)
        d->files.push_back(DndBytes(f.data));
}
// There is one tracking and one receive handler for all windows; installing another replaces it.
DragTrackingHandler gTracking = nullptr;
void* gTrackingRef = nullptr;
DragReceiveHandler gReceive = nullptr;
void* gReceiveRef = nullptr;

void DndFill(Drag* d, Window* w, const QDropEvent* e) {
  const QPointF p = e->position();
  // Qt counts from the top of its window, bar included. With the content's top at 100, a bar of 20
  // and y = 30, the vertical position is 100 - 20 + 30 = 110.
  d->mouse = Point{static_cast<int16_t>(w->content.top - w->barHeight + static_cast<int>(p.y())),
                   static_cast<int16_t>(w->content.left + static_cast<int>(p.x()))};
  d->modifiers = MacModifiers(e->modifiers());
  if (d == gOutgoing)
    return; // our own drag: its items are the ones it was given
  // The same Drag is filled at enter, at each move and at the drop, so the former items must go
  // first. The action is not touched, so a handler's choice lasts from one event to the next.
  d->files.clear();
  d->items.clear();
  d->itemCount = 0;
  if (const QMimeData* data = e->mimeData()) {
    const QList<QUrl> urls = data->urls();
    uint32_t ref = 0;
    for (const QUrl& u : urls) {
      // Items are counted in 16 bits; those beyond 65535 are left out.
      if (ref == 65535)
        break;
      DragItem item;
      item.ref = ++ref;
      // A URL that is not a local file still becomes an item, but one without flavours, so the
      // count matches what was dragged.
      if (u.isLocalFile()) {
        const QByteArray path = u.toLocalFile().toUtf8();
        DragFlavor f;
        f.type = kDragFlavorTypeHFS;
        f.data.assign(path.begin(), path.end());
        item.flavors.push_back(std::move(f));
      }
      d->items.push_back(std::move(item));
    }
    // These items continue the numbering after the URLs, so the references stay unique within the
    // drag.
    if (data->hasFormat(QString::fromLatin1(kDndNodeUriMime))) {
      const QString text = QString::fromUtf8(data->data(QString::fromLatin1(kDndNodeUriMime)));
      for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (ref == 65535)
          break;
        DragItem item;
        item.ref = ++ref;
        DragFlavor f;
        f.type = kDragFlavorTypeNodeURI;
        f.data = DndUtf16Bytes(line);
        item.flavors.push_back(std::move(f));
        d->items.push_back(std::move(item));
      }
    }
    d->itemCount = static_cast<uint16_t>(d->items.size());
    if (d->itemCount == 0 && data->hasText())
      d->itemCount = 1;
  }
  DndDeriveFiles(d);
}

void Track(int16_t message, Window* w) {
  if (gTracking == nullptr || gDrag == nullptr)
    return;
  // Qt calls this through the event hook, and an exception must not pass through its event code.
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

// The action is set before the event is accepted, so the source learns which one was chosen.
// Values outside 1 to 3 refuse the drag at this point.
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
  // The window may have closed during the drag; its handler then gets no leave messages.
  if (LiveWindow(w)) {
    Track(kDragTrackingLeaveWindow, w);
    Track(kDragTrackingLeaveHandler, w);
  }
  // A handler may have disposed of the drag during the leave messages, which leaves gDrag null,
  // and deleting null does nothing. An outgoing drag belongs to the caller of TrackDrag and is
  // kept.
  if (gDrag != gOutgoing)
    delete gDrag;
  gDrag = nullptr;
}

// Compares object addresses: for a drag within the program Qt delivers the source's own QMimeData.
// It decides whether the event uses the sender's Drag or a new one.
bool DndIsOutgoing(const QDropEvent* e) {
  return gOutgoing != nullptr && gOutgoing->mime != nullptr &&
         e->mimeData() == static_cast<const QMimeData*>(gOutgoing->mime);
}

// Turns Qt's events into the tracking messages and the receive call. It returns true for each kind
// of drag event, even a refused one, and false for everything else.
bool OnDragEvent(Window* w, QEvent* e) {
  switch (e->type()) {
  case QEvent::DragEnter: {
    // An enter without a leave before it would otherwise lose the former drag, so that one is
    // closed first, with its leave messages.
    if (gDrag != nullptr)
      EndDrag(gDrag->window);
    auto* d = static_cast<QDragEnterEvent*>(e);
    gDrag = DndIsOutgoing(d) ? gOutgoing : new Drag;
    gDrag->window = w;
    DndFill(gDrag, w, d);
    Track(kDragTrackingEnterHandler, w);
    Track(kDragTrackingEnterWindow, w);
    Track(kDragTrackingInWindow, w);
    // The tracking handler may have disposed of the drag, so gDrag is tested again after the
    // calls.
    Answer(d, gDrag ? gDrag->action : 0);
    return true;
  }
  case QEvent::DragMove: {
    auto* d = static_cast<QDragMoveEvent*>(e);
    // A move for a window that the current drag did not enter is refused without calling the
    // handler.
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
    // Tracked once more, so the handler has seen the final position and keys before the receiver
    // reads the action.
    Track(kDragTrackingInWindow, w);
    OSStatus status = dragNotAcceptedErr;
    if (gReceive != nullptr && gDrag != nullptr && LiveWindow(w)) {
      try {
        status = gReceive(w, gReceiveRef, gDrag);
      } catch (...) {
        status = dragNotAcceptedErr;
      }
    }
    // A drop counts only if the receiver reports success and an action is set as well; noErr with
    // action 0 is still refused.
    const long answered = status == noErr && gDrag != nullptr ? gDrag->action : 0;
    Answer(d, answered);
    // Recorded on the sender's side, so TrackDrag knows that a window of ours took the drop and
    // does not wait for a direct save.
    if (gDrag != nullptr && gDrag == gOutgoing) {
      gOutgoing->dropped = answered >= 1 && answered <= 3;
      gOutgoing->droppedAction = gOutgoing->dropped ? answered : 0;
    }
    // The leave messages follow a drop too, so a handler can undo its highlighting in one place.
    EndDrag(w);
    return true;
  }
  default: return false;
  }
}

long DndActionOf(Qt::DropAction a) {
  switch (a) {
  // Qt reports TargetMoveAction when the target moves the data itself; to the sender it is a move
  // like the other.
  case Qt::MoveAction:
  case Qt::TargetMoveAction: return 1;
  case Qt::CopyAction: return 2;
  case Qt::LinkAction: return 3;
  default: return 0;
  }
}

Qt::DropActions DndSupported(const Drag* d) {
  Qt::DropActions out;
  // Qt takes a single set for all targets, so the two are joined: move allowed locally and alias
  // remotely offers both move and link.
  const uint32_t a = d->localActions | d->remoteActions;
  if (a & kDragActionMove)
    out |= Qt::MoveAction;
  if (a & (kDragActionCopy | kDragActionGeneric))
    out |= Qt::CopyAction;
  if (a & kDragActionAlias)
    out |= Qt::LinkAction;
  return out;
}

/// The drag region's pixels in a transparent pixmap; the hot spot at the
/// mouse-down point.
QPixmap DndPixmap(RgnHandle region, Point mouse, QPoint& hotSpot) {
  if (region == nullptr || EmptyRgn(region))
    return {};
  Rect b;
  GetRegionBounds(region, &b);
  const int w = b.right - b.left, h = b.bottom - b.top;
  // Larger regions go without a picture, which bounds the image at 4096 by 4096 pixels.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
    return {};
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Fills only the rectangles that make up the region; holes and corners stay transparent. The
  // drawn pixels are opaque dark grey.
  ForEachRect(*region, [&](int32_t l, int32_t t, int32_t r, int32_t bt) {
    for (int32_t y = t; y < bt; ++y)
      for (int32_t x = l; x < r; ++x)
        image.setPixel(x - b.left, y - b.top, 0xFF404040u);
  });
  // Relative to the picture's corner: a press at h = 120 on a region whose left edge is 100 gives
  // 20.
  hotSpot = QPoint(mouse.h - b.left, mouse.v - b.top);
  return QPixmap::fromImage(image);
}

/// After a drop that offered a direct save: runs the events until the
/// receiver has asked for the file, or has finished the drop (Qt then lets
/// go of the drag), at most kDragSaveWaitSeconds.
void DndWaitForDirectSave(Drag* d, const QPointer<QDrag>& q) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(kDragSaveWaitSeconds * 1000));
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
    // Checked every 10 ms. A null q means that Qt has deleted the drag, so no request can come
    // through it any more.
    if (d->saveResult != kDragSaveNotAsked || q.isNull() || std::chrono::steady_clock::now() >= deadline)
      loop.quit();
  });
  tick.start();
  loop.exec();
}

} // namespace

const char* const kDragDirectSaveMime = "XdndDirectSave0";

std::string DirectSavePathOfURI(const std::string& uri) {
  std::string text = uri;
  // Receivers may close the property with a zero byte or a line end. Only trailing ones are
  // dropped; a zero byte inside the text refuses the whole.
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  if (text.empty() || text.find('\0') != std::string::npos)
    return {};
  const QUrl u(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
  if (!u.isValid() || u.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
    return {};
  const QString host = u.host();
  // A host is accepted if it is "localhost" or this machine's own name; a file on another machine
  // cannot be reached by path.
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
    char own[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte always ends the name.
    if (::gethostname(own, sizeof own - 1) != 0 || host.compare(QString::fromUtf8(own), Qt::CaseInsensitive) != 0)
      return {};
  }
  // Decoded as bytes and not through a QString, so a name that is not valid UTF-8 survives: %FF
  // stays the byte FF.
  const QByteArray path = QByteArray::fromPercentEncoding(u.path(QUrl::FullyEncoded).toLatin1());
  // Tested after decoding, so that "%00" and an encoded slash at the end are caught as well. The
  // path must be absolute and name a file, not a folder.
  if (path.isEmpty() || path.front() != '/' || path.back() == '/' || path.contains('\0'))
    return {};
  return std::string(path.constData(), static_cast<size_t>(path.size()));
}

// Sending ----------------------------------------------------------------------------------

OSStatus NewDrag(DragRef* drag) {
  if (drag == nullptr)
    return paramErr;
  *drag = new Drag;
  return noErr;
}

OSStatus DisposeDrag(DragRef drag) {
  if (drag == nullptr)
    return badDragRefErr;
  // Both globals may point to this drag, and events that arrive later would follow them into freed
  // memory.
  if (drag == gDrag)
    gDrag = nullptr;
  if (drag == gOutgoing)
    gOutgoing = nullptr;
  // The mime object may live on in Qt, so its pointer back to the drag is cut before the delete.
  if (drag->mime != nullptr)
    drag->mime->Detach();
  delete drag;
  return noErr;
}

// Creates the item and the flavour where they do not exist yet; for an existing flavour it
// replaces both flags and data.
OSStatus AddDragItemFlavor(DragRef drag, uint32_t item, uint32_t flavour, const void* data,
                           long size, uint32_t flags) {
  if (drag == nullptr)
    return badDragRefErr;
  if (size < 0 || (size > 0 && data == nullptr))
    return paramErr;
  DragItem* it = DndItem(drag, item);
  if (it == nullptr) {
    if (drag->items.size() >= 65535)
      return paramErr;
    drag->items.push_back(DragItem{item, {}});
    it = &drag->items.back();
  }
  // Looked up after the item was added, since that may have moved the vector's contents.
  DragFlavor* f = DndFlavor(it, flavour);
  if (f == nullptr) {
    it->flavors.push_back(DragFlavor{flavour, flags, {}, false});
    f = &it->flavors.back();
  }
  f->flags = flags;
  const auto* bytes = static_cast<const uint8_t*>(data);
  f->data.assign(bytes, bytes + (data != nullptr ? size : 0));
  // Null data with size 0 is a promise. A non-null pointer with size 0 is real data that happens
  // to be empty.
  f->promised = data == nullptr && size == 0;
  drag->itemCount = static_cast<uint16_t>(drag->items.size());
  DndDeriveFiles(drag);
  return noErr;
}

// Fills an existing flavour and never adds one, which is what lets a send-data procedure call it
// while DndKeepPromise holds references.
OSStatus SetDragItemFlavorData(DragRef drag, uint32_t item, uint32_t flavour, const void* data,
                               long size) {
  if (drag == nullptr)
    return badDragRefErr;
  DragFlavor* f = DndFlavor(DndItem(drag, item), flavour);
  if (f == nullptr)
    return badDragFlavorErr;
  if (size < 0 || (size > 0 && data == nullptr))
    return paramErr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  f->data.assign(bytes, bytes + (data != nullptr ? size : 0));
  // Even empty data keeps the promise, so the procedure is not asked again.
  f->promised = false;
  DndDeriveFiles(drag);
  return noErr;
}

OSStatus SetDragSendProc(DragRef drag, DragSendDataProc proc, void* refCon) {
  if (drag == nullptr)
    return badDragRefErr;
  drag->send = proc;
  drag->sendRef = refCon;
  return noErr;
}

OSStatus SetDragInputProc(DragRef drag, DragInputProc proc, void* refCon) {
  if (drag == nullptr)
    return badDragRefErr;
  drag->input = proc;
  drag->inputRef = refCon;
  return noErr;
}

OSStatus SetDragAllowableActions(DragRef drag, uint32_t actions, bool isLocal) {
  if (drag == nullptr)
    return badDragRefErr;
  (isLocal ? drag->localActions : drag->remoteActions) = actions;
  return noErr;
}

// A null drag is reported before a null result pointer, as badDragRefErr and not paramErr.
OSStatus GetDragAllowableActions(DragRef drag, uint32_t* actions, bool isLocal) {
  if (drag == nullptr || actions == nullptr)
    return drag == nullptr ? badDragRefErr : paramErr;
  *actions = isLocal ? drag->localActions : drag->remoteActions;
  return noErr;
}

DragRef CurrentOutgoingDrag() { return gOutgoing; }

bool DragDroppedOnTrash(DragRef drag) { return drag != nullptr && drag->onTrash; }

// Records how the drag ended. TrackDrag clears it at the start, and with a test session in place
// its result is read from here.
void SetDragEnd(DragRef drag, bool dropped, long droppedAction, bool onTrash) {
  if (drag == nullptr)
    return;
  drag->dropped = dropped;
  drag->droppedAction = droppedAction;
  drag->onTrash = onTrash;
}

OSStatus SetDragImage(DragRef drag, const cg::Image& image, Point offset) {
  if (drag == nullptr)
    return badDragRefErr;
  const int32_t w = image.Width(), h = image.Height();
  // The same limit as for the region's picture.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
    return paramErr;
  // Copied pixel by pixel into a QImage of its own, so the drag does not depend on the caller's
  // image afterwards.
  QImage copy(w, h, QImage::Format_ARGB32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      copy.setPixel(x, y, image.PixelAt(x, y));
  drag->image = copy;
  drag->imageOffset = offset;
  return noErr;
}

bool GetDragImageSize(DragRef drag, int32_t* width, int32_t* height, Point* offset) {
  // No image was set, so the caller's variables are left as they were.
  if (drag == nullptr || drag->image.isNull())
    return false;
  if (width != nullptr)
    *width = drag->image.width();
  if (height != nullptr)
    *height = drag->image.height();
  if (offset != nullptr)
    *offset = drag->imageOffset;
  return true;
}

// Runs the whole drag and returns when it has ended: noErr if an action was carried out,
// userCanceledErr if not. Afterwards the drag holds the final action, pointer position and keys.
OSStatus TrackDrag(DragRef drag, Point mouseDown, uint32_t modifiers, RgnHandle region) {
  if (drag == nullptr)
    return badDragRefErr;
  if (gOutgoing != nullptr)
    return paramErr; // one drag at a time
  drag->mouse = mouseDown;
  drag->modifiers = modifiers;
  drag->action = 0;
  // A drag may be tracked more than once, so the results of an earlier run are cleared first.
  SetDragEnd(drag, false, 0, false);
  drag->saveResult = kDragSaveNotAsked;
  auto* mime = new OutgoingMime(drag);
  drag->mime = mime;
  gOutgoing = drag;
  // Clears the globals on each way out below. They are compared first, since by then they may no
  // longer point to this drag.
  struct End {
    Drag* d;
    ~End() {
      if (gOutgoing == d)
        gOutgoing = nullptr;
      if (gDrag == d)
        gDrag = nullptr;
    }
  } end{drag};
  // The session plays the user's part, with calls such as SimulateDrag and SetDragEnd, and no
  // QDrag is made. The mime object then has no owner and is deleted here.
  if (gTestDragSession != nullptr) {
    try {
      gTestDragSession(drag, gTestDragSessionData);
    } catch (...) {
    }
    drag->mime = nullptr;
    mime->Detach();
    delete mime;
    drag->action = drag->droppedAction;
    return drag->dropped ? noErr : userCanceledErr;
  }
  if (!HaveGui()) {
    drag->mime = nullptr;
    delete mime;
    return userCanceledErr;
  }
  static QObject source;
  auto* q = new QDrag(&source);
  q->setMimeData(mime); // the drag owns it from here
  // Qt may delete both objects during or after exec. These pointers turn null when that happens,
  // so the cleanup below does not touch freed memory.
  QPointer<QDrag> heldDrag(q);
  QPointer<QMimeData> heldMime(mime);
  drag->serial = ++gDragSerial;
  if (drag->save != nullptr) {
    // Qt takes the drag selection as the drag starts, inside exec.
    const uint64_t serial = drag->serial;
    // With a delay of 0 this runs as soon as exec handles events. The serial is compared because a
    // later drag could have the same address.
    QTimer::singleShot(0, q, [drag, serial]() {
      if (gOutgoing == drag && drag->serial == serial)
        DndPublishDirectSave(drag);
    });
  }
  QPoint hot;
  // A picture set by the caller takes precedence over the region's pixels.
  const QPixmap pixmap = !drag->image.isNull() ? QPixmap::fromImage(drag->image)
                                                : DndPixmap(region, mouseDown, hot);
  // An offset of h = -10 and v = -5 puts the corner up and to the left of the pointer, which is
  // the hot spot (10, 5).
  if (!drag->image.isNull())
    hot = QPoint(-drag->imageOffset.h, -drag->imageOffset.v);
  if (!pixmap.isNull()) {
    q->setPixmap(pixmap);
    q->setHotSpot(hot);
  }
  const Qt::DropAction result = q->exec(DndSupported(drag));
  // One of our own windows took it (it never asks for the file): no wait.
  if (result != Qt::IgnoreAction && !drag->dropped && drag->saveWindow != 0 &&
      drag->saveResult == kDragSaveNotAsked)
    DndWaitForDirectSave(drag, heldDrag);
  // Done after the wait, since the receiver's target is read from this same property.
  DndUnpublishDirectSave(drag);
  // From here the caller may dispose of the drag, so a mime object that Qt still holds must not
  // point to it.
  if (heldMime)
    static_cast<OutgoingMime*>(heldMime.data())->Detach();
  drag->mime = nullptr;
  delete heldDrag.data(); // Qt may have let go of it after the drop
  // The pointer may have moved far since the press; callers read where the drag ended, in screen
  // coordinates.
  const QPoint at = QCursor::pos();
  drag->mouse = Point{static_cast<int16_t>(at.y()), static_cast<int16_t>(at.x())};
  drag->modifiers = MacModifiers(QGuiApplication::queryKeyboardModifiers());
  drag->action = DndActionOf(result);
  return drag->action != 0 ? noErr : userCanceledErr;
}

// Direct save -------------------------------------------------------------------------------

OSStatus SetDragItemDirectSave(DragRef drag, uint32_t item, const std::string& fileName,
                               DragSaveProc proc, void* refCon) {
  if (drag == nullptr)
    return badDragRefErr;
  // The name must be a single path component, since the receiver joins it to a folder of its
  // choice.
  if (proc == nullptr || fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find('/') != std::string::npos || fileName.find('\0') != std::string::npos)
    return paramErr;
  // An item may exist for the direct save alone, without flavours.
  if (DndItem(drag, item) == nullptr) {
    if (drag->items.size() >= 65535)
      return paramErr;
    drag->items.push_back(DragItem{item, {}});
    drag->itemCount = static_cast<uint16_t>(drag->items.size());
  }
  // A drag has room for one direct save; a second call replaces the first, even for another item.
  drag->saveItem = item;
  drag->saveName = fileName;
  drag->save = proc;
  drag->saveRef = refCon;
  drag->saveResult = kDragSaveNotAsked;
  return noErr;
}

EDragSave GetDragItemSaveResult(DragRef drag, uint32_t item) {
  if (drag == nullptr || drag->save == nullptr || drag->saveItem != item)
    return kDragSaveNotAsked;
  return drag->saveResult;
}

std::string GetDragDirectSaveName(DragRef drag) {
  return drag != nullptr && drag->save != nullptr ? drag->saveName : std::string();
}

// Answers in the protocol's letters: 'S' for saved, 'E' for an error, 'F' when the target is
// refused. The save procedure runs at most once with a usable path.
char DragDirectSaveTo(DragRef drag, const std::string& uri) {
  if (drag == nullptr || drag->save == nullptr)
    return 'E';
  // A receiver may ask for the data repeatedly; the answer is repeated without writing the file
  // again.
  if (drag->saveResult == kDragSaveDone)
    return 'S';
  if (drag->saveResult == kDragSaveFailed)
    return 'E';
  const std::string path = DirectSavePathOfURI(uri);
  if (path.empty()) {
    // Unlike done and failed, a refusal is not final: a later request with a usable URI still
    // saves.
    drag->saveResult = kDragSaveRefused;
    return 'F';
  }
  OSStatus status = -36; // an I/O error
  try {
    status = drag->save(drag->saveItem, path.c_str(), drag->saveRef, drag);
  } catch (...) {
    // An exception counts as a failed save and must not reach Qt, which asks for the data.
    status = -36;
  }
  drag->saveResult = status == noErr ? kDragSaveDone : kDragSaveFailed;
  return status == noErr ? 'S' : 'E';
}

// Items ------------------------------------------------------------------------------------

OSStatus GetDragItemReferenceNumber(DragRef drag, uint16_t index, uint32_t* item) {
  if (drag == nullptr)
    return badDragRefErr;
  // Indexes start at 1, so 0 is an error and index 1 is the first element. Of the item's two
  // numbers this returns the reference, which the other calls expect.
  if (item == nullptr || index == 0 || index > drag->items.size())
    return badDragItemErr;
  *item = drag->items[index - 1u].ref;
  return noErr;
}

OSStatus CountDragItemFlavors(DragRef drag, uint32_t item, uint16_t* count) {
  if (drag == nullptr)
    return badDragRefErr;
  const DragItem* it = DndItem(drag, item);
  if (it == nullptr || count == nullptr)
    return badDragItemErr;
  *count = static_cast<uint16_t>(std::min<size_t>(it->flavors.size(), 65535));
  return noErr;
}

OSStatus GetFlavorType(DragRef drag, uint32_t item, uint16_t index, uint32_t* type) {
  if (drag == nullptr)
    return badDragRefErr;
  const DragItem* it = DndItem(drag, item);
  if (it == nullptr)
    return badDragItemErr;
  // Counted from 1 like the items; the item itself is named by its reference and not by an index.
  if (type == nullptr || index == 0 || index > it->flavors.size())
    return badDragFlavorErr;
  *type = it->flavors[index - 1u].type;
  return noErr;
}

OSStatus GetFlavorFlags(DragRef drag, uint32_t item, uint32_t type, uint32_t* flags) {
  if (drag == nullptr)
    return badDragRefErr;
  const DragFlavor* f = DndFlavor(DndItem(drag, item), type);
  if (f == nullptr || flags == nullptr)
    return badDragFlavorErr;
  *flags = f->flags;
  return noErr;
}

OSStatus GetFlavorData(DragRef drag, uint32_t item, uint32_t type, std::vector<uint8_t>* data) {
  if (drag == nullptr)
    return badDragRefErr;
  DragItem* it = DndItem(drag, item);
  DragFlavor* f = DndFlavor(it, type);
  if (f == nullptr || data == nullptr)
    return badDragFlavorErr;
  // Before the copy, so that a promised flavour is filled when it is read. One that the procedure
  // did not fill gives empty data and noErr.
  DndKeepPromise(drag, *it, *f);
  *data = f->data;
  return noErr;
}

// The window is not used: the handler is called for each window, which it gets as an argument.
OSStatus InstallTrackingHandler(DragTrackingHandler handler, WindowRef, void* refCon) {
  if (handler == nullptr)
    return paramErr;
  gTracking = handler;
  gTrackingRef = refCon;
  // Both install functions set the same hook, so either handler works without the other.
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
  // Only the handler now installed can be removed, so removing one that was replaced leaves its
  // successor in place.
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
  if (gTestDragModifiers)
    return *gTestDragModifiers;
  if (!HaveGui())
    return 0;
  return MacModifiers(QGuiApplication::queryKeyboardModifiers());
}

uint16_t CountDragItems(DragRef drag) {
  if (drag == nullptr)
    return 0;
  // The larger of the two counts: a text-only drag has no items but an itemCount of 1, and so
  // gives 1.
  return drag->itemCount > drag->items.size() ? drag->itemCount
                                              : static_cast<uint16_t>(drag->items.size());
}

std::vector<std::string> GetDragFilePaths(DragRef drag) {
  return drag ? drag->files : std::vector<std::string>();
}

void SetDragDropAction(DragRef drag, long action) {
  if (drag != nullptr)
    drag->action = action;
}

long GetDragDropAction(DragRef drag) { return drag ? drag->action : 0; }

// Sends one made-up Qt drag event straight to the window, so it takes the same way through
// OnDragEvent as a real one. It returns whether the event was accepted.
bool SimulateDrag(WindowRef window, ESimulatedDrag kind, Point where,
                  const std::vector<std::string>& files, uint32_t modifiers) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w->qt == nullptr)
    return false;
  QMimeData own;
  QList<QUrl> urls;
  for (const std::string& f : files)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
  own.setUrls(urls);
  // While a drag of ours is under way its own mime object is sent and files is ignored, so that
  // DndIsOutgoing recognises the event.
  QMimeData& data = gOutgoing != nullptr && gOutgoing->mime != nullptr
                        ? *static_cast<QMimeData*>(gOutgoing->mime)
                        : own;
  // The reverse of the sum in DndFill: with the content's top at 100 and a bar of 20, v = 110
  // becomes y = 30, and DndFill turns that back into 110.
  const QPoint local(where.h - w->content.left, where.v - w->content.top + w->barHeight);
  const Qt::DropActions actions = gOutgoing != nullptr && &data != &own
                                      ? DndSupported(gOutgoing)
                                      : (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  const Qt::KeyboardModifiers mods = QtModifiers(modifiers);
  switch (kind) {
  case kSimDragEnter: {
    QDragEnterEvent e(local, actions, &data, Qt::LeftButton, mods);
    // sendEvent returns after the handlers have run, so the event and the mime data can live on
    // the stack.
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
    // Leaving has nothing to accept, so false is no sign of failure here.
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
