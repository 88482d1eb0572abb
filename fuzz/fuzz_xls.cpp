// The .xls reader behind the editors' import, in a reader's child as the import runs it: any
// bytes read as sheets or are refused, and every record of a sheet is as wide as its sheet.
#include "ReusedChild.h"

#include "editors/XlsWorkbook.h"

#include <iconv.h>

namespace {

// Sheets beyond this many cells are refused as too large, as the import refuses those beyond
// its own limit. Below the import's million: once the corpus held sheets claiming a million
// cells, each took 0.5 to 1 s under the sanitizers to read, send and decode: side by side on
// one such corpus, 88 inputs a second with the import's limit and 1182 with this one. Tables
// imported in the field are far smaller than this; the full limit is run by the workbook tests.
constexpr qint64 kFuzzMaxCells = 4096;

// Runs in the child: FreeXL opens files by name.
Result<QList<SheetCells>> readXls(const QByteArray& input) {
    const QString path = fuzz::writeScratch(QStringLiteral("book.xls"),
                                            reinterpret_cast<const uint8_t*>(input.constData()),
                                            std::size_t(input.size()));
    return ReadXlsSheets(path, QStringLiteral("not a workbook"), kFuzzMaxCells);
}

fuzz::ReusedChild& child() {
    static fuzz::ReusedChild reused(readXls);
    return reused;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // FreeXL converts text through iconv, whose converters are shared objects loaded at first
    // use: loaded here, before the host is forked, every child has them instead of loading its
    // own. Other code pages still load in the child.
    // Kept where the leak check sees them.
    static const iconv_t converters[] = {iconv_open("UTF-8", "UTF-16LE"),
                                         iconv_open("UTF-8", "CP1252")};
    (void)converters;
    child().start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const std::optional<QByteArray> answer =
            child().answer(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        fuzz::checkAnswer(*answer);
    return 0;
}
