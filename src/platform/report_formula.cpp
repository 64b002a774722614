// report_formula.cpp — selection formulas: lexer, parser and binder. The
// formula becomes an SQL condition built only from the report file's own
// field expressions, operators and '?' placeholders; every literal is bound.
#include "platform/report.h"

#include <QDate>
#include <QRegularExpression>

namespace report {

namespace {

// Token kinds: Op covers =, <>, <, >, <= and >=, while like, and, or, true and false each get a
// kind of their own from the lexer's word branch.
enum class Tok { Field, Text, Integer, Date, True, False, Op, Like, And, Or, LParen, RParen, End };

struct Token {
    Tok kind;
    QString text;       // field name, text value, operator, digits, date
    int pos = 0;
};

// Every lexer and parser fault ends here as ReportError 20510. The position is 0-based and the
// message adds one, so a fault at index 0 reads "posición 1".
[[noreturn]] void syntax(const QString& what, int pos) {
    throw ReportError(kErrorSintaxis,
                      QStringLiteral("Error en la fórmula de selección: %1 (posición %2)").arg(what).arg(pos + 1));
}

// Splits the formula in one left-to-right pass, skipping blanks. It always ends with an End token
// at the formula's length, so the parser can peek after the last real token without a bounds
// check.
QList<Token> lex(const QString& s) {
    QList<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        const int start = i;
        if (c == '{') {
            const int close = int(s.indexOf('}', i + 1));
            if (close < 0) syntax(QStringLiteral("falta '}'"), i);
            // The name between the braces is trimmed, so "{ T.c }" gives "T.c". The first '}'
            // closes it; braces do not nest.
            out << Token{Tok::Field, s.mid(i + 1, close - i - 1).trimmed(), start};
            i = close + 1;
        } else if (c == '\'' || c == '"') {
            // a text between single or double quotes; its own quote written twice inside stands for one
            const QChar q = c;
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == q) {
                    // A doubled quote stays in the text as one quote: 'a''b' gives a'b.
                    if (i + 1 < n && s[i + 1] == q) { value += q; i += 2; continue; }
                    closed = true;
                    ++i;
                    break;
                }
                value += s[i++];
            }
            if (!closed) syntax(QStringLiteral("texto sin cerrar"), start);
            out << Token{Tok::Text, value, start};
        } else if (c == '#') {
            const int close = int(s.indexOf('#', i + 1));
            if (close < 0) syntax(QStringLiteral("fecha sin cerrar"), i);
            // The date's text is kept as written. Its format is checked only when it is converted
            // against a field.
            out << Token{Tok::Date, s.mid(i + 1, close - i - 1).trimmed(), start};
            i = close + 1;
        } else if (c.isDigit() || (c == '-' && i + 1 < n && s[i + 1].isDigit())) {
            ++i;
            while (i < n && s[i].isDigit()) ++i;
            // A digit run glued to a letter, as in "12abc", is refused rather than split into a
            // number and a word.
            if (i < n && s[i].isLetter()) syntax(QStringLiteral("número mal escrito"), start);
            out << Token{Tok::Integer, s.mid(start, i - start), start};
        } else if (c == '(') { out << Token{Tok::LParen, "(", start}; ++i; }
        else if (c == ')') { out << Token{Tok::RParen, ")", start}; ++i; }
        else if (c == '=' ) { out << Token{Tok::Op, "=", start}; ++i; }
        else if (c == '<' || c == '>') {
            QString op(c);
            ++i;
            // Takes a second character only for "<=", ">=" and "<>". "><" stays two operators.
            if (i < n && (s[i] == '=' || (c == '<' && s[i] == '>'))) op += s[i++];
            out << Token{Tok::Op, op, start};
        } else if (c.isLetter()) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == '_')) ++i;
            // Words are matched lower-cased, so AND, And and and are the same. Any other word,
            // such as a column name without braces, is a syntax error.
            const QString word = s.mid(start, i - start).toLower();
            if (word == "and") out << Token{Tok::And, word, start};
            else if (word == "or") out << Token{Tok::Or, word, start};
            else if (word == "like") out << Token{Tok::Like, word, start};
            else if (word == "true") out << Token{Tok::True, word, start};
            else if (word == "false") out << Token{Tok::False, word, start};
            else syntax(QStringLiteral("palabra desconocida '%1'").arg(s.mid(start, i - start)), start);
        } else {
            syntax(QStringLiteral("carácter inesperado '%1'").arg(c), start);
        }
    }
    out << Token{Tok::End, QString(), int(n)};
    return out;
}

// An operand as parsed: a field (resolved) or a literal (not yet converted).
struct Operand {
    // Exactly one side is set: a field leaves literal at End, and a literal leaves field null.
    const Field* field = nullptr;
    Tok literal = Tok::End;
    QString text;
    int pos = 0;
};

// Recursive descent: orExpr binds loosest, then andExpr, and primary is a parenthesised expression
// or one comparison. Values are appended in the same left-to-right order as their '?' placeholders
// appear in the SQL, so they can be bound by position.
class Parser {
public:
    Parser(const QList<Token>& toks, const Definition& def) : m_t(toks), m_def(def) {}

    Selection parse() {
        Selection s;
        // An empty or all-blank formula gives an empty sql, meaning every row.
        if (peek().kind == Tok::End) return s;
        s.sql = orExpr(s.values);
        // Tokens left after a complete expression are refused; a stray ')' reads "sobra ')'".
        if (peek().kind != Tok::End) syntax(QStringLiteral("sobra '%1'").arg(peek().text), peek().pos);
        s.fields = m_used;
        return s;
    }

private:
    const Token& peek() const { return m_t[m_i]; }
    Token next() { return m_t[m_i++]; }

    QString orExpr(QVariantList& v) {
        QString left = andExpr(v);
        while (peek().kind == Tok::Or) {
            next();
            // Each OR is wrapped in parentheses, so "a or b and c" becomes "(A OR B AND C)". It
            // stays one term when ANDed with the report's fixed where.
            left = "(" + left + " OR " + andExpr(v) + ")";
        }
        return left;
    }
    QString andExpr(QVariantList& v) {
        QString left = primary(v);
        while (peek().kind == Tok::And) {
            next();
            // AND terms are joined without parentheses, since SQL already ranks AND above OR as
            // the grammar does.
            left = left + " AND " + primary(v);
        }
        return left;
    }
    QString primary(QVariantList& v) {
        if (peek().kind == Tok::LParen) {
            next();
            const QString inner = orExpr(v);
            if (peek().kind != Tok::RParen) syntax(QStringLiteral("falta ')'"), peek().pos);
            next();
            return "(" + inner + ")";
        }
        const Operand a = operand();
        // A field or value must be followed by a comparison operator; "{a} {b}" fails here.
        const Token op = next();
        if (op.kind != Tok::Op && op.kind != Tok::Like)
            syntax(QStringLiteral("se esperaba un operador de comparación"), op.pos);
        const Operand b = operand();
        return comparison(a, op, b, v);
    }

    Operand operand() {
        const Token t = next();
        Operand o;
        o.pos = t.pos;
        switch (t.kind) {
        case Tok::Field: o.field = resolve(t.text, t.pos); return o;
        case Tok::Text: case Tok::Integer: case Tok::Date: case Tok::True: case Tok::False:
            o.literal = t.kind;
            o.text = t.text;
            return o;
        default:
            syntax(t.kind == Tok::End ? QStringLiteral("la fórmula termina antes de tiempo")
                                      : QStringLiteral("se esperaba un campo o un valor"),
                   t.pos);
        }
    }

    // The table part, lower-cased, is looked up in tables and replaced by its value when found.
    // "Table.Column" is then matched against the declared fields, ignoring letter case.
    const Field* resolve(const QString& name, int pos) {
        QString table = name.section('.', 0, 0).trimmed();
        const QString column = name.section('.', 1).trimmed();
        const auto alias = m_def.tables.constFind(table.toLower());
        if (alias != m_def.tables.constEnd()) table = alias.value();
        const QString wanted = table + "." + column;
        for (const Field& f : m_def.fields)
            if (f.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                // Each field is recorded once, in order of first use, under the spelling the file
                // declares.
                if (!m_used.contains(f.name)) m_used << f.name;
                return &f;
            }
        throw ReportError(kCampoDesconocido,
                          QStringLiteral("El campo {%1} no existe en el reporte (posición %2)").arg(name).arg(pos + 1));
    }

    static QString sqlOp(const QString& op) { return op == "<>" ? QStringLiteral("<>") : op; }

    QString comparison(Operand a, Token op, Operand b, QVariantList& v) {
        // Two literals, as in 1 = 1, are refused: each comparison must name a field.
        if (!a.field && !b.field) syntax(QStringLiteral("la comparación no nombra ningún campo"), a.pos);
        // With the field on the right, the operands are swapped and the ordering operator
        // mirrored, so 5 < {x} becomes x > 5; = and <> stay as they are.
        if (!a.field) {
            // literal op field: turn it round
            std::swap(a, b);
            if (op.kind == Tok::Like) syntax(QStringLiteral("like va después del campo"), op.pos);
            if (op.text == "<") op.text = ">";
            else if (op.text == ">") op.text = "<";
            else if (op.text == "<=") op.text = ">=";
            else if (op.text == ">=") op.text = "<=";
        }
        // The expression is parenthesised so any operators of its own keep their meaning beside
        // the comparison.
        const QString lhs = "(" + a.field->sql + ")";
        if (b.field) {
            // Field against field compares the two expressions directly; nothing is bound and no
            // collation is added.
            if (op.kind == Tok::Like) return lhs + " LIKE (" + b.field->sql + ")";
            return lhs + " " + sqlOp(op.text) + " (" + b.field->sql + ")";
        }
        if (op.kind == Tok::Like) return like(*a.field, lhs, b, v);
        v << convert(*a.field, b);
        QString cmp = lhs + " " + sqlOp(op.text) + " ?";
        // Text against a literal compares with NOCASE, so 'lima' matches 'LIMA'.
        if (a.field->type == FieldType::Text) cmp += " COLLATE NOCASE";
        return cmp;
    }

    // Only text and integer literals are accepted. In the pattern, * becomes % and ? becomes _,
    // while a literal %, _ or backslash is escaped, so 'A*5%' becomes 'A%5\%'.
    QString like(const Field& f, const QString& lhs, const Operand& lit, QVariantList& v) {
        if (lit.literal != Tok::Text && lit.literal != Tok::Integer) mismatch(f, lit);
        const bool wild = lit.text.contains('*') || lit.text.contains('?');
        // Against a number, like '3' binds 3 and compares with =; '3*' goes on to LIKE over the
        // number's text.
        if (f.type == FieldType::Number && !wild) {
            // a pattern without wildcards against a number is that number
            v << convert(f, lit);
            return lhs + " = ?";
        }
        if (f.type == FieldType::Date || f.type == FieldType::Boolean) mismatch(f, lit);
        QString pattern;
        for (const QChar c : lit.text) {
            if (c == '*') pattern += '%';
            else if (c == '?') pattern += '_';
            else if (c == '%' || c == '_' || c == '\\') { pattern += '\\'; pattern += c; }
            else pattern += c;
        }
        // The pattern is bound, not pasted. ESCAPE makes the backslashes added above mark literal
        // characters.
        v << pattern;
        return lhs + " LIKE ? ESCAPE '\\'";
    }

    [[noreturn]] static void mismatch(const Field& f, const Operand& lit) {
        throw ReportError(kTipoIncompatible,
                          QStringLiteral("El valor '%1' no corresponde al tipo del campo {%2} (posición %3)")
                              .arg(lit.literal == Tok::True ? "True" : lit.literal == Tok::False ? "False" : lit.text,
                                   f.name)
                              .arg(lit.pos + 1));
    }

    // Tries the three formats in turn and returns the first valid date, else an invalid QDate.
    // "5/1/2010" fails MM/dd/yyyy but parses as M/d/yyyy.
    static QDate parseDate(const QString& t) {
        for (const char* fmt : {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd"}) {
            const QDate d = QDate::fromString(t, QString::fromLatin1(fmt));
            if (d.isValid()) return d;
        }
        return {};
    }

    // The literal as a value of the field's type.
    static QVariant convert(const Field& f, const Operand& lit) {
        switch (f.type) {
        case FieldType::Number: {
            if (lit.literal == Tok::True) return 1;
            if (lit.literal == Tok::False) return 0;
            if (lit.literal != Tok::Integer && lit.literal != Tok::Text) mismatch(f, lit);
            const QString t = lit.text.trimmed();
            bool ok = false;
            const qlonglong n = t.toLongLong(&ok);
            if (ok) return n;
            const double x = t.toDouble(&ok);
            if (ok) return x;
            mismatch(f, lit);
        }
        case FieldType::Text:
            if (lit.literal == Tok::Text || lit.literal == Tok::Integer) return lit.text;
            mismatch(f, lit);
        // A #..# literal must be exactly MM/dd/yyyy, and a bad one is a syntax error (20510). A
        // quoted text may use any format parseDate takes, and a bad one is 20512. Both bind
        // 'yyyy-MM-dd', the stored form.
        case FieldType::Date: {
            if (lit.literal != Tok::Date && lit.literal != Tok::Text) mismatch(f, lit);
            const QDate d = lit.literal == Tok::Date
                                ? QDate::fromString(lit.text, QStringLiteral("MM/dd/yyyy"))
                                : parseDate(lit.text.trimmed());
            if (!d.isValid()) {
                if (lit.literal == Tok::Date) syntax(QStringLiteral("fecha no válida #%1#").arg(lit.text), lit.pos);
                mismatch(f, lit);
            }
            return d.toString(QStringLiteral("yyyy-MM-dd"));
        }
        case FieldType::Boolean:
            if (lit.literal == Tok::True) return 1;
            if (lit.literal == Tok::False) return 0;
            // Any nonzero integer, such as 7, binds 1 and zero binds 0; texts and dates are
            // refused.
            if (lit.literal == Tok::Integer) return lit.text.toLongLong() != 0 ? 1 : 0;
            mismatch(f, lit);
        }
        mismatch(f, lit);
    }

    // References only: the token list and Definition must outlive the parser, which compileFormula
    // keeps true by holding both for the call.
    const QList<Token>& m_t;
    const Definition& m_def;
    int m_i = 0;
    QStringList m_used;
};

}  // namespace

// The whole formula is lexed first, so an unreadable character anywhere is reported before any
// unknown field.
Selection compileFormula(const QString& formula, const Definition& def) {
    const QList<Token> toks = lex(formula);
    return Parser(toks, def).parse();
}

// Builds a literal the lexer reads back unchanged: a'b becomes 'a''b'.
QString quoted(const QString& text) {
    QString t = text;
    t.replace('\'', QStringLiteral("''"));
    return "'" + t + "'";
}

}  // namespace report
