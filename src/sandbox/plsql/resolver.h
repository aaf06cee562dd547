// resolver.h - the resolver's one class, shared by its files: names to
// slots, fields and calls, type and argument checks, executable lines.
// semantic.cpp holds the entry points; resolve_types.cpp types, scopes and
// units; resolve_decls.cpp declarations and routines; resolve_stmts.cpp
// blocks and statements; resolve_exprs.cpp expressions; resolve_names.cpp
// names and calls. Only these files include it.
#pragma once

#include "sandbox/ora_error.h"
#include "sandbox/plsql/builtins.h"
#include "sandbox/plsql/fast_paths.h"
#include "sandbox/plsql/native.h"
#include "sandbox/plsql/semantic.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sandbox::plsql {

// A compile error on its way to the statement or declaration it ends.
struct SemErr {
    Pos pos;
    std::string text;
    int number;
};

struct Scope {
    std::map<std::string, Symbol> syms;
    Scope* parent = nullptr;
};

// The parse nodes a pass looks for, by kind (nullptr when it is another).
inline NameExpr* asName(Expr* e) { return e && e->kind == ExprKind::Name ? static_cast<NameExpr*>(e) : nullptr; }
inline BindExpr* asBind(Expr* e) { return e && e->kind == ExprKind::Bind ? static_cast<BindExpr*>(e) : nullptr; }

// A compile's result with its unit made from a parsed source: owner, name,
// type ("PROCEDURE" ...) and the syntax errors (semantic.cpp).
CompileResult startUnit(const ParsedSource& parsed, const std::string& owner, const std::string& type);

class Resolver {
public:
    Resolver(CompileEnv& env, Unit& unit) : env_(env), unit_(unit) {}

    std::vector<CompileError>* errors = nullptr;
    std::set<int>* lines = nullptr;
    std::vector<std::string> bindNames;

    // ---- entry points ---------------------------------------------------------------
    void standalone(Routine& r);
    void anonymous(Routine& r);
    void packageSpec(Block& spec, Scope& pkgScope);
    void packageBody(Block& body, Scope& pkgScope);

    // ---- errors ------------------------------------------------------------------------
    [[noreturn]] void fail(Pos p, const std::string& text, int number) { throw SemErr{p, text, number}; }

    void record(const SemErr& e, const std::string& companion, Pos cpos = {})
    {
        errors->push_back({e.pos.line, e.pos.col, e.text, e.number});
        if (!companion.empty())
            errors->push_back({cpos.line ? cpos.line : e.pos.line, cpos.line ? cpos.col : e.pos.col, companion, 0});
    }

private:
    // ---- scopes and slots ------------------------------------------------------------
    // A scope inside the current one for as long as it lives. Whatever ends
    // it, a return or a compile error, puts the resolver's context (scope,
    // routine, level, block, the qualifiers that name scopes) back as it
    // found it.
    class ScopeGuard {
    public:
        explicit ScopeGuard(Resolver& r)
            : r_(r), scope_(r.scope_), routine_(r.routine_), level_(r.level_), block_(r.block_),
              qualifiers_(r.qualifiers_.size())
        {
            inner_.parent = r.scope_;
            r.scope_ = &inner_;
        }
        ScopeGuard(const ScopeGuard&) = delete;
        ScopeGuard& operator=(const ScopeGuard&) = delete;
        ~ScopeGuard()
        {
            r_.scope_ = scope_;
            r_.routine_ = routine_;
            r_.level_ = level_;
            r_.block_ = block_;
            r_.qualifiers_.resize(qualifiers_);
        }
        Scope* scope() { return &inner_; }

    private:
        Resolver& r_;
        Scope inner_;
        Scope* scope_;
        Routine* routine_;
        int level_;
        const Block* block_;
        size_t qualifiers_;
    };

    Symbol* lookup(const std::string& name);
    void declare(const std::string& name, Symbol s, Pos p);
    // A variable of the current level in slot `slot` (parameters, loop indexes ...).
    void declareVar(const std::string& name, int slot, const Type* type, bool readOnly, Pos p);
    int newSlot() { return level_ == 0 ? unit_.packageSlots++ : routine_->slotCount++; }
    void line(int l);

    // A reference to a variable symbol from the current level.
    ExprPtr varRef(const Symbol& s, Pos p);

    // ---- types ---------------------------------------------------------------------------
    const Type* resolveType(const TypeSpec& ts);
    const Type* stripNotNull(const Type* t);
    std::shared_ptr<const NativePackage> nativePackage(const std::vector<std::string>& name);
    static std::string dotted(const std::vector<std::string>& parts);
    std::vector<Column> describeTable(const std::string& table, Pos p);
    const Type* declaredType(const Column& c);
    const Type* describeQuery(SqlText& q);

    // ---- units ---------------------------------------------------------------------------
    CompileEnv::Found findUnit(const std::string& owner, const std::string& name);

    // The public item `member` of package `pkg` (current schema), or nullptr.
    const Symbol* packageMember(const std::string& pkg, const std::string& member, Pos p);

    // A schema-level type (CREATE TYPE) named `name` or `owner.name`, found
    // through synonyms too; nullptr when no such object (schema_types.cpp).
    const Type* schemaType(const std::vector<std::string>& name, Pos p);
    // TABLE(name) in an SQL text: a block-local collection type is PLS-00642;
    // otherwise the element type joins the text, TABLE(name, 'NUMBER'), for the SQL layer.
    void tableOperands(SqlText& q);

    // ---- declarations ------------------------------------------------------------------
    void declaration(Decl& d, Block* b);
    void varDecl(VarDecl& v, Block* b);
    void typeDecl(TypeDecl& d);
    void cursorDecl(CursorDecl& c);
    void pragma(PragmaDecl& p, const Block* b);

    // A nested or package-level routine: its signature now, its body right after.
    void routineDecl(Routine& r);
    static bool sameSignature(const Routine& a, const Routine& b);
    void routineSignature(Routine& r);
    void routineBody(Routine& r);
    void resolveRoutineBlock(Routine&, Block& b);

    // ---- blocks and statements -------------------------------------------------------------
    void block(Block& b);
    void handlers(Block& b);
    void resolveExceptionName(NameExpr& n, std::vector<const ExceptionDecl*>& decls, std::vector<int>& codes);
    void statements(std::vector<StmtPtr>& list);
    void statement(StmtPtr& sp);
    void loop(LoopStmt& l);
    CursorTarget cursorTarget(const Symbol& s);
    void bindCursorArgs(const CursorDecl& c, NamePart& part, std::vector<ExprPtr>& out, Pos p);
    void open(OpenStmt& o);
    ExprPtr cursorExpr(NameExpr& n);

    // INSERT ... VALUES rec / UPDATE ... SET ROW = rec: the record's fields into the text.
    void recordDml(SqlStmt& s);
    // Keeps the names of an SQL text that are PL/SQL items, resolved.
    void sqlNames(SqlText& q);

    // Only variables (and their fields) can stand in SQL: a name that is a
    // routine, type or package is left to the SQL layer.
    bool isValueName(const NameExpr& n);
    int bindIndex(const std::string& name);
    static std::string upper(std::string s);

    // ---- expressions ---------------------------------------------------------------------------
    enum class Want { Value, Target, Procedure };
    void condition(ExprPtr& e);
    void checkNumeric(const Expr* e);
    void checkAssignable(const Type* to, const Expr* from);
    void target(ExprPtr& e);
    static bool isTarget(const Expr& e);
    void expr(ExprPtr& e);
    void castExpr(CastExpr& c);
    void binaryType(BinaryExpr& b);
    static std::string opName(BinOp op);
    // The type of datetime/interval arithmetic; nullptr for operands Oracle
    // does not combine (PLS-00306).
    static const Type* temporalResult(BinOp op, const Type* ta, const Type* tb);

    // ---- names -----------------------------------------------------------------------------------
    ExprPtr resolveName(NameExpr& n, Want want);

    // The item a name qualified by this unit or an enclosing routine stands for.
    Symbol* qualified(const NameExpr& n);
    ExprPtr fromUnitName(NameExpr& n, size_t& i, Want want, const std::string& full);

    // Consumes parts[i...] starting from a symbol; leaves i after what it used.
    ExprPtr fromSymbol(const Symbol& s, NameExpr& n, size_t& i, Want want, const Unit* via);
    ExprPtr suffix(ExprPtr e, NamePart& part, Want want, const std::string& full);
    ExprPtr index(ExprPtr base, NamePart& part, const std::string& full);
    ExprPtr builtinCall(const BuiltinInfo& b, NamePart& part, Want want);
    ExprPtr nativeMember(const NativePackage& np, NamePart& part, Pos p, Want want);

    // Maps call arguments onto parameters (positional, named, mixed).
    template <class P>
    bool bindArgs(const std::vector<P>& params, std::vector<Arg>& args, std::vector<int>& where)
    {
        where.assign(params.size(), -1);
        bool named = false;
        size_t pos = 0;
        for (size_t a = 0; a < args.size(); ++a) {
            size_t idx;
            if (args[a].name.empty()) {
                if (named)
                    return false;
                idx = pos++;
            } else {
                named = true;
                idx = params.size();
                for (size_t k = 0; k < params.size(); ++k)
                    if (params[k].name == args[a].name)
                        idx = k;
            }
            if (idx >= params.size() || where[idx] >= 0)
                return false;
            where[idx] = static_cast<int>(a);
        }
        for (size_t k = 0; k < params.size(); ++k)
            if (where[k] < 0 && !hasDefault(params[k]))
                return false;
        return true;
    }
    static bool hasDefault(const Param& p) { return p.def != nullptr; }
    static bool hasDefault(const NativeParam& p) { return p.hasDefault; }

    // Resolves every argument as a value, remembering its text and whether
    // it names a read-only item (for OUT and IN OUT parameters).
    struct ArgInfo {
        std::string text;
        bool readOnly = false;
        bool name = false;
    };
    std::vector<ArgInfo> resolveArgs(std::vector<Arg>& args);

    template <class P>
    bool typesFit(const std::vector<P>& params, const std::vector<Arg>& args, const std::vector<int>& where)
    {
        for (size_t k = 0; k < params.size(); ++k) {
            if (where[k] < 0)
                continue;
            const Expr& a = *args[where[k]].value;
            const Type* pt = params[k].type;
            if (a.type && pt && !assignable(pt, a.type))
                return false;
            // A host bind variable is a scalar, whatever its type: never a
            // record or a collection (this picks GET_VALUE(name, :frame, ...)).
            if (a.kind == ExprKind::Bind && pt && (pt->kind == TypeKind::Record || pt->isCollection()))
                return false;
        }
        return true;
    }

    // The overload a call means: among the candidates its arguments bind to,
    // the one whose every argument is at least as close as in any other and
    // closer in one (PLS-00307 when no single one is). A procedure call
    // prefers procedures, a function call functions.
    template <class R>
    const R* chooseOverload(const std::vector<R*>& cands, std::vector<Arg>& args, std::vector<int>& where,
                            bool wantProcedure, const std::string& name, Pos pos)
    {
        struct Fit {
            const R* r;
            std::vector<int> where, cost;
        };
        std::vector<Fit> fits;
        for (const R* r : cands) {
            Fit f{r, {}, {}};
            if (!bindArgs(r->params, args, f.where) || !typesFit(r->params, args, f.where))
                continue;
            f.cost.assign(args.size(), 0);
            for (size_t k = 0; k < r->params.size(); ++k)
                if (f.where[k] >= 0)
                    f.cost[f.where[k]] = conversionCost(r->params[k].type, args[f.where[k]].value->type);
            fits.push_back(std::move(f));
        }
        if (fits.empty())
            return nullptr;
        auto isProc = [](const R* r) { return routineIsProcedure(*r); };
        if (std::any_of(fits.begin(), fits.end(), [&](const Fit& f) { return isProc(f.r) == wantProcedure; }))
            fits.erase(std::remove_if(fits.begin(), fits.end(),
                                      [&](const Fit& f) { return isProc(f.r) != wantProcedure; }),
                       fits.end());
        auto beats = [](const Fit& a, const Fit& b) {
            bool better = false;
            for (size_t i = 0; i < a.cost.size(); ++i) {
                if (a.cost[i] > b.cost[i])
                    return false;
                better |= a.cost[i] < b.cost[i];
            }
            return better;
        };
        const Fit* best = nullptr;
        for (const Fit& f : fits) {
            bool beaten = std::any_of(fits.begin(), fits.end(), [&](const Fit& g) { return beats(g, f); });
            if (beaten)
                continue;
            if (best)
                fail(pos, "PLS-00307: too many declarations of '" + name + "' match this call", 307);
            best = &f;
        }
        where = best->where;
        return best->r;
    }
    static bool routineIsProcedure(const Routine& r) { return !r.isFunction; }
    static bool routineIsProcedure(const NativeRoutine& r) { return r.returnType == nullptr; }

    template <class P>
    void checkOutArgs(const std::vector<P>& params, std::vector<Arg>& args, const std::vector<int>& where,
                      const std::vector<ArgInfo>& info)
    {
        for (size_t k = 0; k < params.size(); ++k) {
            if (where[k] < 0 || params[k].mode == ParamMode::In)
                continue;
            const ArgInfo& ai = info[where[k]];
            Expr& e = *args[where[k]].value;
            if (!ai.name || !isTarget(e) || ai.readOnly)
                fail(e.pos, "PLS-00363: expression '" + ai.text + "' cannot be used as an assignment target", 363);
        }
    }

    ExprPtr call(const std::vector<Routine*>& cands, NamePart& part, Want want, const Unit* via);
    static std::string exprText(const Expr& e);
    ExprPtr nativeCall(const std::vector<const NativeRoutine*>& cands, NamePart& part, Want want);
    CompileEnv& env_;
    Unit& unit_;
    Scope* scope_ = nullptr;
    Routine* routine_ = nullptr;
    int level_ = 1;
    const Block* block_ = nullptr;
    int inHandler_ = 0;
    bool inSpec_ = false;
    bool readOnlyTarget_ = false;
    std::vector<std::string> loops_;
    // Scopes a qualifier names, innermost last: block labels, routine names
    // (parameters, then the routine's own block), the package name.
    std::vector<std::pair<std::string, Scope*>> qualifiers_;
    // GOTO: the statement lists around the statement being resolved (those of
    // the current routine start at gotoFloor_), the routine's labels, and the
    // GOTOs whose label no list around them holds, judged at the routine's end.
    struct GotoScope {
        size_t floor;
        std::set<std::string> labels;
        std::vector<const GotoStmt*> stray;
    };
    std::vector<const std::vector<StmtPtr>*> stmtLists_;
    GotoScope gotos_{0, {}, {}};
    void gotoTarget(const GotoStmt& g);
    void strayGotos();
    int elementBinds_ = 0;
    std::map<std::string, std::vector<Column>> tableCache_;
    std::map<std::string, CompileEnv::Found> unitCache_;
};

} // namespace sandbox::plsql
