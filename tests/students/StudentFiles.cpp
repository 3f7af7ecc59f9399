/*
 * Builds the fixtures the student import tests read: a folder of dBase admission files, an
 * in-memory workbook made from rows of text, and one database row flattened into a string for
 * comparison. WriteAdmissionFiles writes the students table under the given name and two fixed
 * tables beside it. Book and Row do not depend on each other or on the files.
 */
#include "StudentFiles.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "support/DbfWriter.h"

namespace studentfiles {

// Zero-pads n to eight digits after a ten-character prefix, so Id(7) gives "110101199000000007",
// eighteen characters in all; an n of more than eight digits makes the string longer.
QString Id(int n) { return QStringLiteral("1101011990%1").arg(n, 8, 10, QChar('0')); }

void WriteAdmissionFiles(const QString& folder, const QList<QStringList>& students, const QString& studentsFile) {
    testsupport::WriteDbf(
        folder + "/" + studentsFile,
        {{"SFZH", 20}, {"KSH", 14}, {"XM", 10}, {"PCDM", 2}, {"LQZY", 4}, {"TDDW", 4}, {"KLDM", 2}, {"XBDM", 3}},
        students);
    testsupport::WriteDbf(folder + "/t_qbjhk.dbf",
                          {{"ZYDH", 4}, {"ZYDM", 6}, {"ZYMC", 20}, {"TDDW", 4}, {"PCDM", 2}, {"KLDM", 2}},
                          {{"01", "P01", "计算机应用", "T1", "1", "5"}, {"01", "P99", "别的专业", "T2", "1", "5"}});
    testsupport::WriteDbf(folder + "/TD_PCDM.dbf", {{"PCDM", 2}, {"PCMC", 10}, {"GBPCDM", 4}, {"GBCCDM", 1}},
                          {{"1", "专科批", "41", "2"}});
}

xls::Workbook Book(const QList<QStringList>& rows) {
    xls::Workbook book;
    xls::Sheet& sheet = book.AddSheet("Sheet1");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) sheet.SetText(r, c, rows[r][c]);
    return book;
}

QString Row(testsupport::TestDb& t, const QString& table, const QString& columns, const QString& idnum,
            const QString& where) {
    // The table picks the ordering key: costdata is ordered by idno and any other table by xid, so
    // the row read is the one with the lowest key. `where` is pasted right after the idnum
    // placeholder, so it has to begin with a space and a connective, as in " and schoolyear =
    // '2013'".
    QSqlQuery q = t.conn().Exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE idnum = ?%3 ORDER BY %4").arg(columns, table, where,
                                                                              table == "costdata" ? "idno" : "xid"),
        {idnum});
    QStringList out;
    // When no row matches, the result is an empty string.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) out << q.value(i).toString();
    return out.join('|');
}

}  // namespace studentfiles
