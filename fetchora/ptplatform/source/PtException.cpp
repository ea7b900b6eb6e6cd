//===- fetchora/ptplatform/source/PtException.cpp -------------------------===//
//
// Exception chains, system error texts and the posting queue.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cerrno>
#include <cstring>

// Builds exceptions that carry a chain of descriptors, the exception itself in slot 0 and its
// causes behind it, and hands copies over through one locked queue. The virtual what() produces a
// text, which is stored in a descriptor once the exception becomes a cause or is copied. Post
// clones an exception into the queue behind AppGlobalEx_, and poll passes the clone to its caller,
// who then owns it. PtExceptionInit must run before the first Post; PtExceptionUninit deletes
// whatever is still queued.
PtExPost* AppGlobalEx_ = nullptr;

namespace {

unsigned short* duplicate(const unsigned short* s) {
  if (!s)
    return nullptr;
  const unsigned int n = ptucslen(s);
  unsigned short* copy = new unsigned short[n + 1];
  ptucscpy(copy, s);
  return copy;
}

} // namespace

PtExWhere::PtExWhere(const char* file, int line) : file(file), line(line), thread(PtThreadSelf()) {}

PtException::PtException(const PtExWhere& where, const PtException* cause) : count(1) {
  descriptors[0].file = where.file;
  descriptors[0].line = where.line;
  descriptors[0].thread = where.thread;
  if (!cause)
    return;
  // Slot 0 belongs to this exception, so the cause's slots move up by one and the last is dropped
  // when the array would overflow. A cause with 2 descriptors fills slots 1 and 2 and leaves count
  // at 3.
  const int n = cause->count < MaxDescriptors - 1 ? cause->count : MaxDescriptors - 1;
  try {
    for (int i = 0; i < n; ++i) {
      const Descriptor& from = cause->descriptors[i];
      const unsigned short* text = from.text;
      // The cause's own slot has no text until that exception is copied, so what() supplies it
      // here.
      if (!text && i == 0)
        text = cause->what();
      Descriptor& to = descriptors[i + 1];
      to.text = duplicate(text);
      to.file = from.file;
      to.line = from.line;
      to.thread = from.thread;
      to.reserved = from.reserved;
      // Raised only once the slot owns its text. The destructor does not run when a constructor
      // throws, so the handler frees slots 1 to count - 1 itself.
      count = i + 2;
    }
  } catch (...) {
    for (int i = 1; i < count; ++i)
      delete[] descriptors[i].text;
    throw;
  }
}

PtException::PtException(const PtException& other) : PtExSeverity(other), count(0) {
  // Asked of other, whose derived part is complete; a virtual call on the object under
  // construction would not reach its derived class.
  if (!other.descriptors[0].text)
    other.descriptors[0].text = duplicate(other.what());
  try {
    for (int i = 0; i < other.count; ++i) {
      descriptors[i] = other.descriptors[i];
      descriptors[i].text = nullptr;
      descriptors[i].text = duplicate(other.descriptors[i].text);
      count = i + 1;
    }
  } catch (...) {
    for (int i = 0; i < count; ++i)
      delete[] descriptors[i].text;
    throw;
  }
}

PtException::~PtException() {
  for (int i = 0; i < count; ++i)
    delete[] descriptors[i].text;
}

void PtException::Post(const PtException& e) { AppGlobalEx_->post(e); }

PtExMemory::PtExMemory(const unsigned short* message, const PtExWhere& where,
                       const PtException* cause)
    : PtException(where, cause), message{} {
  if (message) {
    ptucsncpy(this->message, message, 255);
    this->message[255] = 0;
  }
}

PtExMemory::PtExMemory(const PtExMemory& other) : PtException(other), message{} {
  ptucscpy(message, other.message);
}

const unsigned short* PtExMemory::what() const { return message; }

PtExMemory* PtExMemory::cloneMe() const { return new PtExMemory(*this); }

PtExSystem::PtExSystem(int error, const PtExWhere& where, const PtException* cause)
    : PtException(where, cause), error(error), text(nullptr) {}

// Each destructor deletes its own text, so the pointer is not shared; the copy converts it again
// from error on demand.
PtExSystem::PtExSystem(const PtExSystem& other)
    : PtException(other), error(other.error), text(nullptr) {}

PtExSystem::~PtExSystem() { delete[] text; }

const unsigned short* PtExSystem::what() const {
  if (!text) {
    char buffer[256];
    // The GNU strerror_r returns either buffer or a static text.
    const char* message = strerror_r(error, buffer, sizeof buffer);
    const unsigned int length = static_cast<unsigned int>(std::strlen(message));
    const auto* bytes = reinterpret_cast<const unsigned char*>(message);
    // The measuring call returns bytes with the terminator, and half of that is units: a 5-letter
    // text gives 12 bytes and 6 units.
    unsigned short* converted =
        new unsigned short[UTF8ToUTF16HostEndian(bytes, length, nullptr) / 2];
    UTF8ToUTF16HostEndian(bytes, length, converted);
    text = converted;
  }
  return text;
}

PtExSystem* PtExSystem::cloneMe() const { return new PtExSystem(*this); }

PtExPost::PtExPost() = default;

PtExPost::~PtExPost() {
  while (PtException* e = poll())
    delete e;
}

void PtExPost::post(const PtException& e) {
  PtMutexLocker lock(mutex_);
  PtException* clone = e.cloneMe();
  try {
    queue_.push_back(clone);
  } catch (...) {
    // Until push_back succeeds nothing else owns the clone.
    delete clone;
    throw;
  }
}

PtException* PtExPost::poll() {
  PtMutexLocker lock(mutex_);
  if (queue_.empty())
    return nullptr;
  PtException* e = queue_.front();
  queue_.pop_front();
  return e;
}

void PtExceptionInit() { AppGlobalEx_ = new PtExPost; }

void PtExceptionUninit() {
  PtExPost* post = AppGlobalEx_;
  AppGlobalEx_ = nullptr;
  delete post;
}

int PtErrorCode() { return errno; }
