//===- formats/handlers/pdf/engine/StreamJudge.h - What a PDF may inflate -===//
//
// The PDF engine reads documents with qpdf inside the program, and qpdf
// inflates two kinds of stream whole and without a limit of its own: the
// cross-reference streams, while it opens the file, and the object
// streams, when it first needs an object kept in one (a page, or every
// object when the document is written). A few kilobytes of Flate inside
// Flate can state a gigabyte either way. So a document is judged before
// qpdf opens it, and again before anything of it is used:
//
//   - JudgeCrossReferenceStreams looks through the file's bytes for every
//     stream whose dictionary says /Type /XRef (names read with their #xx
//     escapes, as qpdf reads them) and inflates it, counting, up to what
//     its cross-reference entries can use: CrossReferenceLimit of the
//     file's bytes. Only Flate is judged there (it is what writers use); a
//     cross-reference stream in another filter, with a filter or decoding
//     parameters the file does not state plainly, or with parameters on a
//     filter that another follows, is refused, since it cannot be judged;
//   - the engine then inflates each object stream the document's entries
//     name through qpdf's own decoders into a counter (never a buffer),
//     each up to InflateLimit of its stored bytes and all together up to
//     InflateLimit of the file's (platform/budget/ReadBudget.h).
//
// A refused document does not open: its pages, metadata and write-back all
// fail, and the program shows its icon.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PDF_ENGINE_STREAMJUDGE_H
#define FORMATS_HANDLERS_PDF_ENGINE_STREAMJUDGE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kobrel {

/// A cross-reference entry is a few bytes, and each names an object that
/// takes bytes of the file (or of an object stream in it): the entries'
/// bytes stay within this many times the file's, with a floor of
/// kMinCrossReferenceBytes, and never above the budget's largest buffer.
constexpr uint64_t kCrossReferenceBytesPerFileByte = 32;
constexpr uint64_t kMinCrossReferenceBytes = uint64_t(1) << 20;
uint64_t CrossReferenceLimit(uint64_t fileBytes);

/// Whether every cross-reference stream in the SIZE bytes at DATA inflates
/// within CrossReferenceLimit(SIZE), all of them together; when not, WHY
/// says what was refused. INFLATED (optional) gets the bytes they inflated
/// to, as far as they were followed.
bool JudgeCrossReferenceStreams(const unsigned char* data, size_t size, std::string& why,
                                uint64_t* inflated = nullptr);

} // namespace kobrel

#endif
