#include "bank/KfxxFile.h"

#include <QFileInfo>
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/ui/ProgressBar.h"
#include "platform/xls/XlsWriter.h"

namespace {

enum { kCard = 4, kName = 5, kOwed = 7, kIdNumber = 8 };

}  // namespace

QString DeductionListSheetName(const QString& path) {
    QString name = QFileInfo(path).completeBaseName();
    for (QChar c : QStringLiteral("[]:*?/\\")) name.replace(c, QLatin1Char('_'));
    name = name.left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

xls::Workbook DeductionListWorkbook(const db::DataSet& list, bool withIdNumbers, const QString& sheetName) {
    xls::Workbook book;
    xls::Sheet& sheet = book.AddSheet(sheetName);
    if (list.RecordCount() > xls::kMaxRows)
        throw xls::XlsError(QStringLiteral("名单有%1行，超出Excel 97-2003文件的上限（%2行），不能输出。")
                                .arg(list.RecordCount())
                                .arg(xls::kMaxRows));
    sheet.SetFont(xls::Range::All(), xls::Font{QStringLiteral("MS Sans Serif"), 10, false});
    sheet.SetNumberFormat(xls::Range::All(), QStringLiteral("General"));
    const bool hasIdNumbers = withIdNumbers && list.FieldCount() > kIdNumber;
    for (int r = 0; r < list.RecordCount(); ++r) {
        const QVariant card = list.Value(r, kCard);
        if (!card.isNull()) sheet.SetText(r, 0, card.toString());
        const QVariant name = list.Value(r, kName);
        if (!name.isNull()) sheet.SetText(r, 1, name.toString());
        const QVariant owed = list.Value(r, kOwed);
        if (!owed.isNull()) sheet.SetNumber(r, 2, db::Money::FromVariant(owed).ToDouble());
        if (!hasIdNumbers) continue;
        const QVariant idnum = list.Value(r, kIdNumber);
        if (!idnum.isNull()) sheet.SetText(r, 3, idnum.toString());
    }
    return book;
}

void SaveDeductionList(const db::DataSet& list, const QString& path, bool withIdNumbers, QWidget* statusBar) {
    std::unique_ptr<ui::ProgressBar> bar;
    auto step = [&](int steps) {
        if (!bar) return;
        bar->setValue(bar->value() + steps);
        bar->repaint();
    };
    if (statusBar) {
        bar = std::make_unique<ui::ProgressBar>(statusBar);
        bar->setGeometry(2, 2, 800, 16);
        bar->setRange(0, 14);
        bar->show();
    }
    step(2);
    const xls::Workbook book = DeductionListWorkbook(list, withIdNumbers, DeductionListSheetName(path));
    step(8);
    xls::SaveDualWorkbook(book, path);
    step(4);
}
