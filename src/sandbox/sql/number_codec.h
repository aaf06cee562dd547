// number_codec.h - how a NUMBER is kept in SQLite: a BLOB whose bytes sort
// as the numbers do, so that SQLite's own comparisons, ORDER BY, DISTINCT,
// GROUP BY, MIN/MAX and indexes work on it unchanged and no digit is lost.
//
// Layout (base 100, as Oracle's own NUMBER): the value is 0.d1d2... * 100^e
// with d1 != 0.
//   zero      0x02
//   positive  0x03, e + 128, d1 + 1, d2 + 1, ...        (digits 1..100)
//   negative  0x01, 127 - e, 254 - d1, 254 - d2, ..., 0xFF
// A negative number inverts every byte so that larger magnitudes sort first;
// its 0xFF end makes a shorter mantissa sort after a longer one sharing its
// start (-0.12 > -0.123). Equal numbers have equal bytes.
#pragma once

#include "sandbox/value.h"

#include <cstddef>
#include <optional>
#include <string>

namespace sandbox::sql {

std::string encodeNumber(const Number& n);
// nullopt for bytes that are no encoded number.
std::optional<Number> decodeNumber(const unsigned char* p, size_t n);
// The encoded number as an SQLite blob literal: X'03810B'.
std::string numberLiteral(const Number& n);

} // namespace sandbox::sql
