/*
 * Keeps the department, major and class pick lists in step, filling each from the profession and
 * class tables filtered by the boxes above it. Attach wires one of three schemes from the options:
 * refill majors on entering the major box, refill on the operator's own changes filtered by level,
 * or refill on leaving the department and major boxes. The leaving handlers remember, through
 * FilledFor, the texts each list was last filled for and skip an unchanged refill. Forget drops
 * that memory, and Hold records the stored texts that Refill may keep when keepOffered is set.
 */
#include "common/CascadingPickLists.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

namespace {

void SayNoDepartment(const QString& caption) {
    ui::Message(QStringLiteral("部系不能为空。"), caption, ui::Icon::Information, ui::Buttons::Ok, nullptr);
}

// Ordered by the code columns ("a,b"), each by its code points.
db::Statement CodeOrder(const db::DataSet* lists, const QString& columns) {
    return {db::OrderByCodePoints(lists->connection()->backend(), columns.split(',')), {}};
}

}  // namespace

void RefillPickList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField,
                    const QString& nameField) {
    const QString text = box->currentText();
    box->clear();
    // clear() empties the edit text too, so the typed text is put back both before and after the
    // fill, and it stays even when the select is empty.
    box->setEditText(text);
    if (select.IsEmpty()) return;
    ui::FillPickList(box, dataSet, select, codeField, nameField);
    box->setEditText(text);
}

CascadingPickLists::CascadingPickLists(const Boxes& boxes, db::DataSet* majors, db::DataSet* classes,
                                       BelowFullRights rule)
    : CascadingPickLists(boxes, majors, classes, Options{.rule = rule}) {}

CascadingPickLists::CascadingPickLists(const Boxes& boxes, db::DataSet* majors, db::DataSet* classes,
                                       const Options& options)
    : boxes_(boxes), majors_(majors), classes_(classes), options_(options) {}

void CascadingPickLists::Attach() {
    // The three schemes exclude one another: the first option that is set wins.
    if (options_.majorsOnEnter) {
        ui::OnFocusEnter(boxes_.major, [this] { MajorEntered(); });
        return;
    }
    if (options_.changedByLevel) {
        // the operator's own changes only: a list refilled by the program
        // changes nothing below it
        auto onChange = [this](QComboBox* box, void (CascadingPickLists::*changed)() const) {
            QObject::connect(box, &QComboBox::activated, box, [this, changed] { (this->*changed)(); });
            // A combo box that is not editable has no line edit and reacts to selection alone.
            if (QLineEdit* typed = box->lineEdit())
                QObject::connect(typed, &QLineEdit::textEdited, box, [this, changed] { (this->*changed)(); });
        };
        onChange(boxes_.department, &CascadingPickLists::DepartmentChanged);
        onChange(boxes_.major, &CascadingPickLists::MajorChanged);
        return;
    }
    ui::OnFocusLeave(boxes_.department, [this] { DepartmentLeft(); });
    ui::OnFocusLeave(boxes_.major, [this] { MajorLeft(); });
}

void CascadingPickLists::Refill(QComboBox* box, db::DataSet* dataSet, const db::Statement& select,
                                const QString& codeField, const QString& nameField, bool shown) const {
    // Without keepOffered, the list is cleared and the text kept as typed; with it, the held value
    // is matched after the fill.
    if (!options_.keepOffered) return RefillPickList(box, dataSet, select, codeField, nameField);
    const QString held = box->currentText();
    ui::FillPickList(box, dataSet, select, codeField, nameField);
    if (const int same = box->findText(held); same >= 0) return box->setCurrentIndex(same);
    // a stored value the new items do not offer (a class of another grade,
    // a class removed, a major renamed, renumbered or moved) stays
    if (shown) return box->setEditText(held);
    // When not shown, the held value is matched by its code alone, so an item with the same code
    // but another name is selected; a held text with no code leaves the fill's result.
    const QString code = ui::SplitPicked(held).code;
    if (code.isEmpty()) return;
    for (int i = 0; i < box->count(); ++i)
        if (ui::SplitPicked(box->itemText(i)).code == code) return box->setCurrentIndex(i);
}

void CascadingPickLists::Hold() {
    heldDepartment_ = boxes_.department->currentText();
    heldMajor_ = boxes_.major->currentText();
    heldGrade_ = GradeText();
}

void CascadingPickLists::Forget() {
    majorsFor_.clear();
    classesFor_.clear();
}

bool CascadingPickLists::FilledFor(QString& filledFor, const QString& texts) const {
    // one character ahead, so that boxes all empty are texts too
    const QString key = QLatin1Char('|') + texts;
    // A fresh, empty member never equals a key, which always starts with '|', so the first leave
    // always fills, even with all boxes empty.
    if (filledFor == key) return true;
    filledFor = key;
    return false;
}

QString CascadingPickLists::GradeText() const { return boxes_.grade ? boxes_.grade->currentText() : QString(); }

void CascadingPickLists::RefillClasses(QComboBox* box, const db::Statement& filter, const QString& order,
                                       bool byGrade, bool shown) const {
    db::Statement select = "select * from class" + filter;
    if (!byGrade) {
        // every grade's classes
    } else if (options_.gradeByClassGrade) {
        // The grade is appended with " and", so it is only added when the filter already holds a
        // where clause.
        if (boxes_.grade && !filter.IsEmpty() && !boxes_.grade->currentText().isEmpty())
            select += db::Statement{QStringLiteral(" and admissiondate = ?"), {boxes_.grade->currentText()}};
    } else if (boxes_.grade && !boxes_.grade->currentText().isEmpty()) {
        // Otherwise the grade is matched against the first four characters of the class name,
        // opening the where clause when the filter has none.
        select += db::Statement{(filter.IsEmpty() ? QStringLiteral(" where") : QStringLiteral(" and")) +
                                    QStringLiteral(" SUBSTR(classname, 1, 4) = ?"),
                                {boxes_.grade->currentText()}};
    }
    if (!options_.keepOffered) box->setEditText(QString());
    Refill(box, classes_, select + CodeOrder(classes_, order), "classno", "classname", shown);
}

bool CascadingPickLists::DepartmentLeft() const {
    const QString department = boxes_.department->currentText();
    db::Statement filter;
    if (department.isEmpty()) {
        // Returns false only here, when the session lacks the rights to go on with no department.
        if (RefuseWithoutDepartment(department, options_.withoutDepartment)) return false;
    } else {
        filter = {QStringLiteral(" where departno = ?"), {ui::SplitPicked(department).code}};
    }
    if (FilledFor(majorsFor_, department + '\n' + GradeText())) return true;
    // An empty department keeps the major text, since the majors are then unfiltered.
    if (!department.isEmpty() && !options_.keepOffered) boxes_.major->setEditText(QString());
    // Clearing the classes key makes the next MajorLeft refill, since this call also refills the
    // classes.
    if (options_.departmentListsClasses) classesFor_.clear();
    // shown holds when the department is still the one Hold recorded, letting Refill keep a stored
    // major the new list lacks.
    const bool shown = department == heldDepartment_;
    Refill(boxes_.major, majors_, "select * from profession" + filter + CodeOrder(majors_, "professionno"),
           "professionno", "professionname", shown);
    if (options_.departmentListsClasses)
        RefillClasses(boxes_.classes, filter, QStringLiteral("classno"), true, shown && GradeText() == heldGrade_);
    return true;
}

bool CascadingPickLists::MajorLeft() const {
    const QString major = boxes_.major->currentText();
    const QString majorCode = ui::SplitPicked(major).code;
    db::Statement filter;
    // Sessions with the rights filter by major alone, or list every class when the major is empty.
    if (Session::Current().Has(options_.withoutDepartment)) {
        if (!major.isEmpty()) filter = {QStringLiteral(" where professionno = ?"), {majorCode}};
    } else {
        const QString department = boxes_.department->currentText();
        const db::Statement byDepartment{QStringLiteral(" where departno = ?"), {ui::SplitPicked(department).code}};
        const db::Statement andMajor{QStringLiteral(" and professionno = ?"), {majorCode}};
        switch (options_.rule) {
        case BelowFullRights::DepartmentAndCodedMajor:
            // A major typed without a code filters by department alone.
            filter = major.isEmpty() || majorCode.isEmpty() ? byDepartment : byDepartment + andMajor;
            break;
        case BelowFullRights::DepartmentAndMajor:
            filter = major.isEmpty() ? byDepartment : byDepartment + andMajor;
            break;
        case BelowFullRights::MajorOrDepartment:
            if (!major.isEmpty()) filter = {QStringLiteral(" where professionno = ?"), {majorCode}};
            else if (RefuseWithoutDepartment(department, options_.withoutDepartment, options_.majorRefusalCaption))
                return false;
            else filter = byDepartment;
            break;
        case BelowFullRights::DepartmentAndMajorNeedingDepartment:
            if (!ui::Trimmed(major).isEmpty()) {
                filter = byDepartment + andMajor;
            } else if (ui::SplitPicked(department).code.isEmpty()) {
                SayNoDepartment(options_.majorRefusalCaption);
                return false;
            } else {
                filter = byDepartment;
            }
            break;
        }
    }
    const QString department = boxes_.department->currentText();
    // The key takes the department and grade too, since the filter and the grade test use them.
    if (FilledFor(classesFor_, department + '\n' + major + '\n' + GradeText())) return true;
    // shown holds only when all three texts are still those Hold recorded.
    const bool shown = major == heldMajor_ && department == heldDepartment_ && GradeText() == heldGrade_;
    RefillClasses(boxes_.classes, filter, QStringLiteral("admissiondate,departno,professionno,classno"),
                  !options_.majorIgnoresGrade, shown);
    return true;
}

void CascadingPickLists::DepartmentChanged() const {
    const QString level = boxes_.level ? ui::SplitPicked(boxes_.level->currentText()).name : QString();
    // The major text is emptied first, so RefillPickList keeps an empty text rather than a major
    // of the old department.
    boxes_.major->setEditText(QString());
    RefillPickList(boxes_.major, majors_,
                   db::Statement{QStringLiteral("select * from profession where educationname = ? and departno = ?"),
                                 {level, ui::SplitPicked(boxes_.department->currentText()).code}} +
                       CodeOrder(majors_, "professionno"),
                   "professionno", "professionname");
}

void CascadingPickLists::MajorChanged() const {
    const QString level = boxes_.level ? ui::SplitPicked(boxes_.level->currentText()).name : QString();
    RefillClasses(boxes_.classes,
                  {QStringLiteral(" where Educationname = ? and departno = ? and professionno = ?"),
                   {level, ui::SplitPicked(boxes_.department->currentText()).code,
                    ui::SplitPicked(boxes_.major->currentText()).code}},
                  QStringLiteral("classno"));
}

// Refilled on every entry, with no FilledFor check, so the majors always follow the department's
// current text.
void CascadingPickLists::MajorEntered() const {
    const QString department = boxes_.department->currentText();
    db::Statement filter;
    // a department typed without a blank has no code: no major matches it
    if (!department.isEmpty()) filter = {QStringLiteral(" where departno = ?"), {ui::SplitPicked(department).code}};
    boxes_.major->setEditText(QString());
    RefillPickList(boxes_.major, majors_,
                   "select * from profession" + filter + CodeOrder(majors_, "professionno"), "professionno",
                   "professionname");
}

bool RefuseWithoutDepartment(const QString& department, Session::Rights rights, const QString& caption) {
    // Returns false, letting the caller go on, when a department is given or the session holds the
    // rights; otherwise it says so and returns true.
    if (!department.isEmpty() || Session::Current().Has(rights)) return false;
    SayNoDepartment(caption);
    return true;
}

void RefillYears(QComboBox* box, int from, int to) {
    const QString text = box->currentText();
    box->clear();
    for (int year = from; year <= to; ++year) box->addItem(QString::number(year));
    // No year is selected, so the box keeps its previous text even when that year is not offered;
    // from 2020 to 2023 gives four items.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

