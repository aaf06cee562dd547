// OutputReader: switching DBMS_OUTPUT on and reading its lines back.
#include "debugger/OutputReader.h"

#include "db/OraSQL.h"

const char* const EnableOutputSQL = "BEGIN DBMS_OUTPUT.ENABLE(NULL); END;";

namespace {

// One round trip: up to :max_lines lines joined by LF into :lines, kept
// below 8000 characters (32000 bytes in any character set) so that the
// bind never overflows; a line that does not fit comes back alone in
// :last_line (a line holds at most 32767 bytes). :done is 1 once the
// buffer is empty.
const char* const ReadOutputSQL =
    "DECLARE\n"
    "  l_line   VARCHAR2(32767);\n"
    "  l_status INTEGER;\n"
    "  l_text   VARCHAR2(32767);\n"
    "  l_count  INTEGER := 0;\n"
    "BEGIN\n"
    "  :has_last := 0;\n"
    "  :done := 0;\n"
    "  LOOP\n"
    "    IF l_count >= :max_lines THEN\n"
    "      EXIT;\n"
    "    END IF;\n"
    "    DBMS_OUTPUT.GET_LINE(l_line, l_status);\n"
    "    IF l_status <> 0 THEN\n"
    "      :done := 1;\n"
    "      EXIT;\n"
    "    END IF;\n"
    "    IF NVL(LENGTH(l_text), 0) + NVL(LENGTH(l_line), 0) + 1 > 8000 THEN\n"
    "      :last_line := l_line;\n"
    "      :has_last := 1;\n"
    "      EXIT;\n"
    "    END IF;\n"
    "    l_text := l_text || l_line || CHR(10);\n"
    "    l_count := l_count + 1;\n"
    "  END LOOP;\n"
    "  :lines := l_text;\n"
    "  :line_count := l_count;\n"
    "  DBMS_OUTPUT.ENABLE(NULL);\n"
    "END;";

} // namespace

void EnableOutput(TOraSession& session)
{
    TOraSQL statement(&session);
    statement.SQL().SetText(EnableOutputSQL);
    statement.Execute();
}

std::vector<std::string> ReadOutput(TOraSession& session)
{
    TOraSQL statement(&session);
    statement.SQL().SetText(ReadOutputSQL);
    statement.Params().Clear();
    statement.Params().Add("has_last", TParamDirection::Out, TOraDataType::Integer);
    statement.Params().Add("done", TParamDirection::Out, TOraDataType::Integer);
    statement.Params().Add("max_lines", TParamDirection::In, TOraDataType::Integer);
    statement.Params().Add("last_line", TParamDirection::Out, TOraDataType::String, 32767);
    statement.Params().Add("lines", TParamDirection::Out, TOraDataType::String, 32767);
    statement.Params().Add("line_count", TParamDirection::Out, TOraDataType::Integer);
    statement.ParamByName("max_lines").SetAsInteger(OutputLinesPerTrip);

    std::vector<std::string> lines;
    for (;;) {
        statement.Execute();
        // Every line ends with LF; a line that holds LF itself shows as two.
        const std::string text = statement.ParamByName("lines").AsString();
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (statement.ParamByName("has_last").AsInteger() == 1)
            lines.push_back(statement.ParamByName("last_line").AsString());
        if (statement.ParamByName("done").AsInteger() == 1)
            return lines;
    }
}
