#pragma once
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVariantList>
#include <memory>

#include "platform/db/Connection.h"

// The main window: owns the program's database connection, the menu and the
// tool bar that open every other window, the status bar and the facts of the
// login that all windows read.
class Tsfcl : public QMainWindow {
    Q_OBJECT
public:
    // Reads "server.ini" in programDir and opens the connection; throws
    // db::DbError when the database cannot be opened.
    explicit Tsfcl(const QString& programDir = QString());
    ~Tsfcl() override;

    // Facts of the login, empty until the login sets them.
    QString EducationSql;
    QString DepartmentSql;
    QString ProfessionSql;
    QString ClassSql;
    QString RightsLevel;
    QString OperatorNo;
    // Values bound to the "?" of the four SELECT texts above, in order:
    // open a pick list with DataSet::Open(EducationSql, EducationBinds).
    QVariantList EducationBinds;
    QVariantList DepartmentBinds;
    QVariantList ProfessionBinds;
    QVariantList ClassBinds;

    db::Connection* ADOConnection1;
    QMenuBar* MainMenu1;
    QToolBar* ToolBar2;
    QLabel* Image1;
    QStatusBar* StatusBar1;

    QString ProgramDir() const { return programDir_; }
    // A menu item ("N6") or tool button ("ToolButton5") by name.
    QAction* Item(const QString& name) const { return items_.value(name, nullptr); }
    QAction* ToolButton(const QString& name) const { return items_.value(name, nullptr); }
    // The three panels of StatusBar1 (0, 1, 2).
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // Enables the entries whose windows exist; called after start-up made them.
    void UpdateEntries();

public slots:
    void FormShow();
    void FormClose();

    // menu
    void N48Click();
    void N47Click();
    void N8Click();
    void N52Click();
    void N9Click();
    void N10Click();
    void N23Click();
    void N12Click();
    void N32Click();
    void N30Click();
    void N31Click();
    void N57Click();
    void N62Click();
    void N13Click();
    void N21Click();
    void N51Click();
    void N22Click();
    void N28Click();
    void N5Click();
    void N24Click();
    void N25Click();
    void N33Click();
    void N56Click();
    void N18Click();
    void N14Click();
    void N45Click();
    void N49Click();
    void N6Click();
    void N11Click();
    void N20Click();
    void N50Click();
    void N27Click();
    void N29Click();
    void N7Click();
    void N16Click();
    void N17Click();
    void N26Click();
    void N60Click();
    void N54Click();
    void N55Click();
    // tool bar
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    void BuildStatusBar();
    void Open(const QString& window);
    void Dispatch(const QString& name);

    QString programDir_;
    std::unique_ptr<db::Connection> connection_;
    QHash<QString, QAction*> items_;
    QList<QLabel*> panels_;
    bool shown_ = false;
};

extern Tsfcl* sfcl;
