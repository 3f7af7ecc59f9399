#include "nontax/BillExport.h"

#include <QSqlQuery>
#include <future>

#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"

namespace nontax {
namespace {

// The log's columns: those of the list.
const char* const kLogColumns =
    "ids, Educationname, nontaxbillid, checkno, admissiondate, departno, departname, professionno, professionname, "
    "classno, classname, paydate, schoolyear, idnum, code, stuname, bankno, bankname, Paymodename, Payinmetname, "
    "accountnum, pcode, nums, amoneys, amoneys1, amoneys2";

}  // namespace

BillCodes ReadBillCodes(db::Connection& c) {
    BillCodes codes;
    QSqlQuery rows = c.Exec(QStringLiteral("SELECT xmname, xmcode FROM ucode ORDER BY xmname%1, xid")
                                .arg(db::CodePointOrder(c.backend())));
    while (rows.next()) {
        const QString name = ui::Trimmed(rows.value(0).toString());
        const QString value = ui::Trimmed(rows.value(1).toString());
        if (name == QStringLiteral("执收单位编码")) codes.agencyCode = value;
        else if (name == QStringLiteral("行政区划编码")) codes.regionCode = value;
        else if (name == QStringLiteral("非税票据命名空间")) codes.namespaceUri = value;
    }
    return codes;
}

BillRowReader::BillRowReader(db::Connection& c, ExportSource source, ExportKind kind) : rows_(nullptr, &c) {
    OpenExportListInNameOrder(c, source, kind, rows_);
    for (const char* title : {"票号", "身份证号", "姓名", "缴款方式名称", "收缴方式名称", "票据日期", "缴款人账户",
                              "缴款人开户银行", "项目编号", "数量", "金额", "班级名称"})
        columns_.push_back(rows_.FieldIndex(QString::fromUtf8(title)));
}

bool BillRowReader::Next(BillRow& row) {
    if (next_ >= rows_.RecordCount()) return false;
    const int r = next_++;
    auto value = [&](int n) { return columns_[n] < 0 ? QVariant() : rows_.Value(r, columns_[n]); };
    auto text = [&](int n) { return columns_[n] < 0 ? QString() : db::CellText(rows_, r, columns_[n]); };
    // the columns of a few values over the whole list, each made once
    auto repeated = [&](int n) { return columns_[n] < 0 ? QString() : repeated_.Of(rows_, r, columns_[n]); };
    row = BillRow{text(0),
                  text(1),
                  text(2),
                  repeated(3),
                  repeated(4),
                  value(5),
                  text(6),
                  repeated(7),
                  repeated(8),
                  db::Money::FromVariant(value(9)),
                  db::Money::FromVariant(value(10)),
                  repeated(11)};
    return true;
}

QString TakeBatchNo(db::Connection& c, const QString& year) {
    db::LockTable(c, QStringLiteral("lntaxlncome"));
    // the year's series: twelve digits 0 to 9 from Y00000000 to Y99999999
    // ("2026００００００９９" and "2026000000a1" are out of it), which compare
    // alike under any collation: the index of the batch numbers serves it
    const QString largest =
        c.Scalar("SELECT MAX(batno) FROM lntaxlncome WHERE batno >= ? AND batno <= ? AND " + db::Digits("batno", 12),
                 {year + QStringLiteral("00000000"), year + QStringLiteral("99999999")})
            .toString();
    return NextBatchNo(largest, year);
}

int ExportBills(db::Connection& c, const BillSettings& settings, const QString& batchYear, PackageFile& file,
                const std::function<void()>& tick) {
    BillRowReader rows(c, settings.source, settings.kind);
    int bills = 0;
    WriteBillXml([&](BillRow& row) { return rows.Next(row); }, settings,
                 [&](const QByteArray& part) { file.Append(part); }, &bills, tick);
    // the archive is packed while the rows are marked and logged; a failure
    // of either waits for the other (the future's end) and leaves nothing
    std::future<void> packed = std::async(std::launch::async, [&] { file.Pack(); });
    const bool bank = settings.source == ExportSource::Bank && settings.kind == ExportKind::Students;
    const QString batchNo = bank ? TakeBatchNo(c, batchYear) : QString();
    MarkListExported(c, batchNo);
    // new rows alone, the table held (TakeBatchNo): no other writer's row is met
    if (bank)
        c.Exec(QStringLiteral("INSERT INTO lntaxlncome (%1, batno, dcmark) SELECT %1, ?, dcmark FROM ntaxlncome")
                   .arg(QString::fromLatin1(kLogColumns)),
               {batchNo});
    packed.get();
    file.Place();
    return bills;
}

}  // namespace nontax
