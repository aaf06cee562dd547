// Values between OCI's host buffers (by external data type) and the sandbox.
#include "StandIn.h"

#include "db/oci/OciDate.h"
#include "db/oci/OciNumber.h"
#include "sandbox/ora_error.h"

#include <cstring>

namespace standin {
namespace {

unsigned char* at(const Slot& s, size_t row)
{
    return static_cast<unsigned char*>(s.value) + static_cast<size_t>(s.size) * row;
}

size_t lengthOf(const Slot& s, size_t row)
{
    if (s.len4)
        return s.len4[row];
    if (s.len2)
        return s.len2[row];
    return static_cast<size_t>(s.size);
}

void setLength(const Slot& s, size_t row, size_t n)
{
    if (s.len4)
        s.len4[row] = static_cast<ub4>(n);
    if (s.len2)
        s.len2[row] = static_cast<ub2>(n);
}

sandbox::Number numberOf(const sandbox::Value& v)
{
    return *v.toNumber();   // throws ORA-06502 for text that is no number
}

} // namespace

sandbox::BindType BindTypeOf(ub2 dty)
{
    switch (dty) {
    case SQLT_CHR: case SQLT_STR: case SQLT_AFC: case SQLT_AVC: case SQLT_LNG:
        return sandbox::BindType::String;
    case SQLT_INT: case 68:
        return sandbox::BindType::Integer;
    case SQLT_DAT:
        return sandbox::BindType::Date;
    default:
        return sandbox::BindType::Number;
    }
}

sandbox::Value ReadValue(const Slot& s, size_t row)
{
    if (s.ind && s.ind[row] == OCI_IND_NULL)
        return sandbox::Value::null();
    const unsigned char* p = at(s, row);
    switch (s.dty) {
    case SQLT_CHR: case SQLT_AFC: case SQLT_LNG:
        return sandbox::Value::string(std::string(reinterpret_cast<const char*>(p), lengthOf(s, row)));
    case SQLT_STR: case SQLT_AVC:
        return sandbox::Value::string(
            std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), s.size)));
    case SQLT_INT: {
        int64_t v = 0;
        switch (s.size) {
        case 1: v = *reinterpret_cast<const int8_t*>(p); break;
        case 2: { int16_t x; std::memcpy(&x, p, 2); v = x; break; }
        case 4: { int32_t x; std::memcpy(&x, p, 4); v = x; break; }
        case 8: std::memcpy(&v, p, 8); break;
        default: throw sandbox::OraError::make(3115, "unsupported network datatype or representation");
        }
        return sandbox::Value::integer(v);
    }
    case 68: {   // SQLT_UIN
        uint64_t v = 0;
        std::memcpy(&v, p, std::min<size_t>(static_cast<size_t>(s.size), 8));
        return sandbox::Value::number(*sandbox::Number::parse(std::to_string(v)));
    }
    case SQLT_FLT: case SQLT_BDOUBLE: case 21: {
        double d = 0;
        if (s.size == 4) { float f; std::memcpy(&f, p, 4); d = f; }
        else std::memcpy(&d, p, 8);
        return sandbox::Value::number(sandbox::Number::fromDouble(d));
    }
    case SQLT_VNU: case SQLT_NUM: {
        const unsigned char* bytes = s.dty == SQLT_VNU ? p + 1 : p;
        size_t len = s.dty == SQLT_VNU ? p[0] : lengthOf(s, row);
        auto text = db::oci::DecodeNumber(bytes, len);
        if (!text)
            throw sandbox::OraError::make(1722, "invalid number");
        return sandbox::Value::number(*sandbox::Number::parse(*text));
    }
    case SQLT_DAT: {
        auto date = db::oci::DecodeDate(p);
        if (!date)
            throw sandbox::OraError::make(1858, "a non-numeric character was found where a numeric was expected");
        return sandbox::Value::date(*date);
    }
    default:
        throw sandbox::OraError::make(3115, "unsupported network datatype or representation");
    }
}

int WriteValue(const Slot& s, size_t row, const sandbox::Value& v)
{
    if (s.rcode)
        s.rcode[row] = 0;
    if (v.isNull()) {
        if (!s.ind)
            return 1405;
        s.ind[row] = OCI_IND_NULL;
        setLength(s, row, 0);
        return 0;
    }
    unsigned char* p = at(s, row);
    auto delivered = [&](size_t full, size_t kept) {
        setLength(s, row, kept);
        if (kept == full) {
            if (s.ind)
                s.ind[row] = OCI_IND_NOTNULL;
            return 0;
        }
        if (s.ind)
            s.ind[row] = full > 32767 ? sb2(-2) : static_cast<sb2>(full);
        if (s.rcode)
            s.rcode[row] = 1406;
        return 1406;
    };
    try {
        switch (s.dty) {
        case SQLT_CHR: case SQLT_AFC: case SQLT_LNG: {
            std::string text = v.toText();
            size_t n = std::min(text.size(), static_cast<size_t>(s.size));
            std::memcpy(p, text.data(), n);
            return delivered(text.size(), n);
        }
        case SQLT_STR: case SQLT_AVC: {
            std::string text = v.toText();
            if (s.size <= 0)
                return 1406;
            size_t n = std::min(text.size(), static_cast<size_t>(s.size) - 1);
            std::memcpy(p, text.data(), n);
            p[n] = 0;
            return delivered(text.size(), n);
        }
        case SQLT_INT: case 68: {
            auto whole = numberOf(v).round().toInt64();
            if (!whole)
                return 1455;
            int64_t x = *whole;
            switch (s.size) {
            case 1: if (x < INT8_MIN || x > INT8_MAX) return 1455; *reinterpret_cast<int8_t*>(p) = static_cast<int8_t>(x); break;
            case 2: { if (x < INT16_MIN || x > INT16_MAX) return 1455; int16_t y = static_cast<int16_t>(x); std::memcpy(p, &y, 2); break; }
            case 4: { if (x < INT32_MIN || x > INT32_MAX) return 1455; int32_t y = static_cast<int32_t>(x); std::memcpy(p, &y, 4); break; }
            case 8: std::memcpy(p, &x, 8); break;
            default: return 3115;
            }
            return delivered(static_cast<size_t>(s.size), static_cast<size_t>(s.size));
        }
        case SQLT_FLT: case SQLT_BDOUBLE: case 21: {
            double d = numberOf(v).toDouble();
            if (s.size == 4) { float f = static_cast<float>(d); std::memcpy(p, &f, 4); }
            else std::memcpy(p, &d, 8);
            return delivered(static_cast<size_t>(s.size), static_cast<size_t>(s.size));
        }
        case SQLT_VNU: case SQLT_NUM: {
            unsigned char vnu[db::oci::VnuSize];
            if (!db::oci::EncodeVnu(numberOf(v).toString(), vnu))
                return 1426;
            if (s.dty == SQLT_VNU) {
                std::memcpy(p, vnu, std::min<size_t>(vnu[0] + 1u, static_cast<size_t>(s.size)));
                return delivered(vnu[0] + 1u, vnu[0] + 1u);
            }
            std::memcpy(p, vnu + 1, std::min<size_t>(vnu[0], static_cast<size_t>(s.size)));
            return delivered(vnu[0], vnu[0]);
        }
        case SQLT_DAT:
            if (v.kind() != sandbox::Value::Kind::Date)
                return 932;
            db::oci::EncodeDate(v.asDate(), p);
            return delivered(db::oci::DatSize, db::oci::DatSize);
        default:
            return 3115;
        }
    } catch (const sandbox::OraError& e) {
        return e.code() == 6502 ? 1722 : e.code();
    }
}

} // namespace standin
