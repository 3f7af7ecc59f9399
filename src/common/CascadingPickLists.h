#pragma once
#include <QString>

#include "common/Session.h"
#include "platform/db/Statement.h"

class QComboBox;

namespace db {
class DataSet;
}

// The department, major and class pick lists of the query windows and of
// the student card, which narrow one another: leaving the department box
// lists that department's majors; leaving the major box lists the classes
// of the major (or of the department) and of the chosen grade. A window
// fills the three lists when it is shown; Attach calls DepartmentLeft and
// MajorLeft from the exits of its boxes. A list is refilled only when a box
// it depends on changed since its last refill (a box left as it was changes
// nothing below it). Every list keeps its box's text when its items are
// replaced; only the steps that say so empty a box.
class CascadingPickLists {
public:
    // How leaving the major box narrows the classes for an operator below
    // the rights that need no department (with them the major alone
    // narrows them).
    enum class BelowFullRights {
        // the department, and the major when its code is not empty
        // (cash payment query)
        DepartmentAndCodedMajor,
        // the department and the major, also a major without a code
        // (daily refund query, per-student fee standard window)
        DepartmentAndMajor,
        // the major alone when one is chosen, else the department, which
        // may then not be empty (study-state change query, student query)
        MajorOrDepartment,
        // the department and the major; without a major the department,
        // whose code may then not be empty (the student card)
        DepartmentAndMajorNeedingDepartment,
    };

    struct Boxes {
        QComboBox* department;
        QComboBox* major;
        QComboBox* classes;
        QComboBox* grade;  // nullptr: the class list is not narrowed by grade
        QComboBox* level = nullptr;  // the level of the majors and classes (ChangedByLevel)
    };

    struct Options {
        BelowFullRights rule;
        // who leaves the department empty without "部系不能为空。"
        Session::Rights withoutDepartment = Session::Rights::Full;
        // leaving the department also lists its classes (of the grade), by
        // class number
        bool departmentListsClasses = false;
        // A card, whose boxes hold the student's values: a refilled major or
        // class list keeps what its box holds while the operator changed
        // neither it nor a box above it since the card was shown (Hold);
        // else it keeps the item of the same code when the new items offer
        // one, and empties the box otherwise.
        bool keepOffered = false;
        // caption of "部系不能为空。" when the major box is left
        QString majorRefusalCaption = QStringLiteral("提示信息");
        // The cascade runs when the operator changes the department or the
        // major (picks an item or types), not when he leaves the box: the
        // department's majors and then the major's classes (of the grade)
        // are those of the level chosen in the level box; no rights test; a
        // changed department leaves the classes alone (bank card window).
        bool changedByLevel = false;
        // the grade narrows the classes by their grade column
        // (class.admissiondate), and only a list already narrowed by a
        // major or a department: with full rights and no major every class
        // is listed (the grants window)
        bool gradeByClassGrade = false;
        // leaving the major lists its classes of every grade; leaving the
        // department still narrows them by the grade (fee statistics)
        bool majorIgnoresGrade = false;
        // Entering the major box lists the majors of the department chosen
        // (all majors when the department box is empty) and empties the
        // box; no rights test, no class list (the deduction list).
        bool majorsOnEnter = false;
    };

    CascadingPickLists(const Boxes& boxes, db::DataSet* majors, db::DataSet* classes, BelowFullRights rule);
    CascadingPickLists(const Boxes& boxes, db::DataSet* majors, db::DataSet* classes, const Options& options);

    // Calls DepartmentLeft and MajorLeft each time the focus leaves their
    // boxes (ui::OnFocusLeave).
    void Attach();

    // The department box was left. Returns false when it refused an empty
    // department (below the rights of the options) and changed nothing.
    bool DepartmentLeft() const;
    // The major box was left. Returns false when it refused an empty
    // department and changed nothing.
    bool MajorLeft() const;

    // With changedByLevel: the department or the major was changed.
    void DepartmentChanged() const;
    void MajorChanged() const;

    // With majorsOnEnter: the major box was entered.
    void MajorEntered() const;

    // The lists were filled anew by their window (its showing): the next
    // exit of a box refills the lists below it.
    void Forget();

    // With keepOffered: the boxes now show a stored row (or an emptied
    // card). Its department, major and class stay as shown until the
    // operator changes the box or one above it (the grade for the class).
    void Hold();

private:
    // `shown`: the box shows a stored value the operator left alone.
    void RefillClasses(QComboBox* box, const db::Statement& filter, const QString& order, bool byGrade = true,
                       bool shown = false) const;
    void Refill(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField,
                const QString& nameField, bool shown = false) const;
    QString GradeText() const;
    // Whether the list was last refilled for these boxes' texts; else
    // notes them as the ones it is refilled for now.
    bool FilledFor(QString& filledFor, const QString& texts) const;

    Boxes boxes_;
    db::DataSet* majors_;
    db::DataSet* classes_;
    Options options_;
    // what the boxes showed at Hold
    QString heldDepartment_, heldMajor_, heldGrade_;
    // the texts of the boxes above them at the last refill of the major and
    // the class list by an exit ("" for none since Forget)
    mutable QString majorsFor_, classesFor_;
};

// Below the rights given a window needs a department: shows "部系不能为空。"
// (a box without owner, with the caption given) and returns true when
// `department` is empty and the operator lacks those rights.
bool RefuseWithoutDepartment(const QString& department, Session::Rights rights = Session::Rights::Full,
                             const QString& caption = QStringLiteral("提示信息"));

// Replaces the items of a pick list by the rows of a SELECT: the trimmed
// code, one blank and the trimmed name. The box keeps its text and no item
// is chosen. An empty statement (no login yet) leaves the list empty.
void RefillPickList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField,
                    const QString& nameField);

// Replaces the items of a grade or year list by the years from..to as
// four-digit texts, ascending; the box keeps its text.
void RefillYears(QComboBox* box, int from, int to);

