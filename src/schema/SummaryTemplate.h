#pragma once
#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace schema {

// The thirty rows of the period fee summary: number ("01" … "30") and name,
// each name short enough to print on one line.
struct SummaryRowName {
    const char* number;
    const char* name;
};
const QList<SummaryRowName>& SummaryRowNames();

// Schema step: the template nnissin holding the thirty numbered rows.
void CreateSummaryTemplate(db::Connection& c);

}  // namespace schema
