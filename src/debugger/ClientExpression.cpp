// ClientExpression: parsing through a wrapping unit and a small evaluator
// over the parser's (unresolved) syntax tree.
#include "debugger/ClientExpression.h"

#include "sandbox/ora_error.h"
#include "sandbox/plsql/parser.h"
#include "sandbox/value.h"

#include <optional>

namespace {

namespace ps = sandbox::plsql;
using sandbox::Number;

// The expression is parsed as the right side of the only assignment of a
// procedure; anything that ends that assignment early shows as a second
// statement or a syntax error.
struct ParsedExpression {
    ps::ParsedSource source;
    const ps::Expr* expr = nullptr;
    std::string error;
};

ParsedExpression Parse(const std::string& text)
{
    ParsedExpression parsed;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        parsed.error = "The expression is empty.";
        return parsed;
    }
    parsed.source = ps::parseSource("PROCEDURE CLIENT_EXPRESSION IS\n  X BOOLEAN;\nBEGIN\n  X := (\n" + text +
                                    "\n  );\nEND;");
    if (!parsed.source.errors.empty()) {
        std::string message = parsed.source.errors.front().text;
        parsed.error = message.empty() ? "The expression does not parse." : message;
        return parsed;
    }
    const ps::Routine* main = parsed.source.main;
    const auto* assign = main && main->body && main->body->body.size() == 1
                             ? dynamic_cast<const ps::AssignStmt*>(main->body->body.front().get())
                             : nullptr;
    if (!assign || !assign->value) {
        parsed.error = "Write one expression.";
        return parsed;
    }
    parsed.expr = assign->value.get();
    return parsed;
}

// A value of the evaluator. Read is text from GET_VALUE, without a type.
struct Value {
    enum class K { Null, Number, Text, Read, Boolean } k = K::Null;
    Number num;
    std::string text;
    bool boolean = false;

    static Value OfNumber(const Number& n) { Value v; v.k = K::Number; v.num = n; return v; }
    static Value OfText(std::string s, K k = K::Text)
    {
        Value v;
        if (!s.empty()) {
            v.k = k;
            v.text = std::move(s);
        }
        return v;
    }
    static Value OfBoolean(bool b) { Value v; v.k = K::Boolean; v.boolean = b; return v; }
    bool IsNull() const { return k == K::Null; }
};

std::optional<Number> AsNumber(const Value& v)
{
    if (v.k == Value::K::Number)
        return v.num;
    if (v.k == Value::K::Text || v.k == Value::K::Read)
        return Number::parse(v.text);
    return std::nullopt;
}

Number NeedNumber(const Value& v)
{
    if (auto n = AsNumber(v))
        return *n;
    throw TExpressionError("'" + v.text + "' is not a number.");
}

std::string AsText(const Value& v)
{
    switch (v.k) {
    case Value::K::Null:
        return {};
    case Value::K::Number:
        return v.num.toString();
    case Value::K::Boolean:
        return v.boolean ? "TRUE" : "FALSE";
    default:
        return v.text;
    }
}

// -1 NULL, 0 false, 1 true.
int Truth(const Value& v)
{
    if (v.IsNull())
        return -1;
    if (v.k == Value::K::Boolean)
        return v.boolean ? 1 : 0;
    if (v.k == Value::K::Read && (v.text == "TRUE" || v.text == "FALSE"))
        return v.text == "TRUE" ? 1 : 0;
    throw TExpressionError("'" + AsText(v) + "' is not TRUE or FALSE.");
}

Value OfTruth(int t)
{
    return t < 0 ? Value{} : Value::OfBoolean(t == 1);
}

// Three-way comparison; nullopt when either side is NULL.
std::optional<int> Compare(const Value& a, const Value& b)
{
    if (a.IsNull() || b.IsNull())
        return std::nullopt;
    if (a.k == Value::K::Boolean || b.k == Value::K::Boolean)
        return Truth(a) - Truth(b);
    const bool numeric = a.k == Value::K::Number || b.k == Value::K::Number ||
                         (a.k == Value::K::Read && b.k == Value::K::Read && AsNumber(a) && AsNumber(b));
    if (numeric) {
        const auto order = NeedNumber(a) <=> NeedNumber(b);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    const int c = AsText(a).compare(AsText(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool Like(const std::string& s, std::size_t i, const std::string& p, std::size_t j, char escape)
{
    for (; j < p.size(); ++j) {
        if (p[j] == escape && escape && j + 1 < p.size()) {
            ++j;
            if (i >= s.size() || s[i] != p[j])
                return false;
            ++i;
        } else if (p[j] == '%') {
            for (std::size_t k = i; k <= s.size(); ++k)
                if (Like(s, k, p, j + 1, escape))
                    return true;
            return false;
        } else if (p[j] == '_') {
            if (i >= s.size())
                return false;
            ++i;
        } else {
            if (i >= s.size() || s[i] != p[j])
                return false;
            ++i;
        }
    }
    return i == s.size();
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

class Evaluator {
public:
    explicit Evaluator(const TValueSource& read) : read_(read) {}

    // Arithmetic the number type refuses (overflow, ...) is an evaluation error.
    Value Top(const ps::Expr& e)
    {
        try {
            return Eval(e);
        } catch (const sandbox::OraError& error) {
            throw TExpressionError(error.what());
        }
    }

    Value Eval(const ps::Expr& e)
    {
        using K = ps::ExprKind;
        switch (e.kind) {
        case K::Literal:
            return Literal(static_cast<const ps::LiteralExpr&>(e).value);
        case K::Name:
            return Name(static_cast<const ps::NameExpr&>(e));
        case K::Unary: {
            const auto& u = static_cast<const ps::UnaryExpr&>(e);
            const Value a = Eval(*u.a);
            if (a.IsNull())
                return a;
            return Value::OfNumber(u.op == '-' ? -NeedNumber(a) : NeedNumber(a));
        }
        case K::Binary:
            return Binary(static_cast<const ps::BinaryExpr&>(e));
        case K::And:
        case K::Or: {
            const auto& l = static_cast<const ps::LogicalExpr&>(e);
            const int a = Truth(Eval(*l.a));
            const bool isAnd = e.kind == K::And;
            if ((isAnd && a == 0) || (!isAnd && a == 1))
                return Value::OfBoolean(!isAnd);
            const int b = Truth(Eval(*l.b));
            if (isAnd)
                return OfTruth(a == 1 && b == 1 ? 1 : (b == 0 ? 0 : -1));
            return OfTruth(a == 0 && b == 0 ? 0 : (b == 1 ? 1 : -1));
        }
        case K::Not: {
            const int a = Truth(Eval(*static_cast<const ps::NotExpr&>(e).a));
            return OfTruth(a < 0 ? -1 : 1 - a);
        }
        case K::IsNull: {
            const auto& n = static_cast<const ps::IsNullExpr&>(e);
            return Value::OfBoolean(Eval(*n.a).IsNull() != n.negated);
        }
        case K::Between: {
            const auto& b = static_cast<const ps::BetweenExpr&>(e);
            const Value a = Eval(*b.a);
            const auto lo = Compare(a, Eval(*b.lo)), hi = Compare(a, Eval(*b.hi));
            const int low = lo ? (*lo >= 0) : -1, high = hi ? (*hi <= 0) : -1;
            const int t = low == 0 || high == 0 ? 0 : (low < 0 || high < 0 ? -1 : 1);
            return OfTruth(t < 0 || !b.negated ? t : 1 - t);
        }
        case K::In: {
            const auto& in = static_cast<const ps::InExpr&>(e);
            const Value a = Eval(*in.a);
            int t = 0;
            for (const auto& item : in.list) {
                const auto c = Compare(a, Eval(*item));
                if (c && *c == 0) {
                    t = 1;
                    break;
                }
                if (!c)
                    t = -1;
            }
            return OfTruth(t < 0 || !in.negated ? t : 1 - t);
        }
        case K::Like: {
            const auto& l = static_cast<const ps::LikeExpr&>(e);
            const Value a = Eval(*l.a), p = Eval(*l.pattern);
            const Value esc = l.escape ? Eval(*l.escape) : Value{};
            if (a.IsNull() || p.IsNull())
                return {};
            const bool match = Like(AsText(a), 0, AsText(p), 0, esc.IsNull() ? '\0' : AsText(esc)[0]);
            return Value::OfBoolean(match != l.negated);
        }
        default:
            throw TExpressionError("This kind of expression is not evaluated by the debugger.");
        }
    }

private:
    static Value Literal(const ps::Val& v)
    {
        switch (v.kind()) {
        case ps::Val::K::Null:
            return {};
        case ps::Val::K::Int:
        case ps::Val::K::Num:
            return Value::OfNumber(v.toNumberExact());
        case ps::Val::K::Bool:
            return Value::OfBoolean(v.asBool());
        case ps::Val::K::Str:
            return Value::OfText(v.asStr());
        default:
            return Value::OfText(ps::toText(v));
        }
    }

    Value Binary(const ps::BinaryExpr& b)
    {
        const Value x = Eval(*b.a), y = Eval(*b.b);
        switch (b.op) {
        case ps::BinOp::Concat:
            return Value::OfText(AsText(x) + AsText(y));
        case ps::BinOp::Add:
        case ps::BinOp::Sub:
        case ps::BinOp::Mul:
        case ps::BinOp::Div: {
            if (x.IsNull() || y.IsNull())
                return {};
            const Number p = NeedNumber(x), q = NeedNumber(y);
            if (b.op == ps::BinOp::Div && q.isZero())
                throw TExpressionError("Division by zero.");
            return Value::OfNumber(b.op == ps::BinOp::Add   ? p + q
                                   : b.op == ps::BinOp::Sub ? p - q
                                   : b.op == ps::BinOp::Mul ? p * q
                                                            : p / q);
        }
        case ps::BinOp::Pow:
            throw TExpressionError("** is not evaluated by the debugger.");
        default:
            break;
        }
        const auto c = Compare(x, y);
        if (!c)
            return {};
        switch (b.op) {
        case ps::BinOp::Eq: return Value::OfBoolean(*c == 0);
        case ps::BinOp::Ne: return Value::OfBoolean(*c != 0);
        case ps::BinOp::Lt: return Value::OfBoolean(*c < 0);
        case ps::BinOp::Le: return Value::OfBoolean(*c <= 0);
        case ps::BinOp::Gt: return Value::OfBoolean(*c > 0);
        default: return Value::OfBoolean(*c >= 0);
        }
    }

    Value Function(const ps::NamePart& f)
    {
        const std::string& name = f.name;
        auto arg = [&](std::size_t i) { return Eval(*f.args[i].value); };
        const std::size_t n = f.args.size();
        if (name == "NVL" && n == 2) {
            Value a = arg(0);
            return a.IsNull() ? arg(1) : a;
        }
        const Value a = arg(0);
        if (a.IsNull())
            return {};
        if (name == "MOD" && n == 2) {
            const Value b = arg(1);
            if (b.IsNull())
                return {};
            return Value::OfNumber(NeedNumber(a).mod(NeedNumber(b)));
        }
        if (n != 1)
            throw TExpressionError(name + " takes other arguments.");
        if (name == "ABS") {
            return Value::OfNumber(NeedNumber(a).abs());
        }
        if (name == "LENGTH")
            return Value::OfNumber(Number::fromInt(static_cast<int64_t>(AsText(a).size())));
        std::string text = AsText(a);
        for (char& c : text)
            if (name == "UPPER" && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (name == "LOWER" && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return Value::OfText(text);
    }

    Value Name(const ps::NameExpr& e)
    {
        static const char* const functions[] = {"MOD", "ABS", "NVL", "UPPER", "LOWER", "LENGTH"};
        if (e.parts.size() == 1 && e.parts[0].hasArgs && !e.parts[0].args.empty())
            for (const char* f : functions)
                if (e.parts[0].name == f)
                    return Function(e.parts[0]);
        if (!e.attr.empty())
            throw TExpressionError("%" + e.attr + " is not read by the debugger.");
        std::string name;
        for (const ps::NamePart& part : e.parts) {
            if (!name.empty())
                name += '.';
            name += part.name;
            if (!part.hasArgs)
                continue;
            if (part.args.size() != 1 || !part.args[0].name.empty())
                throw TExpressionError(part.name + ": write one index.");
            name += "(" + Index(Eval(*part.args[0].value)) + ")";
        }
        const TValueRead r = read_(name);
        if (r.Status == StatusNullValue)
            return {};
        if (r.Status != 0)
            throw TExpressionError(name + ": " + GetValueStatusText(r.Status), name, r.Status);
        return Value::OfText(r.Text, Value::K::Read);
    }

    static std::string Index(const Value& v)
    {
        if (v.IsNull())
            throw TExpressionError("An index is NULL.");
        if (auto n = AsNumber(v); n && v.k != Value::K::Text)
            return n->toString();
        return Quoted(AsText(v));
    }

    const TValueSource& read_;
};

} // namespace

std::string CheckExpression(const std::string& text)
{
    return Parse(text).error;
}

std::string WatchValue(const std::string& text, const TValueSource& read)
{
    const ParsedExpression parsed = Parse(text);
    if (!parsed.expr)
        return "(" + parsed.error + ")";
    try {
        const Value v = Evaluator(read).Top(*parsed.expr);
        return v.IsNull() ? "NULL" : AsText(v);
    } catch (const TExpressionError& e) {
        // A plain name that cannot be read says why, as the Variables page does.
        if (parsed.expr->kind == ps::ExprKind::Name && e.Status != 0)
            return GetValueStatusText(e.Status);
        return std::string("(") + e.what() + ")";
    }
}

int EvaluateCondition(const std::string& text, const TValueSource& read)
{
    const ParsedExpression parsed = Parse(text);
    if (!parsed.expr)
        throw TExpressionError(parsed.error);
    return Truth(Evaluator(read).Top(*parsed.expr));
}
