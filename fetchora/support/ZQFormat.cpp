// Support layer: printf-style formatting without floating point.
#include "fetchora/support/ZQFormat.h"

#include <cstdint>
#include <cstring>

namespace {

// Collects output; stores what fits and counts everything.
class Sink {
 public:
  Sink(char* buffer, size_t capacity) : buffer_(buffer), limit_(capacity ? capacity - 1 : 0) {}

  void Put(char c) {
    if (stored_ < limit_) buffer_[stored_++] = c;
    ++produced_;
  }
  void Put(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Pad(char c, long n) {
    for (; n > 0; --n) Put(c);
  }
  void Finish() {
    buffer_[stored_] = '\0';
  }

  size_t stored() const { return stored_; }
  size_t produced() const { return produced_; }

 private:
  char* buffer_;
  size_t limit_;
  size_t stored_ = 0;
  size_t produced_ = 0;
};

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  long width = 0;
  long precision = -1;  // -1: none
  char size = 0;        // 'h', 'l' or 0
};

// Writes an unsigned magnitude with its sign or prefix, precision and padding.
void PutInteger(Sink& out, const Spec& spec, uint64_t magnitude, bool negative, bool isSigned, unsigned base,
                bool upper, bool forcePrefix0x) {
  char digits[32];
  int n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  if (!(magnitude == 0 && spec.precision == 0)) {
    uint64_t v = magnitude;
    do {
      digits[n++] = set[v % base];
      v /= base;
    } while (v != 0);
  }
  long zeros = spec.precision > n ? spec.precision - n : 0;
  // The alternate octal form shows a leading 0 unless the first digit already is one.
  if (base == 8 && spec.alt && zeros == 0 && (n == 0 || digits[n - 1] != '0')) zeros = 1;

  char prefix[3];
  int prefixLen = 0;
  if (isSigned) {
    if (negative)
      prefix[prefixLen++] = '-';
    else if (spec.plus)
      prefix[prefixLen++] = '+';
    else if (spec.space)
      prefix[prefixLen++] = ' ';
  }
  if (base == 16 && ((spec.alt && magnitude != 0) || forcePrefix0x)) {
    prefix[prefixLen++] = '0';
    prefix[prefixLen++] = upper ? 'X' : 'x';
  }

  long body = prefixLen + zeros + n;
  long fill = spec.width > body ? spec.width - body : 0;
  if (spec.zero && !spec.left && spec.precision < 0) {
    zeros += fill;
    fill = 0;
  }
  if (!spec.left) out.Pad(' ', fill);
  out.Put(prefix, static_cast<size_t>(prefixLen));
  out.Pad('0', zeros);
  while (n > 0) out.Put(digits[--n]);
  if (spec.left) out.Pad(' ', fill);
}

void PutText(Sink& out, const Spec& spec, const char* s, size_t len) {
  long fill = spec.width > static_cast<long>(len) ? spec.width - static_cast<long>(len) : 0;
  if (!spec.left) out.Pad(' ', fill);
  out.Put(s, len);
  if (spec.left) out.Pad(' ', fill);
}

void Format(Sink& out, const char* format, va_list arguments) {
  if (format == nullptr) return;
  va_list args;
  va_copy(args, arguments);
  const char* f = format;
  while (*f != '\0') {
    if (*f != '%') {
      out.Put(*f++);
      continue;
    }
    ++f;
    Spec spec;
    for (;; ++f) {
      if (*f == '-')
        spec.left = true;
      else if (*f == '+')
        spec.plus = true;
      else if (*f == ' ')
        spec.space = true;
      else if (*f == '#')
        spec.alt = true;
      else if (*f == '0')
        spec.zero = true;
      else
        break;
    }
    if (*f == '*') {
      int w = va_arg(args, int);
      if (w < 0) {
        spec.left = true;
        spec.width = -static_cast<long>(w);
      } else {
        spec.width = w;
      }
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') spec.width = spec.width * 10 + (*f++ - '0');
    }
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        int p = va_arg(args, int);
        spec.precision = p < -1 ? -1 : p;
        ++f;
      } else {
        spec.precision = 0;
        while (*f >= '0' && *f <= '9') spec.precision = spec.precision * 10 + (*f++ - '0');
      }
    }
    if (*f == 'h' || *f == 'l') spec.size = *f++;
    const char conversion = *f;
    if (conversion == '\0') break;  // a format that ends after % ends the output
    ++f;

    switch (conversion) {
      case 'd':
      case 'i':
      case 'D': {
        int64_t v;
        if (conversion == 'D' || spec.size == 'l')
          v = va_arg(args, long);
        else if (spec.size == 'h')
          v = static_cast<short>(va_arg(args, int));
        else
          v = va_arg(args, int);
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        PutInteger(out, spec, magnitude, v < 0, true, 10, false, false);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X':
      case 'U':
      case 'O': {
        uint64_t v;
        if (conversion == 'U' || conversion == 'O' || spec.size == 'l')
          v = va_arg(args, unsigned long);
        else if (spec.size == 'h')
          v = static_cast<unsigned short>(va_arg(args, unsigned int));
        else
          v = va_arg(args, unsigned int);
        unsigned base = (conversion == 'o' || conversion == 'O') ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
        PutInteger(out, spec, v, false, false, base, conversion == 'X', false);
        break;
      }
      case 'p': {
        uint64_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        PutInteger(out, spec, v, false, false, 16, false, true);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        PutText(out, spec, &c, 1);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) s = "(null)";
        size_t len = 0;
        if (spec.precision >= 0) {
          while (len < static_cast<size_t>(spec.precision) && s[len] != '\0') ++len;
        } else {
          len = std::strlen(s);
        }
        PutText(out, spec, s, len);
        break;
      }
      case 'n': {
        if (spec.size == 'h')
          *va_arg(args, short*) = static_cast<short>(out.produced());
        else
          *va_arg(args, int*) = static_cast<int>(out.produced());
        break;
      }
      default:
        out.Put(conversion);
        break;
    }
  }
  va_end(args);
}

}  // namespace

int os_vsnprintf_no_float(char* buffer, size_t capacity, const char* format, va_list arguments) {
  if (buffer == nullptr || capacity == 0) return 0;
  Sink out(buffer, capacity);
  Format(out, format, arguments);
  out.Finish();
  return static_cast<int>(out.stored());
}

int os_vsprintf_no_float(char* buffer, const char* format, va_list arguments) {
  return os_vsnprintf_no_float(buffer, SIZE_MAX, format, arguments);
}

int os_fsprintf_no_float(char* buffer, const char* format, va_list arguments) {
  return os_vsprintf_no_float(buffer, format, arguments);
}
