// typed_columns.cpp - refusing table columns of schema-level types.
#include "sandbox/dict/typed_columns.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/stmt.h"
#include "sandbox/sql/translator.h"

namespace sandbox::dict {

void refuseTypedColumns(sqlite3* db, const std::string& owner, const std::string& table)
{
    sql::Stmt s(db, "SELECT P.name, O.OBJECT_NAME FROM pragma_table_info(?1) P JOIN \"SYS.OBJ$\" O "
                    "ON O.OWNER = ?2 AND O.OBJECT_TYPE = 'TYPE' AND O.OBJECT_NAME = "
                    "upper(CASE WHEN instr(P.type, '(') > 0 THEN substr(P.type, 1, instr(P.type, '(') - 1) "
                    "ELSE P.type END)");
    s.bind(1, sql::storageName(owner, table)).bind(2, owner);
    if (s.step())
        throw OraError::make(3001, "unimplemented feature: column " + s.text(0) + " of type " + owner + "." +
                                       s.text(1) + " (columns of user-defined types)");
}

} // namespace sandbox::dict
