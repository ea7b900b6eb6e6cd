//===- framework/runtime/CService.cpp - The service stack -----------------===//
#include "framework/runtime/CService.h"

#include "framework/runtime/CObjectHeap.h"

namespace Tarvo {

CService* CService::gStack = nullptr;

CService::CService() {
  // The heap is made first so that it outlives every service.
  ObjectHeap();
}

CService::~CService() {
  // A holder destroyed at exit before DisposeAll must not stay on the stack.
  if (!fRegistered)
    return;
  for (CService** link = &gStack; *link != nullptr; link = &(*link)->fNext) {
    if (*link == this) {
      *link = fNext;
      break;
    }
  }
}

void CService::Register() {
  fNext = gStack;
  gStack = this;
  fRegistered = true;
}

void CService::DisposeAll() {
  while (gStack != nullptr) {
    CService* top = gStack;
    gStack = top->fNext;
    top->fNext = nullptr;
    top->fRegistered = false;
    top->Dispose();
  }
}

} // namespace Tarvo
