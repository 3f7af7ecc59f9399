#pragma once
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "nontax/ExportList.h"
#include "platform/db/Money.h"
#include "platform/files/Replacing.h"

// The package of non-tax bills that the office uploads to the non-tax
// revenue system: the bills as XML (UTF-8 with its byte-order mark, CR LF
// line ends), that file as one line of Base64, packed as the only entry
// "N.b64" of the archive "N.zip". The other side reads the bytes as they
// stand, so every byte here is fixed.
namespace nontax {

// One row of the export list, as the bills read it.
struct BillRow {
    QString billNo;      // 票号 (student cash)
    QString idnum;       // 身份证号
    QString name;        // 姓名
    QString payMode;     // 缴款方式名称
    QString payInMethod; // 收缴方式名称
    QVariant date;       // 票据日期: a date, a date and time, or NULL
    QString account;     // 缴款人账户
    QString bank;        // 缴款人开户银行
    QString itemCode;    // 项目编号
    db::Money quantity;  // 数量, in hundredths
    db::Money amount;    // 金额
    QString className;   // 班级名称
};

}  // namespace nontax
Q_DECLARE_TYPEINFO(nontax::BillRow, Q_RELOCATABLE_TYPE);
namespace nontax {

// What every bill of one export shares.
struct BillSettings {
    ExportSource source = ExportSource::Bank;
    ExportKind kind = ExportKind::Students;
    QString agencyCode = {};    // 执收单位编码
    QString regionCode = {};    // 行政区划编码
    QString namespaceUri = {};  // the non-tax bill namespace
    QString paymentMode = {};   // "1" cash, "2" transfer
    QString bankBox = {};       // the bank of bank and loan bills
};

// The bill file. A payer's adjacent rows (by ID number, by name for other
// payers) make one bill of at most three items, a fourth row opening the
// next bill; a bill's amount is the sum of its items. bills receives their
// number; tick runs once per row. Throws db::DbError naming the payer when a bill number or an item
// code holds a character outside ASCII.
QByteArray BillXml(const QList<BillRow>& rows, const BillSettings& settings, int* bills = nullptr,
                   const std::function<void()>& tick = {});
// The same from rows that next gives one at a time (false after the last),
// in pieces: drain receives the bytes written since the last piece whenever
// they pass 64 KB, and the rest at the end.
using NextBillRow = std::function<bool(BillRow& row)>;
void WriteBillXml(const NextBillRow& next, const BillSettings& settings, const std::function<void(const QByteArray&)>& drain,
                  int* bills = nullptr, const std::function<void()>& tick = {});

// The value forms of the bill file: an amount with two decimals ("4000.00",
// "-5.00"); a quantity with one decimal, to three significant digits below
// 1000 ("1.0", "2.5", "123.0"); a date "yyyy-MM-dd", with a time of day
// "yyyy-MM-ddThh:mm:ss.zzzZ", NULL "1899-12-30".
QString BillAmount(db::Money amount);
QString BillQuantity(db::Money quantity);
QString BillDate(const QVariant& value);

// A name with its last extension replaced ("d.1/N.xml" gives "d.1/N.b64").
QString WithExtension(const QString& path, const QString& extension);

// The Base64 of the bill file as it goes into the package.
QByteArray PackageBase64(const QByteArray& xml);

// The entry's name, in the office's code page and in UTF-8, the names under
// which an archive may hold the Base64 file of path "…/P.zip".
QList<QByteArray> PackageEntryNames(const QString& zipPath);

// Writes the Base64 of the bill file as the entry "N.b64" of the archive
// zipPath (deflate level 6) into a temporary file beside it, keeping the
// other entries of an archive already there, and puts it in the archive's
// place in one step. Until Keep or Undo the earlier archive is kept aside:
// Undo puts it back (or removes the new one), Keep lets it go. The object's
// end without Keep undoes.
class PackageFile {
public:
    explicit PackageFile(QString zipPath) : path_(std::move(zipPath)), earlier_(path_) {}
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Append, Pack and Place.
    void Write(const QByteArray& xml);
    // The bill file's next bytes, kept as Base64 in a temporary file beside
    // the archive.
    void Append(const QByteArray& xml);
    // The new archive, complete in its temporary file. Touches nothing but
    // the files of this object, so it may run on another thread while the
    // caller works on (nothing else may use the object meanwhile).
    void Pack();
    // The packed archive takes the archive's name.
    void Place();
    void Undo();
    void Keep();

private:
    static void Drop(QString& file);
    QString Spare() const;
    void DropBase64();
    void WriteBase64(const QByteArray& text);

    QString path_;
    std::unique_ptr<QFile> base64_;  // the Base64 so far
    QByteArray carry_;               // the bytes after the last whole group of three
    files::Replacing earlier_;       // the earlier archive, kept aside
    QString packed_;                 // the new archive packed and not yet placed
};

// The batch number of a bank export: the year followed by the next eight-
// digit serial after the largest number of that year (empty when none).
// Throws db::DbError past the last serial of a year.
QString NextBatchNo(const QString& largest, const QString& year);

// The lenient decoding of a Base64 file: groups of four characters, each
// decoded on its own up to its first "="; one to three characters after the
// last whole group are left out. Decodes some hundreds of MB a second.
QByteArray DecodeBase64Groups(const QByteArray& text);

}  // namespace nontax
