// PtUtf8.cpp - fuzzes the download program's UTF-8 and UTF-16 converters.
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const auto length = static_cast<unsigned int>(size);

    // Measuring and converting agree, and the output is terminated.
    const unsigned int bytes16 = UTF8ToUTF16HostEndian(data, length, nullptr);
    std::vector<unsigned short> units(bytes16 / 2 + 1, 0xFFFF);
    if (UTF8ToUTF16HostEndian(data, length, units.data()) != bytes16 || bytes16 % 2 != 0 || bytes16 == 0)
        std::abort();
    if (units[bytes16 / 2 - 1] != 0 || units[bytes16 / 2] != 0xFFFF)
        std::abort();

    // What the decoder writes is well-formed, so it survives a round trip.
    const unsigned int bytes8 = UTF16HostEndianToUTF8(units.data(), bytes16, nullptr);
    std::vector<unsigned char> utf8(bytes8);
    if (UTF16HostEndianToUTF8(units.data(), bytes16, utf8.data()) != bytes8 || utf8.back() != 0)
        std::abort();
    std::vector<unsigned short> again(bytes16 / 2 + 1);
    if (UTF8ToUTF16HostEndian(utf8.data(), bytes8 - 1, again.data()) != bytes16)
        std::abort();
    if (std::memcmp(again.data(), units.data(), bytes16) != 0)
        std::abort();

    // Raw bytes read as UTF-16 (lone surrogates included) never overrun.
    std::vector<unsigned short> raw(size / 2 + 1, 0);
    if (size >= 2)
        std::memcpy(raw.data(), data, size / 2 * 2);
    const unsigned int rawBytes = UTF16HostEndianToUTF8(raw.data(), length / 2 * 2, nullptr);
    std::vector<unsigned char> rawOut(rawBytes);
    if (UTF16HostEndianToUTF8(raw.data(), length / 2 * 2, rawOut.data()) != rawBytes)
        std::abort();
    return 0;
}
