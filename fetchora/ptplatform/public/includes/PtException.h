//===- fetchora/ptplatform/public/includes/PtException.h ------------------===//
//
// The download program's exceptions and the queue of posted exceptions.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTEXCEPTION_H
#define FETCHORA_PTPLATFORM_PTEXCEPTION_H

#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtThread.h"

#include <deque>

// The place of a raise: source file (not copied; it must live as long as the
// program), line and the raising thread.
struct PtExWhere {
  PtExWhere(const char* file, int line);

  const char* file;
  int line;
  PtThreadHandle thread;
};

// The place of the statement that uses it.
#define PT_WHERE PtExWhere(__FILE__, __LINE__)

class PtExSeverity {};

// Root of every exception the download program throws. An exception carries
// its own place and the places and texts of its causes, newest first, in at
// most 8 descriptors. Thrown by value, caught by reference; never thrown
// across threads (see PtException::Post).
class PtException : public PtExSeverity {
public:
  enum { MaxDescriptors = 8 };

  struct Descriptor {
    const char* file = nullptr;
    int line = 0;
    PtThreadHandle thread{};
    unsigned short* text = nullptr; // owned
    int reserved = 0;
  };

  virtual ~PtException();
  // The exception's zero-terminated UTF-16 text, owned by the exception.
  virtual const unsigned short* what() const = 0;
  // A heap copy of the most derived object; the caller owns it.
  virtual PtException* cloneMe() const = 0;

  // Hands a clone of e to the posting queue; only while the platform runs.
  static void Post(const PtException& e);

  // Descriptor 0 is this exception's own place, 1 to count-1 its causes,
  // nearest first. Descriptors 1 and later always hold a text; descriptor 0
  // gains one when the exception is copied.
  int count;
  mutable Descriptor descriptors[MaxDescriptors];

protected:
  PtException(const PtExWhere& where, const PtException* cause);
  // Fills the source's descriptor 0 text from its what() when it has none,
  // so every copy carries its own text.
  PtException(const PtException& other);
  PtException& operator=(const PtException&) = delete;
};

// A memory failure with a message of at most 255 units.
class PtExMemory : public PtException {
public:
  PtExMemory(const unsigned short* message, const PtExWhere& where, const PtException* cause);
  PtExMemory(const PtExMemory& other);

  const unsigned short* what() const override;
  PtExMemory* cloneMe() const override;

  unsigned short message[256];
};

// An operating-system error number (an errno value or a threads call's
// result). The text is the C library's message, built on the first what().
class PtExSystem : public PtException {
public:
  PtExSystem(int error, const PtExWhere& where, const PtException* cause);
  // Copies the base and the error; the copy builds its text again.
  PtExSystem(const PtExSystem& other);
  ~PtExSystem() override;

  const unsigned short* what() const override;
  PtExSystem* cloneMe() const override;

  int error;

private:
  mutable unsigned short* text;
};

// Owns clones of exceptions that arose where nobody could catch them (a
// completion callback, a destructor) until the platform layer shuts down.
class PtExPost {
public:
  PtExPost();
  ~PtExPost();
  PtExPost(const PtExPost&) = delete;
  PtExPost& operator=(const PtExPost&) = delete;

  void post(const PtException& e);
  // The oldest posted exception (the caller owns it), or null.
  PtException* poll();

private:
  PtMutex mutex_;
  std::deque<PtException*> queue_;
};

// The one posting queue while the platform layer is initialised, else null.
extern PtExPost* AppGlobalEx_;

void PtExceptionInit();
void PtExceptionUninit();
// The calling thread's errno.
int PtErrorCode();

#endif
