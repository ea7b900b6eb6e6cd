//===- core/operators/NodeDrag.cpp - Nodes dragged out of a browser -------===//

#include "core/operators/NodeDrag.h"

#include <string>
#include <sys/stat.h>

#include "framework/runtime/CArray.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr unsigned long kAlwaysAllowed =
    Tarvo::CDrag::kDrag_System | Tarvo::CDrag::kDrag_CanMove | Tarvo::CDrag::kDrag_CanCopy;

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

} // namespace

NodeDrag::NodeDrag(Tarvo::CView* view, const Tarvo::CFlags<unsigned long>& flags)
    : Tarvo::CDrag(view, Tarvo::CFlags<unsigned long>(flags.Get() | kAlwaysAllowed)) {}

NodeDrag::~NodeDrag() = default;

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
        if (bytes.size() > 1 && bytes.back() == '/')
          bytes.pop_back(); // a folder is its path, as a file manager names it
        if (::lstat(bytes.c_str(), &info) == 0)
          AddDataItem(number, plat::kDragFlavorTypeHFS, bytes.data(),
                      static_cast<long>(bytes.size()), 0);
      }
      ++fFileFlavourCount;
    }
    if (item.hasPromise) {
      AddDataItem(number, plat::kDragFlavorTypeNodeURI, nullptr, 0, 0);
      ++fPromiseCount;
    }
  }
}

bool NodeDrag::Drag(const Tarvo::CMouseClick& click, const Tarvo::CPointL& slop) {
  AddFlavours();
  return Tarvo::CDrag::Drag(click, slop);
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
  fPromiseDelivered = true;
  return 0;
}

bool NodeDrag::AllItemsDelivered() const {
  if (!WasDropped())
    return false;
  if (fPromiseCount > 0 && fAllItems.size() != fFileFlavourCount && !fPromiseDelivered)
    return false;
  return true;
}

} // namespace KelvraCore
