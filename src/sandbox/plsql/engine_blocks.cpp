// engine_blocks.cpp - anonymous blocks with bind variables, run at top level
// or from inside running PL/SQL (EXECUTE IMMEDIATE).
#include "sandbox/plsql/engine_impl.h"

namespace sandbox::plsql {

namespace {

Val bindValue(const BindVar& b)
{
    if (b.mode == BindMode::Out)
        return {};
    Val v = fromValue(b.value);
    if (v.isNull())
        return v;
    if (b.type == BindType::String)
        return Val::str(toText(v));
    if (b.type == BindType::Date)
        return Val::date(*toDate(v));
    if (v.kind() == Val::K::Str) {
        auto n = Number::parse(v.asStr());
        if (!n)
            throw OraError::make(1722, "invalid number");
        return Val::number(*n);
    }
    return v;
}

Value bindResult(const BindVar& b, const Val& v)
{
    if (v.isNull())
        return {};
    switch (b.type) {
    case BindType::String: {
        std::string s = toText(v);
        size_t max = b.size > 0 ? static_cast<size_t>(b.size) : 4000;
        if (s.size() > max)
            throw OraError::make(6502, "PL/SQL: numeric or value error: character string buffer too small");
        return Value::string(s);
    }
    case BindType::Integer: {
        auto n = toNumber(v);
        return Value::number(n->round(0));
    }
    case BindType::Number: return Value::number(*toNumber(v));
    case BindType::Date: return Value::date(*toDate(v));
    }
    return {};
}

struct ActiveCall {
    PlsqlSession& st;
    explicit ActiveCall(PlsqlSession& s) : st(s) { ++st.activeCalls; }
    ~ActiveCall() { --st.activeCalls; }
};

} // namespace

ExecResult EngineImpl::runAnonymous(SessionServices& s, const std::string& text, std::vector<BindVar>& binds)
{
    std::vector<std::string> names;
    for (const auto& b : binds)
        names.push_back(b.name);
    SessionCompileEnv env(*this, s, &binds);
    CompileResult cr = compileAnonymous(env, text, names);
    if (!cr.errors.empty())
        throw OraError(6550, formatBlockErrors(cr.errors));
    PlsqlSession& st = plsqlSession(s);
    st.engine = this;
    st.libraryCache = libraryCache_;
    ActiveCall active(st);
    Exec x(s, st, *this);
    Running running(st, x);
    x.binds = &binds;
    for (const auto& b : binds)
        x.bindVals.push_back(bindValue(b));
    x.stackLow = threadStackLimit();
    x.setHook(st.debugHook);
    const Unit& u = *cr.unit;
    Frame top;
    top.slots.resize(static_cast<size_t>(u.main->slotCount));
    top.routine = u.main;
    top.unit = &u;
    top.depth = 1;
    top.line = u.main->body->beginLine;
    x.frame = &top;
    try {
        if (x.trap)
            x.debugEvent(DebugEvent::Start);
        try {
            AutonomousScope autonomous(x, *u.main);
            runBlock(x, *u.main->body);
            if (u.main->autonomous)
                top.line = u.main->body->endLine;
            autonomous.finish();
        } catch (const OraError& e) {
            x.throwRaised(toRaised(e));   // the block's own declarations
        }
        if (x.trap) {
            top.line = u.main->body->endLine;
            x.debugEvent(DebugEvent::End);
        }
    } catch (RaisedException& e) {
        e.err.backtrace.push_back("ORA-06512: at line " + std::to_string(top.line));
        if (x.trap)
            x.debugEvent(DebugEvent::End, &e.err);
        throw OraError(e.err.code, e.err.fullText());
    } catch (const Cancelled&) {
        x.trap = false;
        throw OraError::make(1013, "user requested cancel of current operation");
    }
    for (size_t i = 0; i < binds.size(); ++i)
        if (binds[i].mode != BindMode::In)
            binds[i].value = bindResult(binds[i], x.bindVals[i]);
    return {};
}

void EngineImpl::runNested(Exec& x, const std::string& text, std::vector<BindVar>& binds)
{
    std::vector<std::string> names;
    for (const auto& b : binds)
        names.push_back(b.name);
    SessionCompileEnv env(*this, x.svc, &binds);
    CompileResult cr = compileAnonymous(env, text, names);
    if (!cr.errors.empty())
        throw OraError(6550, formatBlockErrors(cr.errors));
    std::vector<Val> saved = std::move(x.bindVals);
    std::vector<BindVar>* savedBinds = x.binds;
    x.bindVals.clear();
    for (const auto& b : binds)
        x.bindVals.push_back(bindValue(b));
    x.binds = &binds;
    struct Restore {
        Exec& x;
        std::vector<Val>& saved;
        std::vector<BindVar>* savedBinds;
        ~Restore()
        {
            x.bindVals = std::move(saved);
            x.binds = savedBinds;
        }
    } restore{x, saved, savedBinds};
    invoke(x, *cr.unit->main, nullptr, nullptr);
    for (size_t i = 0; i < binds.size(); ++i)
        if (binds[i].mode != BindMode::In)
            binds[i].value = toValue(x.bindVals[i]);
}

} // namespace sandbox::plsql
