// OciNumber: Oracle's internal NUMBER format, which carries a decimal across
// the client library exactly, whatever the session's NLS numeric characters.
// Layout: an exponent byte, then up to 20 base-100 digits (one byte each);
// negative values complement both and end with 102 when shorter than 20.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace db::oci {

inline constexpr size_t VnuSize = 22;   // SQLT_VNU: a length byte and 21 bytes

// Writes `decimal` ("12", "-1.5", ".5", "1E+40") as SQLT_VNU into `out`.
// False for text that is not a number or lies outside NUMBER's range.
bool EncodeVnu(std::string_view decimal, unsigned char out[VnuSize]);

// The text-minimum decimal form of NUMBER bytes (SQLT_NUM, without the
// length byte); nullopt for bytes that are no finite NUMBER.
std::optional<std::string> DecodeNumber(const unsigned char* bytes, size_t len);

} // namespace db::oci
