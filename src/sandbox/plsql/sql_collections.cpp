// sql_collections.cpp - collections where SQL meets them: a nested table or
// varray passed to SQL (a PL/SQL variable in TABLE(v), a function's result)
// becomes its text form (sandbox/collection_text.h), and a schema type's
// constructor can be called from SQL.
#include "sandbox/collection_text.h"
#include "sandbox/plsql/interp_sql.h"

namespace sandbox::plsql {

Value sqlValue(const Val& v)
{
    if (v.kind() != Val::K::Coll)
        return toValue(v);
    const Collection& c = *v.asColl();
    if (!c.initialized)
        return Value();
    std::vector<Value> elements;
    elements.reserve(c.items.size());
    for (const auto& [key, el] : c.items) {
        if (el.kind() == Val::K::Rec || el.kind() == Val::K::Coll || el.kind() == Val::K::Cur)
            throw OraError::make(3001, "unimplemented feature: a collection of records or collections in SQL");
        elements.push_back(toValue(el));
    }
    return Value::string(collectionText(c.type ? c.type->name : std::string("COLLECTION"), elements));
}

SqlFunction typeConstructor(std::shared_ptr<const Unit> unit)
{
    auto it = unit->publicSymbols.find(unit->name);
    if (it == unit->publicSymbols.end() || !it->second.type)
        return {};
    const Type* type = it->second.type;
    return [unit, type](SessionServices&, const std::vector<Value>& args) -> Value {
        if (type->kind == TypeKind::Varray && args.size() > static_cast<size_t>(type->limit))
            throw OraError::make(6532, "Subscript outside of limit");
        std::vector<Value> elements;
        for (const Value& a : args)
            elements.push_back(toValue(coerce(fromValue(a), type->element)));
        return Value::string(collectionText(type->name, elements));
    };
}

} // namespace sandbox::plsql
