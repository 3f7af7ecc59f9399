#include "students/StudentQuery.h"

#include "common/QueryConditions.h"
#include "platform/ui/PickList.h"

namespace students {
namespace {

const QString kWhere = QStringLiteral(" where ");
const QString kAnd = QStringLiteral(" and ");

}  // namespace

PickedItem SplitPicked(const QString& text) { return {ui::SplitPicked(text).code, ui::SplitPicked(text).name}; }

QString IdNumberText(const QString& text) { return ui::Trimmed(text).toUpper(); }

QString RegisterOf(const QString& levelName) {
    return levelName == QStringLiteral("中专") ? QStringLiteral("zstudent") : QStringLiteral("student");
}

StudentQuery BuildStudentQuery(const QueryBoxes& boxes) {
    db::Statement pieces, ledger;
    // one condition on a column, in the register's form and the ledger's
    auto add = [&](const QString& value, const QString& column, const QString& test = QStringLiteral(" = ?")) {
        if (value.isEmpty()) return;
        pieces += db::Statement{kAnd + column + test, {value}};
        ledger += db::Statement{kAnd + "b." + column + test, {value}};
    };
    const QString level = SplitPicked(boxes.level).name;
    add(ui::Trimmed(boxes.grade), "admissiondate");
    add(SplitPicked(boxes.department).code, "departno");
    add(SplitPicked(boxes.major).code, "professionno");
    const QString name = ui::Trimmed(boxes.name);
    if (!name.isEmpty()) add(::ContainsPattern(name), "stuname", QStringLiteral(" like ? escape '!'"));
    add(IdNumberText(boxes.idnum), "idnum");
    add(ui::Trimmed(boxes.examineeNo), "stutestno");
    add(SplitPicked(boxes.className).code, "classno");
    add(ui::Trimmed(boxes.studentNo), "stuno");
    add(level, "Educationname");
    add(SplitPicked(boxes.category).name, "sclassname");
    add(SplitPicked(boxes.state).name, "state");
    if (boxes.graduated) {
        pieces.text += kAnd + "gradmark = 1";
        ledger.text += kAnd + "b.gradmark = 1";
    }
    StudentQuery q;
    if (!pieces.IsEmpty()) q.where = {kWhere + pieces.text.mid(kAnd.size()), pieces.binds};
    q.ledgerWhere = ledger;
    q.registerTable = RegisterOf(level);
    return q;
}

db::Statement ConditionsOf(const db::Statement& where) {
    if (where.IsEmpty()) return {};
    return {kAnd + where.text.mid(kWhere.size()), where.binds};
}

}  // namespace students
