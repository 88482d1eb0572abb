// The S-record patcher on random base and bank files, against its own promises: the result is
// -1, 0 or 1; at 1 the output holds the bank window as well-formed S2 records whose bytes are
// exactly the bank file's, and no other record loads into the window.
#include "FuzzSupport.h"

#include "common/RecordingPrompter.h"
#include "firmware/FirmwarePatcher.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kWindow = 0x388000;
constexpr std::uint32_t kSize = 0x4000;

// The checker reads the output with raw pointers and without coverage tracing: its own
// branches are nothing to steer the fuzzer by, and tracing them was a third of a run.
#define QUENZOR_UNTRACED __attribute__((no_sanitize("coverage")))

QUENZOR_UNTRACED int hexValue(char c) {
    static constexpr std::array<signed char, 256> kHexValue = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (int d = 0; d < 10; ++d)
            t[std::size_t('0' + d)] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            t[std::size_t('A' + d)] = static_cast<signed char>(10 + d);
            t[std::size_t('a' + d)] = static_cast<signed char>(10 + d);
        }
        return t;
    }();
    return kHexValue[static_cast<unsigned char>(c)];
}

// The bytes of a record line after its type into `bytes`, their number into `n`; false when
// they are not pairs of hex digits or more than a record holds.
QUENZOR_UNTRACED bool recordBytes(const char* line, qsizetype size, std::array<int, 256>& bytes,
                                  std::size_t& n) {
    n = 0;
    if ((size - 2) % 2 != 0 || (size - 2) / 2 > qsizetype(bytes.size()))
        return false;
    for (qsizetype i = 2; i + 1 < size; i += 2) {
        const int hi = hexValue(line[i]), lo = hexValue(line[i + 1]);
        if ((hi | lo) < 0)
            return false;
        bytes[n++] = hi * 16 + lo;
    }
    return true;
}

QUENZOR_UNTRACED void checkWindow(const QByteArray& text, const QByteArray& bank) {
    static std::array<int, kSize> window;
    static std::array<int, 256> bytes;
    window.fill(-1);
    const char* const all = text.constData();
    for (qsizetype start = 0; start < text.size();) {
        const void* nl = std::memchr(all + start, '\n', std::size_t(text.size() - start));
        const qsizetype end = nl ? static_cast<const char*>(nl) - all : text.size();
        const char* line = all + start;
        qsizetype size = end - start;
        start = end + 1;
        if (size > 0 && line[size - 1] == '\r')
            --size;
        std::size_t n = 0;
        if (size < 2 || line[0] != 'S' || line[1] != '2' || !recordBytes(line, size, bytes, n))
            continue;
        if (n < 5 || bytes[0] != int(n) - 1)
            continue; // a malformed line of the base, copied as it was
        const std::uint32_t address = std::uint32_t(bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
        const std::size_t count = n - 5;
        if (address + count <= kWindow || address >= kWindow + kSize)
            continue;
        int sum = 0;
        for (std::size_t i = 0; i + 1 < n; ++i)
            sum += bytes[i];
        fuzz::check(((~sum) & 0xFF) == bytes[n - 1], "a window record with a wrong checksum");
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t at = address + std::uint32_t(i);
            fuzz::check(at >= kWindow && at < kWindow + kSize,
                        "a record that reaches out of the window");
            fuzz::check(window[at - kWindow] < 0, "a window byte loaded twice");
            window[at - kWindow] = bytes[4 + i];
        }
    }
    for (std::uint32_t i = 0; i < kSize; ++i)
        fuzz::check(window[i] == std::uint8_t(bank[i]), "the window differs from the bank file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const bool wholeBank = data[0] & 1;
    std::uint32_t seed = data[1] | data[2] << 8 | data[3] << 16 | std::uint32_t(data[4]) << 24;
    QByteArray bank(wholeBank ? qsizetype(kSize) : qsizetype(data[1]) * 64, '\0');
    for (char& b : bank) {
        seed = seed * 1103515245u + 12345u;
        b = char(seed >> 16);
    }
    const QString folder = fuzz::scratchFolder();
    const QString bin = folder + QStringLiteral("/bin");
    QDir().mkpath(bin);
    fuzz::writeScratch(QStringLiteral("bin/bank1.bin"),
                       reinterpret_cast<const uint8_t*>(bank.constData()), size_t(bank.size()));
    const QString base = fuzz::writeScratch(QStringLiteral("base.sx"), data + 5, size - 5);
    const QString output = folder + QStringLiteral("/out.sx");
    QFile::remove(output);

    RecordingPrompter prompter;
    NoPatchProgress progress;
    const int result = PatchFirmwareBank(1, false, base, QStringLiteral("out.sx"), bin, folder,
                                         progress, prompter);
    fuzz::check(result >= -1 && result <= 1, "a result outside -1..1");
    if (result != 1)
        return 0;
    fuzz::check(wholeBank, "a bank file of the wrong size was placed");

    QFile out(output);
    fuzz::check(out.open(QIODevice::ReadOnly), "result 1 without an output file");
    checkWindow(out.readAll(), bank);
    return 0;
}
