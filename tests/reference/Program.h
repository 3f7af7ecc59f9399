/*
 * Builds the whole program's windows on a fresh test database for each test and tears them down
 * with it. It also holds helpers that turn recorded message boxes into "caption|icon|text" strings
 * and click a code-table grid's row. A Program must exist before any window is touched. Its
 * destructor destroys the windows and then reads the messages left over.
 */
#pragma once
// The program with its windows on a fresh database, logged in with all rights.
#include <QComboBox>

#include "reference/CodeTableWindow.h"
#include "shell/Startup.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"

struct Program {
    testsupport::TestDb t;

    Program() {
        CreateProgramWindows(t.ProgramDir());
        sfcl->RightsLevel = "0";
        sfcl->EducationSql = "select * from education order by ecode";
        sfcl->DepartmentSql = "select * from department order by departno";
        sfcl->ProfessionSql = "select * from profession order by departno,professionno";
        sfcl->ClassSql = "select * from class order by admissiondate,departno,professionno,classno";
    }
    ~Program() {
        DestroyProgramWindows();
        // Reading the messages empties the record, so boxes one test left unread are not counted
        // by the next test.
        testsupport::Messages();
    }

    // Rows of another workstation, written past the window.
    void Exec(const QString& sql, const QVariantList& binds = {}) { t.conn().Exec(sql, binds); }
    QString Scalar(const QString& sql, const QVariantList& binds = {}) {
        return t.conn().Scalar(sql, binds).toString();
    }
};

// The boxes shown since the last call, each as "caption|icon|text".
inline QStringList Boxes() {
    // Indexed by int(m.icon), so this order must follow the values of the icon enum.
    static const QStringList icons = {"none", "information", "exclamation", "error", "question"};
    QStringList out;
    for (const ui::RecordedMessage& m : testsupport::Messages())
        out << m.caption + "|" + icons[int(m.icon)] + "|" + m.text;
    return out;
}
inline QString Saved() { return QStringLiteral("提示信息|exclamation|保存成功。"); }
inline QString Duplicate() { return QStringLiteral("提示信息|error|编号重复，不能保存。"); }
inline QString Refused(const QString& text) { return QStringLiteral("提示信息|error|") + text; }
inline QString DeleteQuestion() { return QStringLiteral("提示|question|您是否要删除该条记录？"); }
inline QString DeleteFailed() { return QStringLiteral("错误信息|error|不能执行删除操作，请保存或放弃后重试。"); }

// Clicks the grid row whose field holds the value.
inline void ClickRow(reference::CodeTableWindow* w, const QString& field, const QString& value) {
    // Fails the test if no row holds the value. It then puts the view's current index on the
    // query's row before the click handler runs, as an operator's click would.
    QVERIFY(w->ADOQuery1->Locate(field, value, false));
    w->DBGridEh1->View()->setCurrentIndex(w->ADOQuery1->index(w->ADOQuery1->Row(), 0));
    w->DBGridEh1CellClick();
}

inline QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}
