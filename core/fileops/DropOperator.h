//===- core/fileops/DropOperator.h - Items dropped onto a folder ----===//
//
// DropOperator carries out a drop onto a file-system folder: files dragged
// from a file manager or from another browser window (text/uri-list), and
// items that other node models put on the drag as node URIs or paths. It
// is a copy or move (MoveCopyOperator) whose items come from the drag.
//
// The drag is read once, in Start, on the thread that handles the drop
// (the drag lives only as long as the drop): a file item is taken when its
// path names an item whose cached and fresh full paths agree, a node-URI
// item as its text. With node-URI items the items are built on that
// thread too, as their nodes may have to fetch files first. The first item
// whose node is found decides the mode of the whole drop: file-system
// nodes are carried as they are, nodes of other models only when they can
// give a file, which is fetched first ("Downloading "). Items without a
// node or without a file after that are passed over in silence; a drop
// with nothing usable ends succeeded.
//
// The purpose is the drop action's: copy, move, or 0 for a link (or no
// action), which copies items of other volumes and leaves those on the
// target's volume where they are. A drop of more than 25 items raises the
// large-operation notice (type 22) once; it is asked on the worker, never
// on the thread that handles the drop.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_DROPOPERATOR_H
#define CORE_OPERATORS_FILES_DROPOPERATOR_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/fileops/MoveCopyOperator.h"

namespace plat {
struct Drag;
}
namespace Tarvo {
class CDrop;
}

namespace KelvraCore {

class DropOperator final : public MoveCopyOperator {
public:
  static boost::shared_ptr<DropOperator> Create(const ZFileSpec& target, Tarvo::CDrop* drop,
                                                const CallbackRef& callback, int32_t option,
                                                bool uiSuppressed,
                                                const Tarvo::CString& progressMessage,
                                                int32_t purpose);

  void Start() override;

  /// What was read of the drag: one text per accepted item (a full path,
  /// a node URI or a path given as text), in drag order.
  const std::vector<Tarvo::CString>& GetDroppedItems() const { return fDropped; }
  bool HasNodeUriItems() const { return fNodeUriItems; }
  /// Whether the drop went through nodes of another model (acquisition).
  bool IsAcquisition() const { return fAcquisition; }

private:
  DropOperator(const ZFileSpec& target, Tarvo::CDrop* drop, const CallbackRef& callback,
               int32_t option, bool uiSuppressed, const Tarvo::CString& progressMessage,
               int32_t purpose);

  void ReadDrag();
  void Work() override;
  void PrepareItems() override;
  void Transfer() override;
  void AfterTransfer() override {}

  plat::Drag* fDrag = nullptr;
  int32_t fReadState = 0;
  bool fDragRead = false;
  std::size_t fDragItemCount = 0;
  bool fNoticeAsked = false;
  std::vector<Tarvo::CString> fDropped;
  bool fNodeUriItems = false;
  bool fAcquisition = false;
  bool fPrepareFailed = false;
};

} // namespace KelvraCore

#endif
