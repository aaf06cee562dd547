// unit_cache.cpp - the cache of compiled stored units shared by a server's
// sessions: lookup and compile on first use, invalidation of dependents,
// and the sweep that frees retired units pinning each other.
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/lexer.h"

#include <algorithm>

namespace sandbox::plsql {

namespace {

// The object a synonym of `owner` (or PUBLIC) named `name` stands for, when
// the dictionary lists such a synonym.
std::optional<std::pair<std::string, std::string>> synonymTarget(SessionServices& s, const std::string& owner,
                                                                 const std::string& name)
{
    bool listed = false;
    for (const std::string& o : {owner, std::string("PUBLIC")})
        for (const auto& obj : s.dictionary().objectsNamed(o, name))
            listed = listed || obj.type == "SYNONYM";
    if (!listed)
        return std::nullopt;
    std::vector<BindVar> binds(2);
    binds[0].name = "O";
    binds[0].value = Value::string(owner);
    binds[1].name = "N";
    binds[1].value = Value::string(name);
    auto rows = s.query("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME = :N AND OWNER IN (:O, "
                        "'PUBLIC') ORDER BY CASE OWNER WHEN 'PUBLIC' THEN 1 ELSE 0 END",
                        binds, [](const std::string&) { return std::nullopt; });
    std::vector<Value> row;
    if (!rows || !rows->fetch(row) || row.size() < 2)
        return std::nullopt;
    return std::make_pair(row[0].toText(), row[1].toText());
}

} // namespace

EngineImpl::~EngineImpl()
{
    // No session is left: every unit is garbage, cycles included.
    std::vector<std::shared_ptr<const Unit>> all;
    for (auto& [key, e] : cache_)
        if (e.unit)
            all.push_back(e.unit);
    for (const auto& w : retired_)
        if (auto u = w.lock())
            all.push_back(u);
    std::vector<std::shared_ptr<const Unit>> pins;
    for (const auto& u : all) {
        std::move(u->pinned.begin(), u->pinned.end(), std::back_inserter(pins));
        u->pinned.clear();
    }
}

void EngineImpl::identify(Dictionary& d, const std::string& owner, const std::string& name, Entry& e)
{
    for (const auto& o : d.objectsNamed(owner, name)) {
        if (o.type == e.type)
            e.objectId = o.objectId;
        else if (o.type == "PACKAGE BODY")
            e.bodyId = o.objectId;
    }
}

void EngineImpl::store(const std::string& key, Entry e)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second.unit && it->second.unit != e.unit)
        retired_.push_back(it->second.unit);
    cache_[key] = std::move(e);
}

void EngineImpl::sweep()
{
    std::vector<std::shared_ptr<const Unit>> garbagePins;   // released after the lock
    std::lock_guard<std::mutex> lock(mutex_);
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(), [](const auto& w) { return w.expired(); }),
                   retired_.end());
    // Trial deletion: a retired unit whose every reference is a pin from
    // another such unit is unreachable. Whatever is referenced from outside
    // the set (a running call, a package instance, a unit still cached)
    // leaves it, with what it pins, until nothing more changes.
    std::vector<std::shared_ptr<const Unit>> set;
    for (const auto& w : retired_)
        if (auto u = w.lock())
            set.push_back(std::move(u));
    for (bool changed = true; changed;) {
        changed = false;
        std::map<const Unit*, long> internal;
        for (const auto& u : set)
            for (const auto& p : u->pinned)
                ++internal[p.get()];
        for (auto it = set.begin(); it != set.end();) {
            long outside = (*it).use_count() - 1 - internal[it->get()];
            if (outside > 0) {
                it = set.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    for (const auto& u : set) {
        std::move(u->pinned.begin(), u->pinned.end(), std::back_inserter(garbagePins));
        u->pinned.clear();
    }
    set.clear();
    // garbagePins goes after the lock (declared first, destroyed last).
}

std::map<std::string, std::shared_ptr<const Unit>>& compilingUnits()
{
    thread_local std::map<std::string, std::shared_ptr<const Unit>> units;
    return units;
}

void SessionCompileEnv::started(const std::shared_ptr<const Unit>& unit)
{
    auto& inProgress = compilingUnits();
    auto it = inProgress.find(unit->owner + "." + unit->name);
    if (it != inProgress.end())
        it->second = unit;
}

CompileEnv::Found SessionCompileEnv::findUnit(const std::string& owner, const std::string& name)
{
    return engine_.findUnit(session_, owner, name, binds_);
}

std::vector<Column> SessionCompileEnv::describe(const std::string& sql, const std::vector<std::string>& plsqlNames)
{
    std::vector<BindVar> binds;
    if (binds_)
        for (const auto& b : *binds_) {
            BindVar c = b;
            c.mode = BindMode::In;
            c.value = Value();
            binds.push_back(std::move(c));
        }
    return session_.describeQuery(sql, binds, [&plsqlNames](const std::string& id) -> std::optional<Value> {
        std::string u = upper(id);
        for (const auto& n : plsqlNames)
            if (n == u)
                return Value();
        return std::nullopt;
    });
}

EngineImpl::Entry EngineImpl::compileStored(SessionServices& s, const std::string& owner, const std::string& name,
                                            const std::string& type, const std::vector<std::string>& spec,
                                            const std::vector<std::string>* body, std::vector<CompileError>& errors,
                                            std::vector<CompileError>& bodyErrors, const std::vector<BindVar>* binds)
{
    SessionCompileEnv env(*this, s, binds);
    Entry e;
    e.type = type;
    CompileResult cr;
    if (type == "PACKAGE") {
        std::string bodyText = body ? joinSource(*body) : std::string();
        cr = compilePackage(env, joinSource(spec), body ? &bodyText : nullptr, owner);
        cr.unit->bodyOk = body && cr.bodyErrors.empty() && cr.errors.empty();
    } else {
        cr = compileRoutineUnit(env, joinSource(spec), owner);
    }
    cr.unit->name = name;
    cr.unit->specLineCount = static_cast<int>(spec.size());
    cr.unit->bodyLineCount = body ? static_cast<int>(body->size()) : 0;
    errors = cr.errors;
    bodyErrors = cr.bodyErrors;
    e.valid = cr.errors.empty();
    e.unit = cr.unit;
    return e;
}

CompileEnv::Found EngineImpl::findUnit(SessionServices& s, const std::string& owner, const std::string& name,
                                       const std::vector<BindVar>* binds)
{
    CompileEnv::Found f;
    std::string key = owner + "." + name;
    uint64_t generation = s.ddlGeneration();
    {
        // No DDL since the entry was checked: it is still the unit (no SQL at all).
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(key);
        if (it != cache_.end() && it->second.valid && it->second.generation == generation) {
            f.owner = owner;
            f.name = name;
            f.type = it->second.type;
            f.status = CompileEnv::Status::Ok;
            f.unit = it->second.unit;
            return f;
        }
    }
    Dictionary& d = s.dictionary();
    std::string type;
    std::optional<ObjectInfo> body;
    std::optional<ObjectInfo> obj;
    for (const auto& o : d.objectsNamed(owner, name)) {
        if (o.type == "PROCEDURE" || o.type == "FUNCTION" || o.type == "PACKAGE") {
            type = o.type;
            obj = o;
        } else if (o.type == "PACKAGE BODY") {
            body = o;
        }
    }
    if (type.empty()) {
        // A call through a synonym: the owner's, else a public one; a chain
        // that loops is Oracle's ORA-01775.
        thread_local int depth = 0;
        auto target = synonymTarget(s, owner, name);
        if (!target)
            return f;
        if (depth > 16)
            throw OraError::make(1775, "looping chain of synonyms");
        ++depth;
        struct Leave {
            ~Leave() { --depth; }
        } leave;
        return findUnit(s, target->first, target->second, binds);
    }
    f.owner = owner;
    f.name = name;
    f.type = type;
    int64_t bodyId = body ? body->objectId : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(key);
        // An invalid unit is compiled again on every use: what it depends on may have been fixed.
        if (it != cache_.end() && it->second.valid && it->second.type == type &&
            it->second.objectId == obj->objectId && it->second.bodyId == bodyId) {
            f.status = CompileEnv::Status::Ok;
            f.unit = it->second.unit;
            if (obj->valid)
                it->second.generation = generation;
        }
    }
    if (f.unit) {
        // Valid here but INVALID in the dictionary: the record of its last
        // recompile went with a transaction that rolled back. Record it again.
        if (!obj->valid && d.recordRecompile(owner, name, type, {})) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (auto it = cache_.find(key); it != cache_.end() && it->second.unit == f.unit)
                it->second.generation = generation;
        }
        return f;
    }
    auto spec = d.sourceLines(owner, name, type);
    std::vector<std::string> bodyLines;
    if (body)
        bodyLines = d.sourceLines(owner, name, "PACKAGE BODY");
    // Units that call each other: a unit already being compiled on this thread
    // is used as it stands (its routines get their bodies when that compile
    // finishes) instead of being compiled again without end.
    auto& inProgress = compilingUnits();
    if (auto it = inProgress.find(key); it != inProgress.end()) {
        f.status = it->second ? CompileEnv::Status::Ok : CompileEnv::Status::Invalid;
        f.unit = it->second;
        return f;
    }
    CompilingMark compiling(key);
    std::vector<CompileError> errors, bodyErrors;
    Entry e = compileStored(s, owner, name, type, spec, body ? &bodyLines : nullptr, errors, bodyErrors, binds);
    // A unit checked again after a dependency changed records its new state.
    bool recorded = true;
    if (obj->valid != e.valid || !obj->valid)
        recorded = d.recordRecompile(owner, name, type, errorRows(errors)) && recorded;
    if (body && e.valid && (body->valid != bodyErrors.empty()))
        recorded = d.recordRecompile(owner, name, "PACKAGE BODY", errorRows(bodyErrors)) && recorded;
    f.status = e.valid ? CompileEnv::Status::Ok : CompileEnv::Status::Invalid;
    f.unit = e.unit;
    e.objectId = obj->objectId;
    e.bodyId = bodyId;
    // DDL while it compiled is caught at the next use, and so is a record
    // that may yet roll back with the session's transaction.
    e.generation = recorded ? generation : 0;
    store(key, std::move(e));
    sweep();
    return f;
}

void EngineImpl::invalidate(SessionServices& s, const std::string& owner, const std::string& name)
{
    std::string key = owner + "." + name;
    std::vector<std::string> dependents;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = cache_.find(key); it != cache_.end()) {
            if (it->second.unit)
                retired_.push_back(it->second.unit);
            cache_.erase(it);
        }
        // Cached units that call the changed one, directly or not.
        bool changed = true;
        std::vector<std::string> gone{key};
        while (changed) {
            changed = false;
            for (auto it = cache_.begin(); it != cache_.end();) {
                const auto& deps = it->second.unit->dependencies;
                bool hit = std::any_of(gone.begin(), gone.end(), [&](const std::string& g) {
                    return std::find(deps.begin(), deps.end(), g) != deps.end();
                });
                if (hit) {
                    gone.push_back(it->first);
                    dependents.push_back(it->first);
                    if (it->second.unit)
                        retired_.push_back(it->second.unit);
                    it = cache_.erase(it);
                    changed = true;
                } else {
                    ++it;
                }
            }
        }
    }
    sweep();
    Dictionary& d = s.dictionary();
    for (const auto& dep : dependents) {
        auto dot = dep.find('.');
        for (const auto& o : d.objectsNamed(dep.substr(0, dot), dep.substr(dot + 1)))
            d.setStatus(o.objectId, false);
    }
}

} // namespace sandbox::plsql
