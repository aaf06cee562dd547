// Statements: prepare, binds by name, execute, describe, defines and fetch.
#include "StandIn.h"

#include "sandbox/ora_error.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

using namespace standin;

namespace {

std::string upper(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string messageOf(int code)
{
    switch (code) {
    case 1405: return "ORA-01405: fetched column value is NULL";
    case 1406: return "ORA-01406: fetched column value was truncated";
    case 1426: return "ORA-01426: numeric overflow";
    case 1455: return "ORA-01455: converting column overflows integer datatype";
    case 1722: return "ORA-01722: invalid number";
    case 3115: return "ORA-03115: unsupported network datatype or representation";
    case 932: return "ORA-00932: inconsistent datatypes";
    default: return sandbox::OraError::make(code, "conversion failed").what();
    }
}

bool isPlsql(ub2 type)
{
    return type == OCI_STMT_BEGIN || type == OCI_STMT_DECLARE || type == OCI_STMT_CALL;
}

bool returnsInto(const Stmt& s)
{
    return (s.stmtType == OCI_STMT_INSERT || s.stmtType == OCI_STMT_UPDATE || s.stmtType == OCI_STMT_DELETE) &&
           upper(s.text).find("RETURNING") != std::string::npos;
}

// Fills the defines with up to `rows` rows of the open cursor.
sword fetchRows(Stmt& s, Error& err, ub4 rows)
{
    s.rowsFetched = 0;
    if (!s.cursor)
        return OCI_NO_DATA;
    bool truncated = false;
    std::vector<sandbox::Value> row;
    try {
        for (ub4 r = 0; r < rows; ++r) {
            if (!s.cursor->fetch(row)) {
                s.cursor.reset();
                break;
            }
            for (const auto& d : s.defines) {
                if (!d || d->position == 0 || d->position > row.size())
                    continue;
                int code = WriteValue(*d, r, row[d->position - 1]);
                if (code == 1406)
                    truncated = true;
                else if (code)
                    return err.fail(code, messageOf(code));
            }
            ++s.rowsFetched;
            ++s.rowCount;
        }
    } catch (const sandbox::OraError& e) {
        return err.fail(e.code(), e.what());
    }
    if (s.rowsFetched < rows)
        return OCI_NO_DATA;
    if (truncated) {
        err.code = 24345;
        err.text = "ORA-24345: A Truncation or null fetch error occurred";
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

// Where OCI reads and writes the value of a bind or define.
void point(Slot& slot, void* valuep, sb8 value_sz, ub2 dty, void* indp, ub2* len2, ub4* len4, ub2* rcodep)
{
    slot.value = valuep;
    slot.size = value_sz;
    slot.dty = dty;
    slot.ind = static_cast<sb2*>(indp);
    slot.len2 = len2;
    slot.len4 = len4;
    slot.rcode = rcodep;
}

Slot* newSlot(std::vector<std::unique_ptr<Slot>>& slots, ub4 type, Env* env)
{
    slots.push_back(std::make_unique<Slot>(type, env));
    return slots.back().get();
}

sword bind(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder, sb4 placeh_len,
           void* valuep, sb8 value_sz, ub2 dty, void* indp, ub2* alen2, ub4* alen4, ub2* rcodep, ub4 maxarr_len)
{
    Error* err = errorOf(errhp);
    auto* s = as<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!err || !s || !bindpp || !placeholder)
        return OCI_INVALID_HANDLE;
    // PL/SQL index-by tables are not served.
    if (maxarr_len > 0)
        return err->fail(3115, messageOf(3115));
    std::string name(reinterpret_cast<const char*>(placeholder),
                     placeh_len < 0 ? std::strlen(reinterpret_cast<const char*>(placeholder)) : size_t(placeh_len));
    if (!name.empty() && name[0] == ':')
        name.erase(0, 1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    else
        name = upper(name);
    Slot* b = nullptr;
    for (auto& existing : s->binds)   // binding a name again replaces it
        if (existing->name == name)
            b = existing.get();
    if (!b)
        b = newSlot(s->binds, OCI_HTYPE_BIND, s->env);
    b->name = name;
    point(*b, valuep, value_sz, dty, indp, alen2, alen4, rcodep);
    *bindpp = reinterpret_cast<OCIBind*>(b);
    return OCI_SUCCESS;
}

sword define(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep, sb8 value_sz,
             ub2 dty, void* indp, ub2* rlen2, ub4* rlen4, ub2* rcodep)
{
    Error* err = errorOf(errhp);
    auto* s = as<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!err || !s || !defnpp || position == 0)
        return OCI_INVALID_HANDLE;
    Slot* d = nullptr;
    for (auto& existing : s->defines)   // defining a position again replaces it
        if (existing->position == position)
            d = existing.get();
    if (!d)
        d = newSlot(s->defines, OCI_HTYPE_DEFINE, s->env);
    d->position = position;
    point(*d, valuep, value_sz, dty, indp, rlen2, rlen4, rcodep);
    *defnpp = reinterpret_cast<OCIDefine*>(d);
    return OCI_SUCCESS;
}

} // namespace

extern "C" {

sword OCIStmtPrepare2(OCISvcCtx* svchp, OCIStmt** stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len,
                      const OraText*, ub4, ub4, ub4)
{
    Error* err = errorOf(errhp);
    auto* svc = as<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!err || !svc || !stmtp || !stmt)
        return OCI_INVALID_HANDLE;
    auto* s = new Stmt(OCI_HTYPE_STMT, svc->env);
    s->svc = svc;
    s->text.assign(reinterpret_cast<const char*>(stmt), stmt_len);
    s->stmtType = StatementType(s->text);
    *stmtp = reinterpret_cast<OCIStmt*>(s);
    return OCI_SUCCESS;
}

sword OCIStmtRelease(OCIStmt* stmtp, OCIError* errhp, const OraText*, ub4, ub4)
{
    auto* s = as<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorOf(errhp) || !s)
        return OCI_INVALID_HANDLE;
    delete s;
    return OCI_SUCCESS;
}

sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder, sb4 placeh_len,
                    void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len,
                    ub4*, ub4)
{
    return bind(stmtp, bindpp, errhp, placeholder, placeh_len, valuep, value_sz, dty, indp, alenp, nullptr, rcodep,
                maxarr_len);
}

sword OCIBindByName2(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder, sb4 placeh_len,
                     void* valuep, sb8 value_sz, ub2 dty, void* indp, ub4* alenp, ub2* rcodep, ub4 maxarr_len,
                     ub4*, ub4)
{
    return bind(stmtp, bindpp, errhp, placeholder, placeh_len, valuep, value_sz, dty, indp, nullptr, alenp, rcodep,
                maxarr_len);
}

sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz,
                     ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4)
{
    return define(stmtp, defnpp, errhp, position, valuep, value_sz, dty, indp, rlenp, nullptr, rcodep);
}

sword OCIDefineByPos2(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep,
                      sb8 value_sz, ub2 dty, void* indp, ub4* rlenp, ub2* rcodep, ub4)
{
    return define(stmtp, defnpp, errhp, position, valuep, value_sz, dty, indp, nullptr, rlenp, rcodep);
}

sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4, const OCISnapshot*,
                     OCISnapshot*, ub4 mode)
{
    Error* err = errorOf(errhp);
    auto* svc = as<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto* s = as<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!err || !svc || !s)
        return OCI_INVALID_HANDLE;
    if (!svc->session || !svc->session->session)
        return err->fail(3114, "ORA-03114: not connected to ORACLE");
    if (sword rc = CheckNotDropped(*svc->session, *err); rc != OCI_SUCCESS)
        return rc;
    const bool query = s->stmtType == OCI_STMT_SELECT;
    if (!query && iters == 0)
        return err->fail(24333, "ORA-24333: zero iteration count");
    if (!query && iters > 1)
        return err->fail(3115, messageOf(3115));   // array DML is not served

    // OCI does not declare directions: a PL/SQL block may assign any bind.
    const bool writesBack = isPlsql(s->stmtType) || returnsInto(*s);
    std::vector<sandbox::BindVar> vars;
    try {
        for (const auto& b : s->binds) {
            sandbox::BindVar v;
            v.name = b->name;
            v.type = BindTypeOf(b->dty);
            v.mode = isPlsql(s->stmtType) ? sandbox::BindMode::InOut : sandbox::BindMode::In;
            if (v.type == sandbox::BindType::String)
                v.size = static_cast<int>(std::max<sb8>(1, b->dty == SQLT_STR || b->dty == SQLT_AVC ? b->size - 1
                                                                                                   : b->size));
            v.value = ReadValue(*b, 0);
            vars.push_back(std::move(v));
        }
    } catch (const sandbox::OraError& e) {
        return err->fail(e.code(), e.what());
    }

    s->cursor.reset();
    s->columns.clear();
    s->rowCount = 0;
    s->rowsFetched = 0;
    sandbox::ExecResult r;
    try {
        r = svc->session->session->execute(s->text, vars);
    } catch (const sandbox::OraError& e) {
        return err->fail(e.code(), e.what());
    }
    s->executed = true;
    if (r.cursor) {
        s->columns = r.cursor->columns();
        s->cursor = std::move(r.cursor);
        if (iters > 0 && !(mode & OCI_DESCRIBE_ONLY))
            return fetchRows(*s, *err, iters);
        return OCI_SUCCESS;
    }
    s->rowCount = static_cast<ub8>(std::max<int64_t>(0, r.rowCount));
    bool truncated = false;
    if (writesBack)
        for (size_t i = 0; i < vars.size(); ++i) {
            int code = WriteValue(*s->binds[i], 0, vars[i].value);
            if (code == 1406)
                truncated = true;
            else if (code)
                return err->fail(code, messageOf(code));
        }
    if (mode & OCI_COMMIT_ON_SUCCESS) {
        std::vector<sandbox::BindVar> none;
        svc->session->session->execute("COMMIT", none);
    }
    if (r.warningCode) {
        err->code = r.warningCode;
        err->text = r.warningText;
        return OCI_SUCCESS_WITH_INFO;
    }
    if (truncated) {
        err->code = 24345;
        err->text = "ORA-24345: A Truncation or null fetch error occurred";
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

sword OCIStmtFetch2(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4, ub4)
{
    Error* err = errorOf(errhp);
    auto* s = as<Stmt>(stmthp, OCI_HTYPE_STMT);
    if (!err || !s)
        return OCI_INVALID_HANDLE;
    if (!s->executed || s->stmtType != OCI_STMT_SELECT)
        return err->fail(24338, "ORA-24338: statement handle not executed");
    if (s->svc && s->svc->session)
        if (sword rc = CheckNotDropped(*s->svc->session, *err); rc != OCI_SUCCESS)
            return rc;
    if (orientation != OCI_FETCH_NEXT && orientation != 0)
        return err->fail(24391, "ORA-24391: invalid fetch operation");
    if (nrows == 0) {   // cancels the cursor
        s->cursor.reset();
        s->rowsFetched = 0;
        return OCI_SUCCESS;
    }
    return fetchRows(*s, *err, nrows);
}

sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos)
{
    Error* err = errorOf(errhp);
    auto* s = as<Stmt>(hndlp, htype);
    if (!err || !s || htype != OCI_HTYPE_STMT || !parmdpp)
        return OCI_INVALID_HANDLE;
    if (pos == 0 || pos > s->columns.size())
        return err->fail(24334, "ORA-24334: no descriptor for this position");
    auto* p = new Param(OCI_DTYPE_PARAM, s->env);
    p->column = s->columns[pos - 1];
    *parmdpp = p;
    return OCI_SUCCESS;
}

} // extern "C"

static_assert(std::is_same_v<decltype(&OCIStmtPrepare2), OCIStmtPrepare2_t>);
static_assert(std::is_same_v<decltype(&OCIStmtRelease), OCIStmtRelease_t>);
static_assert(std::is_same_v<decltype(&OCIBindByName), OCIBindByName_t>);
static_assert(std::is_same_v<decltype(&OCIStmtExecute), OCIStmtExecute_t>);
static_assert(std::is_same_v<decltype(&OCIDefineByPos), OCIDefineByPos_t>);
static_assert(std::is_same_v<decltype(&OCIStmtFetch2), OCIStmtFetch2_t>);
static_assert(std::is_same_v<decltype(&OCIParamGet), OCIParamGet_t>);
