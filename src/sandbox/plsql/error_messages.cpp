// error_messages.cpp - the message catalogue behind SQLERRM(n).
//
// Every error number the sandbox raises has its Oracle template here; "%s"
// stands for a substitution argument, which SQLERRM(n) leaves empty.
#include "sandbox/plsql/error_messages.h"

#include "sandbox/ora_error.h"

#include <unordered_map>

namespace sandbox::plsql {

namespace {

const std::unordered_map<int, const char*>& catalogue()
{
    static const std::unordered_map<int, const char*> m = {
        {1, "unique constraint (%s.%s) violated"},
        {36, "maximum number of recursive SQL levels (%s) exceeded"},
        {51, "timeout occurred while waiting for a resource"},
        {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
        {600, "internal error code, arguments: [%s], [%s], [%s], [%s], [%s], [%s], [%s], [%s], [%s], [%s], [%s], [%s]"},
        {900, "invalid SQL statement"},
        {901, "invalid CREATE command"},
        {902, "invalid datatype"},
        {903, "invalid table name"},
        {904, "%s: invalid identifier"},
        {905, "missing keyword"},
        {906, "missing left parenthesis"},
        {907, "missing right parenthesis"},
        {909, "invalid number of arguments"},
        {910, "specified length too long for its datatype"},
        {911, "invalid character"},
        {913, "too many values"},
        {918, "column ambiguously defined"},
        {922, "missing or invalid option"},
        {924, "missing BY keyword"},
        {925, "missing INTO keyword"},
        {926, "missing VALUES keyword"},
        {927, "missing equal sign"},
        {928, "missing SELECT keyword"},
        {932, "inconsistent datatypes: expected %s got %s"},
        {933, "SQL command not properly ended"},
        {934, "group function is not allowed here"},
        {936, "missing expression"},
        {942, "table or view does not exist"},
        {950, "invalid DROP option"},
        {955, "name is already used by an existing object"},
        {957, "duplicate column name"},
        {969, "missing ON keyword"},
        {971, "missing SET keyword"},
        {988, "missing or invalid password(s)"},
        {1001, "invalid cursor"},
        {1005, "null password given; logon denied"},
        {1008, "not all variables bound"},
        {1012, "not logged on"},
        {1013, "user requested cancel of current operation"},
        {1017, "invalid username/password; logon denied"},
        {1027, "bind variables not allowed for data definition operations"},
        {1086, "savepoint '%s' never established in this session or is invalid"},
        {1130, "database file version %s incompatible with ORACLE version %s"},
        {1400, "cannot insert NULL into (%s)"},
        {1403, "no data found"},
        {1407, "cannot update (%s) to NULL"},
        {1410, "invalid ROWID"},
        {1416, "two tables cannot be outer-joined to each other"},
        {1418, "specified index does not exist"},
        {1422, "exact fetch returns more than requested number of rows"},
        {1426, "numeric overflow"},
        {1427, "single-row subquery returns more than one row"},
        {1428, "argument '%s' is out of range"},
        {1432, "public synonym to be dropped does not exist"},
        {1434, "private synonym to be dropped does not exist"},
        {1435, "user does not exist"},
        {1436, "CONNECT BY loop in user data"},
        {1438, "value larger than specified precision allowed for this column"},
        {1449, "column contains NULL values; cannot alter to NOT NULL"},
        {1465, "invalid hex number"},
        {1476, "divisor is equal to zero"},
        {1481, "invalid number format model"},
        {1489, "result of string concatenation is too long"},
        {1578, "ORACLE data block corrupted (file # %s, block # %s)"},
        {1653, "unable to extend table %s.%s by %s in tablespace %s"},
        {1722, "invalid number"},
        {1727, "numeric precision specifier is out of range (1 to 38)"},
        {1728, "numeric scale specifier is out of range (-84 to 127)"},
        {1732, "data manipulation operation not legal on this view"},
        {1740, "missing double quote in identifier"},
        {1741, "illegal zero-length identifier"},
        {1756, "quoted string not properly terminated"},
        {1760, "illegal argument for function"},
        {1775, "looping chain of synonyms"},
        {1789, "query block has incorrect number of result columns"},
        {1821, "date format not recognized"},
        {1830, "date format picture ends before converting entire input string"},
        {1839, "date not valid for month specified"},
        {1840, "input value not long enough for date format"},
        {1841, "(full) year must be between -4713 and +9999, and not be 0"},
        {1843, "not a valid month"},
        {1846, "not a valid day of the week"},
        {1847, "day of month must be between 1 and last day of month"},
        {1849, "hour must be between 1 and 12"},
        {1850, "hour must be between 0 and 23"},
        {1851, "minutes must be between 0 and 59"},
        {1852, "seconds must be between 0 and 59"},
        {1858, "a non-numeric character was found where a numeric was expected"},
        {1861, "literal does not match format string"},
        {1867, "the interval is invalid"},
        {1873, "the leading precision of the interval is too small"},
        {1874, "time zone hour must be between -12 and 14"},
        {1875, "time zone minute must be between -59 and 59"},
        {1882, "timezone region not found"},
        {1898, "too many precision specifiers"},
        {1918, "user '%s' does not exist"},
        {1920, "user name '%s' conflicts with another user or role name"},
        {1922, "CASCADE must be specified to drop '%s'"},
        {1935, "missing user or role name"},
        {2017, "integer value required"},
        {2248, "invalid option for ALTER SESSION"},
        {2256, "number of referencing columns must match referenced columns"},
        {2260, "table can have only one primary key"},
        {2264, "name already used by an existing constraint"},
        {2266, "unique/primary keys in table referenced by enabled foreign keys"},
        {2268, "referenced table does not have a primary key"},
        {2270, "no matching unique or primary key for this column-list"},
        {2289, "sequence does not exist"},
        {2290, "check constraint (%s.%s) violated"},
        {2291, "integrity constraint (%s.%s) violated - parent key not found"},
        {2292, "integrity constraint (%s.%s) violated - child record found"},
        {2303, "cannot drop or replace a type with type or table dependents"},
        {2449, "unique/primary keys in table referenced by foreign keys"},
        {3001, "unimplemented feature"},
        {4002, "INCREMENT must be a non-zero integer"},
        {4004, "MINVALUE must be less than MAXVALUE"},
        {4006, "START WITH cannot be less than MINVALUE"},
        {4008, "START WITH cannot be more than MAXVALUE"},
        {4021, "timeout occurred while waiting to lock object %s"},
        {4043, "object %s does not exist"},
        {4063, "%s has errors"},
        {4067, "not executed, %s does not exist"},
        {4070, "invalid trigger name"},
        {4077, "WHEN clause cannot be used with table level triggers"},
        {4078, "ALTER TRIGGER must specify ENABLE, DISABLE, COMPILE or RENAME"},
        {4079, "invalid trigger specification"},
        {4080, "trigger '%s' does not exist"},
        {4081, "trigger '%s' already exists"},
        {4082, "NEW or OLD references not allowed in table level triggers"},
        {4084, "cannot change NEW values for this trigger type"},
        {4091, "table %s.%s is mutating, trigger/function may not see it"},
        {4098, "trigger '%s' is invalid and failed re-validation"},
        {6500, "PL/SQL: storage error"},
        {6501, "PL/SQL: program error"},
        {6502, "PL/SQL: numeric or value error%s"},
        {6503, "PL/SQL: Function returned without value"},
        {6504, "PL/SQL: Return types of Result Set variables or query do not match"},
        {6508, "PL/SQL: could not find program unit being called"},
        {6510, "PL/SQL: unhandled user-defined exception"},
        {6511, "PL/SQL: cursor already open"},
        {6512, "at %s line %s"},
        {6519, "active autonomous transaction detected and rolled back"},
        {6530, "Reference to uninitialized composite"},
        {6531, "Reference to uninitialized collection"},
        {6532, "Subscript outside of limit"},
        {6533, "Subscript beyond count"},
        {6535, "statement string in %s is NULL or 0 length"},
        {6550, "line %s, column %s:\n%s"},
        {6553, "PLS-%s: %s"},
        {6575, "Package or function %s is in an invalid state"},
        {6592, "CASE not found while executing CASE statement"},
        {8002, "sequence %s.CURRVAL is not yet defined in this session"},
        {8004, "sequence %s.NEXTVAL %s %sVALUE and cannot be instantiated"},
        {12722, "regular expression internal error"},
        {12725, "unmatched parentheses in regular expression"},
        {12726, "unmatched bracket in regular expression"},
        {12727, "invalid back reference in regular expression"},
        {12728, "invalid range in regular expression"},
        {12729, "invalid character class in regular expression"},
        {12732, "invalid interval value in regular expression"},
        {12733, "regular expression too long"},
        {12899, "value too large for column %s (actual: %s, maximum: %s)"},
        {16000, "database or pluggable database open for read-only access"},
        {21000, "error number argument to raise_application_error of %s%s is out of range"},
        {22905, "cannot access rows from a non-nested table item"},
        {24344, "success with compilation error"},
        {24381, "error(s) in array DML"},
        {25001, "cannot create this trigger type on views"},
        {25137, "Data value out of range"},
        {25156, "old style outer join (+) cannot be used with ANSI joins"},
        {27041, "unable to open file"},
        {30001, "trim set should have only one character"},
        {30002, "SYS_CONNECT_BY_PATH function is not allowed here"},
        {30076, "invalid extract field for extract source"},
        {30081, "invalid data type for datetime/interval arithmetic"},
        {30088, "datetime/interval precision is out of range"},
        {30089, "missing or invalid <datetime field>"},
        {30186, "'\\' must be followed by four hexadecimal characters or another '\\'"},
        {30625, "method dispatch on NULL SELF argument is disallowed"},
        {30926, "unable to get a stable set of rows in the source tables"},
        {32044, "cycle detected while executing recursive WITH query"},
        {38104, "Columns referenced in the ON Clause cannot be updated: %s"},
    };
    return m;
}

std::string withoutArguments(const char* tmpl)
{
    std::string out;
    for (const char* p = tmpl; *p; ++p) {
        if (p[0] == '%' && p[1] == 's')
            ++p;
        else
            out += *p;
    }
    return out;
}

} // namespace

std::string sqlerrmText(long long code)
{
    if (code == 0)
        return "ORA-0000: normal, successful completion";
    if (code == 100)
        return "ORA-01403: no data found";
    if (code > 0)
        return "-" + std::to_string(code) + ": non-ORACLE exception";
    if (code < -999999999)
        code = -999999999;
    int n = static_cast<int>(-code);
    // RAISE_APPLICATION_ERROR's range: the application supplies the whole text.
    if (n >= 20000 && n <= 20999)
        return oraCode(n) + ": ";
    auto it = catalogue().find(n);
    if (it == catalogue().end())
        return oraCode(n) + ": Message " + std::to_string(n) + " not found;  product=RDBMS; facility=ORA";
    return oraCode(n) + ": " + withoutArguments(it->second);
}

} // namespace sandbox::plsql
