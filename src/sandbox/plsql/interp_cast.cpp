// interp_cast.cpp - CAST(x AS type) in PL/SQL expressions: the conversion SQL
// uses (sandbox/sql/library_cast.h), with PL/SQL's own errors where its
// conversions differ.
#include "sandbox/plsql/exec.h"

namespace sandbox::plsql {

Val CastExpr::eval(Exec& x) const
{
    Val v = a->eval(x);
    if (v.isNull())
        return v;
    Val r;
    try {
        r = fromValue(sql::castValue(toValue(v), target));
    } catch (const OraError& e) {
        // PL/SQL reports text that is no number as VALUE_ERROR, as TO_NUMBER does.
        if (e.code() != 1722)
            throw;
        throwValueError(": character to number conversion error");
    }
    return checkRange ? coerce(r, type) : r;
}

} // namespace sandbox::plsql
