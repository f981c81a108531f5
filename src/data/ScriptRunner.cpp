/*
 * Turns script files into statements and runs them: bytes are decoded as UTF-8 or else
 * Windows-1252 and split into lines, lines are grouped into statements at the current terminator
 * (changed by SET TERM), and each statement runs on one transaction, with COMMIT turned into a
 * retaining commit.
 */
#include "ScriptRunner.h"

#include <QFile>
#include <QStringDecoder>
#include <functional>

namespace {

// Delphi's Trim: blanks and control characters at both ends.
QString trimControl(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

void forEachStatement(const QStringList &lines, const std::function<void(const QString &)> &run)
{
    QChar term = QLatin1Char(';');
    QStringList gathered;
    for (const QString &raw : lines) {
        // While the terminator is not ';', lines are kept raw, so procedure bodies keep their
        // layout; a terminator followed by trailing blanks then does not end the statement.
        const QString line = term == QLatin1Char(';') ? trimControl(raw) : raw;
        if (line.isEmpty())
            continue;
        // The terminator is the first non-blank after SET TERM: "SET TERM ^ ;" has a blank at
        // index 8, so the '^' at index 9 becomes the terminator.
        if (line.left(8).toUpper() == QLatin1String("SET TERM")) {
            if (line.size() > 8 && line[8] != QLatin1Char(' '))
                term = line[8];
            else if (line.size() > 9 && line[9] != QLatin1Char(' '))
                term = line[9];
            continue;
        }
        // Lines without the terminator are gathered; lines still gathered after the last
        // terminator are never run.
        if (line.back() != term) {
            gathered << line;
            continue;
        }
        gathered << line.left(line.size() - 1);
        const QString statement = gathered.join(QLatin1Char('\n'));
        gathered.clear();
        run(statement);
    }
}

bool isCommit(const QString &statement)
{
    const QString s = statement.simplified().toUpper();
    return s == QLatin1String("COMMIT") || s == QLatin1String("COMMIT WORK");
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned codes stay as they are.
const char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80-0x9F are mapped through the table; every other byte equals its Unicode code
        // point.
        out += QChar(b >= 0x80 && b <= 0x9F ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

} // namespace

QString decodeScriptText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not valid UTF-8: a script saved by a Windows editor.
    return fromWindows1252(bytes);
}

QStringList scriptStatements(const QStringList &lines)
{
    QStringList out;
    forEachStatement(lines, [&](const QString &s) { out << s; });
    return out;
}

void runScriptLines(db::Transaction &tr, const QStringList &lines)
{
    forEachStatement(lines, [&](const QString &statement) {
        try {
            if (isCommit(statement)) {
                tr.ensureStarted();
                // A COMMIT in a script keeps the transaction open, so later statements and the
                // caller go on with it.
                tr.commitRetaining();
            } else {
                tr.attachment().executeImmediate(tr, statement);
            }
        } catch (const db::DbError &e) {
            // Carries the statement text so the caller can show what failed.
            throw ScriptFailure{statement, e};
        }
    });
}

QStringList readScriptFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Impossibile leggere il file %1").arg(fileName));
    QString text = decodeScriptText(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file ending in a newline would otherwise yield an empty last line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}
