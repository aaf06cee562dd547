// SqlHighlighter: keyword sets and colours of the shared SQL highlighter.
#include "editor/SqlHighlighter.h"

#include <QColor>
#include <QFontDatabase>

namespace {

// Oracle SQL and PL/SQL reserved words and keywords, lower case as the
// lexer compares them.
const char* const OracleKeywords =
    "access add all alter and any array as asc at authid avg begin between binary_integer "
    "body boolean bulk by case char char_base check close cluster collect comment commit "
    "compress connect constant create current currval cursor date day debug decimal declare "
    "default delete desc distinct do drop else elsif end exception exclusive execute exists "
    "exit extends false fetch file float for forall from function goto grant group having "
    "identified if immediate in increment index indicator initial insert integer interface "
    "intersect interval into is isolation java level like limited lock long loop max merge "
    "min minus minute mlslabel mod mode modify month natural naturaln new nextval nocompress "
    "nocopy not nowait null number number_base nvarchar2 ocirowid of offline on online open "
    "operator option or order others out package partition pctfree pls_integer positive "
    "positiven pragma prior private procedure public raise range raw real record ref "
    "release rename replace resource return reverse revoke rollback row rowid rowlabel "
    "rownum rows rowtype savepoint second select separate session set share size smallint "
    "space sql sqlcode sqlerrm start stddev subtype successful sum synonym sysdate table "
    "then time timestamp to trigger true type uid union unique update use user validate "
    "values varchar varchar2 variance view when whenever where while with work write year "
    "zone";

} // namespace

TSynSQLSyn::TSynSQLSyn(QObject* parent) : QsciLexerSQL(parent)
{
    setObjectName("SynSQLSyn1");
    const QColor red(0xFF, 0x00, 0x00), blue(0x00, 0x00, 0xFF);
    for (int style : {Comment, CommentLine, CommentDoc, CommentLineHash, CommentDocKeyword,
                      CommentDocKeywordError, PlusComment})
        setColor(red, style);
    setColor(blue, KeywordSet5);
    setColor(QColor(0x00, 0x00, 0x80), Keyword);
    setColor(QColor(0x80, 0x00, 0x80), SingleQuotedString);
    setColor(QColor(0x00, 0x80, 0x80), Number);
    SetEditorFont(EditorFont());
}

const char* TSynSQLSyn::keywords(int set) const
{
    if (set == 1)
        return OracleKeywords;
    if (set == 5)
        return tableKeywords_.constData();
    return QsciLexerSQL::keywords(set);
}

void TSynSQLSyn::SetTableNames(const QStringList& names)
{
    tableNames_ = names;
    tableKeywords_ = names.join(' ').toLower().toUtf8();
}

void TSynSQLSyn::SetEditorFont(const QFont& font)
{
    setDefaultFont(font);
    setFont(font, -1);
    QFont bold = font;
    bold.setBold(true);
    for (int style : {Keyword, KeywordSet5})
        setFont(bold, style);
}

QFont EditorFont()
{
    // The editor measures and draws with one family, so pick one that is
    // installed rather than leave the choice to font substitution.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"굴림체", "GulimChe", "NanumGothicCoding", "D2Coding", "Noto Sans Mono CJK KR",
                                      "DejaVu Sans Mono"})
            if (installed.contains(QString::fromUtf8(candidate), Qt::CaseInsensitive))
                return QString::fromUtf8(candidate);
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}
