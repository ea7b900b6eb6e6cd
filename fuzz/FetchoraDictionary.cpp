// FetchoraDictionary.cpp - feeds any bytes to the download program's dictionary and settings readers.
#include "fetchora/ptplatform/gui/Dictionary.h"
#include "fetchora/ptplatform/gui/PtPropertyList.h"
#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        vantic::Dictionary dictionary;
        dictionary.Read(in);

        // A literal made of the input itself reaches the tag split, the probe
        // and the escape passes over the default text.
        std::string literal = bytes.substr(0, 256);
        literal = literal.substr(0, literal.find('\0'));
        const char* literals[] = {"$$$/PtZString/OK=OK", "/A/B", "$$$/X=#{nbsp}^T\\", literal.c_str()};
        const vantic::EncodingInfo utf8(vantic::EncodingInfo::kUTF8);
        for (const char* l : literals) {
            for (const vantic::EncodingInfo* e : {static_cast<const vantic::EncodingInfo*>(nullptr), &utf8}) {
                const vantic::ZString text = dictionary.Lookup(l, e);
                std::vector<unsigned short> out(text.GetUnicodeSize());
                text.GetUnicode(out.data(), out.size(), true);
            }
        }
    } catch (const ZQErrException&) {
        // A conversion failure is the reader's documented error.
    }

    // The same bytes as a configuration file (an XML property list).
    delete PtPropertyList::fromXml(QByteArray(bytes.data(), qsizetype(bytes.size())));
    return 0;
}
