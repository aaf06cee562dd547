// The environment, handle allocation, attributes and error records.
#include "StandIn.h"

#include <cstring>
#include <type_traits>

using namespace standin;

namespace standin {

sword Error::fail(int c, const std::string& message)
{
    code = c;
    text = message;
    return OCI_ERROR;
}

Session::~Session()
{
    std::fill(password.begin(), password.end(), '\0');
}

} // namespace standin

namespace {

template <class T>
sword put(void* attributep, ub4* sizep, T value)
{
    std::memcpy(attributep, &value, sizeof value);
    if (sizep)
        *sizep = sizeof value;
    return OCI_SUCCESS;
}

sword putText(void* attributep, ub4* sizep, const std::string& text)
{
    *static_cast<const char**>(attributep) = text.c_str();
    if (sizep)
        *sizep = static_cast<ub4>(text.size());
    return OCI_SUCCESS;
}

sword badAttribute(Error* err)
{
    return err ? err->fail(24315, "ORA-24315: illegal attribute type") : OCI_ERROR;
}

const std::string kEmpty;

sword paramAttr(const Param& p, void* attributep, ub4* sizep, ub4 attr, Error* err)
{
    using T = sandbox::Column::Type;
    const T t = p.column.type;
    switch (attr) {
    case OCI_ATTR_NAME: return putText(attributep, sizep, p.column.name);
    case OCI_ATTR_DATA_TYPE: return put<ub2>(attributep, sizep, t == T::Number ? 2 : t == T::Date ? 12 : 1);
    case OCI_ATTR_DATA_SIZE: return put<ub2>(attributep, sizep, t == T::Number ? 22 : t == T::Date ? 7 : 4000);
    case OCI_ATTR_PRECISION: return put<sb2>(attributep, sizep, 0);
    case OCI_ATTR_SCALE: return put<sb1>(attributep, sizep, t == T::Number ? -127 : 0);
    case OCI_ATTR_IS_NULL: return put<ub1>(attributep, sizep, 1);
    case 8: case 9: return putText(attributep, sizep, kEmpty);              // TYPE_NAME, SCHEMA_NAME
    case 32: return put<ub1>(attributep, sizep, t == T::String ? 1 : 0);    // CHARSET_FORM
    case 285: return put<ub1>(attributep, sizep, 0);                        // CHAR_USED
    case 286: return put<ub2>(attributep, sizep, t == T::String ? 4000 : 0); // CHAR_SIZE
    default: return badAttribute(err);
    }
}

sword stmtAttr(const Stmt& s, void* attributep, ub4* sizep, ub4 attr, Error* err)
{
    switch (attr) {
    case OCI_ATTR_STMT_TYPE: return put<ub2>(attributep, sizep, s.stmtType);
    case OCI_ATTR_ROW_COUNT: return put<ub4>(attributep, sizep, static_cast<ub4>(s.rowCount));
    case 457: return put<ub8>(attributep, sizep, s.rowCount);             // UB8_ROW_COUNT
    case OCI_ATTR_PARAM_COUNT: return put<ub4>(attributep, sizep, static_cast<ub4>(s.columns.size()));
    case OCI_ATTR_ROWS_FETCHED: return put<ub4>(attributep, sizep, s.rowsFetched);
    case 190: return put<ub4>(attributep, sizep, static_cast<ub4>(s.binds.size()));   // BIND_COUNT
    case 144: return putText(attributep, sizep, s.text);                  // STATEMENT
    case 10: return put<ub2>(attributep, sizep, 0);                       // SQLFNCODE
    case OCI_ATTR_PREFETCH_ROWS: return put<ub4>(attributep, sizep, 0);
    default: return badAttribute(err);
    }
}

} // namespace

extern "C" {

sword OCIEnvNlsCreate(OCIEnv** envhpp, ub4, void*, void* (*)(void*, size_t), void* (*)(void*, void*, size_t),
                      void (*)(void*, void*), size_t, void**, ub2, ub2)
{
    if (!envhpp)
        return OCI_INVALID_HANDLE;
    *envhpp = reinterpret_cast<OCIEnv*>(new Env());
    return OCI_SUCCESS;
}

sword OCIHandleAlloc(const void* parenth, void** hndlpp, const ub4 type, const size_t, void**)
{
    Env* env = as<Env>(parenth, OCI_HTYPE_ENV);
    if (!env || !hndlpp)
        return OCI_INVALID_HANDLE;
    Handle* h = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR: h = new Error(type, env); break;
    case OCI_HTYPE_SERVER: h = new Server(type, env); break;
    case OCI_HTYPE_SVCCTX: h = new SvcCtx(type, env); break;
    case OCI_HTYPE_SESSION: h = new Session(type, env); break;
    case OCI_HTYPE_STMT: h = new Stmt(type, env); break;
    default: return OCI_INVALID_HANDLE;
    }
    *hndlpp = h;
    return OCI_SUCCESS;
}

sword OCIHandleFree(void* hndlp, const ub4 type)
{
    auto* h = static_cast<Handle*>(hndlp);
    if (!h || h->magic != kMagic || h->type != type)
        return OCI_INVALID_HANDLE;
    if (type == OCI_HTYPE_SESSION) {
        auto* s = static_cast<Session*>(h);
        // A session freed without OCISessionEnd ends here.
        s->session.reset();
    }
    delete h;
    return OCI_SUCCESS;
}

sword OCIDescriptorFree(void* descp, const ub4 type)
{
    Param* p = as<Param>(descp, type);
    if (!p || type != OCI_DTYPE_PARAM)
        return OCI_INVALID_HANDLE;
    delete p;
    return OCI_SUCCESS;
}

sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp)
{
    Error* err = errorOf(errhp);
    auto* h = static_cast<Handle*>(trgthndlp);
    if (!h || h->magic != kMagic || h->type != trghndltyp)
        return OCI_INVALID_HANDLE;
    if (auto* svc = as<SvcCtx>(h, OCI_HTYPE_SVCCTX)) {
        if (attrtype == OCI_ATTR_SERVER) {
            svc->server = as<Server>(attributep, OCI_HTYPE_SERVER);
            return svc->server ? OCI_SUCCESS : OCI_INVALID_HANDLE;
        }
        if (attrtype == OCI_ATTR_SESSION) {
            svc->session = as<Session>(attributep, OCI_HTYPE_SESSION);
            return svc->session ? OCI_SUCCESS : OCI_INVALID_HANDLE;
        }
        return OCI_SUCCESS;   // tuning attributes (statement cache, timeouts) have no effect here
    }
    if (auto* ses = as<Session>(h, OCI_HTYPE_SESSION)) {
        std::string value(static_cast<const char*>(attributep), attributep ? size : 0);
        if (attrtype == OCI_ATTR_USERNAME)
            ses->user = value;
        else if (attrtype == OCI_ATTR_PASSWORD)
            ses->password = value;
        std::fill(value.begin(), value.end(), '\0');
        return OCI_SUCCESS;   // module, action, client info...: accepted
    }
    (void)err;
    return OCI_SUCCESS;
}

sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype,
                 OCIError* errhp)
{
    Error* err = errorOf(errhp);
    auto* h = static_cast<const Handle*>(trgthndlp);
    if (!h || h->magic != kMagic || h->type != trghndltyp || !attributep)
        return OCI_INVALID_HANDLE;
    switch (trghndltyp) {
    case OCI_DTYPE_PARAM: return paramAttr(*static_cast<const Param*>(h), attributep, sizep, attrtype, err);
    case OCI_HTYPE_STMT: return stmtAttr(*static_cast<const Stmt*>(h), attributep, sizep, attrtype, err);
    case OCI_HTYPE_SVCCTX: {
        auto* svc = static_cast<const SvcCtx*>(h);
        if (attrtype == OCI_ATTR_SERVER) return put<void*>(attributep, sizep, svc->server);
        if (attrtype == OCI_ATTR_SESSION) return put<void*>(attributep, sizep, svc->session);
        if (attrtype == 5) return put<void*>(attributep, sizep, svc->env);   // ENV
        return badAttribute(err);
    }
    case OCI_HTYPE_SERVER: {
        auto* srv = static_cast<const Server*>(h);
        if (attrtype == OCI_ATTR_SERVER_STATUS) return put<ub4>(attributep, sizep, srv->server ? 1 : 0);
        return badAttribute(err);
    }
    case OCI_HTYPE_SESSION: {
        auto* ses = static_cast<const Session*>(h);
        if (attrtype == OCI_ATTR_USERNAME) return putText(attributep, sizep, ses->user);
        return badAttribute(err);
    }
    case OCI_HTYPE_ENV:
        if (attrtype == 31 || attrtype == 262)   // CHARSET_ID, NCHARSET_ID
            return put<ub2>(attributep, sizep, AL32UTF8);
        return badAttribute(err);
    default:
        return badAttribute(err);
    }
}

sword OCIErrorGet(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type)
{
    Error* err = nullptr;
    if (type == OCI_HTYPE_ENV) {
        if (Env* env = as<Env>(hndlp, OCI_HTYPE_ENV))
            err = &env->error;
    } else {
        err = as<Error>(hndlp, OCI_HTYPE_ERROR);
    }
    if (!err)
        return OCI_INVALID_HANDLE;
    if (recordno != 1 || err->code == 0)
        return OCI_NO_DATA;
    if (sqlstate)
        std::memcpy(sqlstate, "HY000", 6);
    if (errcodep)
        *errcodep = err->code;
    if (bufp && bufsiz > 0) {
        std::string text = err->text + "\n";   // OCI's messages end with a newline
        size_t n = std::min<size_t>(text.size(), bufsiz - 1);
        std::memcpy(bufp, text.data(), n);
        bufp[n] = 0;
    }
    return OCI_SUCCESS;
}

void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* portUpdate)
{
    *major = 19;
    *minor = 3;
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}

} // extern "C"

static_assert(std::is_same_v<decltype(&OCIEnvNlsCreate), OCIEnvNlsCreate_t>);
static_assert(std::is_same_v<decltype(&OCIHandleAlloc), OCIHandleAlloc_t>);
static_assert(std::is_same_v<decltype(&OCIHandleFree), OCIHandleFree_t>);
static_assert(std::is_same_v<decltype(&OCIDescriptorFree), OCIDescriptorFree_t>);
static_assert(std::is_same_v<decltype(&OCIAttrSet), OCIAttrSet_t>);
static_assert(std::is_same_v<decltype(&OCIAttrGet), OCIAttrGet_t>);
static_assert(std::is_same_v<decltype(&OCIErrorGet), OCIErrorGet_t>);
