// sql_functions.cpp - PL/SQL functions called from SQL: native package
// functions and stored functions (F, OWNER.F, PKG.F, OWNER.PKG.F).
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/interp_sql.h"
#include "sandbox/plsql/lexer.h"

namespace sandbox::plsql {

SqlFunction EngineImpl::resolveFunction(SessionServices& s, const std::string& name)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : upper(name)) {
        if (c == '.') {
            parts.push_back(cur);
            cur.clear();
        } else if (c != '"') {
            cur += c;
        }
    }
    parts.push_back(cur);
    if (parts.size() >= 2 && parts[0] == "SYS")
        parts.erase(parts.begin());
    // Native package functions: DBMS_DEBUG.SET_TIMEOUT ...
    if (parts.size() == 2) {
        if (auto np = natives_->find(parts[0])) {
            auto rs = np->routines(parts[1]);
            std::vector<const NativeRoutine*> fns;
            for (auto* r : rs)
                if (r->returnType)
                    fns.push_back(r);
            if (fns.empty())
                return {};
            return [np, fns](SessionServices& ss, const std::vector<Value>& args) -> Value {
                for (const NativeRoutine* r : fns) {
                    if (args.size() > r->params.size())
                        continue;
                    std::vector<Val> vals;
                    for (size_t i = 0; i < r->params.size(); ++i)
                        vals.push_back(i < args.size() ? fromValue(args[i]) : r->params[i].defaultValue);
                    NativeCall call{ss, plsqlSession(ss), vals};
                    return toValue(r->fn(call));
                }
                throw OraError::make(6553, "PLS-306: wrong number or types of arguments in call to '" +
                                               fns[0]->name + "'");
            };
        }
    }
    // Stored functions: F, OWNER.F, PKG.F, OWNER.PKG.F
    std::vector<std::pair<std::string, std::string>> tries;   // owner, unit
    std::string member;
    if (parts.size() == 1) {
        tries.emplace_back(s.schema(), parts[0]);
    } else if (parts.size() == 2) {
        tries.emplace_back(s.schema(), parts[0]);   // PKG.F
        member = parts[1];
        tries.emplace_back(parts[0], parts[1]);     // OWNER.F
    } else if (parts.size() == 3) {
        tries.emplace_back(parts[0], parts[1]);
        member = parts[2];
    }
    for (const auto& [owner, unitName] : tries) {
        auto f = findUnit(s, owner, unitName);
        if (f.status == CompileEnv::Status::NotFound)
            continue;
        if (f.status == CompileEnv::Status::Invalid)
            throw OraError::make(6575, "Package or function " + unitName + " is in an invalid state");
        std::vector<const Routine*> cands;
        std::shared_ptr<const Unit> unit = f.unit;
        if (unit->type == "PACKAGE" && !member.empty() && unitName == parts[parts.size() - 2]) {
            auto it = unit->publicSymbols.find(member);
            if (it != unit->publicSymbols.end() && it->second.k == Symbol::K::Routines)
                for (Routine* r : it->second.routines)
                    if (r->isFunction)
                        cands.push_back(r);
        } else if (unit->type == "FUNCTION" && unitName == parts.back()) {
            cands.push_back(unit->main);
        } else if (unit->type == "TYPE" && unitName == parts.back()) {
            return typeConstructor(unit);
        }
        if (cands.empty())
            continue;
        EngineImpl* self = this;
        return [self, unit, cands](SessionServices& ss, const std::vector<Value>& args) -> Value {
            const Routine* r = nullptr;
            for (const Routine* c : cands) {
                size_t required = 0;
                for (const auto& p : c->params)
                    if (!p.def)
                        ++required;
                if (args.size() >= required && args.size() <= c->params.size()) {
                    r = c;
                    break;
                }
            }
            if (!r)
                throw OraError::make(6553, "PLS-306: wrong number or types of arguments in call to '" +
                                               cands[0]->name + "'");
            PlsqlSession& st = plsqlSession(ss);
            Exec x(ss, st, *self);
            x.stackLow = threadStackLimit();
            // Called by SQL inside a PL/SQL run: a call of that run, seen by
            // its debugger like any other.
            Exec* outer = st.running;
            if (outer && outer->trap)
                x.setHook(outer->hookKeep);
            Running running(st, x);
            const Routine& impl = *r->impl();
            Frame top;
            top.unit = unit.get();
            x.frame = &top;
            try {
                if (unit->type == "PACKAGE" && unit->hasBody && !unit->bodyOk)
                    throw OraError(4063, "ORA-04063: package body \"" + unit->owner + "." + unit->name + "\" has errors");
                Frame* link = unit->type == "PACKAGE" ? x.packageFrame(unit.get()) : nullptr;
                std::vector<Val> vals;
                for (size_t i = 0; i < impl.params.size(); ++i) {
                    if (i < args.size()) {
                        vals.push_back(fromValue(args[i]));
                    } else {
                        Frame* saved = x.frame;
                        if (link)
                            x.frame = link;
                        vals.push_back(r->params[i].def ? r->params[i].def->eval(x) : impl.params[i].def->eval(x));
                        x.frame = saved;
                    }
                }
                x.frame = outer ? outer->frame : nullptr;
                Val v = invoke(x, impl, vals.data(), link);
                return sqlValue(v);
            } catch (RaisedException& e) {
                throw OraError(e.err.code, e.err.fullText());
            } catch (const Cancelled&) {
                throw OraError::make(1013, "user requested cancel of current operation");
            }
        };
    }
    return {};
}

} // namespace sandbox::plsql
