// CQXFLogWriter.cpp - STAND-IN log writer: keeps what it is given.
#include "fetchora/engine/standins/CQXFLogWriter.h"

CQXFLogWriter::~CQXFLogWriter()
{
  Clear();
}

// The pointers are nulled after their release, so a second call, such as the destructor's after an
// explicit one, releases nothing twice.
void CQXFLogWriter::Clear()
{
  try {
    if (mCallbacks)
      mCallbacks->Release();
    if (mFormats)
      mFormats->Release();
  } catch (...) {
  }
  mCallbacks = nullptr;
  mFormats = nullptr;
}

void CQXFLogWriter::SetQXFLogCallbacks(IQXFLogCallbacks* callbacks)
{
  // Taking the new reference first keeps the object alive when the same pointer is set again.
  if (callbacks)
    callbacks->AddRef();
  if (mCallbacks)
    mCallbacks->Release();
  mCallbacks = callbacks;
}

void CQXFLogWriter::SetFileFormatInfo(IFileFormat* formats)
{
  if (formats)
    formats->AddRef();
  if (mFormats)
    mFormats->Release();
  mFormats = formats;
}

void CQXFLogWriter::SetAppInfo(const QString& name, const QString& version)
{
  mAppName = name;
  mAppVersion = version;
}
