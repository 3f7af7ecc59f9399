#include "schema/Catalogue.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "platform/db/DbError.h"

namespace schema {
namespace {

Field Key(const QString& column) { return {column, Kind::Key}; }
Field Text(const QString& column, int width, const QString& caption, const QString& title = {}) {
    return {column, Kind::Text, width, caption, title};
}
Field CodeName(const QString& column, int width, const QString& caption, const QString& title = {}) {
    return {column, Kind::CodeName, width, caption, title};
}
Field Amount(const QString& column, const QString& caption, const QString& title = {}) {
    return {column, Kind::Amount, 0, caption, title, QStringLiteral("NOT NULL DEFAULT 0")};
}
Field Date(const QString& column, const QString& caption) { return {column, Kind::Date, 0, caption}; }
Field Flag(const QString& column, const QString& caption, bool notNull = false) {
    return {column, Kind::Flag, 0, caption, {}, notNull ? QStringLiteral("NOT NULL DEFAULT 0") : QStringLiteral("DEFAULT 0")};
}
// A code-table key: required and unique.
Field Unique(Field f) {
    f.constraint = QStringLiteral("NOT NULL UNIQUE");
    return f;
}

// The identity and study data a register row holds and a ledger row copies.
QList<Field> StudentFields() {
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
    return QList<Field>{Key("xid")} + StudentFields() + QList<Field>{Flag("gradmark", "毕业标志")};
}

QList<Field> Ledger() {
    QList<Field> f = {Key("idno"), Text("schoolyear", 4, "收费年份")};
    f += StudentFields();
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

QList<Table> MakeTables() {
    return {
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
        // accommodation fee declarations between their import and posting
        {"saccommodation",
         {Key("xid"), Text("idnum", 18, "身份证号"), Text("stuname", 60, "姓名"),
          Amount("accommodationstandard", "申报住宿费标准"), Text("schoolyear", 4, "收费年份"),
          Date("paydate", "导入日期"), Flag("rmark", "记账标志", true), CodeName("educationname", 30, "学历层次"),
          Text("admissiondate", 10, "级次"), Text("stutestno", 30, "考生号")}},
    };
}

const QList<Table>& Tables() {
    static const QList<Table> tables = MakeTables();
    return tables;
}

}  // namespace

QString Field::SqlType() const {
    switch (kind) {
    case Kind::Key: return QStringLiteral("{ID}");
    case Kind::Amount: return QStringLiteral("NUMERIC(14,2)");
    case Kind::Date: return QStringLiteral("DATE");
    case Kind::Flag: return QStringLiteral("INTEGER");
    case Kind::Text:
    case Kind::CodeName: break;
    }
    return QStringLiteral("VARCHAR(%1)").arg(width);
}

QString Field::Definition() const {
    QString d = column + ' ' + SqlType();
    if (!constraint.isEmpty()) d += ' ' + constraint;
    return d;
}

int Field::GridWidth() const {
    if (gridWidth > 0) return gridWidth;
    const int titleWidth = 14 * int(Characters(Title())) + 16;
    int contents = 0;
    switch (kind) {
    case Kind::Key: return 0;
    case Kind::Amount: contents = 96; break;
    case Kind::Date: contents = 84; break;
    case Kind::Flag: contents = 40; break;
    case Kind::Text:
    case Kind::CodeName: contents = 7 * std::min(width, 24) + 16; break;
    }
    return std::max(contents, titleWidth);
}

QString Field::Format() const {
    if (kind == Kind::Amount) return QStringLiteral("0.00");
    if (kind == Kind::Date) return QStringLiteral("yyyy-MM-dd");
    return QString();
}

const Field* Table::Find(const QString& column) const {
    for (const Field& f : fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const Field& Table::At(const QString& column) const {
    if (const Field* f = Find(column)) return *f;
    throw db::DbError(QStringLiteral("表 %1 没有列 %2。").arg(name, column));
}

QString Table::CreateSql() const {
    QStringList columns;
    for (const Field& f : fields) columns << f.Definition();
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(", "));
}

int Table::Width(const QString& column) const {
    const Field* f = Find(column);
    return f ? f->width : 0;
}

QString Table::Caption(const QString& column) const {
    const Field* f = Find(column);
    return f ? f->caption : QString();
}

QString Table::TooLong(const QString& column, const QString& value) const {
    const Field* f = Find(column);
    if (!f || f->width <= 0 || Characters(value) <= f->width) return QString();
    return TooLongMessage(f->caption, f->width);
}

const Table& Catalogue(const QString& table) {
    for (const Table& t : Tables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) return t;
    throw db::DbError(QStringLiteral("没有表 %1 的字段目录。").arg(table));
}

QList<const Table*> AllTables() {
    QList<const Table*> all;
    for (const Table& t : Tables()) all << &t;
    return all;
}

qsizetype Characters(const QString& text) {
    qsizetype n = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

QString TooLongMessage(const QString& caption, int width) {
    return QStringLiteral("%1太长，不能超过%2个字。").arg(caption).arg(width);
}

}  // namespace schema
