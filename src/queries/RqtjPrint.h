#pragma once
#include <QString>
#include <QWidget>

#include "platform/report/Report.h"

namespace db {
class DataSet;
}

// "收费汇总表打印": the A4 layout of the printed fee summary table. Never
// shown; the summary window previews through it.
class Tsfprn1 : public QWidget {
    Q_OBJECT
public:
    explicit Tsfprn1(QWidget* parent = nullptr);

    // The title once, the heading line at the top of every page, one ruled
    // line per summary row the data set holds ("序号", "项目名称", "收费汇总",
    // "日常退费汇总", "收费净额"), amounts with two decimals and an amount of 0
    // as an empty cell. A closed data set gives the title and heading alone.
    static report::Report Layout(const QString& title, const db::DataSet* rows);
};

extern Tsfprn1* sfprn1;
