/*
 * Builds the shared data for the withholding tests. S derives each fixture student from its
 * number, and AddStudents writes register and ledger rows for those students through the test
 * database connection. The other functions assemble bank files as lists of QVariant rows, and
 * SaveBook writes one such list to a one-sheet workbook, skipping invalid cells.
 */
#include "BankFixture.h"

#include <QTime>

#include "platform/xls/Workbook.h"
#include "platform/xls/XlsWriter.h"

namespace bankfixture {

Student S(int n) {
    // names is indexed by n directly, so entry 0 goes unused and the students run from 1 to 6.
    static const QString names[] = {"", "张一", "王二", "李三", "赵四", "钱五", "孙六"};
    // The ID pads n to three digits and the card to two, so S(5) gives ID 11010120000101005X and
    // card 6222000000000005.
    return {QStringLiteral("11010120000101%1X").arg(n, 3, 10, QChar('0')), names[n],
            QStringLiteral("62220000000000%1").arg(n, 2, 10, QChar('0'))};
}

void AddStudents(testsupport::TestDb& t) {
    auto reg = [&](const QString& id, const QString& name, const QString& card, const QString& level) {
        t.conn().Exec("INSERT INTO student (idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, ?)",
                      {id, name, card, level});
    };
    auto ledger = [&](const QString& year, const QString& id, const QString& name, const QString& card,
                      const QString& level) {
        t.conn().Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname, admissiondate, "
                      "departno, departname, professionno, professionname, classno, classname) "
                      "VALUES (?, ?, ?, ?, ?, '2024', '01', '计算机系', 'P01', '软件技术', '0101', '计算1班')",
                      {year, id, name, card, level});
    };
    for (int n = 1; n <= 3; ++n) {
        // Student 3 is the only one in 大学专科, and its ledger row falls in year 2025 while students
        // 1 and 2 get 2026.
        const QString level = n == 3 ? QStringLiteral("大学专科") : QStringLiteral("大学本科");
        reg(S(n).id, S(n).name, S(n).card, level);
        ledger(n == 3 ? "2025" : "2026", S(n).id, S(n).name, S(n).card, level);
    }
    reg(S(4).id, S(4).name, S(4).card, "大学本科");
    // Students 5 and 6 share kSharedCard but each appears in only one table, so the card maps to
    // two ID numbers.
    reg(S(5).id, S(5).name, kSharedCard, "大学本科");
    ledger("2026", S(6).id, S(6).name, kSharedCard, "大学本科");
}

void SaveBook(const QList<QVariantList>& rows, const QString& path) {
    xls::Workbook book;
    xls::Sheet& s = book.AddSheet("Sheet1");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // An invalid QVariant leaves the cell absent rather than empty text.
            if (!v.isValid()) continue;
            switch (v.typeId()) {
            case QMetaType::QString: s.SetText(r, c, v.toString()); break;
            case QMetaType::QDate:
                // Dates become day counts from 1899-12-30, so 1900-01-01 is stored as 2.
                s.SetNumber(r, c, double(QDate(1899, 12, 30).daysTo(v.toDate())));
                s.SetNumberFormat(xls::Range::Cell(r, c), "yyyy-mm-dd");
                break;
            case QMetaType::QTime:
                // A time becomes a fraction of a day, so 12:00:00 gives 43200000 / 86400000 = 0.5.
                s.SetNumber(r, c, v.toTime().msecsSinceStartOfDay() / 86400000.0);
                s.SetNumberFormat(xls::Range::Cell(r, c), "hh:mm:ss");
                break;
            default: s.SetNumber(r, c, v.toDouble());
            }
        }
    xls::SaveWorkbook(book, path);
}

QVariantList BatchRow(int serial, const QString& card, const QString& name, const QVariant& amount,
                      const QString& memo, const QString& result) {
    return {double(serial), card, name, amount, memo, result};
}

QList<QVariantList> BatchHeading() {
    return {{QStringLiteral("网上银行批量代扣结果")},
            {"序号", "账号", "户名", "交易金额", "用途", "处理结果"}};
}

QList<QVariantList> StatementHead() {
    QList<QVariantList> rows = {{QStringLiteral("中国建设银行")},
                                {QStringLiteral("账户明细")},
                                {QStringLiteral("账号：53001234")}};
    while (rows.size() < 8) rows << QVariantList{QStringLiteral("—")};
    rows << QVariantList{"交易时间(日期)", "时间", "凭证种类", "凭证号", "借方发生额", "贷方发生额", "余额", "币种",
                         "对方户名", "对方账号"};
    return rows;
}

QVariantList StatementRow(const QVariant& date, const QVariant& time, const QVariant& credit, const QString& name,
                          const QString& card) {
    // An invalid credit marks a debit line, which gets debit 100.0 and an empty credit cell; the
    // balance is always 9999.
    return {date, time, QVariant(), QVariant(), credit.isValid() ? QVariant() : QVariant(100.0), credit,
            QVariant(9999.0), "人民币", name, card};
}

}  // namespace bankfixture
