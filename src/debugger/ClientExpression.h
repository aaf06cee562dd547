// ClientExpression: PL/SQL expressions the user writes about a stopped
// program (watches, breakpoint conditions), parsed on the client with the
// project's PL/SQL parser and evaluated on the client: every name is read
// through GET_VALUE (a TValueSource), nothing else is sent to the server.
//
// Names: variables and parameters, REC.FIELD, TAB(index) where the index is
// any expression (TAB(I) reads I first). Operators: arithmetic, ||,
// comparisons, AND / OR / NOT, IS [NOT] NULL, [NOT] BETWEEN, [NOT] IN,
// [NOT] LIKE, and the functions MOD, ABS, NVL, UPPER, LOWER, LENGTH.
// GET_VALUE gives text without a type, so a value read is compared as a
// number when the other side is a number (or both read as numbers) and as
// text otherwise.
//
// Thread use: any thread.
#pragma once

#include "debugger/GetValue.h"

#include <stdexcept>
#include <string>

// Why an expression could not be evaluated (a name not readable, a value
// that is no number, ...). `Name`/`Status` are set when a read failed.
class TExpressionError : public std::runtime_error {
public:
    explicit TExpressionError(const std::string& message, std::string name = {}, int status = 0)
        : std::runtime_error(message), Name(std::move(name)), Status(status)
    {
    }
    std::string Name;
    int Status = 0;
};

// Empty when `text` is one well-formed expression; otherwise what is wrong.
std::string CheckExpression(const std::string& text);

// The value of an expression as a watch shows it: the text GET_VALUE gave
// for a plain name, "NULL", numbers in plain decimal, TRUE/FALSE; when it
// cannot be evaluated, why, in parentheses. Throws EOraError only (a failed
// statement).
std::string WatchValue(const std::string& text, const TValueSource& read);

// A condition: 1 true, 0 false, -1 NULL (which does not hold, as in IF).
// Throws TExpressionError when it cannot be evaluated or is no condition.
int EvaluateCondition(const std::string& text, const TValueSource& read);
