#include "common/Session.h"

Session& Session::Current() {
    static Session session;
    return session;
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
