#include "common/SetForLastQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Window.h"

bool SetForLastQuery(ui::Window& window, const QString& field, const QString& title, db::Money value,
                     const db::Statement& lastQueryWhere) {
    db::Connection* connection = window.WindowConnection();
    const int rows = connection->Scalar("select count(*) from costdata" + lastQueryWhere).toInt();
    const QString change = QStringLiteral("%1条收费记录的%2都改为%3。").arg(rows).arg(title, value.ToGeneral());
    const QString question = lastQueryWhere.IsEmpty()
                                 ? QStringLiteral("上次查询没有任何条件，将把收费库中全部") + change
                                 : QStringLiteral("将把上次查询出的") + change;
    if (!window.Ask(question + QStringLiteral("\n您真的要成批修改吗？"))) return false;
    const db::Statement update =
        db::Statement{"update costdata set " + field + " = ?", {value.ToBind()}} + lastQueryWhere;
    // the rows asked about, no more and no fewer: rows another workstation
    // added or deleted meanwhile undo the change
    window.Write([&] {
        if (connection->ExecAffected(update) != rows)
            throw db::DbError(
                QStringLiteral("上次查询出的收费记录已被其他用户增加或删除，没有修改，请重新查询。"));
    });
    return true;
}
