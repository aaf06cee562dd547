// OciDate: DATE bytes to and from the sandbox's calendar date and time.
#include "db/oci/OciDate.h"

namespace db::oci {

std::optional<sandbox::DateTime> DecodeDate(const unsigned char b[DatSize])
{
    int year = (b[0] - 100) * 100 + (b[1] - 100);
    int month = b[2], day = b[3], hour = b[4] - 1, minute = b[5] - 1, second = b[6] - 1;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    return sandbox::DateTime::fromParts(year, month, day, hour, minute, second);
}

void EncodeDate(const sandbox::DateTime& date, unsigned char out[DatSize])
{
    int year, month, day, hour, minute, second;
    date.toParts(year, month, day, hour, minute, second);
    out[0] = static_cast<unsigned char>(year / 100 + 100);
    out[1] = static_cast<unsigned char>(year % 100 + 100);
    out[2] = static_cast<unsigned char>(month);
    out[3] = static_cast<unsigned char>(day);
    out[4] = static_cast<unsigned char>(hour + 1);
    out[5] = static_cast<unsigned char>(minute + 1);
    out[6] = static_cast<unsigned char>(second + 1);
}

} // namespace db::oci
