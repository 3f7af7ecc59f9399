#pragma once
#include <QDate>
#include <QObject>
#include <QString>

#include "platform/db/Statement.h"

// The facts of the login, which every window reads: one object for the run,
// empty until the login sets them. Windows read them here and never reach
// into the main window for them.
class Session : public QObject {
    Q_OBJECT
public:
    static Session& Current();

    // "0" all rights, "4" query everything, "6" restricted to a department.
    QString RightsLevel;
    // The operator's number (trimmed) and name.
    QString OperatorNo;
    QString OperatorName;
    // The working date chosen at login.
    QDate OperationDate;
    // The SELECTs, with their bound values, that fill every pick list of
    // education levels, departments, majors and classes.
    db::Statement EducationSql;
    db::Statement DepartmentSql;
    db::Statement ProfessionSql;
    db::Statement ClassSql;

    // The operators a rule lets through: those of full rights alone, or
    // those of full rights and those who query everything, alike (the
    // windows that let level "4" query every department).
    enum class Rights { Full, FullOrQueryAll };
    bool Has(Rights rights) const;
    bool FullRights() const { return Has(Rights::Full); }
    bool IsAdmin() const { return OperatorNo == QLatin1String("admin"); }

    // Back to the empty facts of a program start.
    void Clear();
    // The login has set the facts: tells whoever shows them (the main
    // window's status bar).
    void AnnounceLogin() { emit LoggedIn(); }

signals:
    void LoggedIn();

private:
    Session() = default;
};
