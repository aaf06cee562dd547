// OciDate: Oracle's internal DATE (SQLT_DAT, 7 bytes: century + 100,
// year of the century + 100, month, day, hour + 1, minute + 1, second + 1).
// The driver fetches dates in it so their text does not depend on the
// session's NLS date format.
#pragma once

#include "sandbox/value.h"

#include <optional>

namespace db::oci {

inline constexpr size_t DatSize = 7;

// The date the bytes hold; nullopt for bytes that are no valid DATE.
std::optional<sandbox::DateTime> DecodeDate(const unsigned char bytes[DatSize]);
void EncodeDate(const sandbox::DateTime& date, unsigned char out[DatSize]);

} // namespace db::oci
