#pragma once
#include <QString>

#include "platform/db/Statement.h"

namespace students {

// A pick-list text of the student window split the window's way: the code
// is the text before the first blank, the name the text after it, at most
// 60 characters; a text without a blank is all name. Both are trimmed.
struct PickedItem {
    QString code;
    QString name;
};
PickedItem SplitPicked(const QString& text);

// An ID-card number as the registers hold it: trimmed and upper case.
QString IdNumberText(const QString& text);

// The register of an education level: zstudent for "中专", else student.
QString RegisterOf(const QString& levelName);


// The student window's query boxes as the operator left them.
struct QueryBoxes {
    QString grade;       // the grade box
    QString level;       // pick-list texts, split by SplitPicked
    QString department;
    QString major;
    QString className;
    QString category;
    QString state;
    QString name;        // part of a name
    QString idnum;
    QString examineeNo;
    QString studentNo;
    bool graduated = false;
};

// The conditions of a query, each given only by a box that is not empty:
// on the register's columns as a WHERE clause (" where admissiondate = ?
// and …", empty without conditions), and on the ledger aliased b as pieces
// (" and b.admissiondate = ? and …"), with their bound values; and the
// register the query reads.
struct StudentQuery {
    db::Statement where;
    db::Statement ledgerWhere;
    QString registerTable;
};
StudentQuery BuildStudentQuery(const QueryBoxes& boxes);

// The conditions of a WHERE clause made by BuildStudentQuery as pieces
// beginning " and ", for statements that add them to conditions of their own.
db::Statement ConditionsOf(const db::Statement& where);

}  // namespace students
