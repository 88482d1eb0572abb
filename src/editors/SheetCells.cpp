/*
 * Gathers the cells of a sheet as a reader finds them, refuses a sheet whose extent passes the
 * cell bound, and lays the kept cells out as records that the workbook from MakeSheetsWorkbook
 * hands out by sheet index. SheetGrid::put widens the extent and tests the bound on each cell;
 * cells() then drops row 0 as the headings and fills in the rest.
 */
#include "editors/SheetCells.h"

#include <algorithm>

namespace {

class SheetsWorkbook : public Workbook {
public:
    explicit SheetsWorkbook(QList<SheetCells> sheets) : sheets_(std::move(sheets)) {}

    QStringList sheetNames() const override {
        QStringList names;
        for (const SheetCells& s : sheets_)
            names << s.name;
        return names;
    }

    // Sheet indices count from 0 but the message counts from 1, so index 2 of a two-sheet book
    // reads "no sheet 3". A sheet that failed to read yields its own error.
    Result<std::vector<QStringList>> records(int sheet) override {
        if (sheet < 0 || sheet >= sheets_.size())
            return Fail(QStringLiteral("The workbook has no sheet %1.").arg(sheet + 1));
        const SheetCells& s = sheets_[sheet];
        if (!s.error.isEmpty())
            return Fail(s.error);
        return std::vector<QStringList>(s.records.begin(), s.records.end());
    }

private:
    QList<SheetCells> sheets_;
};

} // namespace

bool SheetTooLarge(qint64 rows, qint64 columns, qint64 maxCells) {
    // The row and column tests come first, so the product is taken only when neither factor
    // exceeds maxCells. For example, 2000 rows of 600 columns are 1 200 000 cells, which is over
    // the default 1 048 576.
    return rows > maxCells || columns > maxCells || rows * columns > maxCells;
}

QString SheetTooLargeMessage(const QString& name) {
    return QStringLiteral("The sheet \"%1\" is too large to import.").arg(name);
}

void SheetGrid::put(qint64 row, qint64 column, QString text) {
    // Once the bound is passed, later cells are dropped. The cell that passed it is not stored
    // either, and cells() then reports only the failure.
    if (row < 0 || column < 0 || tooLarge_)
        return;
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
    tooLarge_ = SheetTooLarge(rows_, columns_);
    if (!tooLarge_)
        cells_[{row, column}] = std::move(text);
}

const QString* SheetGrid::find(qint64 row, qint64 column) const {
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : &it->second;
}

SheetCells SheetGrid::cells() const {
    SheetCells out{name_, {}, {}};
    if (tooLarge_) {
        out.error = SheetTooLargeMessage(name_);
        return out;
    }
    // Row 0 is the heading row. With rows_ of 3 and columns_ of 2, this makes two records of two
    // empty texts, which the stored cells of rows 1 and 2 then fill.
    for (qint64 r = 1; r < rows_; ++r)
        out.records.append(QStringList(columns_, QString()));
    for (const auto& [at, text] : cells_)
        if (at.first > 0)
            out.records[at.first - 1][at.second] = text;
    return out;
}

std::unique_ptr<Workbook> MakeSheetsWorkbook(QList<SheetCells> sheets) {
    return std::make_unique<SheetsWorkbook>(std::move(sheets));
}

void PadToSheetWidth(QList<QStringList>& rows) {
    qsizetype width = 0;
    for (const QStringList& row : rows)
        width = std::max(width, row.size());
    for (QStringList& row : rows)
        while (row.size() < width)
            row.append(QString());
}
