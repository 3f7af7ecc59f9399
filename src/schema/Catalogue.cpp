/*
 * Holds the field catalogue of the fee database's tables: each table is a named list of Fields
 * built from small makers for key, text, code-name, amount, date and flag columns, with shared
 * blocks such as the student fields. Tables() builds the list once, and Catalogue and AllTables
 * search it. Each Field gives its SQL definition, grid width and display format, and Table turns
 * its fields into CREATE TABLE text and checks values against column widths counted in characters.
 * Withholding tables and their two bank staging tables are built from a FeeItem; only the
 * withholding tables are in the catalogue.
 */
#include "schema/Catalogue.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "platform/db/DbError.h"
#include "schema/Withholding.h"

namespace schema {
namespace {

// Key columns carry only their name and kind: width 0, no caption, no constraint.
Field Key(const QString& column) { return {column, Kind::Key}; }
Field Text(const QString& column, int width, const QString& caption, const QString& title = {}) {
    return {column, Kind::Text, width, caption, title};
}
Field CodeName(const QString& column, int width, const QString& caption, const QString& title = {}) {
    return {column, Kind::CodeName, width, caption, title};
}
// Every amount made here is NOT NULL DEFAULT 0, so a new row starts each amount at 0.
Field Amount(const QString& column, const QString& caption, const QString& title = {}) {
    return {column, Kind::Amount, 0, caption, title, QStringLiteral("NOT NULL DEFAULT 0")};
}
Field Date(const QString& column, const QString& caption) { return {column, Kind::Date, 0, caption}; }
// Flags always default to 0; notNull also forbids NULL, as bz2 to bz6 of the ledger have and
// loanbz has not.
Field Flag(const QString& column, const QString& caption, bool notNull = false) {
    return {column, Kind::Flag, 0, caption, {}, notNull ? QStringLiteral("NOT NULL DEFAULT 0") : QStringLiteral("DEFAULT 0")};
}
// A code-table key: required and unique.
Field Unique(Field f) {
    // Replaces any constraint the field had, so a Unique text column is NOT NULL UNIQUE and
    // nothing else.
    f.constraint = QStringLiteral("NOT NULL UNIQUE");
    return f;
}

// The identity and study data a register row holds and a ledger row copies.
QList<Field> StudentFields() {
    // The same definitions go into the register, the ledger, the aid list and the withholding
    // tables, so a column shared among them has one width and caption.
    return {Text("idnum", 18, "身份证号"),
            Text("stuname", 60, "学生姓名", "姓名"),
            Text("stutestno", 30, "考生号"),
            Text("stuno", 30, "学号"),
            Text("gender", 4, "性别"),
            Text("bankno", 40, "银行卡号"),
            CodeName("Educationname", 30, "学历层次"),
            CodeName("sclassname", 30, "学生类别"),
            CodeName("state", 20, "学习状态"),
            Text("admissiondate", 10, "级次", "入学级次"),
            CodeName("departno", 10, "部系编号", "部系号"),
            CodeName("departname", 60, "部系名称"),
            CodeName("professionno", 20, "专业编号", "专业号"),
            CodeName("professionname", 60, "专业名称"),
            CodeName("classno", 30, "班级编号", "班级号"),
            CodeName("classname", 60, "班级名称")};
}

QList<Field> Register() {
    // The register is the student fields between the key xid and the graduation flag; student and
    // zstudent both use it.
    return QList<Field>{Key("xid")} + StudentFields() + QList<Field>{Flag("gradmark", "毕业标志")};
}

QList<Field> Ledger() {
    // A ledger row is keyed by idno and carries its fee year before the copied student fields.
    QList<Field> f = {Key("idno"), Text("schoolyear", 4, "收费年份")};
    f += StudentFields();
    // Each of the four fee items has a standard, a paid amount, a loan and a refund, in that
    // order, all NOT NULL DEFAULT 0.
    f += {Amount("tuitionstandard", "学费标准"),       Amount("tuition", "已缴学费"),
          Amount("tloan", "学费贷款"),                 Amount("r_tuition", "退学费"),
          Amount("accommodationstandard", "住宿费标准"), Amount("accommodation", "已缴住宿费"),
          Amount("aloan", "住宿费贷款"),               Amount("r_accommodation", "退住宿费"),
          Amount("bookfeestandard", "教材费标准"),     Amount("bookfee", "已缴教材费"),
          Amount("bloan", "教材费贷款"),               Amount("r_bookfee", "退教材费"),
          Amount("Mitrainingstandard", "军训费标准"),  Amount("Mitraining", "已缴军训费"),
          Amount("mloan", "军训费贷款"),               Amount("r_Mitraining", "退军训费"),
          Amount("loan", "贷款"),                      Amount("cloan", "贷款冲抵"),
          Amount("refund1", "退费一"),                 Amount("refund", "退费"),
          Text("remark", 200, "备注"),                 Date("paydate", "缴费日期"),
          Flag("loanbz", "贷款标志"),                  Flag("gradmark", "毕业标志"),
          Flag("bz2", "标志2", true),                  Flag("bz4", "标志4", true),
          Flag("bz5", "标志5", true),                  Flag("bz6", "标志6", true)};
    return f;
}

// The cash desk's vouchers: payer, date, fee year and up to three lines, each
// an amount with its item code, quantity and form line. Quantities and line
// numbers are whole numbers, typed as the flags. idnum has no default: the
// posting tells a voucher without ID (NULL) from an empty one.
QList<Field> CashVoucher() {
    // Quantities and line numbers use the not-null flag maker: INTEGER NOT NULL DEFAULT 0.
    auto whole = [](const QString& column, const QString& caption) { return Flag(column, caption, true); };
    return {Key("idno"),
            Text("educationname", 30, "学历层次"),
            Text("fcode", 1, "票据类型"),
            Text("mocode", 1, "缴款方式"),
            Text("schoolyear", 4, "收费年份"),
            Text("idnum", 18, "身份证号"),
            Text("stutestno", 30, "考生号"),
            Text("stuno", 30, "学号"),
            Text("bankno", 40, "银行账号"),
            Text("bank", 60, "开户银行"),
            Text("stuname", 60, "缴款人"),
            Date("duedate", "开票日期"),
            Text("nontaxbillid", 30, "票据编号"),
            Amount("tuition", "学费"),
            Amount("accommodation", "住宿费"),
            Amount("bookfee", "教材费"),
            Amount("Mitraining", "其它费"),
            Amount("sums", "合计金额"),
            whole("nums1", "数量一"),
            whole("nums2", "数量二"),
            whole("nums3", "数量三"),
            Text("tcode", 30, "学费项目编码"),
            Text("acode", 30, "住宿费项目编码"),
            Text("bcode", 30, "教材费项目编码"),
            Text("mcode", 30, "其它费项目编码"),
            whole("row1", "行一"),
            whole("row2", "行二"),
            whole("row3", "行三"),
            Flag("rmark", "记账标志", true),
            Flag("emark", "标志", true),
            Flag("dcmark1", "导出标志一", true),
            Flag("dcmark2", "导出标志二", true),
            Flag("dcmark3", "导出标志三", true)};
}

// The aid list: one row per student, aid year and term. Its student columns
// are a copy of the ledger row the student was listed from.
QList<Field> AwardHelp() {
    const QList<Field> student = StudentFields();
    auto copied = [&](const QString& column) {
        // Takes the definition from StudentFields by column name, so the aid list's copies keep
        // the register's widths, captions and titles.
        return *std::find_if(student.cbegin(), student.cend(), [&](const Field& s) { return s.column == column; });
    };
    QList<Field> f = {Key("xid")};
    // The aid list's column order differs from StudentFields': these four first, then the fee
    // year, then the study columns.
    for (const char* c : {"idnum", "stuno", "stuname", "admissiondate"}) f << copied(c);
    f << Text("schoolyear", 4, "奖助学金年份", "享受年份");
    for (const char* c : {"Educationname", "sclassname", "bankno", "professionno", "professionname", "departno",
                          "departname", "classno", "classname"})
        f << copied(c);
    f += {Text("term", 10, "学期"),
          copied("stutestno"),
          Amount("GAward", "国家奖学金"),
          Amount("GLAward", "国家励志奖学金"),
          Amount("GHelp", "国家助学金"),
          Amount("TempSub", "临时生活补贴"),
          Amount("QHelp", "勤工助学"),
          Amount("Donor", "社会捐助"),
          Amount("Other", "其它"),
          Amount("qtuition", "欠学费"),
          Amount("qaccommodation", "欠住宿费"),
          Amount("qbookfee", "欠教材费"),
          Amount("qmitraining", "欠军训费"),
          Flag("qfmark", "欠费标志", true)};
    // Seven export flags, dcmark1 to dcmark7, each INTEGER NOT NULL DEFAULT 0.
    for (int kind = 1; kind <= 7; ++kind)
        f << Flag(QStringLiteral("dcmark%1").arg(kind), QStringLiteral("导出标志%1").arg(kind), true);
    return f;
}

// Withholding: the bank's money per fee item, and the staging tables of the
// two bank imports.
QList<Field> WithholdingStudentFields() {
    // Keeps the study columns only, in StudentFields' order rather than this list's: no identity,
    // bank or state columns.
    static const QStringList names = {"Educationname", "admissiondate", "departno", "departname",
                                      "professionno",  "professionname", "classno", "classname"};
    QList<Field> f;
    for (const Field& field : StudentFields())
        if (names.contains(field.column)) f << field;
    return f;
}

QList<Table> WithholdingTables() {
    QList<Table> tables;
    // One withholding table per fee item, in FeeItems' order.
    for (const FeeItem& item : FeeItems()) tables << WithholdingTable(item);
    return tables;
}

// The posted lines of payers who are not students, one per line of a voucher.
QList<Field> OtherPayerLine() {
    return {Key("idno"),
            Text("mocode", 1, "缴款方式"),
            Text("schoolyear", 4, "收费年份"),
            Date("duedate", "开票日期"),
            Text("bankno", 40, "银行账号"),
            Text("bank", 60, "开户银行"),
            Text("name", 60, "缴款人"),
            Text("pcode", 30, "收费项目编号"),
            Flag("nums", "数量", true),
            Amount("moneys", "金额"),
            Flag("rmark", "记账标志", true),
            Flag("emark", "标志", true),
            Flag("dcmark", "导出标志", true)};
}

// The lender's loan transfers of a loan year, one row per line of its list.
// Arrears, refund and loan stay NULL while the student has no ledger row of
// the year.
QList<Field> Loans() {
    // Built without Amount's NOT NULL DEFAULT 0, so these three columns take NULL.
    auto open = [](const QString& column, const QString& caption) {
        return Field{column, Kind::Amount, 0, caption};
    };
    return {Key("xid"),
            Text("type", 1, "类型"),
            Text("schoolyear", 4, "贷款年份"),
            Text("idnum", 18, "身份证号"),
            Text("stuname", 60, "学生姓名", "姓名"),
            Amount("studentloan", "贷款金额"),
            Flag("rmark", "记账标志", true),
            Text("stuno", 30, "学号"),
            Text("bankno", 40, "银行卡号"),
            Text("stutestno", 30, "考生号"),
            CodeName("departno", 10, "部系编号", "部系号"),
            CodeName("professionno", 20, "专业编号", "专业号"),
            CodeName("classno", 30, "班级编号", "班级号"),
            open("Arrears", "累计欠费"),
            open("refund", "应返还贷款金额"),
            open("loan", "应记账贷款金额")};
}

// The refund voucher lines: a voucher's number, its line and the head
// values every line of it carries.
Table RefundVouchers() {
    return {"re_receipts",
            {Key("idno"),
             {"snum", Kind::Text, 10, "单据编号", {}, "NOT NULL"},
             {"srows", Kind::Flag, 0, "行号", {}, "NOT NULL"},  // line 1 to 3 of the voucher
             Text("stuname", 60, "退费人姓名", "姓名"),
             Text("schoolyear", 4, "退费年份"),
             Date("redate", "单据日期"),
             Text("idnum", 18, "身份证号"),
             Text("Reason", 300, "退费原因"),
             Text("reMode", 4, "退费形式"),
             Text("bankno", 40, "银行卡号"),
             Flag("txbz", "退学学生全额退费", true),
             Text("pcode", 30, "项目编号", "项目代码"),
             Text("Proname", 50, "退费项目", "项目名称"),
             Amount("refund1", "金额", "退费金额"),
             Flag("rmark", "记账标志", true)}};
}

// The adjustment log: one row per move of money between two fee items.
QList<Table> AdjustmentTables() {
    // A list of one table, appended to the catalogue with the withholding tables.
    return {{"Account",
             {Key("xid"), Date("adate", "调账日期"), Text("admissiondate", 10, "级次"),
              Text("educationname", 30, "学历层次"), Text("mode", 4, "扣费形式"), Text("schoolyear", 4, "收费年份"),
              Date("paydate", "导入日期"), Text("idnum", 18, "身份证号"), Text("bankno", 40, "银行卡号"),
              Text("stuname", 60, "姓名"), Text("departname", 60, "部系名称"), Text("professionname", 60, "专业名称"),
              Text("classname", 60, "班级名称"), Text("VAdjust", 10, "调出项目"), Amount("Vmoney", "调出金额"),
              Text("TAdjust", 10, "调入项目"), Amount("Tmoney", "调入金额")}}};
}

// The log of the bank mode's non-tax exports: a copy of each exported list
// row under the batch number of its export. ids is the list row's key.
Table NontaxExportLog() {
    return {"lntaxlncome",
            {Key("xid"),
             Flag("ids", "导出序号"),
             Text("Educationname", 30, "学历层次"),
             Text("nontaxbillid", 30, "票据号"),
             Text("checkno", 30, "校验码"),
             Text("admissiondate", 10, "级次"),
             Text("departno", 10, "部系编号"),
             Text("departname", 60, "部系名称"),
             Text("professionno", 20, "专业编号"),
             Text("professionname", 60, "专业名称"),
             Text("classno", 30, "班级编号"),
             Text("classname", 60, "班级名称"),
             Date("paydate", "导出日期"),
             Text("schoolyear", 4, "收费年份"),
             Text("idnum", 18, "身份证号"),
             Text("code", 1, "缴款方式"),
             Text("stuname", 60, "姓名"),
             Text("bankno", 40, "银行卡号"),
             Text("bankname", 60, "开户银行"),
             Text("Paymodename", 20, "缴款方式名称"),
             Text("Payinmetname", 20, "缴款渠道"),
             Flag("accountnum", "项目数"),
             Text("pcode", 30, "项目编号"),
             {"nums", Kind::Amount, 0, "数量"},
             {"amoneys", Kind::Amount, 0, "金额"},
             {"amoneys1", Kind::Amount, 0, "合计"},
             {"amoneys2", Kind::Amount, 0, "金额二"},
             Text("batno", 12, "批次号"),
             Flag("dcmark", "导出标记", true)}};
}

QList<Table> MakeTables() {
    // Code tables keep their code unique and have no xid; the other tables are keyed by a
    // generated column whose name differs from table to table.
    return QList<Table>{
        {"department", {Unique(Text("departno", 10, "部系编号")), Text("departname", 50, "部系名称")}},
        {"education", {Unique(Text("ecode", 10, "类别编号")), Text("educationname", 20, "类别名称")}},
        {"ucode", {Key("xid"), Text("xmname", 50, "设置项目名称"), Text("xmcode", 100, "设置项目编号")}},
        {"stuclass", {Unique(Text("sclassno", 10, "类别编号")), Text("sclassname", 30, "类别名称")}},
        {"stustate", {Unique(Text("lno", 10, "状态编号")), Text("state", 20, "状态名称")}},
        {"projectname",
         {Key("eid"), CodeName("educationname", 20, "收费类别"), Text("proname", 50, "收费项目名称"),
          Text("pcode", 30, "收费项目编号"), Text("prounit", 20, "收费单位")}},
        {"profession",
         {Unique(Text("professionno", 20, "专业编号")), Text("professionname", 60, "专业名称"),
          CodeName("departno", 10, "部系编号"), CodeName("educationname", 20, "学历层次"),
          Text("countrycode", 20, "国家统编专业代码"), Text("countryname", 60, "国家统编专业名称")}},
        {"class",
         {Key("xid"), Text("classno", 30, "班级编号"), Text("classname", 60, "班级名称"),
          CodeName("departno", 10, "部系编号"), CodeName("professionno", 20, "专业编号"),
          Text("admissiondate", 10, "级次"), CodeName("Educationname", 30, "学历层次")}},
        {"coststandard",
         {Key("xid"), Text("admissiondate", 10, "级次"), CodeName("Educationname", 30, "学历层次"),
          Text("professionno", 20, "专业编号", "专业号"), Text("schooldate", 10, "收费年份"),
          Amount("tuitionstandard", "学费标准"), Amount("accommodationstandard", "住宿费", "住宿费标准"),
          Amount("bookfeestandard", "教材费", "教材费标准"), Amount("Mitrainingstandard", "军训费", "军训费及其他")}},
        {"student", Register()},
        {"zstudent", Register()},
        {"costdata", Ledger()},
        {"receipt", CashVoucher()},
        {"AwardHelp", AwardHelp()},
        {"qtreceipt", OtherPayerLine()},
        {"loan", Loans()},
        RefundVouchers(),
        // accommodation fee declarations between their import and posting
        {"saccommodation",
         {Key("xid"), Text("idnum", 18, "身份证号"), Text("stuname", 60, "姓名"),
          Amount("accommodationstandard", "申报住宿费标准"), Text("schoolyear", 4, "收费年份"),
          Date("paydate", "导入日期"), Flag("rmark", "记账标志", true), CodeName("educationname", 30, "学历层次"),
          Text("admissiondate", 10, "级次"), Text("stutestno", 30, "考生号")}},
        // the thirty numbered rows of the period fee summary
        {"nnissin", {Unique(Text("tpnum", 2, "序号")), Text("tproname", 20, "项目名称")}},
        NontaxExportLog(),
    } + WithholdingTables() + AdjustmentTables();
}

const QList<Table>& Tables() {
    // Built on the first call and kept for the program's life, so pointers and references into it
    // stay valid.
    static const QList<Table> tables = MakeTables();
    return tables;
}

}  // namespace

QString Field::SqlType() const {
    switch (kind) {
    // Keys get the {ID} token rather than a concrete SQL type.
    case Kind::Key: return QStringLiteral("{ID}");
    case Kind::Amount: return QStringLiteral("NUMERIC(14,2)");
    case Kind::Date: return QStringLiteral("DATE");
    case Kind::Flag: return QStringLiteral("INTEGER");
    case Kind::Text:
    case Kind::CodeName: break;
    }
    // Text and code-name columns become VARCHAR of their width, e.g. idnum gives VARCHAR(18).
    return QStringLiteral("VARCHAR(%1)").arg(width);
}

QString Field::Definition() const {
    // For example, an Amount column tuition defines as "tuition NUMERIC(14,2) NOT NULL DEFAULT 0".
    QString d = column + ' ' + SqlType();
    if (!constraint.isEmpty()) d += ' ' + constraint;
    return d;
}

int Field::GridWidth() const {
    // A set gridWidth wins for every kind, keys included.
    if (gridWidth > 0) return gridWidth;
    // The title costs 14 pixels a character plus 16: a two-character title gives 44.
    const int titleWidth = 14 * int(Characters(Title())) + 16;
    int contents = 0;
    switch (kind) {
    case Kind::Key: return 0;
    case Kind::Amount: contents = 96; break;
    case Kind::Date: contents = 84; break;
    case Kind::Flag: contents = 40; break;
    case Kind::Text:
    // Text is 7 pixels a character of width, capped at 24 characters, plus 16: width 60 gives 184,
    // width 4 gives 44.
    case Kind::CodeName: contents = 7 * std::min(width, 24) + 16; break;
    }
    // The wider of contents and title: an amount with a four-character title gives max(96, 72) =
    // 96.
    return std::max(contents, titleWidth);
}

QString Field::Format() const {
    // Amounts show two decimals and dates as year-month-day; any other kind has no format.
    if (kind == Kind::Amount) return QStringLiteral("0.00");
    if (kind == Kind::Date) return QStringLiteral("yyyy-MM-dd");
    return QString();
}

const Field* Table::Find(const QString& column) const {
    // Column names match regardless of case, and the first match is returned.
    for (const Field& f : fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const Field& Table::At(const QString& column) const {
    // Unlike Find, a missing column is an error, raised as a DbError naming table and column.
    if (const Field* f = Find(column)) return *f;
    throw db::DbError(QStringLiteral("表 %1 没有列 %2。").arg(name, column));
}

QString Table::CreateSql() const {
    QStringList columns;
    for (const Field& f : fields) columns << f.Definition();
    // Columns come out in catalogue order, each by Definition.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(", "));
}

int Table::Width(const QString& column) const {
    const Field* f = Find(column);
    // An unknown column and a column of any kind but text or code-name give 0.
    return f ? f->width : 0;
}

QString Table::Caption(const QString& column) const {
    const Field* f = Find(column);
    return f ? f->caption : QString();
}

QString Table::TooLong(const QString& column, const QString& value) const {
    const Field* f = Find(column);
    // No message for an unknown column or one without width; for a text column of width 60, a
    // 61-character value gives the caption's message.
    if (!f || f->width <= 0 || Characters(value) <= f->width) return QString();
    return TooLongMessage(f->caption, f->width);
}

const Table& Catalogue(const QString& table) {
    // The first table whose name matches regardless of case; an unknown name throws rather than
    // returning nothing.
    for (const Table& t : Tables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) return t;
    throw db::DbError(QStringLiteral("没有表 %1 的字段目录。").arg(table));
}

QList<const Table*> AllTables() {
    QList<const Table*> all;
    // Pointers into the list Tables() keeps, in catalogue order.
    for (const Table& t : Tables()) all << &t;
    return all;
}

qsizetype Characters(const QString& text) {
    qsizetype n = 0;
    // Counts code points, not UTF-16 units: a character outside the Basic Multilingual Plane is a
    // surrogate pair and counts once, since its low half is skipped.
    for (QChar c : text)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

QString TooLongMessage(const QString& caption, int width) {
    return QStringLiteral("%1太长，不能超过%2个字。").arg(caption).arg(width);
}

Table WithholdingTable(const FeeItem& item) {
    const QString& w = item.word;
    // Each fee item's amount columns are named by the item, captioned with its word, and ordered:
    // withheld, moved in, moved out, after adjustment, refunded, actually paid.
    QList<Field> f = {Key("xid"),
                      Text("schoolyear", 4, "收费年份"),
                      Date("paydate", "入账日期"),
                      Text("paytime", 8, "交易时间"),
                      Text("idnum", 18, "身份证号"),
                      Text("bankno", 40, "银行卡号"),
                      Text("stuname", 60, "学生姓名", "姓名"),
                      Text("mode", 4, "代扣方式"),
                      Amount(item.amount, "代扣" + w),
                      Amount(item.MovedIn(), "调入" + w),
                      Amount(item.MovedOut(), "调出" + w),
                      Amount(item.Adjusted(), "调账后" + w),
                      Amount(item.Refunded(), "退" + w),
                      Amount(item.Paid(), "实际交" + w),
                      Flag("rmark", "记账标记", true),
                      Flag("dcmark", "导出标记", true)};
    // Only items that export in batches get the batch number column.
    if (item.exportBatch) f << Text("batno", 12, "导出批号");
    // The study columns follow the item's own columns.
    return {item.table, f + WithholdingStudentFields()};
}

Table BatchStagingTable(const FeeItem& item) {
    // The batch import's staging columns f2 to f5 hold the account, name, amount and memo of each
    // line.
    return {item.batchStaging,
            {Key("xid"),
             Text("f2", 40, "付款账号"),
             Text("f3", 60, "付款人姓名"),
             Amount("f4", "金额"),
             Text("f5", 200, "摘要")}};
}

Table StatementStagingTable(const FeeItem& item) {
    // The statement import's staging columns f1 to f5 hold date, account, name, credit and time of
    // each line.
    return {item.statementStaging,
            {Key("xid"),
             Date("f1", "交易日期"),
             Text("f2", 40, "对方账号"),
             Text("f3", 60, "对方户名"),
             Amount("f4", "贷方"),
             Text("f5", 8, "交易时间")}};
}

}  // namespace schema
