/*
 * Checks an S-record file line by line against one bank. Each line goes through ParseSRecord, and
 * the file's lines, records, data records, terminations and faults are counted. The data bytes
 * that fall in the bank's window are loaded into check.window, with one flag per offset so that a
 * second load of an address is a fault. Every fault is counted, but only the first kFaultTextsKept
 * texts are built. ReadBankFile loads a raw bank image into a ConfigImage, and
 * LooksLikeSRecordFile tests a file's first two bytes.
 */
#include "firmware/FirmwareCheck.h"

#include "common/FileIO.h"
#include "firmware/BankWindow.h"
#include "firmware/LineReader.h"
#include "firmware/SRecord.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
constexpr int kFaultTextsKept = 20;

// Gives two upper-case digits for a byte, so 10 gives "0A"; a wider value keeps all its digits.
QString hexByteText(unsigned value) {
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}
} // namespace

FirmwareCheck CheckFirmwareFile(const QString& path, int bank) {
    FirmwareCheck check;
    if (const QString refused = CheckRegularFile(path); !refused.isEmpty()) {
        check.readError = refused;
        return check;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.readError = CannotOpenMessage(path, file.errorString());
        return check;
    }
    const std::uint32_t first = BankWindowStart(bank);
    std::vector<std::uint8_t> loaded(kImageSize, 0);
    // Only the first texts are kept, and a damaged file can have a fault on every line: a
    // text is made only when it is kept.
    const auto keepingTexts = [&check] { return check.faultTexts.size() < kFaultTextsKept; };
    // Every fault is counted, but its text is built by calling `text` only while fewer than
    // kFaultTextsKept texts are kept. The text is tagged with check.lines, which is the line just
    // counted.
    const auto fault = [&check, &keepingTexts](auto&& text) {
        ++check.faults;
        if (keepingTexts())
            check.faultTexts << QStringLiteral("line %1: %2").arg(check.lines).arg(text());
    };

    LineReader reader(file);
    QByteArrayView line;
    for (;;) {
        const LineReader::Status status = reader.next(line);
        if (status == LineReader::Status::End)
            break;
        // A read error ends the loop and leaves the counts gathered so far in place.
        if (status == LineReader::Status::Error) {
            check.readError = CannotOpenMessage(path, reader.errorString());
            break;
        }
        ++check.lines;
        if (line.isEmpty())
            ++check.blankLines;
        QString why;
        // Once the texts are full, no reason is asked for, so ParseSRecord does not build one.
        const std::optional<SRecord> rec = ParseSRecord(line, keepingTexts() ? &why : nullptr);
        if (!rec) {
            fault([&why] { return why; });
            continue;
        }
        ++check.records;
        // A record with a wrong checksum is counted, but none of its bytes are loaded.
        if (!rec->checksumOk) {
            fault([&rec] {
                return QStringLiteral("checksum %1, expected %2")
                    .arg(hexByteText(rec->checksum), hexByteText(rec->expectedChecksum));
            });
            continue;
        }
        if (rec->type == '7' || rec->type == '8' || rec->type == '9')
            ++check.terminations;
        if (!rec->isData())
            continue;
        ++check.dataRecords;
        check.dataBytes += rec->dataSize;
        // Only the part of the record inside the window is looked at byte by byte: most of a
        // firmware lies outside it.
        const std::uint64_t from = std::max<std::uint64_t>(rec->address, first);
        // The record is clipped to the window in 64 bits, so address plus size cannot wrap. A
        // record starting 4 bytes before the window with 16 bytes gives from = first and to =
        // first + 12, and its bytes from index 4 on are loaded. A record wholly outside the window
        // gives from >= to and loads nothing.
        const std::uint64_t to =
            std::min<std::uint64_t>(std::uint64_t(rec->address) + std::uint64_t(rec->dataSize),
                                    std::uint64_t(first) + kBankWindowSize);
        for (std::uint64_t address = from; address < to; ++address) {
            const std::size_t at = std::size_t(address - first);
            // An address loaded a second time is a fault, and the byte from the first load stays.
            if (loaded[at]) {
                fault([address] {
                    return QStringLiteral("address %1 loaded twice")
                        .arg(QString::number(address, 16).toUpper());
                });
                continue;
            }
            loaded[at] = 1;
            ++check.windowBytes;
            check.window.setByte(at, rec->bytes[std::size_t(address - rec->address)]);
        }
    }
    return check;
}

QString ReadBankFile(const QString& path, ConfigImage& image) {
    if (const QString refused = CheckRegularFile(path); !refused.isEmpty())
        return refused;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CannotOpenMessage(path, file.errorString());
    // At most kImageSize + 1 bytes are read, which is enough to tell a longer file from one of
    // image size without reading a large file whole. The message gives the file's full size.
    const QByteArray bytes = file.read(kImageSize + 1);
    if (!ConfigImage::fromByteArray(bytes, image))
        return QStringLiteral("File \"%1\" is not a bank file: %2 bytes, not %3")
            .arg(QDir::toNativeSeparators(path), QString::number(file.size()),
                 QString::number(kImageSize));
    return {};
}

bool LooksLikeSRecordFile(const QString& path) {
    // Never opened unless regular: opening a FIFO would wait for a writer.
    if (!CheckRegularFile(path).isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    // Only an 'S' followed by a digit counts, and a file of fewer than two bytes never does.
    return head.size() == 2 && head[0] == 'S' && head[1] >= '0' && head[1] <= '9';
}
