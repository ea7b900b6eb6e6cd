//===- platform/dnd/PlatDnd.h - Drag and drop over Qt ----------------------===//
//
// Both sides of drag and drop, over Qt's drags and drag events on the
// window layer's windows (PlatWin.h).
//
// A drag holds items (numbered by their reference) with flavours: a
// four-character type, flags and data. Flavours and MIME types meet in one
// table:
//
//   'hfs '   text/uri-list of file URLs; the flavour's data is the path's
//            bytes (in place of the system's file record)
//   'Qrzm'   application/x-kelvra-node-uri: node URIs or paths as UTF-16
//            text, one item each, lines of the MIME data
//   'TabP'   a tab pane: in-process only (sender only), never offered
//            through Qt, so a drag of another process never carries it
//
// Other flavours, and every flavour with the sender-only flag (1), stay
// inside the process: our own windows see them (they receive the very
// drag), other programs do not.
//
// Sending: NewDrag, AddDragItemFlavor, SetDragAllowableActions, then
// TrackDrag runs QDrag::exec with a transparent pixmap that shows the
// drag region's pixels, the hot spot at the mouse. Qt's Move, Copy and
// Link come back as drop actions 1, 2 and 3; a drag that nobody accepted
// ends with userCanceledErr (-128). Linux has no standard drop location
// for the trash, so a drop never reports one outside tests
// (DragDroppedOnTrash). Qt has no drag input hook:
// an input procedure is kept but never called; the send-data procedure
// supplies a flavour added without data when a receiver asks for it.
// A drag allowed no action outside the program offers no MIME type at
// all, so other programs' windows refuse it.
//
// Receiving: while something is dragged over one of our windows there is
// one Drag: its global mouse location, the modifier keys, its items and
// the action the receiver proposes. A drag that this process is sending
// is received as the very DragRef that TrackDrag runs.
//
// The installed tracking handler hears, for each window a drag crosses:
// enter handler (1), enter window (2), then in window (3) for every move,
// and leave window (4), leave handler (5) when it leaves or after a drop;
// the receive handler hears the drop, between the last in-window message
// and the leaving. What the receiver proposes with SetDragDropAction is
// what Qt shows (accept with move, copy or link, or refuse); a receive
// handler answering anything but noErr refuses the drop.
//
// Direct save (the X Direct Save protocol, XdndDirectSave0): one item of
// a sending drag may be offered as a file that does not exist yet and is
// written only where the receiver says. The drag publishes the proposed
// file name on its X source window (property XdndDirectSave0, type
// text/plain) and offers the MIME type "XdndDirectSave0"; a receiver that
// speaks the protocol (a file manager) writes a file URI back into that
// property on the drop and asks for the type, and the drag's save
// procedure writes the file at that path. The receiver is answered "S"
// (saved), "F" (a place this program cannot write: not a local file URI,
// so the receiver may fetch the data some other way) or "E" (the save
// failed). Only "file:" URIs of this machine (no host, "localhost" or its
// own name) with an absolute path are taken. The drag keeps the outcome
// of each such offer (GetDragItemSaveResult). Qt answers the receiver's
// request after QDrag::exec has returned, so after a drop that offered a
// direct save to another program TrackDrag keeps the events running until
// the receiver has asked and been answered, or has finished the drop
// without asking, at most kDragSaveWaitSeconds; the outcome is known when it returns. Off X
// (offscreen, test sessions) nobody asks unless a test calls
// DragDirectSaveTo.
//
// Modifiers: the drag event's own, and while the drag waits,
// QGuiApplication::queryKeyboardModifiers (tests may fix them).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_DND_PLATDND_H
#define PLATFORM_DND_PLATDND_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rgn/PlatRgn.h"
#include "platform/win/PlatWin.h"

namespace plat {

namespace cg {
class Image;
}

struct Drag;
using DragRef = Drag*;

constexpr OSStatus dragNotAcceptedErr = -1857;
constexpr OSStatus userCanceledErr = -128;
constexpr OSStatus badDragRefErr = -1850;
constexpr OSStatus badDragItemErr = -1851;
constexpr OSStatus badDragFlavorErr = -1852;
constexpr uint32_t kDragFlavorTypeHFS = FourCharCode("hfs ");
constexpr uint32_t kDragFlavorTypeNodeURI = FourCharCode("Qrzm");
constexpr uint32_t kDragFlavorTypeTabPane = FourCharCode("TabP");

enum : uint32_t { flavorSenderOnly = 1, flavorSenderTranslated = 2, flavorNotSaved = 4 };

enum : uint32_t {
  kDragActionNothing = 0,
  kDragActionCopy = 1,
  kDragActionAlias = 2,
  kDragActionGeneric = 4,
  kDragActionPrivate = 8,
  kDragActionMove = 16,
  kDragActionDelete = 32,
  kDragActionAll = 0xFFFFFFFF
};

enum : int16_t {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5
};

using DragTrackingHandler = OSStatus (*)(int16_t message, WindowRef window, void* refCon,
                                         DragRef drag);
using DragReceiveHandler = OSStatus (*)(WindowRef window, void* refCon, DragRef drag);

/// For drags over all windows (window null). One handler of each kind.
OSStatus InstallTrackingHandler(DragTrackingHandler handler, WindowRef window, void* refCon);
OSStatus InstallReceiveHandler(DragReceiveHandler handler, WindowRef window, void* refCon);
OSStatus RemoveTrackingHandler(DragTrackingHandler handler, WindowRef window);
OSStatus RemoveReceiveHandler(DragReceiveHandler handler, WindowRef window);

/// The global mouse location.
OSStatus GetDragMouse(DragRef drag, Point* mouse);
/// The system's modifier word at the drag's last event.
OSStatus GetDragModifiers(DragRef drag, uint32_t* modifiers);
/// The modifier keys held now (for the drag-key timer).
uint32_t GetCurrentDragModifiers();
uint16_t CountDragItems(DragRef drag);
/// The file paths of the items with the file-system flavour.
std::vector<std::string> GetDragFilePaths(DragRef drag);
/// 0 none (refuse), 1 move, 2 copy, 3 link.
void SetDragDropAction(DragRef drag, long action);
long GetDragDropAction(DragRef drag);

// Sending ------------------------------------------------------------------------------------

using DragSendDataProc = OSStatus (*)(uint32_t flavour, void* refCon, uint32_t item, DragRef drag);
using DragInputProc = OSStatus (*)(Point* mouse, int16_t* modifiers, void* refCon, DragRef drag);

OSStatus NewDrag(DragRef* drag);
OSStatus DisposeDrag(DragRef drag);
/// Adds (or replaces) a flavour of the item, which is made when new; null
/// data with size 0 is a promise the send-data procedure keeps.
OSStatus AddDragItemFlavor(DragRef drag, uint32_t item, uint32_t flavour, const void* data,
                           long size, uint32_t flags);
OSStatus SetDragSendProc(DragRef drag, DragSendDataProc proc, void* refCon);
OSStatus SetDragInputProc(DragRef drag, DragInputProc proc, void* refCon);
/// Sets the data of a promised flavour (from the send-data procedure).
OSStatus SetDragItemFlavorData(DragRef drag, uint32_t item, uint32_t flavour, const void* data,
                               long size);
/// The actions allowed inside the program (local) or outside it.
OSStatus SetDragAllowableActions(DragRef drag, uint32_t actions, bool isLocal);
OSStatus GetDragAllowableActions(DragRef drag, uint32_t* actions, bool isLocal);
/// Runs the drag from the mouse-down point with the outline region
/// (global); noErr when a receiver took the drop, userCanceledErr when
/// none did. Afterwards the drag's mouse and modifiers are the final ones.
OSStatus TrackDrag(DragRef drag, Point mouseDown, uint32_t modifiers, RgnHandle region);
/// The drag TrackDrag runs now, or null.
DragRef CurrentOutgoingDrag();
/// Whether the last TrackDrag of the drag ended on the desktop's trash.
/// Linux reports no such drop location, so only a test session says so.
bool DragDroppedOnTrash(DragRef drag);
/// The picture the drag shows under the pointer instead of the outline
/// region's pixels; offset is where its top-left corner lies from the
/// pointer. The pixels are copied.
OSStatus SetDragImage(DragRef drag, const cg::Image& image, Point offset);
/// The size and offset of the drag's picture; false without one.
bool GetDragImageSize(DragRef drag, int32_t* width, int32_t* height, Point* offset);

// Direct save ---------------------------------------------------------------------------------

/// Writes the item's file at path (absolute, UTF-8), which does not exist
/// yet; noErr when the whole file was written.
using DragSaveProc = OSStatus (*)(uint32_t item, const char* path, void* refCon, DragRef drag);
enum EDragSave : int32_t {
  kDragSaveNotAsked = 0, // no receiver asked for the file
  kDragSaveDone = 1,     // written where the receiver said ("S")
  kDragSaveRefused = 2,  // the receiver named no place we can write ("F")
  kDragSaveFailed = 3    // the save procedure failed ("E")
};
constexpr double kDragSaveWaitSeconds = 10.0;
/// The MIME type and X property of the protocol.
extern const char* const kDragDirectSaveMime;
/// Offers the item (made when new) as a file named fileName (one path
/// component: not empty, no '/', not "." or ".."). One item per drag: a
/// later offer replaces an earlier one. paramErr for a bad name or no
/// procedure.
OSStatus SetDragItemDirectSave(DragRef drag, uint32_t item, const std::string& fileName,
                               DragSaveProc proc, void* refCon);
/// What became of the item's direct-save offer (kDragSaveNotAsked also for
/// an item offered none).
EDragSave GetDragItemSaveResult(DragRef drag, uint32_t item);
/// The proposed name of the drag's direct-save offer; empty without one.
std::string GetDragDirectSaveName(DragRef drag);
/// What the drag does when a receiver names uri (the bytes the receiver
/// wrote into the property): saves the offered item there once and answers
/// 'S', 'F' or 'E'; a second request answers the first outcome again
/// without saving twice. 'E' when the drag offers no direct save.
char DragDirectSaveTo(DragRef drag, const std::string& uri);
/// The local path of a direct-save URI, or empty when it names none.
std::string DirectSavePathOfURI(const std::string& uri);

// Items --------------------------------------------------------------------------------------

OSStatus GetDragItemReferenceNumber(DragRef drag, uint16_t index, uint32_t* item);
OSStatus CountDragItemFlavors(DragRef drag, uint32_t item, uint16_t* count);
OSStatus GetFlavorType(DragRef drag, uint32_t item, uint16_t index, uint32_t* type);
OSStatus GetFlavorFlags(DragRef drag, uint32_t item, uint32_t type, uint32_t* flags);
/// The flavour's data; noErr with an empty vector for an empty flavour.
OSStatus GetFlavorData(DragRef drag, uint32_t item, uint32_t type, std::vector<uint8_t>* data);

enum ESimulatedDrag { kSimDragEnter, kSimDragMove, kSimDragLeave, kSimDrop };
/// Delivers a Qt drag event with the files to the window; answers whether
/// Qt was told that the drag (or drop) is accepted. While TrackDrag runs a
/// test session, the event carries the outgoing drag's data instead.
bool SimulateDrag(WindowRef window, ESimulatedDrag kind, Point where,
                  const std::vector<std::string>& files, uint32_t modifiers);

} // namespace plat

#endif
