//===- framework/runtime/RCObject.cpp - The shared empty pointer ----------===//
#include "framework/runtime/RCObject.h"

const RCPtrBase RCPtrBase::sNull;
