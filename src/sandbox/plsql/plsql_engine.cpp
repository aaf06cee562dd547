// plsql_engine.cpp - the PL/SQL engine's entry points: which statements it
// takes and where each one goes (DDL of stored units, ALTER SESSION SET
// PLSQL_DEBUG, CALL, anonymous blocks).
#include "sandbox/plsql/plsql_engine.h"

#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/lexer.h"

#include <algorithm>

namespace sandbox::plsql {

namespace {

std::vector<Token> headTokens(std::string_view text)
{
    // Only the first few tokens decide; tokenizing a prefix keeps routing cheap.
    size_t n = std::min<size_t>(text.size(), 400);
    return tokenize(text.substr(0, n));
}

bool isUnitKind(const Token& t)
{
    return t.isWord("PROCEDURE") || t.isWord("FUNCTION") || t.isWord("PACKAGE");
}

} // namespace

EngineImpl::EngineImpl(std::shared_ptr<const NativePackages> natives) : natives_(std::move(natives))
{
    if (!natives_)
        natives_ = std::make_shared<NativePackages>();
}

bool EngineImpl::handles(std::string_view statement) const
{
    auto t = headTokens(statement);
    const Token& a = t[0];
    if (a.isWord("DECLARE") || a.isWord("BEGIN") || a.isOp("<<") || a.isWord("CALL"))
        return true;
    if (a.isWord("CREATE")) {
        size_t i = 1;
        if (t[i].isWord("OR") && t[i + 1].isWord("REPLACE"))
            i += 2;
        if (t[i].isWord("EDITIONABLE") || t[i].isWord("NONEDITIONABLE"))
            ++i;
        return isUnitKind(t[i]) || t[i].isWord("TRIGGER") || t[i].isWord("TYPE");
    }
    if (a.isWord("DROP"))
        return isUnitKind(t[1]) || t[1].isWord("TRIGGER") || t[1].isWord("TYPE");
    if (a.isWord("ALTER")) {
        if (isUnitKind(t[1]) || t[1].isWord("TRIGGER") || t[1].isWord("TYPE"))
            return true;
        return t[1].isWord("SESSION") && t[2].isWord("SET") && t[3].isWord("PLSQL_DEBUG");
    }
    return false;
}

ExecResult EngineImpl::execute(SessionServices& s, const std::string& statement, std::vector<BindVar>& binds)
{
    auto t = headTokens(statement);
    const Token& a = t[0];
    if (isTriggerDdl(statement))
        return triggerDdl(s, statement);
    if (a.isWord("CREATE"))
        return create(s, statement);
    if (a.isWord("DROP"))
        return drop(s, statement);
    if (a.isWord("ALTER")) {
        if (t[1].isWord("SESSION")) {
            // ALTER SESSION SET PLSQL_DEBUG = TRUE | FALSE
            size_t i = 4;
            if (t[i].isOp("="))
                ++i;
            if (!t[i].isWord("TRUE") && !t[i].isWord("FALSE"))
                throw OraError::make(2248, "invalid option for ALTER SESSION");
            plsqlSession(s).plsqlDebug = t[i].isWord("TRUE");
            return {};
        }
        return alter(s, statement);
    }
    if (a.isWord("CALL")) {
        // CALL name(args) [INTO :bind]
        std::string body = statement.substr(a.end);
        std::string into;
        auto toks = tokenize(body);
        for (size_t i = 0; i + 1 < toks.size(); ++i)
            if (toks[i].isWord("INTO") && toks[i + 1].kind == Tok::Bind) {
                into = ":" + toks[i + 1].text;
                body = body.substr(0, toks[i].begin);
            }
        while (!body.empty() && (std::isspace(static_cast<unsigned char>(body.back())) || body.back() == ';'))
            body.pop_back();
        std::string block = into.empty() ? "BEGIN " + body + "; END;" : "BEGIN " + into + " := " + body + "; END;";
        return runAnonymous(s, block, binds);
    }
    return runAnonymous(s, statement, binds);
}

std::shared_ptr<PlsqlEngine> makePlsqlEngine(std::shared_ptr<const NativePackages> natives)
{
    return std::make_shared<EngineImpl>(std::move(natives));
}

} // namespace sandbox::plsql
