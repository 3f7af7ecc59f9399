/*
 * One Session exists per run, made on first use of Current. Has reads the rights level text: "0"
 * passes every rule, "4" passes only FullOrQueryAll, and any other level passes none.
 */
#include "common/Session.h"

Session& Session::Current() {
    static Session session;
    return session;
}

bool Session::Has(Rights rights) const {
    if (RightsLevel == QLatin1String("0")) return true;
    return rights == Rights::FullOrQueryAll && RightsLevel == QLatin1String("4");
}

void Session::Clear() {
    RightsLevel.clear();
    OperatorNo.clear();
    OperatorName.clear();
    OperationDate = QDate();
    EducationSql = {};
    DepartmentSql = {};
    ProfessionSql = {};
    ClassSql = {};
}
