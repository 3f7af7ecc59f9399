/*
 * Writes the bank's list file: WriteBankList names the sheet from the path, builds the one-sheet
 * workbook and saves it, and advances a status-bar progress bar between the steps. Progress owns
 * its bar through a unique_ptr, so the bar goes away when WriteBankList returns or throws. With no
 * status bar, nothing is drawn.
 */
#include "common/BankList.h"

#include <QFileInfo>
#include <memory>

#include "platform/ui/Messages.h"
#include "platform/ui/ProgressBar.h"
#include "platform/xls/XlsWriter.h"

namespace {

// The bar at the left of the status bar, removed when the list is done or
// has failed.
class Progress {
public:
    explicit Progress(QWidget* statusBar) {
        if (!statusBar) return;
        bar_ = std::make_unique<ui::ProgressBar>(statusBar);
        bar_->setGeometry(2, 2, 800, 16);
        // Fourteen steps, the 2 + 8 + 4 that WriteBankList takes, fill the bar exactly.
        bar_->setRange(0, 14);
        bar_->SetStep(1);
        bar_->show();
    }
    void Step(int steps) {
        if (!bar_) return;
        for (int i = 0; i < steps; ++i) bar_->StepIt();
        bar_->repaint();
    }

private:
    std::unique_ptr<ui::ProgressBar> bar_;
};

}  // namespace

QString BankListSheetName(const QString& path) {
    // The name is cut to 31 before the replacement, which swaps one character for one, so the
    // length stays within 31.
    QString name = QFileInfo(path).completeBaseName().left(31);
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

xls::Workbook BankListWorkbook(const QString& sheetName, const QList<BankListRow>& rows, bool withId) {
    // This is checked before any cell is written, so an oversized list builds nothing.
    if (rows.size() > xls::kMaxRows)
        throw xls::XlsError(QStringLiteral("名单有%1行，超出Excel 97-2003文件的上限（%2行），不能输出。")
                                .arg(rows.size())
                                .arg(xls::kMaxRows));
    xls::Workbook book;
    xls::Sheet& sheet = book.AddSheet(sheetName);
    sheet.SetFont(xls::Range::All(), xls::Font{QStringLiteral("MS Sans Serif"), 10, false});
    sheet.SetNumberFormat(xls::Range::All(), QStringLiteral("General"));
    for (int r = 0; r < rows.size(); ++r) {
        const BankListRow& row = rows[r];
        // Empty texts leave their cells absent rather than writing empty text cells; the amount is
        // always written.
        if (!row.card.isEmpty()) sheet.SetText(r, 0, row.card);
        if (!row.name.isEmpty()) sheet.SetText(r, 1, row.name);
        sheet.SetNumber(r, 2, row.amount.ToDouble());
        if (withId && !row.id.isEmpty()) sheet.SetText(r, 3, row.id);
    }
    return book;
}

void WriteBankList(const QString& path, const QList<BankListRow>& rows, bool withId, QWidget* statusBar) {
    Progress progress(statusBar);
    progress.Step(2);
    const xls::Workbook book = BankListWorkbook(BankListSheetName(path), rows, withId);
    progress.Step(8);
    xls::SaveDualWorkbook(book, path);
    progress.Step(4);
}

void TellBankListWritten() {
    ui::Message(QStringLiteral("EXCEL文档输出完成。"), QStringLiteral("输出EXCEL文档"), ui::Icon::Information,
                ui::Buttons::Ok, nullptr);
}
