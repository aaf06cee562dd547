// OciStatement: one statement on an OCI session: prepare, named binds in
// buffers OCI reads and writes, execute, and for a query the describe and
// the array fetch behind the driver's cursor.
#include "db/oci/OciDate.h"
#include "db/oci/OciNumber.h"
#include "db/oci/OciSession.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace db::oci {
namespace {

constexpr size_t kDefaultStringSize = 4000;   // a string bind declared without a size
constexpr size_t kMaxStringSize = 32767;      // PL/SQL's longest VARCHAR2
constexpr size_t kMaxSqlStringSize = 4000;    // longer binds in SQL are taken for LONG (ORA-01461)
constexpr size_t kFetchBytes = 1 << 20;       // memory of one array fetch
constexpr ub4 kMaxFetchRows = 1000;

struct BindBuffer {
    std::vector<unsigned char> data;
    sb2 ind = OCI_IND_NULL;
    ub2 alen = 0;
    ub2 rcode = 0;
    ub2 dty = SQLT_CHR;
    OCIBind* handle = nullptr;
};

// Strings travel as SQLT_CHR (exact bytes, no terminator); numbers and
// integers as SQLT_VNU and dates as SQLT_DAT, so no digit and no century
// depends on the session's NLS settings.
void fill(const DriverBind& b, BindBuffer& buf, bool plsql)
{
    const bool sends = b.direction != TParamDirection::Out && b.value.has_value();
    if (b.type == TOraDataType::Date) {
        buf.dty = SQLT_DAT;
        buf.data.assign(DatSize, 0);
        buf.alen = static_cast<ub2>(DatSize);
        buf.ind = OCI_IND_NULL;
        if (auto date = sends ? BindDate(b.value) : std::nullopt) {
            EncodeDate(DateTimeOf(*date), buf.data.data());
            buf.ind = OCI_IND_NOTNULL;
        }
        return;
    }
    if (b.type == TOraDataType::String) {
        buf.dty = SQLT_CHR;
        size_t len = sends ? b.value->size() : 0;
        if (len > kMaxStringSize)
            throw EOraError::Make(1460, "unimplemented or unreasonable conversion requested");
        size_t capacity = b.direction == TParamDirection::In ? 0
                          : b.size > 0                      ? static_cast<size_t>(b.size)
                                                            : kDefaultStringSize;
        if (!plsql)
            capacity = std::min(capacity, kMaxSqlStringSize);
        capacity = std::min(std::max({capacity, len, size_t{1}}), kMaxStringSize);
        buf.data.assign(capacity, 0);
        if (len)
            std::memcpy(buf.data.data(), b.value->data(), len);
        buf.alen = static_cast<ub2>(len);
        buf.ind = len ? OCI_IND_NOTNULL : OCI_IND_NULL;
        return;
    }
    buf.dty = SQLT_VNU;
    buf.data.assign(VnuSize, 0);
    buf.alen = static_cast<ub2>(VnuSize);
    buf.ind = OCI_IND_NULL;
    if (sends) {
        if (!EncodeVnu(*b.value, buf.data.data()))
            throw EOraError::Make(1722, "invalid number");
        buf.ind = OCI_IND_NOTNULL;
    }
}

OraValue dateValue(const unsigned char bytes[DatSize])
{
    auto date = DecodeDate(bytes);
    if (!date)
        throw EOraError::Make(1858, "a non-numeric character was found where a numeric was expected");
    return OraValue::Date(DateFromDateTime(*date));
}

OraValue readBack(const DriverBind& b, const BindBuffer& buf)
{
    if (buf.ind == OCI_IND_NULL)
        return std::nullopt;
    if (buf.ind != OCI_IND_NOTNULL)
        throw EOraError::Make(1406, "fetched column value was truncated");
    if (buf.dty == SQLT_CHR)
        return std::string(reinterpret_cast<const char*>(buf.data.data()), buf.alen);
    if (buf.dty == SQLT_DAT)
        return dateValue(buf.data.data());
    auto text = DecodeNumber(buf.data.data() + 1, buf.data[0]);
    if (!text)
        throw EOraError::Make(1722, "invalid number");
    if (b.type == TOraDataType::Integer)
        return IntegerFromDecimal(*text);
    return OraValue::Number(std::move(*text));
}

// Frees the statement on every path out.
class StatementHandle {
public:
    StatementHandle(const OciSession& s, OCIStmt* stmt) : s_(s), stmt_(stmt) {}
    ~StatementHandle()
    {
        if (stmt_)
            s_.api().StmtRelease(stmt_, s_.err(), nullptr, 0, OCI_DEFAULT);
    }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    OCIStmt* get() const { return stmt_; }
    OCIStmt* release() { return std::exchange(stmt_, nullptr); }

private:
    const OciSession& s_;
    OCIStmt* stmt_;
};

// An interrupted call leaves the connection's break state to be reset.
[[noreturn]] void fail(const OciSession& s, sword rc)
{
    EOraError e = ErrorFrom(s.api(), s.err(), rc);
    if (e.ErrorCode() == 1013)
        s.api().Reset(s.svc(), s.err());
    throw e;
}

void checkCall(const OciSession& s, sword rc)
{
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO)
        fail(s, rc);
}

struct ColumnBuffer {
    DriverColumn column;
    ub2 dty = SQLT_CHR;
    size_t width = 0;
    std::vector<unsigned char> data;
    std::vector<sb2> ind;
    std::vector<ub2> rlen;
    std::vector<ub2> rcode;
};

// How a described column is fetched: NUMBER and DATE by their bytes, the
// rest as text.
void shape(ub2 dataType, ub2 dataSize, ColumnBuffer& c)
{
    switch (dataType) {
    case 2:     // NUMBER, FLOAT
    case 100:   // BINARY_FLOAT
    case 101:   // BINARY_DOUBLE
        c.column.type = DriverColumn::Type::Number;
        c.dty = SQLT_VNU;
        c.width = VnuSize;
        return;
    case 12:    // DATE: its bytes, whole (century and time) whatever the session's NLS
        c.column.type = DriverColumn::Type::Date;
        c.dty = SQLT_DAT;
        c.width = DatSize;
        return;
    case 8:     // LONG
    case 112:   // CLOB
        c.width = kMaxStringSize;
        return;
    case 23:    // RAW, as hexadecimal text
        c.width = dataSize ? 2u * dataSize : kDefaultStringSize;
        return;
    case 1:
    case 96:
        c.width = dataSize ? dataSize : kDefaultStringSize;
        return;
    default:    // ROWID, TIMESTAMP, INTERVAL...: their text form
        c.width = std::max<size_t>(dataSize, 128);
        return;
    }
}

class OciCursor : public DriverCursor {
public:
    OciCursor(const OciSession& s, OCIStmt* stmt) : s_(s), stmt_(stmt)
    {
        try {
            describeAndDefine();
        } catch (...) {
            s_.api().StmtRelease(stmt_, s_.err(), nullptr, 0, OCI_DEFAULT);
            throw;
        }
    }
    ~OciCursor() override { s_.api().StmtRelease(stmt_, s_.err(), nullptr, 0, OCI_DEFAULT); }

    const std::vector<DriverColumn>& columns() const override { return columns_; }

    bool fetch(std::vector<OraValue>& row) override
    {
        if (next_ >= fetched_) {
            if (done_)
                return false;
            fetchBatch();
            if (fetched_ == 0)
                return false;
        }
        row.resize(buffers_.size());
        for (size_t c = 0; c < buffers_.size(); ++c)
            row[c] = value(buffers_[c], next_);
        ++next_;
        return true;
    }

private:
    void describeAndDefine()
    {
        const OciApi& a = s_.api();
        ub4 count = 0;
        checkCall(s_, a.AttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, s_.err()));
        buffers_.resize(count);
        size_t rowWidth = 1;
        for (ub4 i = 0; i < count; ++i) {
            void* param = nullptr;
            checkCall(s_, a.ParamGet(stmt_, OCI_HTYPE_STMT, s_.err(), &param, i + 1));
            OraText* name = nullptr;
            ub4 nameLen = 0;
            ub2 dataType = 0, dataSize = 0;
            sword rc = a.AttrGet(param, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, s_.err());
            if (rc == OCI_SUCCESS)
                rc = a.AttrGet(param, OCI_DTYPE_PARAM, &dataType, nullptr, OCI_ATTR_DATA_TYPE, s_.err());
            if (rc == OCI_SUCCESS)
                rc = a.AttrGet(param, OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE, s_.err());
            ColumnBuffer& c = buffers_[i];
            if (rc == OCI_SUCCESS)
                c.column.name.assign(reinterpret_cast<const char*>(name), nameLen);
            a.DescriptorFree(param, OCI_DTYPE_PARAM);
            checkCall(s_, rc);
            shape(dataType, dataSize, c);
            rowWidth += c.width + sizeof(sb2) + 2 * sizeof(ub2);
            columns_.push_back(c.column);
        }
        rows_ = static_cast<ub4>(std::clamp<size_t>(kFetchBytes / rowWidth, 1, kMaxFetchRows));
        for (ub4 i = 0; i < count; ++i) {
            ColumnBuffer& c = buffers_[i];
            c.data.resize(c.width * rows_);
            c.ind.resize(rows_);
            c.rlen.resize(rows_);
            c.rcode.resize(rows_);
            OCIDefine* define = nullptr;
            checkCall(s_, a.DefineByPos(stmt_, &define, s_.err(), i + 1, c.data.data(), static_cast<sb4>(c.width),
                                        c.dty, c.ind.data(), c.rlen.data(), c.rcode.data(), OCI_DEFAULT));
        }
    }

    // One round trip brings up to rows_ rows.
    void fetchBatch()
    {
        const OciApi& a = s_.api();
        sword rc;
        {
            OciSession::ServerCall call(s_);
            rc = a.StmtFetch2(stmt_, s_.err(), rows_, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        }
        if (rc == OCI_NO_DATA)
            done_ = true;
        else
            checkCall(s_, rc);
        ub4 got = 0;
        checkCall(s_, a.AttrGet(stmt_, OCI_HTYPE_STMT, &got, nullptr, OCI_ATTR_ROWS_FETCHED, s_.err()));
        fetched_ = std::min(got, rows_);
        next_ = 0;
    }

    static OraValue value(const ColumnBuffer& c, ub4 row)
    {
        sb2 ind = c.ind[row];
        if (ind == OCI_IND_NULL)
            return std::nullopt;
        if (ind != OCI_IND_NOTNULL)
            throw EOraError::Make(1406, "fetched column value was truncated");
        const unsigned char* p = c.data.data() + c.width * row;
        if (c.dty == SQLT_VNU) {
            auto text = DecodeNumber(p + 1, p[0]);
            if (!text)
                throw EOraError::Make(1722, "invalid number");
            return OraValue::Number(std::move(*text));
        }
        if (c.dty == SQLT_DAT)
            return dateValue(p);
        return std::string(reinterpret_cast<const char*>(p), std::min<size_t>(c.rlen[row], c.width));
    }

    const OciSession& s_;
    OCIStmt* stmt_;
    std::vector<DriverColumn> columns_;
    std::vector<ColumnBuffer> buffers_;
    ub4 rows_ = 1, fetched_ = 0, next_ = 0;
    bool done_ = false;
};

// "COMMIT", "rollback work;": a whole-transaction end, which OCI does
// without a statement. A savepoint or a comment is left to the server.
bool isPlainTransactionEnd(const std::string& text, const char* verb)
{
    std::string words;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';')
            words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return words == verb || words == std::string(verb) + "WORK";
}

bool isDml(ub2 type)
{
    return type == OCI_STMT_UPDATE || type == OCI_STMT_DELETE || type == OCI_STMT_INSERT ||
           type == OCI_STMT_MERGE;
}

} // namespace

DriverResult OciSession::execute(const std::string& text, std::vector<DriverBind>& binds)
{
    const OciApi& a = api();
    OCIStmt* raw = nullptr;
    check(a.StmtPrepare2(svc_, &raw, err_, reinterpret_cast<const OraText*>(text.data()),
                         static_cast<ub4>(text.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT));
    StatementHandle stmt(*this, raw);
    ub2 type = 0;
    check(a.AttrGet(stmt.get(), OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err_));
    if ((type == OCI_STMT_COMMIT && isPlainTransactionEnd(text, "COMMIT")) ||
        (type == OCI_STMT_ROLLBACK && isPlainTransactionEnd(text, "ROLLBACK"))) {
        ServerCall call(*this);
        check(type == OCI_STMT_COMMIT ? a.TransCommit(svc_, err_, OCI_DEFAULT)
                                      : a.TransRollback(svc_, err_, OCI_DEFAULT));
        return {};
    }

    const bool plsql = type == OCI_STMT_BEGIN || type == OCI_STMT_DECLARE || type == OCI_STMT_CALL;
    std::vector<BindBuffer> buffers(binds.size());
    for (size_t i = 0; i < binds.size(); ++i) {
        BindBuffer& buf = buffers[i];
        fill(binds[i], buf, plsql);
        std::string placeholder = ":" + binds[i].name;
        check(a.BindByName(stmt.get(), &buf.handle, err_, reinterpret_cast<const OraText*>(placeholder.data()),
                           static_cast<sb4>(placeholder.size()), buf.data.data(), static_cast<sb4>(buf.data.size()),
                           buf.dty, &buf.ind, &buf.alen, &buf.rcode, 0, nullptr, OCI_DEFAULT));
    }

    const bool query = type == OCI_STMT_SELECT;
    sword rc;
    {
        ServerCall call(*this);
        rc = a.StmtExecute(svc_, stmt.get(), err_, query ? 0 : 1, 0, nullptr, nullptr, OCI_DEFAULT);
    }
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO)
        fail(*this, rc);

    DriverResult result;
    if (rc == OCI_SUCCESS_WITH_INFO) {
        EOraError warning = ErrorFrom(a, err_, rc);
        result.warningCode = warning.ErrorCode();
        result.warningText = warning.Message();
    }
    for (size_t i = 0; i < binds.size(); ++i)
        if (binds[i].direction != TParamDirection::In)
            binds[i].value = readBack(binds[i], buffers[i]);
    if (query) {
        result.cursor = std::make_unique<OciCursor>(*this, stmt.release());
    } else if (isDml(type)) {
        ub4 rows = 0;
        check(a.AttrGet(stmt.get(), OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, err_));
        result.rowCount = rows;
    }
    return result;
}

} // namespace db::oci
