// The stand-in client library against OCI's documented behaviour, through the
// raw functions as any OCI client calls them: indicators and lengths by
// external type, NULL without an indicator, truncation, a short last array
// fetch, describe, error records and refused handles.
#include "Drivers.h"

#include "db/oci/OciLibrary.h"

#include <cstring>

namespace {

using namespace db::oci;

class StandInSemantics : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseStandInClient();
        client = LoadClient();
        a = &client->api;
        ASSERT_EQ(a->HandleAlloc(client->env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr), OCI_SUCCESS);
        a->HandleAlloc(client->env, reinterpret_cast<void**>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
        a->HandleAlloc(client->env, reinterpret_cast<void**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
        a->HandleAlloc(client->env, reinterpret_cast<void**>(&ses), OCI_HTYPE_SESSION, 0, nullptr);
        const std::string link = "localhost/TARNEL";
        ASSERT_EQ(a->ServerAttach(srv, err, reinterpret_cast<const OraText*>(link.data()),
                                  static_cast<sb4>(link.size()), OCI_DEFAULT), OCI_SUCCESS);
        a->AttrSet(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
        a->AttrSet(ses, OCI_HTYPE_SESSION, const_cast<char*>("demo"), 4, OCI_ATTR_USERNAME, err);
        a->AttrSet(ses, OCI_HTYPE_SESSION, const_cast<char*>("demo"), 4, OCI_ATTR_PASSWORD, err);
        ASSERT_EQ(a->SessionBegin(svc, err, ses, OCI_CRED_RDBMS, OCI_DEFAULT), OCI_SUCCESS) << message();
        a->AttrSet(svc, OCI_HTYPE_SVCCTX, ses, 0, OCI_ATTR_SESSION, err);
    }

    void TearDown() override
    {
        a->SessionEnd(svc, err, ses, OCI_DEFAULT);
        a->ServerDetach(srv, err, OCI_DEFAULT);
        for (auto [h, t] : {std::pair<void*, ub4>{ses, OCI_HTYPE_SESSION}, {svc, OCI_HTYPE_SVCCTX},
                            {srv, OCI_HTYPE_SERVER}, {err, OCI_HTYPE_ERROR}})
            a->HandleFree(h, t);
    }

    OCIStmt* prepare(const std::string& text)
    {
        OCIStmt* stmt = nullptr;
        EXPECT_EQ(a->StmtPrepare2(svc, &stmt, err, reinterpret_cast<const OraText*>(text.data()),
                                  static_cast<ub4>(text.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT),
                  OCI_SUCCESS);
        return stmt;
    }

    std::string message(int* code = nullptr)
    {
        OraText buf[512] = {};
        sb4 c = 0;
        if (a->ErrorGet(err, 1, nullptr, &c, buf, sizeof buf, OCI_HTYPE_ERROR) != OCI_SUCCESS)
            return "(no record)";
        if (code)
            *code = c;
        return reinterpret_cast<const char*>(buf);
    }

    std::shared_ptr<OciClient> client;
    const OciApi* a = nullptr;
    OCIError* err = nullptr;
    OCIServer* srv = nullptr;
    OCISvcCtx* svc = nullptr;
    OCISession* ses = nullptr;
};

TEST_F(StandInSemantics, DefinesByExternalTypeWithIndicatorsAndAShortLastArrayFetch)
{
    OCIStmt* stmt = prepare("select 1 n, 'v1' s from dual union all select 2, null from dual union all "
                            "select 3, 'v3' from dual union all select 4, null from dual union all "
                            "select 5, 'v5' from dual");
    ub2 type = 0;
    a->AttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err);
    EXPECT_EQ(type, OCI_STMT_SELECT);
    ASSERT_EQ(a->StmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS) << message();
    ub4 count = 0;
    a->AttrGet(stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err);
    ASSERT_EQ(count, 2u);
    void* param = nullptr;
    EXPECT_EQ(a->ParamGet(stmt, OCI_HTYPE_STMT, err, &param, 3), OCI_ERROR);
    int code = 0;
    message(&code);
    EXPECT_EQ(code, 24334);
    ASSERT_EQ(a->ParamGet(stmt, OCI_HTYPE_STMT, err, &param, 1), OCI_SUCCESS);
    ub2 dataType = 0;
    OraText* name = nullptr;
    ub4 nameLen = 0;
    a->AttrGet(param, OCI_DTYPE_PARAM, &dataType, nullptr, OCI_ATTR_DATA_TYPE, err);
    a->AttrGet(param, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, err);
    EXPECT_EQ(dataType, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), nameLen), "N");
    a->DescriptorFree(param, OCI_DTYPE_PARAM);

    int ints[3] = {};
    char strs[3][4] = {};
    sb2 intInd[3] = {}, strInd[3] = {};
    ub2 strLen[3] = {};
    OCIDefine* d1 = nullptr;
    OCIDefine* d2 = nullptr;
    a->DefineByPos(stmt, &d1, err, 1, ints, sizeof(int), SQLT_INT, intInd, nullptr, nullptr, OCI_DEFAULT);
    a->DefineByPos(stmt, &d2, err, 2, strs, 4, SQLT_STR, strInd, strLen, nullptr, OCI_DEFAULT);
    ASSERT_EQ(a->StmtFetch2(stmt, err, 3, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_SUCCESS);
    ub4 fetched = 0;
    a->AttrGet(stmt, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, err);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(ints[0] + ints[1] + ints[2], 6);
    EXPECT_STREQ(strs[0], "v1");                  // SQLT_STR: NUL-terminated
    EXPECT_EQ(strInd[1], OCI_IND_NULL);
    EXPECT_STREQ(strs[2], "v3");
    // Two rows remain: the last call delivers them and says there is no more.
    EXPECT_EQ(a->StmtFetch2(stmt, err, 3, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_NO_DATA);
    a->AttrGet(stmt, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, err);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(ints[0] + ints[1], 9);
    ub4 rows = 0;
    a->AttrGet(stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, err);
    EXPECT_EQ(rows, 5u);
    a->StmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);
}

TEST_F(StandInSemantics, TruncationAndNullWithoutIndicator)
{
    OCIStmt* stmt = prepare("select 'abcdef' s, null z from dual");
    ASSERT_EQ(a->StmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    char s[3] = {};
    sb2 ind = 0;
    ub2 len = 0;
    OCIDefine* d = nullptr;
    a->DefineByPos(stmt, &d, err, 1, s, 3, SQLT_CHR, &ind, &len, nullptr, OCI_DEFAULT);
    EXPECT_EQ(a->StmtFetch2(stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_SUCCESS_WITH_INFO);
    int code = 0;
    message(&code);
    EXPECT_EQ(code, 24345);
    EXPECT_EQ(std::string(s, len), "abc");
    EXPECT_EQ(ind, 6);                            // the original length
    a->StmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);

    stmt = prepare("select null z from dual");
    ASSERT_EQ(a->StmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    char z[8] = {};
    a->DefineByPos(stmt, &d, err, 1, z, 8, SQLT_CHR, nullptr, nullptr, nullptr, OCI_DEFAULT);
    EXPECT_EQ(a->StmtFetch2(stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(message(&code), "ORA-01405: fetched column value is NULL\n");
    a->StmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);
}

TEST_F(StandInSemantics, PlsqlBindsAreWrittenBackAndErrorsHaveOneRecord)
{
    OCIStmt* stmt = prepare("begin :n := :n * 2; :s := 'x' || :s; end;");
    ub2 type = 0;
    a->AttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err);
    EXPECT_EQ(type, OCI_STMT_BEGIN);
    long long n = 21;
    char s[16] = "yz";
    sb2 nInd = 0, sInd = 0;
    ub2 sLen = 2;
    OCIBind* b = nullptr;
    a->BindByName(stmt, &b, err, reinterpret_cast<const OraText*>(":N"), -1, &n, sizeof n, SQLT_INT, &nInd,
                  nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    a->BindByName(stmt, &b, err, reinterpret_cast<const OraText*>("s"), -1, s, sizeof s, SQLT_CHR, &sInd, &sLen,
                  nullptr, 0, nullptr, OCI_DEFAULT);
    ASSERT_EQ(a->StmtExecute(svc, stmt, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS) << message();
    EXPECT_EQ(n, 42);
    EXPECT_EQ(std::string(s, sLen), "xyz");
    a->StmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);

    stmt = prepare("select * from no_such_table_here");
    EXPECT_EQ(a->StmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
    int code = 0;
    EXPECT_EQ(message(&code), "ORA-00942: table or view does not exist\n");
    EXPECT_EQ(code, 942);
    OraText buf[64];
    sb4 c = 0;
    EXPECT_EQ(a->ErrorGet(err, 2, nullptr, &c, buf, sizeof buf, OCI_HTYPE_ERROR), OCI_NO_DATA);
    EXPECT_EQ(a->StmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
    a->StmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);

    // A handle of the wrong type, or none, is refused without a record.
    EXPECT_EQ(a->StmtExecute(svc, reinterpret_cast<OCIStmt*>(srv), err, 1, 0, nullptr, nullptr, OCI_DEFAULT),
              OCI_INVALID_HANDLE);
    EXPECT_EQ(a->HandleFree(nullptr, OCI_HTYPE_STMT), OCI_INVALID_HANDLE);
}

} // namespace
