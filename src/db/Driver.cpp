// Driver: choosing the driver that serves a server name.
#include "db/Driver.h"

#include "db/OraError.h"
#include "db/oci/OciDriver.h"
#include "sandbox/value.h"

#include <atomic>
#include <cctype>

namespace db {
namespace {

bool startsWithNoCase(const std::string& s, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

std::atomic<std::shared_ptr<Driver> (*)()> sandboxFactory{nullptr};

// Oracle's own refusals of a date field out of range.
void checkDate(const OraDate& d)
{
    if (d.year < -4712 || d.year > 9999 || d.year == 0)
        throw EOraError::Make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (d.month < 1 || d.month > 12)
        throw EOraError::Make(1843, "not a valid month");
    if (d.hour < 0 || d.hour > 23)
        throw EOraError::Make(1850, "hour must be between 0 and 23");
    if (d.minute < 0 || d.minute > 59)
        throw EOraError::Make(1851, "minutes must be between 0 and 59");
    if (d.second < 0 || d.second > 59)
        throw EOraError::Make(1852, "seconds must be between 0 and 59");
    // A day past its month's end comes back as another date.
    if (d.day < 1 || DateFromDateTime(DateTimeOf(d)) != d)
        throw EOraError::Make(1839, "date not valid for month specified");
}

} // namespace

void RegisterSandboxDriver(std::shared_ptr<Driver> (*make)())
{
    sandboxFactory = make;
}

std::optional<OraDate> BindDate(const OraValue& value)
{
    std::optional<OraDate> date;
    switch (value.kind()) {
    case OraValue::Kind::Null:
        return std::nullopt;
    case OraValue::Kind::Date:
        date = value.AsDate();
        break;
    case OraValue::Kind::Number:
    case OraValue::Kind::Integer:
        throw EOraError::Make(932, "inconsistent datatypes: expected DATE got NUMBER");
    case OraValue::Kind::String:
        if (value->empty())
            return std::nullopt;
        date = OraDate::FromIsoString(*value);
        if (!date)
            throw EOraError::Make(1861, "literal does not match format string");
        break;
    }
    checkDate(*date);
    return date;
}

bool IsSandboxServer(const std::string& server)
{
    if (server.empty())
        return true;
    if (!startsWithNoCase(server, "sandbox"))
        return false;
    return server.size() == 7 || server[7] == ':';
}

std::shared_ptr<Driver> DriverForServer(const std::string& server)
{
    if (IsSandboxServer(server)) {
        if (auto make = sandboxFactory.load())
            return make();
        throw EOraError::Make(12154, "TNS:could not resolve the connect identifier specified "
                                     "(this program was built without the embedded sandbox server)");
    }
    return std::make_shared<OciDriver>();
}

} // namespace db
