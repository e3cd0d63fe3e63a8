/*
 * Turns a field number or a report column id into the stem of its value file by indexing one of
 * two fixed tables. The position in a table is the id itself, so inserting or removing an entry
 * anywhere but at the end renumbers the entries after it. The two numberings are independent:
 * "MKTCAP" is field 3 but column 41. Both lookups are stateless and return a fresh string.
 */
#include "data/ValueFiles.h"

namespace {

// Fields 0..81; 44..46 use the relative-strength file.
const char* const kFieldStems[] = {
    "EPS4Q", "PE", "YIELD", "MKTCAP", "SALES", "SALSHR", "CASH", "ANNDIV", "LSTDIV", "SHARES",
    "DBTEQU", "SALGRW", "EPSGRW", "BOOK", "PTOBK", "MKTSA", "RETEQU", "GRMAR", "NTMAR", "OPMAR",
    "EPSACC", "SALACC", "ROEGRW", "SAPCT", "EPSMIN", "SAMIN", "EPSPCT", "EPSPCT4", "EPSSUR", "EPSR2",
    "SHINT", "SHPCT", "SHDAYS", "SHPCTSH", "EPSY1", "EPSY2", "PEY1", "PEY2", "EPSPCTY1", "EPSPCTY2",
    "EPSPCTQ1", "EPSPCTQ2", "PEGROWTH", "PEGRWTH2", "", "", "", "NEWPOSE", "NEWNEGE", "DIVGRWTH",
    "AVGYIELD", "EPSQ1", "EPSQ2", "EPSFGRW", "AVGPAY", "PCTINST", "PTOCF", "CFLOW", "ROA", "ROC",
    "RATIO", "SALESPCT", "AVGPE", "LOWPE", "HIGHPE", "PCTOFF52", "INCOME", "BETA", "PTOSALES", "CUREPS30",
    "NXTEPS30", "CUR30PCT", "NXT30PCT", "CALEPS", "LSTRTR10", "EPSFY", "PRICE", "AVGVOL", "PCTCHYR", "PCTCHYTD",
    "PE", "PCT200"};

// Report columns 0..123.
const char* const kColumnStems[] = {
    "AVGPE", "LOWPE", "HIGHPE", "PCTOFF52", "INCOME", "BETA", "PTOSALES", "CUREPS30", "NXTEPS30", "CUR30PCT",
    "NXT30PCT", "CALEPS", "LSTRTR10", "EPSFY", "PRICE", "AVGVOL", "PCTCHYR", "PCTCHYTD", "PE", "PCT200",
    "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "EPS4Q", "PE",
    "YIELD", "MKTCAP", "SALES", "SALSHR", "CASH", "ANNDIV", "LSTDIV", "DIVGRWTH", "AVGYIELD", "SHARES",
    "EMPLOY", "FYEND", "DBTEQU", "SALGRW", "EPSGRW", "BOOK", "PTOBK", "MKTSA", "RETEQU", "GRMAR",
    "NTMAR", "OPMAR", "EPSPCT", "EPSPCT4", "EPSSUR", "EPSR2", "SHINT", "SHPCT", "SHDAYS", "SHPCTSH",
    "EPSY1", "EPSY2", "PEY1", "PEY2", "EPSPCTY1", "EPSPCTY2", "EPSPCTQ1", "EPSPCTQ2", "PEGROWTH", "PEGRWTH2",
    "PEY1", "PEY2", "EPSPCTY1", "EPSPCTY2", "EPSPCTQ1", "EPSPCTQ2", "PEGROWTH", "PEGRWTH2", "EPSQ1", "EPSQ2",
    "", "", "EPSFGRW", "AVGPAY", "PCTINST", "PTOCF", "CFLOW", "ROA", "ROC", "RATIO",
    "SALESPCT", "AVGPE", "LOWPE", "HIGHPE", "PCTOFF52", "INCOME", "AVGVOL", "BETA", "PTOSALES", "CUREPS30",
    "NXTEPS30", "CUR30PCT", "NXT30PCT", "CALEPS", "BROKQ1", "BROKQ2", "BROKY1", "BROKY2", "EPSFY", "",
    "", "", "SHDATE", "SHPREV"};

} // namespace

// The limit comes from the size of the table, so it follows when entries are appended. A negative
// or too large field gives an empty string, as do the blank entries 44 to 46.
std::string CustomFilterStem(int field) {
    if (field < 0 || field >= static_cast<int>(sizeof kFieldStems / sizeof *kFieldStems)) return {};
    return kFieldStems[field];
}

// Several columns share one stem, for example "PEY1" at 72 and 80, so a stem can't be mapped back
// to a single column. Blank entries and ids outside the table both give an empty string.
std::string ReportColumnStem(int column) {
    if (column < 0 || column >= static_cast<int>(sizeof kColumnStems / sizeof *kColumnStems)) return {};
    return kColumnStems[column];
}
