// debug_vars.cpp - reading, assigning and listing the variables of a stopped
// program for the debugger.
#include "sandbox/plsql/debug_vars.h"

#include "sandbox/ora_error.h"
#include "sandbox/plsql/lexer.h"
#include "sandbox/plsql/session_state.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/library.h"

namespace sandbox::plsql {

namespace {

// The end of the name part that starts at `p` (at the next '.' or '(').
size_t partEnd(const std::string& s, size_t p)
{
    while (p < s.size() && s[p] != '.' && s[p] != '(')
        ++p;
    return p;
}

std::string trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool composite(const Val& v) { return v.kind() == Val::K::Rec || v.kind() == Val::K::Coll || v.kind() == Val::K::Cur; }

} // namespace

DebugVariables::Item DebugVariables::frameVariable(Frame* f, const std::string& base) const
{
    // A loop index exists only while its loop runs: on the loop's lines of
    // the frame itself (an enclosing routine's loop is out of a nested
    // routine's scope).
    auto inScope = [f](const DebugSymbol& sym, const Frame* fr) {
        return sym.toLine == 0 || (fr == f && fr->line >= sym.fromLine && fr->line <= sym.toLine);
    };
    for (Frame* fr = f; fr; fr = fr->link) {
        for (const Block* b = fr->block; b; b = b->parent)
            for (const auto& sym : b->symbols)
                if (sym.name == base && inScope(sym, fr))
                    return {&fr->slots[sym.slot], sym.type, sym.readOnly};
        if (fr->routine && fr->routine->body)
            for (const auto& sym : fr->routine->body->symbols)
                if (sym.name == base && inScope(sym, fr))
                    return {&fr->slots[sym.slot], sym.type, sym.readOnly};
        if (!fr->routine && fr->unit) {
            Item it = packageVariable(*fr->unit, *fr, base);
            if (it.v)
                return it;
        }
    }
    return {};
}

DebugVariables::Item DebugVariables::packageVariable(const Unit& u, Frame& f, const std::string& name)
{
    for (const Block* b : {u.spec.get(), u.body.get()}) {
        if (!b)
            continue;
        for (const auto& d : b->decls)
            if (d.k == Decl::K::Var && d.var->name == name && d.var->slot >= 0 &&
                d.var->slot < static_cast<int>(f.slots.size()))
                return {&f.slots[d.var->slot], d.var->type, d.var->constant};
    }
    return {};
}

DebugVariables::Item DebugVariables::packageVariable(const std::string& owner, const std::string& package,
                                                     const std::string& name) const
{
    auto it = x_.state.packages.find(owner + "." + package);
    if (it == x_.state.packages.end() || !it->second->frame)
        return {};   // no such package, or not instantiated in this session
    return packageVariable(*it->second->unit, *it->second->frame, name);
}

DebugVariables::Item DebugVariables::find(const DebugPlace& place, const std::string& nameIn) const
{
    const std::string name = trimmed(nameIn);
    size_t p = partEnd(name, 0);
    const std::string base = upper(name.substr(0, p));
    if (base.empty())
        return {};
    if (!place.package.empty()) {
        std::string owner = place.owner.empty() ? x_.svc.schema() : upper(place.owner);
        return select(packageVariable(owner, upper(place.package), base), name, p);
    }
    if (place.depth < 1 || place.depth > static_cast<int>(frames_.size()))
        return {nullptr, nullptr, false, DebugValueStatus::BogusFrame};
    Frame* f = frames_[static_cast<size_t>(place.depth) - 1];
    Item it = frameVariable(f, base);
    if (it.v)
        return select(it, name, p);
    // "PKG.V" (in the frame's schema, then the session's) or "OWNER.PKG.V".
    if (p >= name.size() || name[p] != '.')
        return {};
    size_t q = partEnd(name, p + 1);
    const std::string second = upper(name.substr(p + 1, q - p - 1));
    std::vector<std::string> owners;
    if (f->unit && !f->unit->owner.empty())
        owners.push_back(f->unit->owner);
    owners.push_back(x_.svc.schema());
    for (const auto& owner : owners) {
        Item pv = packageVariable(owner, base, second);
        if (pv.v)
            return select(pv, name, q);
    }
    if (q < name.size() && name[q] == '.') {
        size_t r = partEnd(name, q + 1);
        Item pv = packageVariable(base, second, upper(name.substr(q + 1, r - q - 1)));
        if (pv.v)
            return select(pv, name, r);
    }
    return {};
}

DebugVariables::Item DebugVariables::select(Item it, const std::string& s, size_t p)
{
    while (it.v && p < s.size()) {
        if (s[p] == '.') {
            size_t q = ++p;
            p = partEnd(s, p);
            if (it.v->kind() != Val::K::Rec || !it.v->asRec()->type)
                return {};
            int i = it.v->asRec()->type->fieldIndex(upper(s.substr(q, p - q)));
            if (i < 0)
                return {};
            it.type = it.v->asRec()->type->fields[static_cast<size_t>(i)].type;
            it.v = &it.v->asRec()->fields[static_cast<size_t>(i)];
        } else if (s[p] == '(') {
            size_t close = s.find(')', p);
            if (close == std::string::npos || it.v->kind() != Val::K::Coll)
                return {};
            std::string key = trimmed(s.substr(p + 1, close - p - 1));
            p = close + 1;
            Collection& c = *it.v->asColl();
            CollKey k;
            if (c.type && c.type->indexByString) {
                if (key.size() >= 2 && key.front() == '\'' && key.back() == '\'')
                    key = key.substr(1, key.size() - 2);
                k.s = key;
            } else {
                try {
                    size_t used = 0;
                    k.i = std::stoll(key, &used);
                    if (used != key.size())
                        return {nullptr, nullptr, false, DebugValueStatus::IllegalIndex};
                } catch (...) {
                    return {nullptr, nullptr, false, DebugValueStatus::IllegalIndex};
                }
            }
            auto found = c.items.find(k);
            if (found == c.items.end())
                return {};
            it.type = c.type ? c.type->element : nullptr;
            it.v = &found->second;
        } else {
            return {};
        }
    }
    return it;
}

DebugValue DebugVariables::read(const DebugPlace& place, const std::string& name, const std::string& format) const
{
    DebugValue r;
    Item it = find(place, name);
    if (!it.v) {
        r.status = it.status;
        return r;
    }
    const Val& v = *it.v;
    if (v.kind() == Val::K::Coll) {
        r.status = v.asColl()->initialized ? DebugValueStatus::IsCollection : DebugValueStatus::NullCollection;
        return r;
    }
    if (composite(v))
        return r;   // a record or a cursor has no one value
    if (v.isNull()) {
        r.status = DebugValueStatus::IsNull;
        return r;
    }
    try {
        if (!format.empty() && v.kind() == Val::K::Date)
            r.text = sql::formatDate(v.asDate(), format);
        else if (!format.empty() && v.isTemporal())
            r.text = sql::formatTemporal(toValue(v), format);
        else if (!format.empty() && v.isNumeric())
            r.text = sql::formatNumber(v.toNumberExact(), format);
        else
            r.text = toText(v);
    } catch (const OraError&) {
        r.status = DebugValueStatus::BadFormat;
        return r;
    }
    r.status = DebugValueStatus::Ok;
    return r;
}

DebugValueStatus DebugVariables::assign(const DebugPlace& place, const std::string& name, const DebugLiteral& lit)
{
    Item it = find(place, name);
    if (!it.v)
        return it.status;
    if (it.readOnly || composite(*it.v) || (it.type && !it.type->isScalar()))
        return DebugValueStatus::NotScalar;
    Val v;
    switch (lit.kind) {
    case DebugLiteral::Kind::Null: break;
    case DebugLiteral::Kind::Number: {
        auto n = Number::parse(lit.text);
        if (!n)
            return DebugValueStatus::IllegalValue;
        v = Val::number(*n);
        break;
    }
    case DebugLiteral::Kind::String: v = Val::str(lit.text); break;
    case DebugLiteral::Kind::Boolean: v = Val::boolean(lit.text == "TRUE"); break;
    }
    if (v.isNull() && it.type && it.type->notNull)
        return DebugValueStatus::IllegalNull;
    if (it.type && (it.type->kind == TypeKind::Boolean) != (v.kind() == Val::K::Bool) && !v.isNull())
        return DebugValueStatus::IllegalValue;   // no implicit conversion to or from BOOLEAN
    try {
        *it.v = it.type ? coerce(v, it.type) : v;
    } catch (const OraError&) {
        return DebugValueStatus::IllegalValue;
    }
    return DebugValueStatus::Ok;
}

DebugValueStatus DebugVariables::indexes(const DebugPlace& place, const std::string& name,
                                         std::vector<int64_t>& out) const
{
    out.clear();
    Item it = find(place, name);
    if (!it.v)
        return it.status;
    if (it.v->kind() != Val::K::Coll)
        return DebugValueStatus::NoSuchObject;   // not an indexed table
    const Collection& c = *it.v->asColl();
    if (!c.initialized)
        return DebugValueStatus::NullCollection;
    if (c.type && c.type->indexByString)
        return DebugValueStatus::NotIndexedByInteger;
    for (const auto& [k, _] : c.items)
        out.push_back(k.i);
    return DebugValueStatus::Ok;
}

} // namespace sandbox::plsql
