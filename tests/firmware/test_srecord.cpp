/*
 * Unit tests for the firmware S-record helpers: checksum filling, formatting of 32-byte bank
 * records, bank address windows and messages, single-line parsing, and loading a whole file into
 * one bank window. Each test slot pairs with a _data slot whose rows QTest feeds through QFETCH.
 * Worked checksums appear as expected strings, so a change to the summing rule shows up as
 * mismatched digits. The window test writes its rows to a temporary file and then checks the
 * result of CheckFirmwareFile for bank 1.
 */
#include "firmware/BankWindow.h"
#include "firmware/FirmwareCheck.h"
#include "firmware/SRecord.h"

#include "FirmwareTestData.h"

#include <QTemporaryDir>
#include <QTest>

class TestSRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksum_data();
    void checksum();
    void checksumLeavesBadRecordsAlone_data();
    void checksumLeavesBadRecordsAlone();
    void bankRecordsOfZeroImage();
    void bankWindows_data();
    void bankWindows();
    void parse_data();
    void parse();
    void windowCheck_data();
    void windowCheck();
};

void TestSRecord::checksum_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("digits");
    const QByteArray zeros(64, '0');
    // The checksum is the ones' complement of the low byte of count plus address plus data:
    // 0x24+0x38+0x80+0x00 = 0xDC, so the result is 0x23.
    QTest::newRow("first zero bank record") << "S224388000" + zeros + "00" << QByteArray("23");
    // 0x24+0x38+0xBF+0xE0 = 0x1FB, whose low byte 0xFB complements to 0x04.
    QTest::newRow("last zero bank record") << "S22438BFE0" + zeros + "00" << QByteArray("04");
    // The old checksum characters are not summed, so FF in their place still gives 23.
    QTest::newRow("old digits overwritten") << "S224388000" + zeros + "FF" << QByteArray("23");
    // The last two characters are not read, so XX passes; 0x03 complements to 0xFC.
    QTest::newRow("S9") << QByteArray("S9030000XX") << QByteArray("FC");
    // 0x05+0x0A+0x0B+0xFF = 0x119, whose low byte 0x19 gives E6, written back in upper case.
    QTest::newRow("lower-case digits read") << QByteArray("S1050a0bff00") << QByteArray("E6");
    // 0x06+4*0xFF = 0x402 keeps only 0x02, which complements to 0xFD.
    QTest::newRow("sum wraps") << QByteArray("S206FFFFFFFF00") << QByteArray("FD");
}

void TestSRecord::checksum() {
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, digits);
    // The copy lets the same row exercise the second mode, in which the whole corrected record is
    // returned.
    QByteArray whole = record;
    QCOMPARE(SRecordChecksum(record, true), digits);
    QCOMPARE(record.right(2), digits); // written over the record's last two characters
    // With false the call returns the full record, and its buffer is updated just as in the first
    // mode.
    QCOMPARE(SRecordChecksum(whole, false), whole);
    QCOMPARE(whole, record.chopped(2) + digits);
}

void TestSRecord::checksumLeavesBadRecordsAlone_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("too short") << QByteArray("S9");
    QTest::newRow("not hexadecimal") << QByteArray("S2043880GG00");
}

void TestSRecord::checksumLeavesBadRecordsAlone() {
    QFETCH(QByteArray, record);
    const QByteArray before = record;
    // A failed call returns an empty result and must not touch the buffer.
    QVERIFY(SRecordChecksum(record, true).isEmpty());
    QCOMPARE(record, before);
}

void TestSRecord::bankRecordsOfZeroImage() {
    const std::uint8_t zeros[32] = {};
    const QByteArray first = FormatBankRecord(0x388000, zeros);
    // 2 type characters, 2 count, 6 address, 64 data and 2 checksum characters make 76.
    QCOMPARE(first.size(), 76);
    QCOMPARE(first, "S224388000" + QByteArray(64, '0') + "23");
    QCOMPARE(FormatBankRecord(0x38BFE0, zeros), "S22438BFE0" + QByteArray(64, '0') + "04");
    std::uint8_t data[32];
    for (int i = 0; i < 32; ++i)
        data[i] = std::uint8_t(0xE0 + i);
    // testdata::record is the reference formatter, and bytes 0xE0 to 0xFF give a nonzero data sum.
    QCOMPARE(FormatBankRecord(0x3C8020, data),
             testdata::record('2', 0x3C8020, QByteArray(reinterpret_cast<const char*>(data), 32)));
}

void TestSRecord::bankWindows_data() {
    QTest::addColumn<int>("bank");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<QString>("message");
    // Bank n starts 0x10000 above bank n-1 and spans 0x4000 bytes.
    QTest::newRow("1") << 1 << 0x388000u << 0x38BFFFu << "File bank1.bin Not Found,Abort Procedure";
    QTest::newRow("2") << 2 << 0x398000u << 0x39BFFFu << "File bank2.bin Not Found,Abort Procedure";
    QTest::newRow("3") << 3 << 0x3A8000u << 0x3ABFFFu << "File bank3.bin Not Found,Abort Procedure";
    QTest::newRow("4") << 4 << 0x3B8000u << 0x3BBFFFu << "File bank4.bin Not Found,Abort Procedure";
    QTest::newRow("5") << 5 << 0x3C8000u << 0x3CBFFFu << "File bank5.bin Not Found,Abort Procedure";
}

void TestSRecord::bankWindows() {
    QFETCH(int, bank);
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(QString, message);
    QCOMPARE(BankWindowStart(bank), start);
    QCOMPARE(BankWindowEnd(bank), end);
    QCOMPARE(BankMissingMessage(bank), message);
}

void TestSRecord::parse_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<bool>("checksumOk");
    QTest::addColumn<uint>("address");
    QTest::addColumn<int>("dataBytes");
    QTest::newRow("S2") << testdata::s2(0x388000) << true << true << 0x388000u << 32;
    QTest::newRow("S1") << testdata::record('1', 0x1234, "ab") << true << true << 0x1234u << 2;
    QTest::newRow("S3") << testdata::record('3', 0x12345678, "a") << true << true << 0x12345678u
                        << 1;
    QTest::newRow("S1 of the most bytes")
        << testdata::record('1', 0x1234, QByteArray(SRecord::kMaxData, 'x')) << true << true
        << 0x1234u << SRecord::kMaxData;
    QTest::newRow("S0 header") << testdata::record('0', 0, "hdr") << true << true << 0u << 3;
    QTest::newRow("S9") << QByteArray("S9030000FC") << true << true << 0u << 0;
    QByteArray bad = testdata::s2(0x388000);
    // The new last digit always differs from the old one, so the line stays well formed but fails
    // its checksum.
    bad[bad.size() - 1] = bad.endsWith('0') ? '1' : '0';
    QTest::newRow("wrong checksum") << bad << true << false << 0x388000u << 32;
    // A count of 0x25 asks for far more characters than the line has.
    QTest::newRow("count too long") << QByteArray("S2253880000000") << false << false << 0u << 0;
    QTest::newRow("not hexadecimal") << QByteArray("S2053880ZZ00") << false << false << 0u << 0;
    QTest::newRow("S4 unknown") << QByteArray("S4030000FC") << false << false << 0u << 0;
    QTest::newRow("text") << QByteArray("hello") << false << false << 0u << 0;
    QTest::newRow("empty") << QByteArray() << false << false << 0u << 0;
    // A count of 3 cannot hold an S2 record's three address bytes plus its checksum byte.
    QTest::newRow("count below address") << QByteArray("S2030000FC") << false << false << 0u << 0;
}

void TestSRecord::parse() {
    QFETCH(QByteArray, line);
    QFETCH(bool, wellFormed);
    QFETCH(bool, checksumOk);
    QFETCH(uint, address);
    QFETCH(int, dataBytes);
    QString why;
    const std::optional<SRecord> rec = ParseSRecord(line, &why);
    QCOMPARE(rec.has_value(), wellFormed);
    if (!rec) {
        // Every rejected line must report a reason.
        QVERIFY(!why.isEmpty());
        return;
    }
    QCOMPARE(rec->checksumOk, checksumOk);
    QCOMPARE(rec->address, address);
    QCOMPARE(rec->data().size(), dataBytes);
}

void TestSRecord::windowCheck_data() {
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("windowBytes");
    QTest::addColumn<int>("faults");
    QTest::addColumn<QString>("firstFault");
    QTest::addColumn<int>("at"); // a window offset and the byte expected there
    QTest::addColumn<int>("byte");
    // Values 1 to 32 let a read byte show which record index it came from.
    QByteArray counting(32, '\0');
    for (int i = 0; i < counting.size(); ++i)
        counting[i] = char(i + 1);
    using testdata::record;
    // The record covers 0x387FF0 to 0x38800F, so only its last 16 bytes fall in the window and
    // offset 0 holds index 16, value 17.
    QTest::newRow("across the start")
        << QByteArrayList{record('2', 0x387FF0, counting)} << 16 << 0 << "" << 0 << 17;
    // Of 0x38BFF0 to 0x38C00F only 16 bytes land inside, and offset 0x3FFF holds index 15, value
    // 16.
    QTest::newRow("across the end")
        << QByteArrayList{record('2', 0x38BFF0, counting)} << 16 << 0 << "" << 0x3FFF << 16;
    // These records end right before and start right after the window, so nothing counts and
    // unfilled bytes read as 0.
    QTest::newRow("beside the window")
        << QByteArrayList{record('2', 0x387FE0, counting), record('2', 0x38C000, counting)} << 0
        << 0 << "" << 0 << 0;
    // The address plus 32 runs past 2^32, yet this gives no fault and no window bytes.
    QTest::newRow("S3 far above") << QByteArrayList{record('3', 0xFFFFFFF0, counting)} << 0 << 0
                                  << "" << 0 << 0;
    // The 16 overlapping bytes each count as a fault, 48 distinct bytes are loaded, and offset
    // 0x10 keeps the first record's value 17.
    QTest::newRow("loaded twice") << QByteArrayList{record('2', 0x388000, counting),
                                                    record('2', 0x388010, counting)}
                                  << 48 << 16 << "line 2: address 388010 loaded twice" << 0x10
                                  << 17;
    // Character positions count from 1 at the S, and a bad line gives one fault only, with no
    // checksum fault added.
    QTest::newRow("address not hexadecimal") << QByteArrayList{"S20538Z000AA00"} << 0 << 1
                                             << "line 1: character 7 is not hexadecimal" << 0 << 0;
    QTest::newRow("data not hexadecimal") << QByteArrayList{"S205388000ZZ00"} << 0 << 1
                                          << "line 1: character 11 is not hexadecimal" << 0 << 0;
}

void TestSRecord::windowCheck() {
    QFETCH(QByteArrayList, lines);
    QFETCH(int, windowBytes);
    QFETCH(int, faults);
    QFETCH(QString, firstFault);
    QFETCH(int, at);
    QFETCH(int, byte);
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.sx");
    // Lines end in CRLF, including the last one.
    QVERIFY(testdata::writeFile(path, lines.join("\r\n") + "\r\n"));
    // The 1 selects bank 1, window 0x388000 to 0x38BFFF.
    const FirmwareCheck check = CheckFirmwareFile(path, 1);
    QCOMPARE(check.windowBytes, windowBytes);
    QCOMPARE(check.faults, faults);
    QCOMPARE(check.faultTexts.value(0), firstFault);
    QCOMPARE(int(check.window.byte(std::size_t(at))), byte);
}

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestSRecord)
#include "test_srecord.moc"
