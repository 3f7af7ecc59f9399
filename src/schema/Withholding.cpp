/*
 * Holds the list of the four fee items and finds an item by its code, table name or caption. It
 * also creates each item's withholding table with its indexes, and the session's staging tables.
 * Every lookup walks the same static list through Find, which throws db::DbError when nothing
 * matches, so a caller never gets an empty item.
 */
#include "schema/Withholding.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"

namespace schema {

const QList<FeeItem>& FeeItems() {
    static const QList<FeeItem> items = {
        {"学费", "学费", "ktuition", "tuition", "Tuition", "dTuition", "1", true, true},
        {"住宿费", "住宿费", "kaccommodation", "accommodation", "Accommodation", "dAccommodation", "2", true, true},
        {"教材费", "教材费", "kbookfee", "bookfee", "BookFee", "dBookFee", "3", false, true},
        {"军训费及其它", "军训费", "kMitraining", "Mitraining", "Mitraining", "dMitraining", "4", false, false},
    };
    return items;
}

namespace {

// Returns the first item in list order that match accepts. what is used only in the error message.
template <typename Match>
const FeeItem& Find(Match match, const QString& what) {
    for (const FeeItem& item : FeeItems())
        if (match(item)) return item;
    throw db::DbError(QStringLiteral("没有收费项目 %1。").arg(what));
}

}  // namespace

const FeeItem& FeeItemByCode(const QString& code) {
    return Find([&](const FeeItem& i) { return i.code == code; }, code);
}

const FeeItem& FeeItemByTable(const QString& table) {
    // Letter case is ignored only for table names, so kbookFee finds kbookfee; codes and names
    // must match exactly.
    return Find([&](const FeeItem& i) { return i.table.compare(table, Qt::CaseInsensitive) == 0; }, table);
}

const FeeItem& FeeItemByName(const QString& name) {
    // Either name matches, so "军训费及其它" and "军训费" both give the fourth item.
    return Find([&](const FeeItem& i) { return i.caption == name || i.word == name; }, name);
}

void CreateStaging(db::Connection& c, const Table& staging) {
    // Dropped first, so a staging table left by an earlier import in this session is made afresh
    // instead of making the CREATE fail.
    c.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(staging.name));
    QString ddl = staging.CreateSql();
    // Replaces the leading "CREATE TABLE" of the catalogue's DDL with "CREATE TEMP TABLE". sizeof
    // counts the closing zero, hence the minus one, so twelve characters are cut; the DDL must
    // begin with exactly that text.
    ddl = QStringLiteral("CREATE TEMP TABLE") + ddl.mid(qsizetype(sizeof("CREATE TABLE") - 1));
    ExecDdl(c, ddl);
}

void CreateWithholdingTables(db::Connection& c) {
    for (const FeeItem& item : FeeItems()) {
        // Index names use the lowercased table name, so kMitraining gets kmitraining_year,
        // kmitraining_bankno and kmitraining_idnum.
        const QString t = item.table.toLower();
        ExecDdl(c, Catalogue(item.table).CreateSql());
        ExecDdl(c, QStringLiteral("CREATE INDEX %1_year ON %1 (schoolyear, rmark)").arg(t));
        ExecDdl(c, QStringLiteral("CREATE INDEX %1_bankno ON %1 (bankno)").arg(t));
        ExecDdl(c, QStringLiteral("CREATE INDEX %1_idnum ON %1 (idnum)").arg(t));
    }
}

}  // namespace schema
