/*
 * Reads and writes Motorola S-record lines, whose checksum is the ones' complement of the low byte
 * of the sum of the count, address and data bytes. ParseSRecord checks the type, the count against
 * the line's length, each hex pair and the checksum. WriteBankRecord emits 76-character S2 records
 * using a 256-pair digit table, and FormatBankRecord wraps one in a QByteArray. SRecordChecksum
 * rewrites a record's checksum in place.
 */
#include "firmware/SRecord.h"

#include <cstring>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The pair at `at`, or -1. Callers check the bounds; this runs for every pair of a firmware.
int hexByte(const char* at) {
    const int hi = HexDigitValue(at[0]);
    const int lo = HexDigitValue(at[1]);
    // A digit of -1 sets the sign bit of the OR, so one test covers both digits; "3F" gives 3 * 16
    // + 15 = 63.
    return (hi | lo) < 0 ? -1 : hi * 16 + lo;
}

int hexByte(QByteArrayView text, qsizetype at) {
    return hexByte(text.data() + at);
}

// Gives the address width in bytes for each record type. S4 and any other character give -1, which
// ParseSRecord reports as an unknown type.
int addressBytes(char type) {
    switch (type) {
    case '0':
    case '1':
    case '5':
    case '9':
        return 2;
    case '2':
    case '6':
    case '8':
        return 3;
    case '3':
    case '7':
        return 4;
    default:
        return -1;
    }
}

} // namespace

QByteArray SRecordChecksum(QByteArray& record, bool checksumOnly) {
    const qsizetype n = record.size();
    if (n < 4)
        return {};
    unsigned sum = 0;
    // Sums the pairs from index 2 up to, but not including, the last two characters. For
    // "S1030000FC" these are 03, 00 and 00, summing to 3, and ~3 & 0xFF writes FC.
    for (qsizetype i = 2; i + 1 < n - 2; i += 2) {
        const int b = hexByte(record, i);
        if (b < 0)
            return {};
        sum += unsigned(b);
    }
    const unsigned checksum = ~sum & 0xFF;
    record[n - 2] = kHex[checksum >> 4];
    record[n - 1] = kHex[checksum & 0x0F];
    return checksumOnly ? record.right(2) : record;
}

void WriteBankRecord(char* out, std::uint32_t address, const std::uint8_t* data32) {
    // The sum is taken from the bytes themselves, and each byte's two digits come from a table:
    // the patcher writes 512 records per run.
    static constexpr std::array<char, 512> kPairs = [] {
        std::array<char, 512> pairs{};
        for (std::size_t b = 0; b < 256; ++b) {
            pairs[2 * b] = kHex[b >> 4];
            pairs[2 * b + 1] = kHex[b & 0x0F];
        }
        return pairs;
    }();
    const auto put = [&out](unsigned byte) {
        std::memcpy(out, &kPairs[2 * (byte & 0xFF)], 2);
        out += 2;
    };
    *out++ = 'S';
    *out++ = '2';
    // The count byte 0x24 (36) covers three address bytes, 32 data bytes and the checksum, and it
    // is part of the sum.
    unsigned sum = 0x24;
    put(0x24);
    for (int shift = 16; shift >= 0; shift -= 8) {
        const unsigned byte = (address >> shift) & 0xFF;
        sum += byte;
        put(byte);
    }
    for (int i = 0; i < 32; ++i) {
        sum += data32[i];
        put(data32[i]);
    }
    put(~sum & 0xFF);
}

QByteArray FormatBankRecord(std::uint32_t address, const std::uint8_t* data32) {
    // Left uninitialised because WriteBankRecord writes all kBankRecordChars characters.
    QByteArray record(kBankRecordChars, Qt::Uninitialized);
    WriteBankRecord(record.data(), address, data32);
    return record;
}

std::optional<SRecord> ParseSRecord(QByteArrayView line, QString* why) {
    // The reason is written only when asked for: a damaged file can fail on every line.
    const auto fail = [why](auto&& text) -> std::optional<SRecord> {
        if (why)
            *why = text();
        return std::nullopt;
    };
    if (line.size() < 4 || line[0] != 'S')
        return fail([&] { return QStringLiteral("not an S-record"); });
    SRecord rec;
    rec.type = line[1];
    const int addrLen = addressBytes(rec.type);
    if (addrLen < 0)
        return fail([&] {
            return QStringLiteral("unknown record type S%1").arg(QChar::fromLatin1(rec.type));
        });
    const int count = hexByte(line, 2);
    if (count < 0)
        return fail([&] { return QStringLiteral("byte count is not hexadecimal"); });
    // The count covers the address, data and checksum pairs, so a count of 0x13 needs a line of 42
    // characters. Once this holds, every later pair read lies inside the line, which hexByte
    // relies on.
    if (line.size() != 4 + 2 * qsizetype(count))
        return fail([&] {
            return QStringLiteral("byte count %1 does not match the record's length").arg(count);
        });
    // Leaving room for the address and the checksum keeps dataSize at 0 or more. The largest
    // count, 255, less one checksum byte and two address bytes is kMaxData, so the data never
    // overruns bytes.
    if (count < addrLen + 1)
        return fail(
            [&] { return QStringLiteral("byte count %1 too small for its address").arg(count); });
    unsigned sum = unsigned(count);
    std::uint32_t address = 0;
    const char* pair = line.data() + 4;
    const auto notHex = [&] {
        return fail([&] {
            // The position is 1-based and names the first character of the bad pair.
            return QStringLiteral("character %1 is not hexadecimal").arg(pair - line.data() + 1);
        });
    };
    for (int i = 0; i < addrLen; ++i, pair += 2) {
        const int b = hexByte(pair);
        if (b < 0)
            return notHex();
        sum += unsigned(b);
        address = (address << 8) | unsigned(b);
    }
    rec.dataSize = count - 1 - addrLen;
    for (int i = 0; i < rec.dataSize; ++i, pair += 2) {
        const int b = hexByte(pair);
        if (b < 0)
            return notHex();
        sum += unsigned(b);
        rec.bytes[std::size_t(i)] = std::uint8_t(b);
    }
    const int written = hexByte(line, line.size() - 2);
    if (written < 0)
        return fail([&] { return QStringLiteral("checksum is not hexadecimal"); });
    rec.address = address;
    rec.checksum = std::uint8_t(written);
    // The expected checksum comes from the count, address and data bytes. A mismatch still returns
    // the record, with checksumOk false.
    rec.expectedChecksum = std::uint8_t(~sum & 0xFF);
    rec.checksumOk = rec.checksum == rec.expectedChecksum;
    return rec;
}
