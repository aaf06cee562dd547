// trigger_views.cpp - ALL_TRIGGERS, USER_TRIGGERS and DBA_TRIGGERS. A
// trigger's head lives only in its source (ALL_SOURCE); ORA_TRIGGER(owner,
// name, column), which each session provides, reads it column by column.
#include "sandbox/dict/dictionary_schema.h"

namespace sandbox::dict {

const std::string& triggerViewsSql()
{
    static const std::string sql = [] {
        std::string cols;
        for (const char* c : {"TRIGGER_TYPE", "TRIGGERING_EVENT", "TABLE_OWNER", "BASE_OBJECT_TYPE", "TABLE_NAME"})
            cols += std::string("ORA_TRIGGER(O.OWNER, O.OBJECT_NAME, '") + c + "') AS " + c + ", ";
        cols += "NULL AS COLUMN_NAME, ";
        for (const char* c : {"REFERENCING_NAMES", "WHEN_CLAUSE", "STATUS", "DESCRIPTION", "ACTION_TYPE", "TRIGGER_BODY"})
            cols += std::string("ORA_TRIGGER(O.OWNER, O.OBJECT_NAME, '") + c + "') AS " + c + ", ";
        // The timing points of compound triggers, which these are not.
        cols += "'NO' AS CROSSEDITION, 'NO' AS BEFORE_STATEMENT, 'NO' AS BEFORE_ROW, 'NO' AS AFTER_ROW, "
                "'NO' AS AFTER_STATEMENT, 'NO' AS INSTEAD_OF_ROW, 'YES' AS FIRE_ONCE, 'NO' AS APPLY_SERVER_ONLY";
        const std::string userCols =
            "TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE, TABLE_NAME, COLUMN_NAME, "
            "REFERENCING_NAMES, WHEN_CLAUSE, STATUS, DESCRIPTION, ACTION_TYPE, TRIGGER_BODY, CROSSEDITION, "
            "BEFORE_STATEMENT, BEFORE_ROW, AFTER_ROW, AFTER_STATEMENT, INSTEAD_OF_ROW, FIRE_ONCE, APPLY_SERVER_ONLY";
        return "CREATE VIEW \"SYS.ALL_TRIGGERS\" AS SELECT O.OWNER AS OWNER, O.OBJECT_NAME AS TRIGGER_NAME, " + cols +
               " FROM \"SYS.OBJ$\" O WHERE O.OBJECT_TYPE = 'TRIGGER';\n"
               "CREATE VIEW \"SYS.DBA_TRIGGERS\" AS SELECT * FROM \"SYS.ALL_TRIGGERS\";\n"
               "CREATE VIEW \"SYS.USER_TRIGGERS\" AS SELECT " + userCols +
               " FROM \"SYS.ALL_TRIGGERS\" WHERE OWNER = ORA_USER();\n";
    }();
    return sql;
}

} // namespace sandbox::dict
