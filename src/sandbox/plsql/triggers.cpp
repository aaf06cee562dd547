// triggers.cpp - DML triggers on the engine's side: CREATE / DROP / ALTER
// TRIGGER, the triggers of a table (read from their stored heads once per
// DDL generation), and running a body for one firing.
#include "sandbox/ora_error.h"
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/lexer.h"
#include "sandbox/plsql/session_state.h"
#include "sandbox/plsql/plsql_engine.h"
#include "sandbox/plsql/trigger_head.h"
#include "sandbox/plsql/triggers.h"

#include <algorithm>

namespace sandbox::plsql {

struct EngineImpl::TriggerCache {
    std::mutex mutex;
    uint64_t generation = ~uint64_t{0};
    std::vector<TriggerDef> all;
    std::map<std::string, std::shared_ptr<const Unit>> units;   // "OWNER.NAME", compiled without errors
};

std::shared_ptr<EngineImpl::TriggerCache> EngineImpl::newTriggerCache() { return std::make_shared<TriggerCache>(); }

namespace {

// The stored text of a CREATE statement: from `start`, without the "/" line
// and blanks after the final END;.
std::string storedText(const std::string& text, size_t start)
{
    std::string source = text.substr(start);
    while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r' ||
                               source.back() == '\n' || source.back() == '/'))
        source.pop_back();
    return source;
}

// [owner.]name at t[i]; owner defaults to the session's schema.
bool readName(const std::vector<Token>& t, size_t& i, const std::string& schema, std::string& owner, std::string& name)
{
    auto isName = [&](size_t k) { return k < t.size() && (t[k].kind == Tok::Ident || t[k].kind == Tok::Quoted); };
    if (!isName(i))
        return false;
    owner = schema;
    name = t[i++].text;
    if (i + 1 < t.size() && t[i].isOp(".") && isName(i + 1)) {
        owner = name;
        name = t[i + 1].text;
        i += 2;
    }
    return true;
}

struct FiringScope {
    PlsqlSession& st;
    Exec* savedRun;
    const TriggerFiring* savedTrigger;
    FiringScope(PlsqlSession& s, Exec& x, const TriggerFiring& f) : st(s), savedRun(s.running), savedTrigger(s.trigger)
    {
        st.running = &x;
        st.trigger = &f;
        ++st.activeCalls;
        ++st.noCommit;
    }
    ~FiringScope()
    {
        st.running = savedRun;
        st.trigger = savedTrigger;
        --st.activeCalls;
        --st.noCommit;
    }
};

Val rowRecord(const Type* type, const std::vector<std::string>& columns, const std::vector<Value>& row)
{
    auto rec = std::make_shared<Record>();
    rec->type = type;
    rec->fields.resize(type->fields.size());
    for (size_t c = 0; c < columns.size() && c < row.size(); ++c) {
        int k = type->fieldIndex(columns[c]);
        if (k >= 0)
            rec->fields[static_cast<size_t>(k)] = fromValue(row[c]);
    }
    return Val::record(std::move(rec));
}

std::string triggerName(const TriggerDef& t) { return t.owner + "." + t.name; }

} // namespace

bool EngineImpl::isTriggerDdl(std::string_view statement)
{
    auto t = tokenize(statement.substr(0, std::min<size_t>(statement.size(), 200)));
    size_t i = 1;
    if (t[0].isWord("CREATE")) {
        if (t[i].isWord("OR") && t[i + 1].isWord("REPLACE"))
            i += 2;
        if (t[i].isWord("EDITIONABLE") || t[i].isWord("NONEDITIONABLE"))
            ++i;
        return t[i].isWord("TRIGGER");
    }
    return (t[0].isWord("DROP") || t[0].isWord("ALTER")) && t[1].isWord("TRIGGER");
}

ExecResult EngineImpl::triggerDdl(SessionServices& s, const std::string& statement)
{
    auto t = tokenize(statement);
    if (t[0].isWord("CREATE"))
        return createTrigger(s, statement);
    Dictionary& d = s.dictionary();
    size_t i = 2;
    std::string owner, name;
    if (!readName(t, i, s.schema(), owner, name))
        throw OraError::make(4070, "invalid trigger name");
    if (!d.findObject(owner, name, "TRIGGER"))
        throw OraError::make(4080, "trigger '" + name + "' does not exist");
    if (t[0].isWord("DROP")) {
        if (t[i].kind != Tok::End && !t[i].isOp(";"))
            throw OraError::make(933, "SQL command not properly ended");
        lockForDdl(s, owner, name);
        d.dropObject(owner, name, "TRIGGER");
        libraryCache_->redefined(owner + "." + name);
        return {};
    }
    if (t[i].isWord("ENABLE") || t[i].isWord("DISABLE")) {
        d.setTriggerEnabled(owner, name, t[i].isWord("ENABLE"));
        return {};
    }
    if (!t[i].isWord("COMPILE"))
        throw OraError::make(4078, "ALTER TRIGGER must specify ENABLE, DISABLE, COMPILE or RENAME");
    lockForDdl(s, owner, name);
    auto lines = d.sourceLines(owner, name, "TRIGGER");
    std::string source = joinSource(lines);
    SessionCompileEnv env(*this, s);
    CompileResult cr = compileTrigger(env, source, parseTriggerHead(source), owner);
    d.setCompileResult(owner, name, "TRIGGER", errorRows(cr.errors));
    libraryCache_->redefined(owner + "." + name);
    ExecResult r;
    if (!cr.errors.empty()) {
        r.warningCode = 24344;
        r.warningText = "ORA-24344: success with compilation error";
    }
    return r;
}

ExecResult EngineImpl::createTrigger(SessionServices& s, const std::string& text)
{
    CreateHead h = scanCreateHead(text);
    if (!h.ok)
        throw OraError::make(900, "invalid SQL statement");
    std::string owner = h.owner.empty() ? s.schema() : h.owner;
    Dictionary& d = s.dictionary();
    if (!h.owner.empty() && !d.userExists(owner))
        throw OraError::make(1918, "user '" + owner + "' does not exist");
    bool replace = upper(text.substr(0, h.sourceStart)).find("REPLACE") != std::string::npos;
    std::string source = storedText(text, h.sourceStart);
    TriggerHead head = parseTriggerHead(source);
    // A head Oracle cannot read is refused as a statement: nothing is stored.
    if (head.error) {
        const CompileError& e = *head.error;
        if (e.number == 999)
            throw OraError::make(3001, "unimplemented feature: " + e.text.substr(e.text.find(')') + 2));
        if (e.number != 103)
            throw OraError(e.number, e.text);
        throw OraError::make(4079, "invalid trigger specification");
    }
    {
        // What Oracle refuses before storing anything.
        std::string tableOwner = head.def.tableOwner.empty() ? owner : head.def.tableOwner;
        if (!d.findObject(tableOwner, head.def.tableName, "TABLE")) {
            if (d.findObject(tableOwner, head.def.tableName, "VIEW"))
                throw OraError::make(25001, "cannot create this trigger type on views");
            throw OraError::make(942, "table or view does not exist");
        }
        for (const std::string& c : head.def.updateOf) {
            SessionCompileEnv probe(*this, s);
            auto cols = probe.describe("SELECT * FROM \"" + tableOwner + "\".\"" + head.def.tableName + "\"", {});
            bool found = std::any_of(cols.begin(), cols.end(), [&](const Column& k) { return k.name == c; });
            if (!found)
                throw OraError::make(904, "\"" + c + "\": invalid identifier");
        }
    }
    if (d.findObject(owner, h.name, "TRIGGER") && !replace)
        throw OraError::make(4081, "trigger '" + h.name + "' already exists");
    lockForDdl(s, owner, h.name);
    SessionCompileEnv env(*this, s);
    CompileResult cr = compileTrigger(env, source, head, owner);
    for (const CompileError& e : cr.errors)
        if (e.number == 4082 || e.number == 4084)
            throw OraError(e.number, e.text);
    d.storeUnit(owner, h.name, "TRIGGER", splitSource(source), {}, errorRows(cr.errors));
    libraryCache_->redefined(owner + "." + h.name);
    bool enabled = head.def.enabled;
    if (!enabled || !d.triggerEnabled(owner, h.name))
        d.setTriggerEnabled(owner, h.name, enabled);
    ExecResult r;
    if (!cr.errors.empty()) {
        r.warningCode = 24344;
        r.warningText = "ORA-24344: success with compilation error";
    }
    return r;
}

std::vector<TriggerDef> EngineImpl::triggersOn(SessionServices& s, const std::string& owner, const std::string& table)
{
    TriggerCache& c = *triggers_;
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.generation != s.ddlGeneration()) {
        Dictionary& d = s.dictionary();
        c.all.clear();
        c.units.clear();
        for (const ObjectInfo& o : d.objectsOfType("TRIGGER")) {
            std::string source = joinSource(d.sourceLines(o.owner, o.name, "TRIGGER"));
            TriggerHead head = parseTriggerHead(source);
            if (head.error)
                continue;   // never fires: its table is not known
            head.def.owner = o.owner;
            head.def.name = o.name;
            if (head.def.tableOwner.empty())
                head.def.tableOwner = o.owner;
            head.def.enabled = d.triggerEnabled(o.owner, o.name);
            c.all.push_back(std::move(head.def));
        }
        c.generation = s.ddlGeneration();
    }
    std::vector<TriggerDef> r;
    for (const TriggerDef& t : c.all)
        if (t.tableOwner == owner && t.tableName == table)
            r.push_back(t);
    return r;
}

std::shared_ptr<const Unit> EngineImpl::triggerUnit(SessionServices& s, const TriggerDef& t)
{
    TriggerCache& c = *triggers_;
    std::lock_guard<std::mutex> lock(c.mutex);
    auto found = c.units.find(triggerName(t));
    if (found != c.units.end())
        return found->second;
    Dictionary& d = s.dictionary();
    std::string source = joinSource(d.sourceLines(t.owner, t.name, "TRIGGER"));
    SessionCompileEnv env(*this, s);
    CompileResult cr = compileTrigger(env, source, parseTriggerHead(source), t.owner);
    auto obj = d.findObject(t.owner, t.name, "TRIGGER");
    bool wasValid = obj && obj->valid;
    if (!cr.errors.empty() || !cr.unit || !cr.unit->main) {
        if (wasValid)
            d.recordRecompile(t.owner, t.name, "TRIGGER", errorRows(cr.errors));
        throw OraError::make(4098, "trigger '" + triggerName(t) + "' is invalid and failed re-validation");
    }
    if (!wasValid && obj)
        d.recordRecompile(t.owner, t.name, "TRIGGER", {});
    c.units[triggerName(t)] = cr.unit;
    return cr.unit;
}

void EngineImpl::fireTrigger(SessionServices& s, const TriggerDef& t, TriggerFiring& f)
{
    std::shared_ptr<const Unit> unit = triggerUnit(s, t);
    const Routine& r = *unit->main;
    PlsqlSession& st = plsqlSession(s);
    st.engine = this;
    Exec x(s, st, *this);
    Exec* outer = st.running;
    x.stackLow = outer ? outer->stackLow : threadStackLimit();
    // A trigger runs as a call of the PL/SQL whose DML fired it, seen by its
    // debugger; fired by a plain statement it is a run of its own.
    x.setHook(outer ? (outer->trap ? outer->hookKeep : nullptr) : st.debugHook);
    FiringScope scope(st, x, f);
    Frame top;
    top.unit = unit.get();
    top.routine = &r;
    top.depth = 0;
    top.line = r.body->beginLine;
    x.frame = outer ? outer->frame : &top;
    std::vector<Val> args;
    if (t.rowLevel) {
        args.push_back(rowRecord(r.params[0].type, *f.columns, *f.newRow));
        args.push_back(rowRecord(r.params[1].type, *f.columns, *f.oldRow));
    }
    auto failed = [&](const std::string& text) {
        return text + "\nORA-04088: error during execution of trigger '" + triggerName(t) + "'";
    };
    try {
        try {
            if (!outer && x.trap)
                x.debugEvent(DebugEvent::Start);
            invoke(x, r, args.data(), nullptr);
            if (!outer && x.trap)
                x.debugEvent(DebugEvent::End);
        } catch (const OraError& e) {
            x.throwRaised(toRaised(e));
        }
    } catch (RaisedException& e) {
        if (!outer && x.trap)
            x.debugEvent(DebugEvent::End, &e.err);
        throw OraError(e.err.code, failed(e.err.fullText()));
    } catch (const Cancelled&) {
        throw OraError::make(1013, "user requested cancel of current operation");
    }
    if (t.rowLevel && t.before) {
        const Record& rec = *args[0].asRec();
        for (size_t c = 0; c < f.columns->size(); ++c) {
            int k = rec.type->fieldIndex((*f.columns)[c]);
            if (k >= 0)
                (*f.newRow)[c] = toValue(rec.fields[static_cast<size_t>(k)]);
        }
    }
}

LineMap EngineImpl::triggerLineMap(SessionServices& s, const std::string& owner, const std::string& name)
{
    LineMap m;
    TriggerDef t;
    t.owner = owner;
    t.name = name;
    std::shared_ptr<const Unit> unit;
    try {
        unit = triggerUnit(s, t);
    } catch (const OraError&) {
        return m;
    }
    std::string source = joinSource(s.dictionary().sourceLines(owner, name, "TRIGGER"));
    TriggerHead head = parseTriggerHead(source);
    m.found = true;
    m.maxLine = static_cast<int>(splitSource(source).size()) - head.bodyLine + 1;
    m.lines = unit->lines;
    for (const auto& r : unit->routines)
        if (r->body)
            ++m.entryPoints;
    return m;
}

LineMap storedLineMap(SessionServices& s, const std::string& owner, const std::string& name, const std::string& type)
{
    PlsqlSession& st = plsqlSession(s);
    if (type != "TRIGGER" || !st.engine)
        return unitLineMap(s, owner, name, type);
    return static_cast<EngineImpl*>(st.engine)->triggerLineMap(s, owner, name);
}

Val TriggerEventExpr::eval(Exec& x) const
{
    const TriggerFiring* f = x.state.trigger;
    bool on = f && f->event == event;
    if (on && column) {
        std::string name = upper(toText(column->eval(x)));
        on = f->setColumns && std::find(f->setColumns->begin(), f->setColumns->end(), name) != f->setColumns->end();
    }
    return Val::boolean(on);
}

} // namespace sandbox::plsql
