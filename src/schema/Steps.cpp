/*
 * Lists every schema step this build knows, each a version, a name and the function that applies
 * it, drawn from the subsystems' table files. Migrate sorts the list by version and applies, in
 * one transaction, each step above the version a database holds, recording each one as it goes, so
 * a step runs once per database. The last version here is also the highest a database may hold:
 * one written with a higher version is refused.
 */
#include "schema/AccommodationTables.h"
#include "schema/AdjustmentTables.h"
#include "schema/CashTables.h"
#include "schema/SummaryTemplate.h"
#include "schema/GrantTables.h"
#include "schema/LoanTables.h"
#include "schema/NontaxTables.h"
#include "schema/ReferenceTables.h"
#include "schema/RefundTables.h"
#include "schema/Schema.h"
#include "schema/StudentTables.h"
#include "schema/UserTables.h"
#include "schema/Withholding.h"
#include "schema/YearIndexes.h"

namespace schema {

// Each subsystem adds its tables here, with a version above every earlier one.
const QList<Step>& AllSteps() {
    // MissingPart replays these steps up to a database's version on an in-memory SQLite to learn
    // what it must hold. Changing what an already applied step makes would therefore make existing
    // databases look incomplete. EarlierSteps in Schema.cpp also repeats the tables that versions
    // 10 to 51 made.
    static const QList<Step> steps = {
        {10, "users", CreateUserTables},
        {20, "code tables", CreateCodeTables},
        {21, "fee items", CreateProjectName},
        {22, "majors", CreateProfession},
        {23, "code keys ignore letter case", MakeCodeKeysCaseInsensitive},
        {30, "classes", CreateClass},
        {31, "fee standards", CreateCostStandard},
        {40, "students and fee ledger", CreateStudentTables},
        {50, "bank card changes", CreateAdminBank},
        {51, "one ledger row per student and fee year", MakeLedgerRowsUnique},
        {52, "class numbers ignore letter case", MakeClassNumbersCaseInsensitive},
        {60, "cash vouchers", CreateReceipt},
        {61, "posted lines of other payers", CreateQtReceipt},
        {65, "refund vouchers", CreateRefundVouchers},
        {70, "withholding tables", CreateWithholdingTables},
        {90, "student loans", CreateLoanTable},
        {95, "aid list", CreateAwardHelp},
        {100, "accommodation fee declarations", CreateAccommodationDeclarations},
        {101, "accommodation declarations by student", IndexAccommodationDeclarationsByStudent},
        {105, "adjustment log", CreateAdjustmentLog},
        {106, "period fee summary rows", CreateSummaryTemplate},
        {120, "non-tax export log", CreateNontaxExportLog},
        {124, "cash voucher dates keep their time of day", KeepVoucherTimes},
        {125, "ledger levels still held as their code", IndexLedgerLevelCodes},
        {126, "register rows with gaps to fill", IndexRegisterGaps},
        {127, "code keys ignore the letter case of a to z alone", FoldCodeKeysAsciiOnly},
        {128, "ID numbers stored in capitals", StoreIdNumbersInCapitals},
        {129, "ledger rows by card and name", IndexLedgerCardsAndNames},
        {130, "year ranges by code point served by an index", IndexYearsByCodePoint},
    };
    return steps;
}

}  // namespace schema
