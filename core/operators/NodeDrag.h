//===- core/operators/NodeDrag.h - Nodes dragged out of a browser ---------===//
//
// NodeDrag is the drag of nodes out of the content pane or the folders
// panel. Each selected node's model adds its node (the file-system model
// adds its file); Drag then offers every item to the platform's drag and
// drop (platform/dnd/PlatDnd.h), in this order: items with a file, items
// that only promise a text, items that carry only a text path.
//
//   an item with a file     its path as a file URL ('hfs ', text/uri-list):
//                           file managers and our own folders take it. An
//                           item whose file cannot be read gets none, but
//                           counts as attempted.
//   a promised item         its node URI ('Qrzm', our own MIME type), made
//                           only when a receiver asks for it; asking for
//                           anything else of the promise answers -1852.
//   a text-only item        its path as UTF-16 ('AVcP'), given at once;
//                           only our own windows see it.
//
// A drag whose only promise has a file at hand (the model that added it
// named a regular file the node's content lies in) also offers that
// promise as a file to save (PlatDnd.h, direct save): a file manager that
// takes it names the place, and the file is copied there, under the name
// the model gave, never over a file that is already there. The promise counts as kept when the copy was made, as it
// does when a receiver asks for the promised text.
//
// After the drag the user interface reads whether the drop went onto the
// Trash (which it then does itself) and whether the receiver took every
// item: AllItemsDelivered is false when nothing was dropped, and when
// there were promises that no receiver ever asked for while some items
// carried no file.
//
// Main thread only, one object per drag.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_NODEDRAG_H
#define CORE_OPERATORS_NODEDRAG_H

#include <cstdint>
#include <vector>

#include "common/ZFileSpec.h"
#include "framework/docking/CDrag.h"
#include "framework/text/CString.h"

namespace KelvraCore {

constexpr uint32_t kDragFlavorTypePath = 0x41566350; // 'AVcP'

struct NodeDragItem {
  bool hasFile = false;
  bool hasPromise = false;
  bool textOnly = false;
  ZFileSpec file;
  /// The node URI or path the promise or the text flavour offers.
  Tarvo::CString text;
  /// For a promise: a regular file with the node's content, which a
  /// direct save copies, and the name to offer it under (empty: the
  /// file's own); empty when the node has none at hand.
  Tarvo::CString promisedFile;
  Tarvo::CString promisedName;
  /// After the drag: the promise was kept (its text was asked for, or
  /// its file saved where the receiver said).
  bool promiseKept = false;

  void SetFile(const ZFileSpec& spec) {
    file = spec;
    hasFile = true;
  }
};

class NodeDrag : public Tarvo::CDrag {
public:
  /// Always allows move and copy; linking only with kDrag_CanLink.
  NodeDrag(Tarvo::CView* view, const Tarvo::CFlags<unsigned long>& flags);
  ~NodeDrag() override;

  void AddItem(const NodeDragItem& item);
  bool Drag(const Tarvo::CMouseClick& click, const Tarvo::CPointL& slop) override;
  void DroppedOnTrash() override { fDroppedOnTrash = true; }
  int32_t HandleDragSendData(unsigned long flavour, unsigned long item) override;

  bool AllItemsDelivered() const;
  bool WasDroppedOnTrash() const { return fDroppedOnTrash; }

  /// Puts every item on the platform's drag; Drag does this first.
  void AddFlavours();
  // What AddFlavours did.
  const std::vector<NodeDragItem>& GetAllItems() const { return fAllItems; }
  uint32_t GetFileFlavourCount() const { return fFileFlavourCount; }
  uint32_t GetPromiseCount() const { return fPromiseCount; }
  bool WasPromiseDelivered() const { return fPromiseDelivered; }
  /// The file a direct save of the item copies: its promised file when
  /// that is a regular file, else empty.
  static Tarvo::CString PromisedFile(const NodeDragItem& item);
  /// Copies the promised item's file to path, which must not exist; 0, or
  /// -43 when the item has no file at hand, -48 when path exists, -36
  /// when the copy failed (nothing is left at path then).
  int32_t SavePromise(unsigned long item, const char* path);

private:
  uint32_t fNextItem = 1;
  std::vector<NodeDragItem> fFileItems;
  std::vector<NodeDragItem> fPromiseItems;
  std::vector<NodeDragItem> fTextItems;
  uint32_t fFileFlavourCount = 0;
  uint32_t fPromiseCount = 0;
  std::vector<NodeDragItem> fAllItems;
  bool fPromiseDelivered = false;
  bool fDroppedOnTrash = false;
  /// The item offered for a direct save (0: none).
  uint32_t fSaveItem = 0;
};

} // namespace KelvraCore

#endif
