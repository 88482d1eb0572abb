#include "editors/CompoundCheck.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <limits>
#include <optional>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr qint64 kHeaderSize = 512;
constexpr int kHeaderFatEntries = 109;
constexpr qint64 kEntrySize = 128;
constexpr quint8 kStreamEntry = 2;
// FreeXL keeps to the format's cutoff, whatever the header says.
constexpr quint64 kMiniStreamCutoff = 4096;
constexpr quint64 kToTheEnd = std::numeric_limits<quint64>::max();

class Compound {
public:
    explicit Compound(const QByteArray& bytes) : b(bytes) {}

    bool sound() {
        if (b.size() < kHeaderSize || !b.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return true;
        const quint16 shift = u16(0x1E);
        // Every writer uses these; others would make sectors of any size.
        if ((shift != 9 && shift != 12) || u16(0x20) != 6)
            return false;
        sectorSize = qint64(1) << shift;
        // A last sector cut short still counts: its missing bytes read as free sectors.
        sectors = quint32(qMax<qint64>(0, b.size() - 1) / sectorSize);
        version3 = shift == 9;
        return readFat() && directorySound();
    }

private:
    const QByteArray& b;
    qint64 sectorSize = 0;
    quint32 sectors = 0;
    bool version3 = true;
    QList<quint32> fat;
    QList<quint32> directory;

    // Bytes past the end read as free sectors, which no chain may link to.
    quint32 u32(qint64 at) const {
        return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at)
                                             : kFreeSector;
    }
    quint16 u16(qint64 at) const {
        return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
    }
    // The header fills the first sector, whatever its size.
    qint64 sectorAt(quint32 sector) const { return (qint64(sector) + 1) * sectorSize; }
    static quint64 sectorsFor(quint64 bytes, qint64 unit) { return (bytes + unit - 1) / unit; }

    // The chain from `start` through `table` over `items` sectors, to its end or to its first
    // `needed` links; nothing when it leaves the items or comes back to one it passed.
    static std::optional<QList<quint32>> walk(quint32 start, const QList<quint32>& table,
                                              quint32 items, quint64 needed) {
        QList<quint32> chain;
        QBitArray seen{qsizetype(items)};
        for (quint32 s = start; s != kEndOfChain && quint64(chain.size()) < needed;
             s = s < quint32(table.size()) ? table[s] : kFreeSector) {
            if (s >= items || seen.testBit(s))
                return std::nullopt;
            seen.setBit(s);
            chain.append(s);
        }
        return chain;
    }

    bool readFat() {
        const quint32 count = u32(0x2C);
        if (count > sectors)
            return false;
        QList<quint32> fatSectors;
        for (int i = 0; i < kHeaderFatEntries && quint32(fatSectors.size()) < count; ++i)
            fatSectors.append(u32(0x4C + 4 * i));
        // The rest are listed in a chain of their own, the last word of each sector its link.
        const qint64 perSector = sectorSize / 4 - 1;
        QBitArray seen{qsizetype(sectors)};
        for (quint32 s = u32(0x44); quint32(fatSectors.size()) < count;) {
            if (s >= sectors || seen.testBit(s))
                return false;
            seen.setBit(s);
            for (qint64 i = 0; i < perSector && quint32(fatSectors.size()) < count; ++i)
                fatSectors.append(u32(sectorAt(s) + 4 * i));
            s = u32(sectorAt(s) + 4 * perSector);
        }
        for (const quint32 s : fatSectors)
            if (s >= sectors)
                return false;
        fat = tableIn(fatSectors);
        return true;
    }

    // The words of a sector table held in `tableSectors`, in their order.
    QList<quint32> tableIn(const QList<quint32>& tableSectors) const {
        QList<quint32> table;
        table.reserve(tableSectors.size() * (sectorSize / 4));
        for (const quint32 s : tableSectors)
            for (qint64 i = 0; i < sectorSize / 4; ++i)
                table.append(u32(sectorAt(s) + 4 * i));
        return table;
    }

    qint64 entryAt(qsizetype index) const {
        return sectorAt(directory[index / (sectorSize / kEntrySize)]) +
               (index % (sectorSize / kEntrySize)) * kEntrySize;
    }

    // The size field's high half is not used by version 3 files, and some writers leave it unset.
    quint64 entrySize(qint64 at) const {
        const quint64 low = u32(at + 0x78);
        return version3 ? low : low | quint64(u32(at + 0x7C)) << 32;
    }

    bool directorySound() {
        std::optional<QList<quint32>> chain = walk(u32(0x30), fat, sectors, kToTheEnd);
        if (!chain || chain->isEmpty())
            return false;
        directory = *chain;
        const qsizetype entries = directory.size() * (sectorSize / kEntrySize);
        // The first stream of each name, as a reader looks for it: walking every entry of a
        // damaged directory that repeats a name would take time in the square of its size.
        bool workbook = false, book = false;
        for (qsizetype i = 1; i < entries && !(workbook && book); ++i) {
            const qint64 at = entryAt(i);
            if (at + kEntrySize > b.size() || quint8(b.at(at + 0x42)) != kStreamEntry)
                continue;
            // The name's length counts its closing zero.
            QString name;
            for (int c = 0; c + 1 < qMin<int>(u16(at + 0x40), 64) / 2; ++c)
                name.append(QChar(u16(at + 2 * c)));
            const bool isWorkbook = name.compare(u"Workbook", Qt::CaseInsensitive) == 0;
            const bool isBook = name.compare(u"Book", Qt::CaseInsensitive) == 0;
            if ((isWorkbook && !workbook) || (isBook && !book)) {
                workbook = workbook || isWorkbook;
                book = book || isBook;
                if (!streamSound(u32(at + 0x74), entrySize(at)))
                    return false;
            }
        }
        return true;
    }

    bool streamSound(quint32 start, quint64 size) {
        if (size > quint64(b.size()))
            return false;
        if (size >= kMiniStreamCutoff)
            return walk(start, fat, sectors, sectorsFor(size, sectorSize)).has_value();
        // A small stream lies in the mini stream: 64-byte sectors inside the root entry's
        // stream, chained through the mini sector table.
        const qint64 root = entryAt(0);
        const quint64 rootSize = entrySize(root);
        std::optional<QList<quint32>> miniFatSectors = walk(u32(0x3C), fat, sectors, u32(0x40));
        if (rootSize > quint64(b.size()) || !miniFatSectors ||
            !walk(u32(root + 0x74), fat, sectors, sectorsFor(rootSize, sectorSize)))
            return false;
        return walk(start, tableIn(*miniFatSectors), quint32(sectorsFor(rootSize, 64)),
                    sectorsFor(size, 64))
            .has_value();
    }
};

} // namespace

bool CompoundChainsSound(const QByteArray& bytes) {
    return Compound(bytes).sound();
}
