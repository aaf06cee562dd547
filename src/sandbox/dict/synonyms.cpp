// synonyms.cpp - SYS.SYN$ and the synonyms' ALL_OBJECTS rows.
#include "sandbox/dict/synonyms.h"

#include "sandbox/dict/dictionary_schema.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/stmt.h"

namespace sandbox::dict {

void createSynonym(sqlite3* db, const std::string& owner, const std::string& name, const std::string& targetOwner,
                   const std::string& targetName, bool orReplace)
{
    if (owner != "PUBLIC") {
        sql::Stmt u(db, "SELECT 1 FROM \"SYS.USER$\" WHERE NAME = ?1");
        u.bind(1, owner);
        if (!u.step()) throw OraError::make(1918, "user '" + owner + "' does not exist");
    }
    {
        sql::Stmt c(db, "SELECT OBJECT_TYPE FROM \"SYS.OBJ$\" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND NAMESPACE = 1");
        c.bind(1, owner).bind(2, name);
        if (c.step()) {
            if (!orReplace || c.text(0) != "SYNONYM") throw OraError::make(955, "name is already used by an existing object");
            dropSynonym(db, owner, name);
        }
    }
    std::string now = sql::storedDate(DateTime::now());
    sql::Stmt o(db, "INSERT INTO \"SYS.OBJ$\" (OWNER, OBJECT_NAME, OBJECT_TYPE, CREATED, LAST_DDL_TIME, STATUS, NAMESPACE) "
                    "VALUES (?1, ?2, 'SYNONYM', ?3, ?3, 'VALID', 1)");
    o.bind(1, owner).bind(2, name).bind(3, now).run();
    sql::Stmt s(db, "INSERT INTO \"SYS.SYN$\" (OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME) VALUES (?1, ?2, ?3, ?4)");
    s.bind(1, owner).bind(2, name).bind(3, targetOwner).bind(4, targetName).run();
}

void dropSynonym(sqlite3* db, const std::string& owner, const std::string& name)
{
    sql::Stmt s(db, "DELETE FROM \"SYS.SYN$\" WHERE OWNER = ?1 AND SYNONYM_NAME = ?2");
    s.bind(1, owner).bind(2, name).run();
    if (sqlite3_changes(db) == 0) {
        if (owner == "PUBLIC") throw OraError::make(1432, "public synonym to be dropped does not exist");
        throw OraError::make(1434, "private synonym to be dropped does not exist");
    }
    sql::Stmt o(db, "DELETE FROM \"SYS.OBJ$\" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'SYNONYM'");
    o.bind(1, owner).bind(2, name).run();
}

std::optional<std::pair<std::string, std::string>> resolveSynonym(sqlite3* db, const std::string& owner,
                                                                  const std::string& name)
{
    sql::Stmt s(db, "SELECT TABLE_OWNER, TABLE_NAME FROM \"SYS.SYN$\" WHERE SYNONYM_NAME = ?2 AND OWNER IN (?1, 'PUBLIC') "
                    "ORDER BY OWNER = 'PUBLIC'");
    s.bind(1, owner).bind(2, name);
    if (!s.step()) return std::nullopt;
    return std::make_pair(s.text(0), s.text(1));
}

} // namespace sandbox::dict
