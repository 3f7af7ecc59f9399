#include "common/CascadingPickLists.h"

#include <QComboBox>

#include "common/Session.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

void RefillPickList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField,
                    const QString& nameField) {
    const QString text = box->currentText();
    box->clear();
    box->setEditText(text);
    if (select.IsEmpty()) return;
    ui::FillPickList(box, dataSet, select, codeField, nameField);
    box->setEditText(text);
}

CascadingPickLists::CascadingPickLists(const Boxes& boxes, db::DataSet* majors, db::DataSet* classes,
                                       BelowFullRights rule)
    : boxes_(boxes), majors_(majors), classes_(classes), rule_(rule) {}

bool CascadingPickLists::DepartmentLeft() const {
    const QString department = boxes_.department->currentText();
    db::Statement filter;
    if (department.isEmpty()) {
        if (RefuseWithoutDepartment(department)) return false;
    } else {
        filter = {QStringLiteral(" where departno = ?"), {ui::PickListCode(department)}};
        boxes_.major->setEditText(QString());
    }
    RefillPickList(boxes_.major, majors_, "select * from profession" + filter + db::Statement{" order by professionno", {}},
           "professionno", "professionname");
    return true;
}

bool CascadingPickLists::MajorLeft() const {
    const QString major = boxes_.major->currentText();
    const QString majorCode = ui::PickListCode(major);
    db::Statement filter;
    if (Session::Current().FullRights()) {
        if (!major.isEmpty()) filter = {QStringLiteral(" where professionno = ?"), {majorCode}};
    } else {
        const QString department = boxes_.department->currentText();
        const db::Statement byDepartment{QStringLiteral(" where departno = ?"), {ui::PickListCode(department)}};
        const db::Statement andMajor{QStringLiteral(" and professionno = ?"), {majorCode}};
        switch (rule_) {
        case BelowFullRights::DepartmentAndCodedMajor:
            filter = major.isEmpty() || majorCode.isEmpty() ? byDepartment : byDepartment + andMajor;
            break;
        case BelowFullRights::DepartmentAndMajor:
            filter = major.isEmpty() ? byDepartment : byDepartment + andMajor;
            break;
        case BelowFullRights::MajorOrDepartment:
            if (!major.isEmpty()) filter = {QStringLiteral(" where professionno = ?"), {majorCode}};
            else if (RefuseWithoutDepartment(department)) return false;
            else filter = byDepartment;
            break;
        }
    }
    if (boxes_.grade && !boxes_.grade->currentText().isEmpty())
        filter += db::Statement{(filter.IsEmpty() ? QStringLiteral(" where") : QStringLiteral(" and")) +
                                QStringLiteral(" SUBSTR(classname, 1, 4) = ?"),
                            {boxes_.grade->currentText()}};
    boxes_.classes->setEditText(QString());
    RefillPickList(boxes_.classes, classes_,
           "select * from class" + filter + db::Statement{" order by admissiondate,departno,professionno,classno", {}},
           "classno", "classname");
    return true;
}

bool RefuseWithoutDepartment(const QString& department) {
    if (!department.isEmpty() || Session::Current().FullRights()) return false;
    ui::Message(QStringLiteral("部系不能为空。"), QStringLiteral("提示信息"), ui::Icon::Information, ui::Buttons::Ok,
                nullptr);
    return true;
}

void RefillYears(QComboBox* box, int from, int to) {
    const QString text = box->currentText();
    box->clear();
    for (int year = from; year <= to; ++year) box->addItem(QString::number(year));
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QString PickedName(const QString& text) { return ui::SplitPicked(text).name; }
