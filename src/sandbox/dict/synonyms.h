// synonyms.h - CREATE [PUBLIC] SYNONYM: kept in SYS.SYN$ (ALL_SYNONYMS) with
// an ALL_OBJECTS row, and resolved when a statement names one.
#pragma once

#include <optional>
#include <string>
#include <utility>

struct sqlite3;

namespace sandbox::dict {

// owner "PUBLIC" for a public synonym. ORA-00955 when the name is taken
// (unless `orReplace` and it is a synonym), ORA-01918 for an unknown owner.
void createSynonym(sqlite3* db, const std::string& owner, const std::string& name, const std::string& targetOwner,
                   const std::string& targetName, bool orReplace);
// ORA-01434 (private) / ORA-01432 (public) when there is none.
void dropSynonym(sqlite3* db, const std::string& owner, const std::string& name);

// The object `owner.name` stands for: the owner's synonym, else a public one.
std::optional<std::pair<std::string, std::string>> resolveSynonym(sqlite3* db, const std::string& owner,
                                                                  const std::string& name);

} // namespace sandbox::dict
