#include "common/SetForLastQuery.h"

#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/ui/Window.h"

bool SetForLastQuery(ui::Window& window, const QString& field, const QString& title, db::Money value,
                     const db::Statement& lastQueryWhere, const QString& scope) {
    db::Connection* connection = window.WindowConnection();
    // the keys of the rows counted, which the change holds
    const db::AskedRows asked(*connection, QStringLiteral("costdata"), QStringLiteral("idno"), lastQueryWhere);
    const QString rows = QStringLiteral("%1条收费记录").arg(asked.Count());
    const QString change = QStringLiteral("的%1都改为%2。").arg(title, value.ToGeneral());
    const QString question =
        lastQueryWhere.IsEmpty()
            ? QStringLiteral("上次查询没有任何条件，将把收费库中全部") + rows + change
            : QStringLiteral("将把上次查询出的") + rows +
                  (scope.isEmpty() ? QString() : QStringLiteral("（") + scope + QStringLiteral("）")) + change;
    if (!window.Ask(question + QStringLiteral("\n您真的要成批修改吗？"))) return false;
    // the rows asked about, no more and no fewer: rows another workstation
    // added, deleted or took out of the query meanwhile undo the change
    window.Write([&] {
        asked.Set(db::Statement{field + " = ?", {value.ToBind()}},
                   QStringLiteral("上次查询出的收费记录已被其他用户增加或删除，没有修改，请重新查询。"));
    }, {.undone = QStringLiteral("成批修改失败，本次没有修改任何收费记录。")});
    return true;
}
