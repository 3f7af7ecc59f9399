#pragma once
// What the cash payment query and the daily refund query tests share: the
// ledger their lines join, the boxes filled as the operator types, and the
// titled report read back from its file.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "support/TestSupport.h"

class CashQueryWindow;

namespace ui {
class Grid;
}

namespace cashq {

// 张三 (kA, grade 2012, 计算机系 软件技术 C1, examinee T1, number S1) and
// 王'五% (kB, grade 2013, 外语系 英语 C2, T2, S2), each with a ledger row of
// 2024 and of 2023; the levels 大学专科 and 其它 with their fee items.
extern const QString kA;
extern const QString kB;
void SeedLedger(testsupport::Program& p);

// Box texts by control name; "from" and "to" are the two days.
using Texts = QMap<QString, QString>;

// Fills the condition boxes as the operator types: those named, every other
// box empty but the fee year 2024, the days 2024-09-01 to 2024-09-30 unless
// "from" and "to" say (yyyy-MM-dd). The level goes in before its fee item,
// which a change of the level empties.
void Fill(CashQueryWindow* window, const Texts& texts);

// The grid's headings, and its footer's texts by heading where it shows one.
QStringList Headings(const ui::Grid* grid);
Texts Footer(const ui::Grid* grid);

// The cells of one field of the grid's rows, in the grid's order, sorted
// when asked.
QStringList Column(const ui::Grid* grid, const QString& field, bool sorted = true);

// "输出" of the window's tool button into a file of the folder, and the
// report read back against the grid: the whole title in row 1 merged over
// the columns, the captions in row 3, every row and the footer as the grid
// shows them (amounts as numbers), the footer inside the borders and the
// row under it outside.
void CheckExport(QWidget* window, const char* button, const ui::Grid* grid, const QString& folder,
                 const QString& title);

}  // namespace cashq
