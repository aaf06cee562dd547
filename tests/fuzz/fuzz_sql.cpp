// fuzz_sql.cpp - libFuzzer target for the sandbox's SQL translation, format
// models, stored NUMBER bytes and regular expressions: any input must end in
// a result or an OraError, never a crash; stored numbers must read back as
// they were written.
#include "sandbox/collection_text.h"
#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/script.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/number_codec.h"
#include "sandbox/sql/regexp.h"
#include "sandbox/sql/translator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    sandbox::sql::TranslateOptions options;
    options.schema = "DEMO";
    options.resolvedIds = {"V_NAME", "REC.FIELD"};
    try {
        sandbox::sql::translate(text, options);
    } catch (const sandbox::OraError&) {
    }

    for (const sandbox::ScriptStatement& s : sandbox::splitScript(text)) {
        try {
            sandbox::sql::translate(s.text, options);
        } catch (const sandbox::OraError&) {
        }
    }

    // A collection's text form (TABLE(collection)): what reads as one writes
    // back to the same text.
    if (auto elements = sandbox::collectionElements(text)) {
        std::string again = sandbox::collectionText("T", *elements);
        auto reread = sandbox::collectionElements(again);
        if (!reread || *reread != *elements)
            __builtin_trap();
    }

    // First line: a format model; the rest: a value to format or parse with it.
    size_t nl = text.find('\n');
    std::string_view fmt = text.substr(0, nl == std::string_view::npos ? text.size() : nl);
    std::string_view value = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    try {
        sandbox::sql::parseDate(value, fmt);
    } catch (const sandbox::OraError&) {
    }
    try {
        sandbox::sql::formatDate(sandbox::DateTime::fromParts(2024, 2, 29, 13, 5, 9), fmt);
    } catch (const sandbox::OraError&) {
    }
    // TIMESTAMP and INTERVAL: literals, format models with FF and zones, and
    // stored text, which reads back to the text it was.
    try {
        sandbox::sql::TimeExtra extra;
        extra.zoned = true;
        sandbox::DateTime d = sandbox::sql::parseDate(value, fmt, &extra);
        sandbox::sql::formatDate(d, fmt, &extra);
    } catch (const sandbox::OraError&) {
    }
    try {
        sandbox::dt::timestampLiteral(value);
    } catch (const sandbox::OraError&) {
    }
    try {
        auto from = static_cast<sandbox::dt::Field>(size % 6);
        sandbox::dt::Qualifier q{from, size % 3 == 0 ? sandbox::dt::Field::Second : from, static_cast<int>(size % 10), 6};
        sandbox::dt::intervalLiteral(value, q);
    } catch (const sandbox::OraError&) {
    }
    for (std::string_view line : {fmt, value}) {
        if (auto v = sandbox::dt::parseStored(line)) {
            std::string again = sandbox::dt::storedText(*v);
            if (auto w = sandbox::dt::parseStored(again); !w || sandbox::dt::storedText(*w) != again) __builtin_trap();
        }
    }
    try {
        if (auto n = sandbox::Number::parse(value)) sandbox::sql::formatNumber(*n, fmt);
        sandbox::sql::parseNumber(value, fmt);
    } catch (const sandbox::OraError&) {
    }
    // Any bytes read as a stored NUMBER either are refused or are exactly
    // what that number is written as.
    if (auto n = sandbox::sql::decodeNumber(data, size)) {
        if (sandbox::sql::encodeNumber(*n) != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
    }
    if (auto n = sandbox::Number::parse(value)) {
        try {
            std::string b = sandbox::sql::encodeNumber(*n);
            auto back = sandbox::sql::decodeNumber(reinterpret_cast<const unsigned char*>(b.data()), b.size());
            // Below Oracle's smallest magnitude a number is stored as zero, as Oracle rounds it.
            bool underflow = back && back->isZero() && n->abs() < sandbox::Number::fromParts(1, -130);
            if (!back || (!(*back == *n) && !underflow)) __builtin_trap();
        } catch (const sandbox::OraError&) {
        }
    }
    // First line: a regular expression; the rest: the text it searches.
    try {
        sandbox::sql::translateRegexp(fmt, size % 2 == 0);
        std::vector<sandbox::Value> args{sandbox::Value::string(std::string(value)), sandbox::Value::string(std::string(fmt))};
        sandbox::sql::regexpCount(args);
        args.push_back(sandbox::Value::string("\\1x"));
        sandbox::sql::regexpReplace(args);
        args.resize(2);
        args.push_back(sandbox::Value::integer(1));
        args.push_back(sandbox::Value::integer(2));
        sandbox::sql::regexpSubstr(args);
    } catch (const sandbox::OraError&) {
    }
    return 0;
}
