#pragma once
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <memory>

#include "platform/db/Connection.h"

// The main window: owns the program's database connection, the menu and the
// tool bar that open every other window, and the status bar, which shows the
// operator and the working date of the login. Windows never include this
// header: the login's facts are in Session, the windows in the window table.
class Tsfcl : public QMainWindow {
    Q_OBJECT
public:
    // Reads "server.ini" in programDir and opens the connection; throws
    // db::DbError when the database cannot be opened.
    explicit Tsfcl(const QString& programDir = QString());
    ~Tsfcl() override;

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

    // Entries with steps of their own; every other entry opens the window the
    // window table gives it.
    void N47Click();
    void N54Click();
    void N55Click();
    void ToolButton8Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    void BuildStatusBar();
    void ShowOperator();
    void Open(const QString& window);
    void Dispatch(const QString& name);

    QString programDir_;
    std::unique_ptr<db::Connection> connection_;
    QHash<QString, QAction*> items_;
    QList<QLabel*> panels_;
    bool shown_ = false;
};

extern Tsfcl* sfcl;
