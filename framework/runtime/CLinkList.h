//===- framework/runtime/CLinkList.h - Intrusive doubly linked lists ------===//
//
// CLink<T> gives T its previous and next links; CLinkList<T> keeps the
// first and last element. The list owns nothing: elements unlink
// themselves. An element is in at most one list at a time.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CLINKLIST_H
#define FRAMEWORK_RUNTIME_CLINKLIST_H

namespace Tarvo {

template <class T> class CLinkList;

template <class T> class CLink {
public:
  T* Previous() const { return fPrevious; }
  T* Next() const { return fNext; }

protected:
  CLink() = default;
  ~CLink() = default;
  CLink(const CLink&) = delete;
  CLink& operator=(const CLink&) = delete;

private:
  friend class CLinkList<T>;
  T* fPrevious = nullptr;
  T* fNext = nullptr;
};

template <class T> class CLinkList {
public:
  T* First() const { return fFirst; }
  T* Last() const { return fLast; }
  bool IsEmpty() const { return fFirst == nullptr; }

  /// Links item after `after`; at the front when after is null.
  void InsertAfter(T* item, T* after) {
    CLink<T>* link = item;
    link->fPrevious = after;
    link->fNext = after ? static_cast<CLink<T>*>(after)->fNext : fFirst;
    Relink(item);
  }
  /// Links item before `before`; at the end when before is null.
  void InsertBefore(T* item, T* before) {
    CLink<T>* link = item;
    link->fNext = before;
    link->fPrevious = before ? static_cast<CLink<T>*>(before)->fPrevious : fLast;
    Relink(item);
  }
  void Append(T* item) { InsertBefore(item, nullptr); }
  /// Unlinks item and clears its links.
  void Remove(T* item) {
    CLink<T>* link = item;
    if (link->fPrevious)
      static_cast<CLink<T>*>(link->fPrevious)->fNext = link->fNext;
    else if (fFirst == item)
      fFirst = link->fNext;
    if (link->fNext)
      static_cast<CLink<T>*>(link->fNext)->fPrevious = link->fPrevious;
    else if (fLast == item)
      fLast = link->fPrevious;
    link->fPrevious = link->fNext = nullptr;
  }

private:
  void Relink(T* item) {
    CLink<T>* link = item;
    if (link->fPrevious)
      static_cast<CLink<T>*>(link->fPrevious)->fNext = item;
    else
      fFirst = item;
    if (link->fNext)
      static_cast<CLink<T>*>(link->fNext)->fPrevious = item;
    else
      fLast = item;
  }

  T* fFirst = nullptr;
  T* fLast = nullptr;
};

} // namespace Tarvo

#endif
