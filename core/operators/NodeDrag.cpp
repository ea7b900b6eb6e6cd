//===- core/operators/NodeDrag.cpp - Nodes dragged out of a browser -------===//

#include "core/operators/NodeDrag.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/support/CArray.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Sorts the dragged nodes into file, promise and text items, puts them on the platform's drag and
// records what the receiver took. AddItem fills three lists, which Drag merges into fAllItems
// through AddFlavours before the base class tracks the mouse. While the drag runs, the platform
// may come back through HandleDragSendData for a promised text or through SaveProc for a file
// copy. Both find their item by its number, which is its index in fAllItems plus one, so that
// order must not change once the flavours are added. AllItemsDelivered is meaningful only after
// Drag has returned.
constexpr unsigned long kAlwaysAllowed =
    Tarvo::CDrag::kDrag_System | Tarvo::CDrag::kDrag_CanMove | Tarvo::CDrag::kDrag_CanCopy;

// Each unit goes out low byte first, whatever the machine's own order: U+00E9 becomes E9 00.
std::vector<uint8_t> Utf16Bytes(const CString& text) {
  Tarvo::CArray<unsigned short> units;
  const unsigned long count = text.GetUTF16(units);
  std::vector<uint8_t> out;
  out.reserve(count * 2);
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned short unit = units.Base()[i];
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

// The platform hands back the pointer given to SetDragItemDirectSave; a call for another drag is
// refused before any item is looked up.
plat::OSStatus SaveProc(uint32_t item, const char* path, void* refCon, plat::DragRef drag) {
  auto* self = static_cast<NodeDrag*>(refCon);
  if (self == nullptr || self->DragReference() != drag)
    return plat::badDragRefErr;
  return self->SavePromise(item, path);
}

/// The name a direct save proposes: the item's, else its file's.
std::string PromisedName(const NodeDragItem& item) {
  if (item.promisedName.NotEmpty())
    return item.promisedName.UTF8String();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
  // name.
  const std::string path = item.promisedFile.UTF8String();
  return path.substr(path.find_last_of('/') + 1);
}

// A write may take only part of the data, so the loop advances past what was taken. A result of 0
// counts as failure, since repeating it might never end.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

NodeDrag::NodeDrag(Tarvo::CView* view, const Tarvo::CFlags<unsigned long>& flags)
    : Tarvo::CDrag(view, Tarvo::CFlags<unsigned long>(flags.Get() | kAlwaysAllowed)) {}

NodeDrag::~NodeDrag() = default;

// The first matching kind decides the list: text-only wins over a file, and a file over a promise.
// An item with both file and promise joins the file list but still gets both flavours later. One
// with none of the three is dropped.
void NodeDrag::AddItem(const NodeDragItem& item) {
  if (item.textOnly) {
    fTextItems.push_back(item);
  } else if (item.hasFile) {
    NodeDragItem kept = item;
    kept.textOnly = false;
    fFileItems.push_back(kept);
  } else if (item.hasPromise) {
    fPromiseItems.push_back(item);
  }
}

// Meant to run once per drag: the loop covers the whole of fAllItems, so a second run would offer
// the earlier items again under new numbers.
void NodeDrag::AddFlavours() {
  for (auto* list : {&fFileItems, &fPromiseItems, &fTextItems}) {
    fAllItems.insert(fAllItems.end(), list->begin(), list->end());
    list->clear();
  }
  for (const NodeDragItem& item : fAllItems) {
    const unsigned long number = fNextItem++;
    if (item.textOnly) {
      const std::vector<uint8_t> data = Utf16Bytes(item.text);
      AddDataItem(number, kDragFlavorTypePath, data.data(), static_cast<long>(data.size()), 0);
      continue;
    }
    if (item.hasFile) {
      CString path;
      struct stat info;
      if (item.file.GetFullPath(path, true, true, false) == 0 && path.NotEmpty()) {
        std::string bytes = path.UTF8String();
        // The size test keeps the root folder "/" from becoming an empty path.
        if (bytes.size() > 1 && bytes.back() == '/')
          bytes.pop_back(); // a folder is its path, as a file manager names it
        // lstat looks at a link itself, so a link whose target is gone is still offered.
        if (::lstat(bytes.c_str(), &info) == 0)
          AddDataItem(number, plat::kDragFlavorTypeHFS, bytes.data(),
                      static_cast<long>(bytes.size()), 0);
      }
      // Counted even when no flavour was added, because AllItemsDelivered compares this count with
      // the number of items.
      ++fFileFlavourCount;
    }
    if (item.hasPromise) {
      // No data is given yet; HandleDragSendData supplies the text when a receiver asks for this
      // flavour.
      AddDataItem(number, plat::kDragFlavorTypeNodeURI, nullptr, 0, 0);
      ++fPromiseCount;
    }
  }
  // One file per drag can be saved where the receiver says: offered when
  // the drag holds one promise and it has a file at hand.
  if (fPromiseCount != 1)
    return;
  for (size_t i = 0; i < fAllItems.size(); ++i) {
    const NodeDragItem& item = fAllItems[i];
    if (item.textOnly || !item.hasPromise || PromisedFile(item).IsEmpty())
      continue;
    const auto number = static_cast<uint32_t>(i + 1);
    // When the platform declines, fSaveItem stays 0 and no save result is asked for later.
    if (plat::SetDragItemDirectSave(DragReference(), number, PromisedName(item), SaveProc, this) == 0)
      fSaveItem = number;
    break;
  }
}

CString NodeDrag::PromisedFile(const NodeDragItem& item) {
  struct stat info;
  if (!item.hasPromise || item.promisedFile.IsEmpty() ||
      ::stat(item.promisedFile.UTF8String().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return CString();
  return item.promisedFile;
}

int32_t NodeDrag::SavePromise(unsigned long item, const char* path) {
  // Item numbers start at 1, so 0 is invalid and the last valid number equals the size of the
  // list.
  if (item == 0 || item > fAllItems.size() || path == nullptr)
    return plat::badDragItemErr;
  const CString source = PromisedFile(fAllItems[item - 1]);
  if (source.IsEmpty())
    return -43;
  const int in = ::open(source.UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return -43;
  // O_EXCL makes the open fail with EEXIST when anything already has that name, so an existing
  // file is never overwritten.
  const int out = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(in);
    return error == EEXIST ? -48 : -36;
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0)
      break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // Some file systems report a failed write only at close, so its result decides too.
  if (::close(out) != 0)
    ok = false;
  // Removing path is right here because the exclusive open proved that this call created the file.
  if (!ok) {
    ::unlink(path);
    return -36;
  }
  return 0;
}

bool NodeDrag::Drag(const Tarvo::CMouseClick& click, const Tarvo::CPointL& slop) {
  AddFlavours();
  const bool started = Tarvo::CDrag::Drag(click, slop);
  // A direct save reports its outcome through the platform, so the promise can be marked as kept
  // only once the drag is over.
  if (fSaveItem != 0 &&
      plat::GetDragItemSaveResult(DragReference(), fSaveItem) == plat::kDragSaveDone) {
    fAllItems[fSaveItem - 1].promiseKept = true;
    fPromiseDelivered = true;
  }
  return started;
}

int32_t NodeDrag::HandleDragSendData(unsigned long flavour, unsigned long item) {
  if (flavour != plat::kDragFlavorTypeNodeURI)
    return plat::badDragFlavorErr;
  if (item == 0 || item > fAllItems.size())
    return plat::badDragItemErr;
  const std::vector<uint8_t> data = Utf16Bytes(fAllItems[item - 1].text);
  plat::SetDragItemFlavorData(DragReference(), static_cast<uint32_t>(item),
                              plat::kDragFlavorTypeNodeURI, data.data(),
                              static_cast<long>(data.size()));
  fAllItems[item - 1].promiseKept = true;
  fPromiseDelivered = true;
  return 0;
}

bool NodeDrag::AllItemsDelivered() const {
  if (!WasDropped())
    return false;
  const bool saved = fSaveItem != 0 && plat::GetDragItemSaveResult(DragReference(), fSaveItem) ==
                                           plat::kDragSaveDone;
  // One kept promise is enough. With two file items and one promise nobody asked for, 3 differs
  // from 2 and the answer is false; if every item had a file, unasked promises would not matter.
  if (fPromiseCount > 0 && fAllItems.size() != fFileFlavourCount && !fPromiseDelivered && !saved)
    return false;
  return true;
}

} // namespace KelvraCore
