// Variables: names in scope from the parsed source, values from GET_VALUE.
#include "debugger/Variables.h"

#include "db/OraSQL.h"
#include "db/SmartQuery.h"
#include "sandbox/plsql/parser.h"

#include <functional>
#include <map>
#include <set>

namespace {

namespace ps = sandbox::plsql;

const char* const SourceSQL =
    "SELECT text FROM sys.all_source WHERE owner = :owner AND name = :name "
    "AND type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE BODY') ORDER BY type, line";
const char* const TypedSourceSQL =
    "SELECT text FROM sys.all_source WHERE owner = :owner AND name = :name AND type = :type ORDER BY line";

bool Holds(const ps::Routine& r, int line)
{
    return r.body && r.body->beginLine <= line && line <= r.body->endLine;
}

using AddName = std::function<void(const std::string&)>;

// Record types and cursors declared in the source (cursors under
// "%CURSOR name"), with their field names, and where tables' columns come from.
struct RecordTypes {
    std::map<std::string, std::vector<std::string>> types;
    const TColumnSource* columns = nullptr;
    std::map<std::string, TValueType>* scalars = nullptr;

    // Notes a scalar's declared kind; a type named by %TYPE stays unknown.
    void NoteScalar(const std::string& name, const ps::TypeSpec& spec) const
    {
        static const std::set<std::string> numeric = {
            "NUMBER", "INTEGER", "INT", "SMALLINT", "PLS_INTEGER", "BINARY_INTEGER", "SIMPLE_INTEGER", "NATURAL",
            "NATURALN", "POSITIVE", "POSITIVEN", "SIGNTYPE", "FLOAT", "REAL", "DECIMAL", "DEC", "NUMERIC",
            "DOUBLE", "BINARY_FLOAT", "BINARY_DOUBLE"};
        if (!scalars || !spec.attr.empty() || spec.name.size() != 1)
            return;
        // The first declaration noted is the one GET_VALUE reads (see `seen`).
        scalars->emplace(name, numeric.count(spec.name[0]) ? TValueType::Number : TValueType::Other);
    }

    std::vector<std::string> Find(const std::string& key) const
    {
        const auto found = types.find(key);
        return found == types.end() ? std::vector<std::string>{} : found->second;
    }
    std::vector<std::string> Select(const std::string& query) const
    {
        return SelectListNames(query, columns ? *columns : TColumnSource{});
    }
    // The fields of a variable's type; empty for a scalar or when unknown.
    std::vector<std::string> FieldsOf(const ps::TypeSpec& spec) const
    {
        if (spec.attr.empty() && spec.name.size() == 1)
            return Find(spec.name[0]);
        if (spec.attr != "ROWTYPE" || spec.name.empty())
            return {};
        if (spec.name.size() == 1 && types.count("%CURSOR " + spec.name[0]))
            return Find("%CURSOR " + spec.name[0]);
        std::string table;
        for (const std::string& part : spec.name)
            table += (table.empty() ? "" : ".") + part;
        return columns && *columns ? (*columns)(table) : std::vector<std::string>{};
    }
};

// Names `name` or, for a record, each of its fields: GET_VALUE reads scalars only.
void AddRecord(const AddName& add, const std::string& name, const std::vector<std::string>& fields)
{
    if (fields.empty())
        add(name);
    for (const std::string& field : fields)
        add(name + "." + field);
}

void AddDeclared(const ps::Block& block, const AddName& add, RecordTypes& records)
{
    for (const ps::Decl& d : block.decls) {
        if (d.k == ps::Decl::K::Type && d.type && d.type->form == ps::TypeDecl::Form::Record) {
            auto& fields = records.types[d.type->name];
            fields.clear();
            for (const auto& field : d.type->fields)
                fields.push_back(field.first);
        }
        if (d.k == ps::Decl::K::Cursor && d.cursor && d.cursor->query)
            records.types["%CURSOR " + d.cursor->name] = records.Select(d.cursor->query->text);
        if (d.k == ps::Decl::K::Var && d.var) {
            const std::vector<std::string> fields = records.FieldsOf(d.var->spec);
            if (fields.empty())
                records.NoteScalar(d.var->name, d.var->spec);
            AddRecord(add, d.var->name, fields);
        }
    }
}

// The names that statements around `line` bring into scope: the variables
// of nested blocks and the indexes of FOR loops that hold the line.
void AddNested(const std::vector<ps::StmtPtr>& body, int line, const AddName& add, RecordTypes records);

void AddNestedBlock(const ps::Block& block, int line, const AddName& add, RecordTypes records)
{
    AddDeclared(block, add, records);
    AddNested(block.body, line, add, records);
    for (const ps::Handler& handler : block.handlers)
        AddNested(handler.body, line, add, records);
}

void AddNested(const std::vector<ps::StmtPtr>& body, int line, const AddName& add, RecordTypes records)
{
    for (const ps::StmtPtr& statement : body) {
        if (!statement || statement->pos.line > line)
            continue;
        if (const auto* b = dynamic_cast<const ps::BlockStmt*>(statement.get())) {
            if (b->block && b->block->beginLine <= line && line <= b->block->endLine)
                AddNestedBlock(*b->block, line, add, records);
        } else if (const auto* loop = dynamic_cast<const ps::LoopStmt*>(statement.get())) {
            if (line <= loop->endLine) {
                if (loop->loopKind == ps::LoopKind::ForRange)
                    add(loop->indexName);
                if (loop->loopKind == ps::LoopKind::ForCursor)
                    AddRecord(add, loop->indexName,
                              loop->inlineQuery ? records.Select(loop->inlineQuery->text)
                              : loop->cursorName ? records.Find("%CURSOR " + loop->cursorName->dotted())
                                                 : std::vector<std::string>{});
                AddNested(loop->body, line, add, records);
            }
        } else if (const auto* branch = dynamic_cast<const ps::IfStmt*>(statement.get())) {
            for (const auto& [condition, statements] : branch->branches)
                AddNested(statements, line, add, records);
            AddNested(branch->otherwise, line, add, records);
        } else if (const auto* choice = dynamic_cast<const ps::CaseStmt*>(statement.get())) {
            for (const auto& [value, statements] : choice->whens)
                AddNested(statements, line, add, records);
            AddNested(choice->otherwise, line, add, records);
        }
    }
}

} // namespace

std::vector<std::string> NamesInScope(const std::string& source, int line, const TColumnSource& columns,
                                      std::map<std::string, TValueType>* types)
{
    ps::ParsedSource parsed = ps::parseSource(source);
    const ps::Routine* innermost = nullptr;
    for (const auto& r : parsed.routines)
        if (r && Holds(*r, line) && (!innermost || r->body->beginLine >= innermost->body->beginLine))
            innermost = r.get();
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](const std::string& name) {
        if (!name.empty() && seen.insert(name).second)
            names.push_back(name);
    };
    std::vector<const ps::Routine*> chain;
    for (const ps::Routine* r = innermost; r; r = r->parent)
        chain.push_back(r);
    // Types are visible from the outermost routine in; names are listed
    // from the innermost out.
    RecordTypes records;
    records.columns = &columns;
    const AddName ignore = [](const std::string&) {};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        AddDeclared(*(*it)->body, ignore, records);
    records.scalars = types;
    for (const ps::Routine* r : chain) {
        for (const ps::Param& p : r->params) {
            records.NoteScalar(p.name, p.spec);
            add(p.name);
        }
        AddDeclared(*r->body, add, records);
    }
    if (innermost) {
        AddNested(innermost->body->body, line, add, records);
        for (const ps::Handler& handler : innermost->body->handlers)
            AddNested(handler.body, line, add, records);
    }
    return names;
}

std::vector<std::string> PackageVariableNames(const std::string& specSource, const std::string& bodySource,
                                              const TColumnSource& columns, std::map<std::string, TValueType>* types)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    const AddName add = [&](const std::string& name) {
        if (!name.empty() && seen.insert(name).second)
            names.push_back(name);
    };
    // Types the package declares for its callers are visible in its body too.
    RecordTypes records;
    records.columns = &columns;
    records.scalars = types;
    for (const std::string* source : {&specSource, &bodySource}) {
        const ps::ParsedSource parsed = ps::parseSource(*source);
        if (parsed.packageBlock && (parsed.kind == ps::SourceKind::Package || parsed.kind == ps::SourceKind::PackageBody))
            AddDeclared(*parsed.packageBlock, add, records);
    }
    return names;
}

std::string ReadUnitSource(TOraSession& session, const std::string& owner, const std::string& name, const char* type)
{
    TSmartQuery query(&session);
    query.SQL().SetText(type ? TypedSourceSQL : SourceSQL);
    query.ParamByName("owner").SetAsString(owner);
    query.ParamByName("name").SetAsString(name);
    if (type)
        query.ParamByName("type").SetAsString(type);
    query.Open();
    std::string text;
    for (query.First(); !query.Eof(); query.Next()) {
        std::string line = query.Fields(0).AsString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!text.empty())
            text += '\n';
        text += line;
    }
    query.Close();
    return text;
}

std::vector<TVariable> ReadVariables(TOraSession& debuggerSession, const std::vector<std::string>& names)
{
    TValueReader reader(debuggerSession);
    return ReadVariables(reader.Source(), names);
}

std::vector<TVariable> ReadVariables(const TValueSource& source, const std::vector<std::string>& names,
                                     const TIndexSource& indexes)
{
    auto read = [&](const std::string& name) {
        const TValueRead r = source(name);
        return std::make_pair(r.Status, r.Status == 0 ? r.Text : GetValueStatusText(r.Status));
    };
    std::vector<TVariable> variables;
    for (const std::string& name : names) {
        const auto [status, value] = read(name);
        variables.push_back({name, value, status == 0 || status == StatusNullValue});
        if (status != StatusIndexedTable)
            continue;
        if (const auto listed = indexes ? indexes(name) : std::nullopt) {
            for (long long i : *listed) {
                const std::string element = name + "(" + std::to_string(i) + ")";
                const auto [elementStatus, elementValue] = read(element);
                variables.push_back({element, elementValue, elementStatus == 0 || elementStatus == StatusNullValue});
            }
            continue;
        }
        // Without a list of indexes: elements from index 1 on, up to the
        // first index that has none.
        for (int i = 1; i <= MaxElementsShown; ++i) {
            const std::string element = name + "(" + std::to_string(i) + ")";
            const auto [elementStatus, elementValue] = read(element);
            if (elementStatus != 0 && elementStatus != StatusNullValue)
                break;
            variables.push_back({element, elementValue, true});
        }
    }
    return variables;
}
