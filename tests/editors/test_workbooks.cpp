#include "common/RecordingPrompter.h"
#include "editors/ChildReader.h"
#include "editors/CompoundCheck.h"
#include "editors/PackageCheck.h"
#include "editors/TableEditor.h"
#include "editors/Workbook.h"
#include "editors/XlsWorkbook.h"

#include "TestSupport.h"
#include "WorkbookFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

namespace {

// One table as every format saves it: the sheet's heading row, its records, and what the
// editor holds after importing it, one line per row: "<page caption>|<cells after N°>".
struct TableCase {
    QString table;
    QVariantList headings;
    std::vector<QVariantList> records;
    QStringList listing;
};

const QVariant none;

// Each editor's import adds its table here.
const std::vector<TableCase>& tableCases() {
    static const std::vector<TableCase> cases = {
        {"sdo",
         {"conf", "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB", "mnemonico"},
         {{16, "0x1000", 1, 5, "0x2000", 0.5, 2, "Température"},
          {17, 4096, none, 1e7, -3, " 26", none, none},
          {0, "$1A", 0, 127, "x1a", 2.25, 4, "a b"},
          {1}},
         {"SDO from CAN A request to CAN B|1|0x1000|1|5|0x2000|0.5|2|Température",
          "SDO from CAN A request to CAN B|0|$1A|0|127|x1a|2.25|4|a b",
          "SDO from CAN B request to CAN A|1|4096||10000000|-3| 26||",
          "SDO from CAN B request to CAN A|0|||||||"}},
        {"rpdodef",
         {"cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"},
         {{"0x181", 1, 0, "p", none},
          {"0x182", 2, 1, 0, 1},
          {385, 3, 2, 0, 0},
          {"0x201", 4, 3, 1, 1},
          {513, 5, 10, none, 2},
          {"$202", 6, 11, "q", 3}},
         {"PDO From CanA to CanB|0x181|1|0|p|", "PDO From CanA to CanB|0x182|2|1|0|1",
          "PDO From CanB to CanA|385|3|0|0|0", "PDO From CanB to CanA|0x201|4|1|1|1",
          "PDO From CanB to CanA|513|5|0||2", "PDO From CanB to CanA|$202|6|1|q|3"}},
    };
    return cases;
}

const QStringList kFormats = {"xls", "xlsx", "ods", "csv"};

QString csvText(const QVariant& cell) {
    if (!cell.isValid())
        return {};
    if (cell.typeId() == QMetaType::QString)
        return cell.toString();
    return NumberText(cell.toDouble());
}

// As the editor's Export writes it: every value followed by ",", CR LF, a title line only
// where that table's export has one.
QByteArray csvExport(const TableCase& c, bool titleLine) {
    std::vector<QVariantList> lines = c.records;
    if (titleLine)
        lines.insert(lines.begin(), c.headings);
    QByteArray out;
    for (const QVariantList& line : lines) {
        for (const QVariant& cell : line)
            out += csvText(cell).toUtf8() + ',';
        out += "\r\n";
    }
    return out;
}

QStringList listingOf(const TableEditor& editor) {
    QStringList lines;
    for (const TableListing& l : editor.Listings())
        for (const QStringList& row : l.rows)
            lines << (QStringList(l.caption) + row.mid(1)).join('|');
    return lines;
}

// The sheets of a workbook as "name: cell|cell / cell|cell", or the failure.
QString describe(const QString& path) {
    Result<std::unique_ptr<Workbook>> book = OpenWorkbook(path);
    if (!book)
        return book.error();
    QStringList sheets;
    for (int s = 0; s < (*book)->sheetNames().size(); ++s) {
        const Result<std::vector<QStringList>> records = (*book)->records(s);
        QStringList rows;
        if (!records)
            rows << records.error();
        else
            for (const QStringList& r : *records)
                rows << r.join('|');
        sheets << (*book)->sheetNames()[s] + ": " + rows.join(" / ");
    }
    return sheets.join("; ");
}

// The workbook stream python3-xlwt writes for one sheet "sdo" of a heading and the number 7.
QByteArray biffStream() {
    QProcess python;
    python.start("/usr/bin/python3", {"-c", "import sys, xlwt\n"
                                            "book = xlwt.Workbook()\n"
                                            "sheet = book.add_sheet('sdo')\n"
                                            "sheet.write(0, 0, 'h')\n"
                                            "sheet.write(1, 0, 7)\n"
                                            "sys.stdout.buffer.write(book.get_biff_data())\n"});
    return python.waitForFinished(30000) && python.exitCode() == 0 ? python.readAllStandardOutput()
                                                                   : QByteArray();
}

// A compound file of that stream, in sectors of 1 << `shift` bytes: the stream's sectors, or in
// `mini` its 64-byte mini sectors in the root's sectors, then the mini table, the table and the
// directory; and where each lies.
struct CompoundFile {
    QByteArray bytes;
    quint32 dataSectors, miniSectors, directorySector;
    qint64 fat, miniFat, directory;

    CompoundFile(QByteArray stream, bool mini, int shift) {
        constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
        const quint32 sector = 1u << shift;
        if (!mini && stream.size() < 4096)
            stream.append(QByteArray(4096 - stream.size(), 0));
        const quint32 size = quint32(stream.size());
        miniSectors = mini ? (size + 63) / 64 : 0;
        dataSectors =
            mini ? (miniSectors * 64 + sector - 1) / sector : (size + sector - 1) / sector;
        const quint32 miniFatSector = dataSectors, fatSector = dataSectors + mini;
        directorySector = fatSector + 1;
        bytes = QByteArray(sector * (directorySector + 2), 0);
        fat = sector * (fatSector + 1), miniFat = sector * (miniFatSector + 1);
        directory = sector * (directorySector + 1);
        const auto put = [&](qint64 at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
        bytes.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        for (const auto& [at, v] : std::initializer_list<std::pair<qint64, quint32>>{
                 {0x18, shift == 9 ? 0x3003E : 0x4003E},
                 {0x1C, 0xFFFE | quint32(shift) << 16},
                 {0x20, 6},
                 {0x2C, 1},
                 {0x30, directorySector},
                 {0x38, 4096},
                 {0x3C, mini ? miniFatSector : kEnd},
                 {0x40, mini},
                 {0x44, kEnd}})
            put(at, v);
        for (int i = 0; i < 109; ++i)
            put(0x4C + 4 * i, i ? kFree : fatSector);
        bytes.replace(sector, stream.size(), stream);
        // A table whose first `count` entries chain one to the next; the rest free.
        const auto chainTable = [&](qint64 at, quint32 count) {
            for (quint32 i = 0; i < sector / 4; ++i)
                put(at + 4 * i, i + 1 < count ? i + 1 : i < count ? kEnd : kFree);
        };
        chainTable(fat, dataSectors);
        put(fat + 4 * fatSector, 0xFFFFFFFD);
        put(fat + 4 * directorySector, kEnd);
        if (mini) {
            chainTable(miniFat, miniSectors);
            put(fat + 4 * miniFatSector, kEnd);
        }
        // The root and the stream; the entries after them unused.
        for (quint32 e = 0; e < sector / 128; ++e)
            for (int link = 0; link < 3; ++link)
                put(directory + 128 * e + 0x44 + 4 * link, kFree);
        const QString names[] = {"Root Entry", "Workbook"};
        for (int e = 0; e < 2; ++e) {
            const qint64 at = directory + 128 * e;
            for (int c = 0; c < names[e].size(); ++c)
                bytes[at + 2 * c] = names[e][c].toLatin1();
            bytes[at + 0x40] = char(2 * names[e].size() + 2);
            bytes[at + 0x42] = e ? 2 : 5;
            bytes[at + 0x43] = 1;
        }
        put(directory + 0x4C, 1);
        put(directory + 0x74, mini ? 0 : kEnd);
        put(directory + 0x78, 64 * miniSectors);
        put(directory + 128 + 0x74, 0);
        put(directory + 128 + 0x78, size);
    }
};

} // namespace

class TestWorkbooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFormatImportsAlike_data();
    void everyFormatImportsAlike();
    void readers_data();
    void readers();
    void fullSheetIsRefused_data();
    void fullSheetIsRefused();
    void runawayReaderIsBounded();
    void packageCheck_data();
    void packageCheck();
    void compoundCheck_data();
    void compoundCheck();

private:
    QTemporaryDir dir;
};

void TestWorkbooks::everyFormatImportsAlike_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("format");
    for (std::size_t i = 0; i < tableCases().size(); ++i)
        for (const QString& format : kFormats)
            QTest::newRow(qPrintable(tableCases()[i].table + "." + format)) << int(i) << format;
}

// The same table saved by other programs in each format, imported by its editor: the same
// rows in the same grids, with the same texts.
void TestWorkbooks::everyFormatImportsAlike() {
    QFETCH(int, index);
    QFETCH(QString, format);
    const TableCase& c = tableCases()[std::size_t(index)];
    std::unique_ptr<TableEditor> editor = MakeTableEditor(c.table);
    QVERIFY(editor);
    QVERIFY(QDir(dir.path()).mkpath(format));
    const QString path = dir.filePath(format + "/" + c.table + "." + format);
    if (format == "csv") {
        writeFile(path, csvExport(c, editor->ExportHasTitleLine()));
    } else {
        WorkbookSheet sheet{c.table, {c.headings}};
        sheet.rows.insert(sheet.rows.end(), c.records.begin(), c.records.end());
        QVERIFY2(MakeWorkbook(path, {{"other", {{"x"}, {1}}}, sheet}), "python could not write");
    }
    RecordingPrompter prompter;
    QVERIFY(editor->Import(path, prompter));
    QCOMPARE(prompter.texts(), QStringList{});
    QCOMPARE(listingOf(*editor), c.listing);
}

void TestWorkbooks::readers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: the file of that name in tests/editors/data
    QTest::addColumn<QString>("expected"); // the path shows as %path%

    QTest::newRow("export of a table with a title line")
        << "sdo.csv" << QByteArray("0,RW,Index,\r\n16,a,,\r\n,\r\n1,b,c,\r\n")
        << "sdo: 16|a| / || / 1|b|c";
    QTest::newRow("LF ends, a byte order mark, no last comma, name in capitals")
        << "RPDODEF.csv"
        << QByteArray("\xEF\xBB\xBF"
                      "h\n0x181,1\n2,,3\n")
        << "RPDODEF: 0x181|1| / 2||3";
    QTest::newRow("export of a table without a title line")
        << "sdopdo.csv" << QByteArray("1,2,3,\r\n4,5,6,\r\n") << "sdopdo: 1|2|3 / 4|5|6";
    QTest::newRow("empty export") << "sdo.csv" << QByteArray() << "sdo: ";
    QTest::newRow("package of shared strings, rich text, formula, cells without a reference")
        << "sharedstrings.xlsx" << QByteArray() << "Sdo: 17|0x1000|2.5||3|a  b|1|m";
    // found by fuzzing: 33 554 434 rows of no columns, read one record each
    QTest::newRow("rows without columns") << "rows-without-columns.xls" << QByteArray()
                                          << "sdo: The sheet \"sdo\" is too large to import.";
    // found by fuzzing: 29 129 sheets of 5634 bytes, which took the child seconds to list
    QTest::newRow("more sheets than the file holds")
        << "sheets-beyond-size.xls" << QByteArray()
        << "\"%path%\" is not an Excel workbook (.xls).";
    QTest::newRow("text named .xlsx")
        << "a.xlsx" << QByteArray("cobid,id\r\n") << "\"%path%\" is not an Excel workbook (.xlsx).";
    QTest::newRow("text named .ods") << "a.ods" << QByteArray("cobid,id\r\n")
                                     << "\"%path%\" is not an OpenDocument spreadsheet (.ods).";
    QTest::newRow("zip of no workbook")
        << "a.xlsx" << QByteArray("PK\x05\x06", 4) + QByteArray(18, 0)
        << "\"%path%\" is not an Excel workbook (.xlsx).";
    // Orcus would allocate what a damaged entry claims.
    QByteArray claimsMuch = readFile(QUENZOR_SOURCE_DIR "/tests/editors/data/sharedstrings.xlsx");
    const qsizetype central = claimsMuch.indexOf("PK\x01\x02");
    QVERIFY(central > 0);
    claimsMuch.replace(central + 24, 4, "\xFF\xFF\xFF\x7F");
    QTest::newRow("entry claiming 2 GiB")
        << "big.xlsx" << claimsMuch << "\"%path%\" is not an Excel workbook (.xlsx).";
}

void TestWorkbooks::readers() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QString path = QStringLiteral(QUENZOR_SOURCE_DIR "/tests/editors/data/") + name;
    if (!bytes.isEmpty() || !QFile::exists(path))
        path = writeFileOrAbort(dir.filePath(name), bytes);
    QCOMPARE(describe(path), QString(expected).replace("%path%", QDir::toNativeSeparators(path)));
}

void TestWorkbooks::fullSheetIsRefused_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << "xls";
    QTest::newRow("xlsx") << "xlsx";
}

// A sheet whose far corner is used, the largest an .xls can be: fuzzing found that reading it
// all took the import's child longer than it is given.
void TestWorkbooks::fullSheetIsRefused() {
    QFETCH(QString, format);
    WorkbookSheet sheet{"Sdo", std::vector<QVariantList>(65536)};
    sheet.rows.back() = QVariantList(256);
    sheet.rows.back().back() = 1;
    const QString path = dir.filePath("full." + format);
    QVERIFY(MakeWorkbook(path, {sheet}));
    QCOMPARE(describe(path), QString("Sdo: The sheet \"Sdo\" is too large to import."));
}

// Found by fuzzing: FreeXL opening this file allocates without end (7 GB in 20 s), so the child
// would take the machine's memory before the import's 30 s deadline ends it. Bounded, the child
// stays near its bound; whether the library fails or the child dies depends on the build.
void TestWorkbooks::runawayReaderIsBounded() {
    const QString path =
        QStringLiteral(QUENZOR_SOURCE_DIR "/tests/editors/data/allocates-without-end.xls");
    const QString shown = QDir::toNativeSeparators(path);
    const QString got = describe(path);
    const QStringList failures = {
        QString("\"%1\" is not an Excel workbook (.xls).").arg(shown),
        QString("\"%1\" is not an Excel workbook that can be read (.xls): its reader stopped.")
            .arg(shown)};
    QVERIFY2(failures.contains(got), qPrintable(got));
    // The largest child so far, this one included; a gigabyte over the bound is the child's
    // start and a sanitizer's shadow of what it allocated.
    rusage children{};
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &children), 0);
    const qint64 peak = qint64(children.ru_maxrss) * 1024;
    QVERIFY2(peak < kReaderChildMemory + (1LL << 30), qPrintable(QString::number(peak)));
}

// Orcus allocates what the package claims, in whichever way it walks the directory: the check
// must refuse every package it could walk otherwise.
void TestWorkbooks::packageCheck_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("within");
    const QByteArray intact = readFile(QUENZOR_SOURCE_DIR "/tests/editors/data/sharedstrings.xlsx");
    const qsizetype end = intact.lastIndexOf("PK\x05\x06");
    QVERIFY(end > 0);
    QTest::newRow("intact") << intact << true;
    // found by fuzzing: Orcus asked for 2 GiB
    QTest::newRow("entry counts differ")
        << readFile(QUENZOR_SOURCE_DIR "/tests/editors/data/counts-differ.xlsx") << false;
    // found by fuzzing: 188 packed bytes claiming 64 MiB kept the reader busy for seconds
    QTest::newRow("more unpacked than deflate can give")
        << readFile(QUENZOR_SOURCE_DIR "/tests/editors/data/claims-64mib.xlsx") << false;
    // found by fuzzing: no entries declared, and Orcus read the one found there, 4 GiB packed
    QTest::newRow("a directory record beyond the declared count")
        << readFile(QUENZOR_SOURCE_DIR "/tests/editors/data/uncounted-entry.xlsx") << false;
    QByteArray longer = intact;
    longer[end + 12] = char(longer[end + 12] + 1);
    QTest::newRow("directory longer than its entries") << longer << false;
    QByteArray secondDisk = intact;
    secondDisk[end + 4] = 1;
    QTest::newRow("second disk") << secondDisk << false;
}

void TestWorkbooks::packageCheck() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, within);
    QCOMPARE(PackageSizesWithin(bytes), within);
}

// FreeXL follows a stream's chain for as many bytes as the stream claims: a chain that loops or
// leaves the file must be refused before FreeXL reads it, and an intact file, its stream in
// sectors or in the mini stream, must still be read.
void TestWorkbooks::compoundCheck_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sound");
    const QByteArray stream = biffStream();
    QVERIFY(stream.size() > 100 && stream.size() < 4096);
    for (const int shift : {9, 12})
        for (const bool mini : {false, true}) {
            const CompoundFile intact(stream, mini, shift);
            const auto patched = [&](qint64 at, quint32 value) {
                QByteArray bytes = intact.bytes;
                qToLittleEndian(value, bytes.data() + at);
                return bytes;
            };
            const QByteArray kind =
                QByteArray(shift == 9 ? "512" : "4096") + (mini ? ", mini stream: " : ": ");
            const qint64 size = intact.directory + 128 + 0x78;
            QTest::addRow("%sintact", kind.data()) << intact.bytes << true;
            // Version 3 files leave the high half of a size unused; in version 4 it counts.
            QTest::addRow("%ssize's high half set", kind.data())
                << patched(size + 4, ~0u) << (shift == 9);
            // FreeXL reads a stream under 4096 bytes from the mini stream, whatever the header
            // says.
            QTest::addRow("%sheader's cutoff not 4096", kind.data())
                << patched(0x38, mini ? 100 : 8192) << true;
            QTest::addRow("%sstream claims more than the file", kind.data())
                << patched(size, quint32(intact.bytes.size() + 1)) << false;
            QTest::addRow("%sdirectory chain loops", kind.data())
                << patched(intact.fat + 4 * intact.directorySector, intact.directorySector)
                << false;
            QTest::addRow("%stable beyond the file", kind.data()) << patched(0x4C, 5000) << false;
            if (intact.dataSectors > 1) {
                QTest::addRow("%ssectors' chain loops back", kind.data())
                    << patched(intact.fat, 0) << false;
                QTest::addRow("%ssectors' chain leaves the file", kind.data())
                    << patched(intact.fat, 5000) << false;
            }
            // FreeXL reads the stream's sectors no further than its size.
            if (!mini) {
                QTest::addRow("%slast sector's link leaves the file", kind.data())
                    << patched(intact.fat + 4 * (intact.dataSectors - 1), 5000) << true;
            } else {
                QTest::addRow("%smini chain loops back", kind.data())
                    << patched(intact.miniFat + 4, 1) << false;
                QTest::addRow("%sroot claims more than the file", kind.data())
                    << patched(intact.directory + 0x78, quint32(intact.bytes.size() + 1)) << false;
            }
        }
    // found by fuzzing: its loop of three sectors made FreeXL read 393 218 sheets into 727 MB
    QTest::newRow("chain of a damaged file loops")
        << readFile(QUENZOR_SOURCE_DIR "/tests/editors/data/chain-loops.xls") << false;
}

void TestWorkbooks::compoundCheck() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sound);
    QCOMPARE(CompoundChainsSound(bytes), sound);
    const QString path = writeFileOrAbort(dir.filePath("book.xls"), bytes);
    const Result<QList<SheetCells>> sheets = ReadXlsSheets(path, "refused");
    if (!sound) {
        QCOMPARE(sheets.error(), QString("refused"));
        return;
    }
    QVERIFY2(sheets, qPrintable(sheets.error()));
    QCOMPARE(sheets->size(), 1);
    QCOMPARE(sheets->at(0).name, QString("sdo"));
    QCOMPARE(sheets->at(0).records, QList<QStringList>{{"7"}});
}

QTEST_GUILESS_MAIN(TestWorkbooks)
#include "test_workbooks.moc"
