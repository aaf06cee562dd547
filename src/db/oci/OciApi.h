// OciApi: our own declarations of the part of the Oracle Call Interface the
// driver uses, written from the public OCI documentation (no Oracle header is
// needed to build). The functions are reached through pointers resolved with
// dlsym, so the program starts and serves the sandbox without any client.
#pragma once

#include <cstddef>

extern "C" {

typedef unsigned char ub1;
typedef signed char sb1;
typedef unsigned short ub2;
typedef signed short sb2;
typedef unsigned int ub4;
typedef signed int sb4;
typedef unsigned long long ub8;
typedef signed long long sb8;
typedef signed int sword;
typedef unsigned char OraText;

// Opaque handles: only ever used through pointers.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCISnapshot;

typedef sword (*OCIEnvNlsCreate_t)(OCIEnv** envhpp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                                   void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                                   size_t xtramemsz, void** usrmempp, ub2 charset, ub2 ncharset);
typedef sword (*OCIHandleAlloc_t)(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz,
                                  void** usrmempp);
typedef sword (*OCIHandleFree_t)(void* hndlp, ub4 type);
typedef sword (*OCIDescriptorFree_t)(void* descp, ub4 type);
typedef sword (*OCIServerAttach_t)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len,
                                   ub4 mode);
typedef sword (*OCIServerDetach_t)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
typedef sword (*OCISessionBegin_t)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode);
typedef sword (*OCISessionEnd_t)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
typedef sword (*OCIAttrSet_t)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype,
                              OCIError* errhp);
typedef sword (*OCIAttrGet_t)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep,
                              ub4 attrtype, OCIError* errhp);
typedef sword (*OCIStmtPrepare2_t)(OCISvcCtx* svchp, OCIStmt** stmtp, OCIError* errhp, const OraText* stmt,
                                   ub4 stmt_len, const OraText* key, ub4 key_len, ub4 language, ub4 mode);
typedef sword (*OCIStmtRelease_t)(OCIStmt* stmtp, OCIError* errhp, const OraText* key, ub4 key_len, ub4 mode);
typedef sword (*OCIBindByName_t)(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder,
                                 sb4 placeh_len, void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp,
                                 ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode);
typedef sword (*OCIStmtExecute_t)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                                  const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode);
typedef sword (*OCIDefineByPos_t)(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position,
                                  void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* rlenp, ub2* rcodep,
                                  ub4 mode);
typedef sword (*OCIStmtFetch2_t)(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4 fetchOffset,
                                 ub4 mode);
typedef sword (*OCIParamGet_t)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos);
typedef sword (*OCIErrorGet_t)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp,
                               ub4 bufsiz, ub4 type);
typedef sword (*OCITransCommit_t)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword (*OCITransRollback_t)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword (*OCIBreak_t)(void* hndlp, OCIError* errhp);
typedef sword (*OCIReset_t)(void* hndlp, OCIError* errhp);

} // extern "C"

namespace db::oci {

// Return codes.
inline constexpr sword OCI_SUCCESS = 0;
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
inline constexpr sword OCI_NO_DATA = 100;
inline constexpr sword OCI_ERROR = -1;
inline constexpr sword OCI_INVALID_HANDLE = -2;
inline constexpr sword OCI_NEED_DATA = 99;
inline constexpr sword OCI_STILL_EXECUTING = -3123;

// Handle and descriptor types.
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_BIND = 5;
inline constexpr ub4 OCI_HTYPE_DEFINE = 6;
inline constexpr ub4 OCI_HTYPE_DESCRIBE = 7;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;
inline constexpr ub4 OCI_HTYPE_TRANS = 10;
inline constexpr ub4 OCI_DTYPE_PARAM = 53;

// Modes.
inline constexpr ub4 OCI_DEFAULT = 0x00;
inline constexpr ub4 OCI_THREADED = 0x01;
inline constexpr ub4 OCI_NTV_SYNTAX = 1;
inline constexpr ub4 OCI_DESCRIBE_ONLY = 0x10;
inline constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
inline constexpr ub2 OCI_FETCH_NEXT = 0x02;
inline constexpr ub4 OCI_CRED_RDBMS = 1;
inline constexpr ub4 OCI_STRLS_CACHE_DELETE = 0x0010;

inline constexpr sb2 OCI_IND_NULL = -1;
inline constexpr sb2 OCI_IND_NOTNULL = 0;

// Attributes (numbers are reused across handle types).
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
inline constexpr ub4 OCI_ATTR_NAME = 4;
inline constexpr ub4 OCI_ATTR_PRECISION = 5;
inline constexpr ub4 OCI_ATTR_SCALE = 6;
inline constexpr ub4 OCI_ATTR_SERVER = 6;
inline constexpr ub4 OCI_ATTR_IS_NULL = 7;
inline constexpr ub4 OCI_ATTR_SESSION = 7;
inline constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
inline constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
inline constexpr ub4 OCI_ATTR_USERNAME = 22;
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
inline constexpr ub4 OCI_ATTR_SERVER_STATUS = 143;
inline constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;

// Statement types (OCI_ATTR_STMT_TYPE).
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub2 OCI_STMT_UPDATE = 2;
inline constexpr ub2 OCI_STMT_DELETE = 3;
inline constexpr ub2 OCI_STMT_INSERT = 4;
inline constexpr ub2 OCI_STMT_CREATE = 5;
inline constexpr ub2 OCI_STMT_DROP = 6;
inline constexpr ub2 OCI_STMT_ALTER = 7;
inline constexpr ub2 OCI_STMT_BEGIN = 8;
inline constexpr ub2 OCI_STMT_DECLARE = 9;
inline constexpr ub2 OCI_STMT_CALL = 10;
inline constexpr ub2 OCI_STMT_MERGE = 16;
inline constexpr ub2 OCI_STMT_ROLLBACK = 17;
inline constexpr ub2 OCI_STMT_COMMIT = 21;

// External data types.
inline constexpr ub2 SQLT_CHR = 1;
inline constexpr ub2 SQLT_NUM = 2;
inline constexpr ub2 SQLT_INT = 3;
inline constexpr ub2 SQLT_FLT = 4;
inline constexpr ub2 SQLT_STR = 5;
inline constexpr ub2 SQLT_VNU = 6;
inline constexpr ub2 SQLT_LNG = 8;
inline constexpr ub2 SQLT_DAT = 12;
inline constexpr ub2 SQLT_BIN = 23;
inline constexpr ub2 SQLT_AFC = 96;
inline constexpr ub2 SQLT_AVC = 97;
inline constexpr ub2 SQLT_IBFLOAT = 100;
inline constexpr ub2 SQLT_IBDOUBLE = 101;
inline constexpr ub2 SQLT_BDOUBLE = 22;

inline constexpr ub2 AL32UTF8 = 873;
inline constexpr ub4 OCI_ERROR_MAXMSG_SIZE2 = 3072;

// The functions, resolved from one loaded client library.
struct OciApi {
    OCIEnvNlsCreate_t EnvNlsCreate = nullptr;
    OCIHandleAlloc_t HandleAlloc = nullptr;
    OCIHandleFree_t HandleFree = nullptr;
    OCIDescriptorFree_t DescriptorFree = nullptr;
    OCIServerAttach_t ServerAttach = nullptr;
    OCIServerDetach_t ServerDetach = nullptr;
    OCISessionBegin_t SessionBegin = nullptr;
    OCISessionEnd_t SessionEnd = nullptr;
    OCIAttrSet_t AttrSet = nullptr;
    OCIAttrGet_t AttrGet = nullptr;
    OCIStmtPrepare2_t StmtPrepare2 = nullptr;
    OCIStmtRelease_t StmtRelease = nullptr;
    OCIBindByName_t BindByName = nullptr;
    OCIStmtExecute_t StmtExecute = nullptr;
    OCIDefineByPos_t DefineByPos = nullptr;
    OCIStmtFetch2_t StmtFetch2 = nullptr;
    OCIParamGet_t ParamGet = nullptr;
    OCIErrorGet_t ErrorGet = nullptr;
    OCITransCommit_t TransCommit = nullptr;
    OCITransRollback_t TransRollback = nullptr;
    OCIBreak_t Break = nullptr;
    OCIReset_t Reset = nullptr;
};

} // namespace db::oci
