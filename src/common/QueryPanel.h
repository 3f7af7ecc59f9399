#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/CascadingPickLists.h"
#include "common/QueryConditions.h"
#include "common/Session.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace db {
class DataSet;
}

// The condition boxes of a query window (the group "查询条件"), declared
// once: each declaration makes the control, named as the window names it,
// with its label, its list and the condition it gives. The panel lays the
// boxes out, fills their lists at each showing (from the login's SELECTs),
// runs the department → major → class cascade under the window's rule, says
// "部系不能为空。" where the operator's rights need a department, and turns
// what the boxes hold into the WHERE of a statement: every value bound, an
// empty box no condition, a name found anywhere in the column letter case
// aside (LIKE with ESCAPE, "%" and "_" typed are characters).
//
//   Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{.rule = Rule::DepartmentAndMajor});
//   ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate");
//   ComboBox2 = Conditions->Department("ComboBox2", "departno");
//   Edit6 = Conditions->Name("Edit6", "stuname");
//   std::tie(DateTimePicker1, DateTimePicker2) = Conditions->Dates("DateTimePicker1", "DateTimePicker2", "duedate");
//   Conditions->LayOut(3);
//   … FormShow: Conditions->Fill();
//   … 查询: if (Conditions->RefuseWithoutDepartment()) return;
//           ADOQuery1->Open("select … from costdata" + Conditions->Where(backend));
class QueryPanel {
public:
    // What a box's text gives its condition.
    enum class Take {
        AsTyped,      // the text as it stands
        Text,         // the text trimmed
        Upper,        // trimmed and upper case (ID-card numbers)
        Code,         // a pick-list item's code: the text before its first blank
        Name,         // its name: at most 60 characters after the blank, trimmed
        NameIfCoded,  // the name, only when the item has a code
    };
    // How the condition compares the column with it.
    enum class Match {
        Equal,
        Contains,          // the text anywhere in the column, letter case aside
        SameIgnoringCase,  // the whole column, letter case aside
    };
    // What a showing of the window does to a box.
    enum class Shown { Kept, Emptied, ThisYear };

    struct Options {
        // the cascade below the rights that need no department
        CascadingPickLists::BelowFullRights rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor;
        // who may query without a department, and what of the department
        // box counts as one
        Session::Rights queryWithoutDepartment = Session::Rights::Full;
        Take departmentNeeded = Take::AsTyped;
        // who may leave the department box empty in the cascade
        Session::Rights listsWithoutDepartment = Session::Rights::Full;
        // the grade box narrows the class list
        bool gradeNarrowsClasses = true;
        // leaving the department lists its classes as well
        bool departmentListsClasses = false;
        // the cascade of CascadingPickLists::Options::changedByLevel, by the
        // level box; the major and class lists then hold what the cascade
        // last put in them, a showing keeps them
        bool cascadeChangedByLevel = false;
        // the grade narrows the classes by class.admissiondate, and only a
        // list narrowed by a major or a department (CascadingPickLists)
        bool gradeByClassGrade = false;
        // leaving the major lists its classes of every grade
        // (CascadingPickLists)
        bool majorIgnoresGrade = false;
        // entering the major box lists the department's majors
        // (CascadingPickLists::Options::majorsOnEnter); no class box needed
        bool majorsOnEnter = false;
    };

    struct Box;
    // A declared box: converts to its control; its defaults can be changed.
    template <class W>
    class Declared {
    public:
        Declared(W* control, Box* box) : control_(control), box_(box) {}
        operator W*() const { return control_; }
        Declared& Caption(const QString& caption);
        Declared& Taken(Take take);
        Declared& Matched(Match match);
        // the condition also with an empty value (column = '')
        Declared& EvenWhenEmpty();
        Declared& OnShow(Shown shown);
        // a year list of other years than 2008 to 2099
        Declared& Years(int from, int to);
        // the list of every row of a code table instead of the login's
        // (all majors, say), ordered by the code columns
        Declared& From(const QString& table, const QStringList& codeOrder);
        // a drop-down list that takes no typing
        Declared& ChooseOnly();
        // the condition takes at most this many characters of what the box
        // gives, trimmed again
        Declared& AtMost(int characters);
        // while the check box is ticked an equal condition turns into
        // column <> value; takesEmpty: or the column empty or NULL
        Declared& NegatedBy(QCheckBox* check, bool takesEmpty = false);
        // the box gives its condition only while `when` holds (a mode of
        // the window that reads other tables)
        Declared& When(std::function<bool()> when);

    private:
        W* control_;
        Box* box_;
    };

    QueryPanel(QGroupBox* group, const Options& options);
    ~QueryPanel();
    QueryPanel(const QueryPanel&) = delete;
    QueryPanel& operator=(const QueryPanel&) = delete;

    // The common boxes, each with its label and list. An empty column gives
    // a box without a condition (a box that other handlers read).
    Declared<QComboBox> Grade(const char* name, const QString& column);       // "级次："
    Declared<QComboBox> Level(const char* name, const QString& column);       // "学历层次：", by name
    Declared<QComboBox> Department(const char* name, const QString& column);  // "部系：", by code
    Declared<QComboBox> Major(const char* name, const QString& column);       // "专业：", by code
    Declared<QComboBox> Class(const char* name, const QString& column);       // "班级：", by code
    Declared<QComboBox> Category(const char* name, const QString& column);    // "学生类别：", by name
    Declared<QComboBox> State(const char* name, const QString& column);       // "学习状态：", by name
    Declared<QComboBox> FeeYear(const char* name, const QString& column);     // "收费年份："
    Declared<QComboBox> Items(const char* name, const QString& column, const QString& caption,
                              const QStringList& items);  // fixed items, compared as they read
    // "交费项目：", the fee items (code, blank, name) of the level chosen in
    // the panel's Level box: each change of the level's text empties the box
    // and lists the items of the level named by at most 20 characters after
    // its first blank; a showing leaves the list as it is. Compared by name.
    Declared<QComboBox> FeeItems(const char* name, const QString& column);
    Declared<QLineEdit> Name(const char* name, const QString& column);        // "姓名：", part of it
    Declared<QLineEdit> IdNumber(const char* name, const QString& column);    // "身份证号：", upper case
    Declared<QLineEdit> ExamineeNo(const char* name, const QString& column);  // "考生号："
    Declared<QLineEdit> StudentNo(const char* name, const QString& column);   // "学号："
    Declared<QLineEdit> BankNo(const char* name, const QString& column);      // "银行卡号："
    Declared<QLineEdit> Text(const char* name, const QString& column, const QString& caption);
    // A check box that adds "column = value" while ticked; the window lays
    // it out itself. Cleared at each showing unless told otherwise.
    Declared<QCheckBox> Flag(const char* name, const QString& text, const QString& column, const QVariant& value);
    // Two year lists joined by "至": from <= column <= to (one side when the
    // other is empty, "=" when both are the same). They show this year
    // unless told otherwise.
    std::pair<QComboBox*, QComboBox*> FeeYears(const char* from, const char* to, const QString& column,
                                               const QString& caption = QStringLiteral("缴费年份从："),
                                               Shown shown = Shown::ThisYear);
    // Two dates joined by "至", today at each showing, bound as dates: the
    // whole days from one to the other, a time of day on the last included.
    // With sinceYear, the range is a condition only while the first date
    // lies in that year or later (an earlier first date lifts it).
    std::pair<QDateEdit*, QDateEdit*> Dates(const char* from, const char* to, const QString& column,
                                            const QString& caption, int sinceYear = 0);

    // Lays the labelled boxes out in the group, perLine to a line (Tab
    // follows), and starts the cascade of the department, major and class
    // boxes. Returns the grid for a row of the window's own.
    QGridLayout* LayOut(int perLine);
    // The showing: every list filled again, each box as declared.
    void Fill();

    // A department is needed and missing: shows "部系不能为空。" (caption
    // "提示信息", a box without owner) and returns true.
    bool RefuseWithoutDepartment() const;
    // Every box of a fee-year range (FeeYears) holds nothing or four digits;
    // the years are compared as text, so a malformed one is refused before
    // any statement runs.
    bool YearsWellFormed() const;
    // The conditions of the boxes as they are now, in the order declared;
    // qualifier ("b.") goes before every column.
    db::Statement Where(db::Backend backend, const QString& qualifier = QString()) const;
    db::Statement And(db::Backend backend, const QString& qualifier = QString()) const;

    // What a box's text gives under a rule.
    static QString Taken(const QString& text, Take take);
    CascadingPickLists* Cascade() const { return cascade_.get(); }

private:
    Box& Add(QWidget* control, const QString& caption, const QString& column);
    Declared<QComboBox> List(const char* name, const QString& column, const QString& caption, Take take,
                             std::function<db::Statement(db::Backend)> select, const char* code,
                             const char* nameField);
    Declared<QLineEdit> Edit(const char* name, const QString& column, const QString& caption, Take take);
    QueryConditions Conditions(db::Backend backend, const QString& qualifier) const;
    QComboBox* Role(int role) const;

    QGroupBox* group_;
    Options options_;
    db::DataSet* lists_;
    std::vector<std::unique_ptr<Box>> boxes_;
    std::unique_ptr<CascadingPickLists> cascade_;
};
