#pragma once
#include <QString>

#include "platform/db/Money.h"
#include "platform/db/Statement.h"

namespace ui {
class Window;
}

// One amount for every ledger row the last query of a window found (a click
// on the heading of a due amount): asks, naming how many rows change (and
// `scope`, what the last query asked for, when given) and saying plainly
// when the last query had no condition (the whole ledger), then writes
// exactly the rows counted in one transaction with the value bound; when
// rows came or went meanwhile (or left the query), changes none. `field`
// comes from the window's fixed list of columns. Returns false when the
// operator said No; the window shows its last query again after any other
// outcome.
bool SetForLastQuery(ui::Window& window, const QString& field, const QString& title, db::Money value,
                     const db::Statement& lastQueryWhere, const QString& scope = QString());
