/*
 * Keeps one Box record per declared control in boxes_, in the order declared. Each declaring
 * method makes the control in the group, fills in its record and returns a Declared handle, whose
 * setters keep editing that same record. LayOut grids the captioned boxes and, when the department
 * and major boxes exist together with a class box or majorsOnEnter, builds and attaches the
 * cascade. Fill runs at each showing to reload the lists and reset the boxes by their Shown
 * setting. At query time, Conditions walks the records and turns each box's text, through its Take
 * and Match, into QueryConditions calls. Boxes are found by role, so FeeItems must follow Level,
 * and LayOut must follow every box the cascade uses.
 */
#include "common/QueryPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "common/QueryConditions.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PickList.h"

// One declared box: its control, the way Fill refills it and the way Conditions reads it.
struct QueryPanel::Box {
    enum class Kind { List, Years, Items, LevelItems, Edit, Flag, YearRange, DateRange };
    Kind kind = Kind::Edit;
    // 0 (kNone) marks a box outside the cascade; Role returns the first box holding a role.
    int role = 0;  // kGrade … kClass for the boxes of the cascade
    QWidget* control = nullptr;
    // Set only by FeeYears and Dates; null for single boxes.
    QWidget* to = nullptr;       // the second box of a range
    // For a range this is the joint widget from ui::NewRange, and LayOut places it instead of
    // control.
    QWidget* laidOut = nullptr;  // what stands beside the label
    QString caption;
    QString column;
    Take take = Take::Text;
    Match match = Match::Equal;
    bool evenWhenEmpty = false;
    Shown shown = Shown::Kept;
    // Used by Kind::Years and Kind::YearRange; Declared::Years changes them.
    int firstYear = 2008, lastYear = 2099;
    int atMost = 0;  // characters the condition takes; 0: all
    // With the default 0 every first date qualifies, since any year is at least 0.
    int datesSince = 0;  // a date range counts from a first date of this year on
    QCheckBox* negation = nullptr;  // ticked: the condition is column <> value
    bool negationTakesEmpty = false;
    std::function<db::Statement(db::Backend)> select;
    QString codeField, nameField;
    QStringList items;
    QVariant flagValue;
    std::function<bool()> when;  // empty: always
};

namespace {

// kNone is 0, so a new Box, whose role starts at 0, belongs to no role.
enum { kNone, kGrade, kDepartment, kMajor, kClass, kLevel };

// Shows a text in a list, typed or, in a list that takes no typing, chosen.
void Show(QComboBox* box, const QString& text) {
    // In a list that takes no typing, findText gives -1 for an absent text, and that clears the
    // selection.
    if (box->isEditable()) box->setEditText(text);
    else box->setCurrentIndex(box->findText(text));
}

QString ThisYear() { return QString::number(QDate::currentDate().year()); }

}  // namespace

// --- the declared box

template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::Caption(const QString& caption) {
    // Each setter writes into the record that Add created, so it takes effect at the next Fill or
    // Conditions. LayOut reads the captions only once, so a Caption set after LayOut changes no
    // label.
    box_->caption = caption;
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::Taken(Take take) {
    box_->take = take;
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::Matched(Match match) {
    box_->match = match;
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::EvenWhenEmpty() {
    box_->evenWhenEmpty = true;
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::OnShow(Shown shown) {
    box_->shown = shown;
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::Years(int from, int to) {
    box_->firstYear = from;
    box_->lastYear = to;
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::From(const QString& table, const QStringList& codeOrder) {
    // Only the query changes. A box declared without a select (Kind::Years) keeps that kind, and
    // Fill would still fill it with years. The table and the columns are captured by value.
    box_->select = [table, codeOrder](db::Backend backend) {
        return db::Statement{"select * from " + table + db::OrderByCodePoints(backend, codeOrder)};
    };
    return *this;
}
template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::ChooseOnly() {
    // qobject_cast yields null for a line edit or check box, so there it does nothing.
    if (auto* list = qobject_cast<QComboBox*>(box_->control)) list->setEditable(false);
    return *this;
}

template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::AtMost(int characters) {
    // 0 goes back to taking every character.
    box_->atMost = characters;
    return *this;
}

template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::NegatedBy(QCheckBox* check, bool takesEmpty) {
    // The check is read only for Match::Equal boxes; Contains and SameIgnoringCase ignore it.
    box_->negation = check;
    box_->negationTakesEmpty = takesEmpty;
    return *this;
}

template <class W>
QueryPanel::Declared<W>& QueryPanel::Declared<W>::When(std::function<bool()> when) {
    box_->when = std::move(when);
    return *this;
}

// The setters are defined in this file, so only these three control types have them instantiated;
// another W would fail to link.
template class QueryPanel::Declared<QComboBox>;
template class QueryPanel::Declared<QLineEdit>;
template class QueryPanel::Declared<QCheckBox>;

// --- declaring

QueryPanel::QueryPanel(QGroupBox* group, const Options& options)
    : group_(group), options_(options), lists_(new db::DataSet(group)) {}

// Defaulted here, where Box is complete, because the unique_ptr<Box> members need the full type to
// delete it.
QueryPanel::~QueryPanel() = default;

// Each Box lives on the heap behind its own unique_ptr, so its address stays the same while the
// vector grows. The Box* kept by a Declared handle and the reference returned here stay valid for
// the panel's life.
QueryPanel::Box& QueryPanel::Add(QWidget* control, const QString& caption, const QString& column) {
    auto box = std::make_unique<Box>();
    box->control = control;
    box->laidOut = control;
    box->caption = caption;
    box->column = column;
    boxes_.push_back(std::move(box));
    return *boxes_.back();
}

QueryPanel::Declared<QComboBox> QueryPanel::List(const char* name, const QString& column, const QString& caption,
                                                 Take take, std::function<db::Statement(db::Backend)> select,
                                                 const char* code, const char* nameField) {
    QComboBox* list = ui::NewNamedPickList(group_, name);
    Box& box = Add(list, caption, column);
    // A box without a select is a year list filled from firstYear to lastYear.
    box.kind = select ? Box::Kind::List : Box::Kind::Years;
    box.take = take;
    box.select = std::move(select);
    box.codeField = QLatin1String(code);
    box.nameField = QLatin1String(nameField);
    return {list, &box};
}

QueryPanel::Declared<QLineEdit> QueryPanel::Edit(const char* name, const QString& column, const QString& caption,
                                                 Take take) {
    QLineEdit* edit = ui::NewNamedEdit(group_, name);
    Box& box = Add(edit, caption, column);
    box.take = take;
    return {edit, &box};
}

QueryPanel::Declared<QComboBox> QueryPanel::Grade(const char* name, const QString& column) {
    auto declared = List(name, column, QStringLiteral("级次："), Take::Text, {}, "", "");
    // back() is the box List has just added.
    boxes_.back()->role = kGrade;
    return declared;
}

QueryPanel::Declared<QComboBox> QueryPanel::Level(const char* name, const QString& column) {
    auto declared = List(name, column, QStringLiteral("学历层次："), Take::Name,
                         [](db::Backend) { return Session::Current().EducationSql; }, "ecode", "educationname");
    boxes_.back()->role = kLevel;
    return declared;
}

QueryPanel::Declared<QComboBox> QueryPanel::Department(const char* name, const QString& column) {
    auto declared = List(name, column, QStringLiteral("部系："), Take::Code,
                         [](db::Backend) { return Session::Current().DepartmentSql; }, "departno", "departname");
    boxes_.back()->role = kDepartment;
    return declared;
}

QueryPanel::Declared<QComboBox> QueryPanel::Major(const char* name, const QString& column) {
    auto declared = List(name, column, QStringLiteral("专业："), Take::Code,
                         [](db::Backend) { return Session::Current().ProfessionSql; }, "professionno",
                         "professionname");
    boxes_.back()->role = kMajor;
    return declared;
}

QueryPanel::Declared<QComboBox> QueryPanel::Class(const char* name, const QString& column) {
    auto declared = List(name, column, QStringLiteral("班级："), Take::Code,
                         [](db::Backend) { return Session::Current().ClassSql; }, "classno", "classname");
    boxes_.back()->role = kClass;
    return declared;
}

QueryPanel::Declared<QComboBox> QueryPanel::Category(const char* name, const QString& column) {
    return List(name, column, QStringLiteral("学生类别："), Take::Name,
                [](db::Backend backend) {
                    return db::Statement{"select * from stuclass" + db::OrderByCodePoints(backend, {"sclassno"})};
                },
                "sclassno", "sclassname");
}

QueryPanel::Declared<QComboBox> QueryPanel::State(const char* name, const QString& column) {
    return List(name, column, QStringLiteral("学习状态："), Take::Name,
                [](db::Backend backend) {
                    return db::Statement{"select * from stustate" + db::OrderByCodePoints(backend, {"lno"})};
                },
                "lno", "state");
}

QueryPanel::Declared<QComboBox> QueryPanel::FeeYear(const char* name, const QString& column) {
    return List(name, column, QStringLiteral("收费年份："), Take::Text, {}, "", "");
}

QueryPanel::Declared<QComboBox> QueryPanel::Items(const char* name, const QString& column, const QString& caption,
                                                  const QStringList& items) {
    auto declared = List(name, column, caption, Take::Text, {}, "", "");
    boxes_.back()->kind = Box::Kind::Items;
    boxes_.back()->items = items;
    return declared;
}

QueryPanel::Declared<QComboBox> QueryPanel::FeeItems(const char* name, const QString& column) {
    QComboBox* level = Role(kLevel);
    // Role returns null if no Level box was declared before, and the assertion catches that only
    // in debug builds.
    Q_ASSERT(level);  // declared after the level box
    auto declared = List(name, column, QStringLiteral("交费项目："), Take::Name, {}, "", "");
    boxes_.back()->kind = Box::Kind::LevelItems;
    QComboBox* items = declared;
    db::DataSet* lists = lists_;
    // The items list is the context object, so the connection ends when that list is destroyed.
    QObject::connect(level, &QComboBox::editTextChanged, items, [items, lists](const QString& text) {
        items->clear();
        // The box is emptied first, so an item of the previous level never stays selected.
        items->setEditText(QString());
        const QString levelName = ui::Trimmed(ui::LeftCharacters(ui::SplitPicked(text).name, 20));
        ui::Guarded(items->window(), [&] {
            RefillPickList(items, lists,
                           {QStringLiteral("select * from projectname where educationname = ? order by eid"),
                            {levelName}},
                           QStringLiteral("pcode"), QStringLiteral("proname"));
        });
    });
    return declared;
}

QueryPanel::Declared<QLineEdit> QueryPanel::Name(const char* name, const QString& column) {
    // A name matches anywhere in the column (Match::Contains), not only as a whole.
    return Edit(name, column, QStringLiteral("姓名："), Take::Text).Matched(Match::Contains);
}

QueryPanel::Declared<QLineEdit> QueryPanel::IdNumber(const char* name, const QString& column) {
    return Edit(name, column, QStringLiteral("身份证号："), Take::Upper);
}

QueryPanel::Declared<QLineEdit> QueryPanel::ExamineeNo(const char* name, const QString& column) {
    return Edit(name, column, QStringLiteral("考生号："), Take::Text);
}

QueryPanel::Declared<QLineEdit> QueryPanel::StudentNo(const char* name, const QString& column) {
    return Edit(name, column, QStringLiteral("学号："), Take::Text);
}

QueryPanel::Declared<QLineEdit> QueryPanel::BankNo(const char* name, const QString& column) {
    return Edit(name, column, QStringLiteral("银行卡号："), Take::Text);
}

QueryPanel::Declared<QLineEdit> QueryPanel::Text(const char* name, const QString& column, const QString& caption) {
    return Edit(name, column, caption, Take::Text);
}

QueryPanel::Declared<QCheckBox> QueryPanel::Flag(const char* name, const QString& text, const QString& column,
                                                 const QVariant& value) {
    // The caption stays empty, so LayOut leaves the check box out and the window places it itself.
    auto* check = new QCheckBox(text, group_);
    check->setObjectName(name);
    Box& box = Add(check, QString(), column);
    box.kind = Box::Kind::Flag;
    box.flagValue = value;
    // Unlike the other boxes, a flag is unticked at each showing unless OnShow says otherwise.
    box.shown = Shown::Emptied;
    return {check, &box};
}


std::pair<QComboBox*, QComboBox*> QueryPanel::FeeYears(const char* from, const char* to, const QString& column,
                                                       const QString& caption, Shown shown) {
    QComboBox* first = ui::NewNamedPickList(group_, from);
    QComboBox* last = ui::NewNamedPickList(group_, to);
    Box& box = Add(first, caption, column);
    box.kind = Box::Kind::YearRange;
    box.to = last;
    // The two lists are laid out as one joint widget, while control keeps the first list for
    // reading.
    box.laidOut = ui::NewRange(group_, first, last);
    box.shown = shown;
    return {first, last};
}

std::pair<QDateEdit*, QDateEdit*> QueryPanel::Dates(const char* from, const char* to, const QString& column,
                                                    const QString& caption, int sinceYear) {
    QDateEdit* first = ui::NewNamedDate(group_, from);
    QDateEdit* last = ui::NewNamedDate(group_, to);
    Box& box = Add(first, caption, column);
    box.kind = Box::Kind::DateRange;
    box.to = last;
    box.datesSince = sinceYear;
    box.laidOut = ui::NewRange(group_, first, last);
    return {first, last};
}

// --- layout, showing, cascade

QComboBox* QueryPanel::Role(int role) const {
    // The static_cast holds because Grade, Level, Department, Major and Class, the only methods
    // that set a role, all make combo boxes.
    for (const auto& box : boxes_)
        if (box->role == role) return static_cast<QComboBox*>(box->control);
    return nullptr;
}

QGridLayout* QueryPanel::LayOut(int perLine) {
    QList<QPair<QString, QWidget*>> labelled;
    for (const auto& box : boxes_)
        if (!box->caption.isEmpty()) labelled << qMakePair(box->caption, box->laidOut);
    QGridLayout* grid = ui::LayOutLabelledBoxes(group_, labelled, perLine);
    // Without a class box, the cascade is built only when majorsOnEnter is set, since the majors
    // are then listed on entering the major box.
    if (Role(kDepartment) && Role(kMajor) && (Role(kClass) || options_.majorsOnEnter)) {
        cascade_ = std::make_unique<CascadingPickLists>(
            CascadingPickLists::Boxes{Role(kDepartment), Role(kMajor), Role(kClass),
                                      options_.gradeNarrowsClasses ? Role(kGrade) : nullptr, Role(kLevel)},
            lists_, lists_,
            CascadingPickLists::Options{.rule = options_.rule,
                                        .withoutDepartment = options_.listsWithoutDepartment,
                                        .departmentListsClasses = options_.departmentListsClasses,
                                        .changedByLevel = options_.cascadeChangedByLevel,
                                        .gradeByClassGrade = options_.gradeByClassGrade,
                                        .majorIgnoresGrade = options_.majorIgnoresGrade,
                                        .majorsOnEnter = options_.majorsOnEnter});
        // Attach follows construction, so the boxes are connected only once the cascade object is
        // complete.
        cascade_->Attach();
    }
    return grid;
}

void QueryPanel::Fill() {
    // Forget runs before any list is refilled below.
    if (cascade_) cascade_->Forget();
    for (const auto& box : boxes_) {
        // With cascadeChangedByLevel the major and class lists keep what the cascade last put in
        // them, and the showing skips them completely.
        if (options_.cascadeChangedByLevel && (box->role == kMajor || box->role == kClass)) continue;
        switch (box->kind) {
        case Box::Kind::List:
            RefillPickList(static_cast<QComboBox*>(box->control), lists_,
                           box->select(lists_->connection()->backend()), box->codeField, box->nameField);
            break;
        case Box::Kind::Years:
            RefillYears(static_cast<QComboBox*>(box->control), box->firstYear, box->lastYear);
            break;
        case Box::Kind::YearRange:
            for (QWidget* w : {box->control, box->to}) RefillYears(static_cast<QComboBox*>(w), box->firstYear, box->lastYear);
            break;
        case Box::Kind::Items: {
            auto* list = static_cast<QComboBox*>(box->control);
            // The text is kept across the rebuild. In a list that takes no typing, a text not
            // among the new items ends with nothing selected.
            const QString text = list->currentText();
            list->clear();
            list->addItems(box->items);
            list->setCurrentIndex(-1);
            Show(list, text);
            break;
        }
        case Box::Kind::DateRange:
            // Both dates become today, so by default the range is the current day.
            for (QWidget* w : {box->control, box->to}) static_cast<QDateEdit*>(w)->setDate(QDate::currentDate());
            break;
        case Box::Kind::LevelItems:  // follows the level box alone
            break;
        case Box::Kind::Flag:
            // A flag with Shown::Kept keeps its tick between showings.
            if (box->shown == Shown::Emptied) static_cast<QCheckBox*>(box->control)->setChecked(false);
            break;
        case Box::Kind::Edit:
            if (box->shown == Shown::Emptied) static_cast<QLineEdit*>(box->control)->clear();
            break;
        }
        // This runs after the kind's own step, for combo boxes only. A FeeYears pair with the
        // default Shown::ThisYear shows the current year in both lists; Emptied shows an empty
        // text.
        if (auto* list = qobject_cast<QComboBox*>(box->control); list && box->shown != Shown::Kept) {
            const QString text = box->shown == Shown::ThisYear ? ThisYear() : QString();
            Show(list, text);
            if (auto* last = qobject_cast<QComboBox*>(box->to)) Show(last, text);
        }
    }
}

// --- the conditions

QString QueryPanel::Taken(const QString& text, Take take) {
    // These rules only pick the text. An empty result then means no condition at the call sites
    // that test for it.
    switch (take) {
    case Take::AsTyped: return text;
    case Take::Text: return ui::Trimmed(text);
    case Take::Upper: return ui::Trimmed(text).toUpper();
    case Take::Code: return ui::SplitPicked(text).code;
    case Take::Name: return ui::SplitPicked(text).name;
    // A typed name without a code gives an empty text, so an Equal box adds no condition for it.
    case Take::NameIfCoded: return ui::SplitPicked(text).code.isEmpty() ? QString() : ui::SplitPicked(text).name;
    }
    // Reached only for a value outside the enumerators.
    return text;
}

// A check box or date box has no text here; those kinds are read separately in Conditions.
static QString TextOf(const QWidget* control) {
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    return QString();
}

bool QueryPanel::RefuseWithoutDepartment() const {
    const QComboBox* department = Role(kDepartment);
    // A panel without a department box never refuses.
    if (!department) return false;
    return ::RefuseWithoutDepartment(Taken(department->currentText(), options_.departmentNeeded),
                                     options_.queryWithoutDepartment);
}

bool QueryPanel::YearsWellFormed() const {
    // Static, so the pattern is compiled once and shared by every panel.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    for (const auto& box : boxes_) {
        if (box->kind != Box::Kind::YearRange) continue;
        for (const QWidget* w : {box->control, box->to}) {
            // A FeeYears box keeps Add's default Take::Text, so " 2024" is trimmed and passes. An
            // empty box passes, while "24" or "２０２４" fails.
            const QString year = Taken(TextOf(w), box->take);
            if (!year.isEmpty() && !fourDigits.match(year).hasMatch()) return false;
        }
    }
    return true;
}

QueryConditions QueryPanel::Conditions(db::Backend backend, const QString& qualifier) const {
    QueryConditions conditions(backend, qualifier);
    for (const auto& box : boxes_) {
        // A box with no column or a false When is read by other handlers only and gives no
        // condition.
        if (box->column.isEmpty() || (box->when && !box->when())) continue;
        switch (box->kind) {
        case Box::Kind::Flag:
            // The flag's value goes through Equal, so an empty value adds nothing even while the
            // box is ticked.
            if (static_cast<QCheckBox*>(box->control)->isChecked()) conditions.Equal(box->column, box->flagValue);
            continue;
        case Box::Kind::YearRange:
            // The years are compared as text, which is why YearsWellFormed checks them before a
            // query runs.
            conditions.Between(box->column, Taken(TextOf(box->control), box->take), Taken(TextOf(box->to), box->take));
            continue;
        case Box::Kind::DateRange:
            // With datesSince at 2010, a first date in 2009 drops the whole range. The default 0
            // never drops it.
            if (static_cast<QDateEdit*>(box->control)->date().year() < box->datesSince) continue;
            conditions.Days(box->column, static_cast<QDateEdit*>(box->control)->date(),
                            static_cast<QDateEdit*>(box->to)->date());
            continue;
        default:
            break;
        }
        QString value = Taken(TextOf(box->control), box->take);
        // Cut to atMost characters, then trimmed again, since the cut can leave a trailing blank.
        if (box->atMost > 0) value = ui::Trimmed(ui::LeftCharacters(value, box->atMost));
        switch (box->match) {
        case Match::Equal:
            // The negation replaces the equality, and evenWhenEmpty does not apply to it; an empty
            // value adds nothing.
            if (box->negation && box->negation->isChecked())
                conditions.Unequal(box->column, value, box->negationTakesEmpty);
            else
                conditions.Equal(box->column, value, box->evenWhenEmpty);
            break;
        // Both skip an empty text and bind an escaped LIKE pattern.
        case Match::Contains: conditions.Contains(box->column, value); break;
        case Match::SameIgnoringCase: conditions.SameIgnoringCase(box->column, value); break;
        }
    }
    return conditions;
}

db::Statement QueryPanel::Where(db::Backend backend, const QString& qualifier) const {
    // Each call reads the boxes afresh, so the statement reflects what they hold at that moment.
    return Conditions(backend, qualifier).Where();
}

db::Statement QueryPanel::And(db::Backend backend, const QString& qualifier) const {
    return Conditions(backend, qualifier).And();
}
