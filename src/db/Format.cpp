/*
 * Turns decimals and dates into the text the windows show, and reads dates back, with ',' before
 * the decimals and '.' between thousands. formatNumber splits its picture into a literal prefix, a
 * run of '#', '0', ',' and '.', and a literal suffix. formatPlain only drops trailing decimal
 * zeros, and parseDate accepts several day-first forms and ISO.
 */
#include "Format.h"

#include <QStringList>

namespace db {

QString formatNumber(Decimal value, const QString &format)
{
    if (format.isEmpty())
        return formatPlain(value);
    // Split the picture into prefix literal, digit picture and suffix literal.
    int start = 0;
    // The prefix ends at the first picture character and the picture ends at the next character
    // outside "#0,.", so "#0.00%" gives prefix "", picture "#0.00" and suffix "%".
    while (start < format.size() && !QStringLiteral("#0,.").contains(format[start]))
        ++start;
    int end = start;
    while (end < format.size() && QStringLiteral("#0,.").contains(format[end]))
        ++end;
    const QString prefix = format.left(start);
    const QString picture = format.mid(start, end - start);
    const QString suffix = format.mid(end);

    const int point = picture.indexOf(QLatin1Char('.'));
    const QString intPic = point < 0 ? picture : picture.left(point);
    const QString fracPic = point < 0 ? QString() : picture.mid(point + 1);
    const bool grouping = intPic.contains(QLatin1Char(','));
    // A '0' after the point is a decimal always shown, a '#' one shown only when not zero, and the
    // '0's before the point set the fewest integer digits: "#,##0.##" gives minFrac 0, maxFrac 2,
    // minInt 1.
    const int minFrac = int(fracPic.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPic.count(QLatin1Char('#')));
    const int minInt = int(intPic.count(QLatin1Char('0')));

    // Shown values round half away from zero, as a desktop shows them (78.125 as "78,13"); the
    // stored arithmetic keeps its half-to-even rounding.
    QString plain = value.roundHalfUp(maxFrac).toString(maxFrac); // "-1234.50"
    const bool neg = plain.startsWith(QLatin1Char('-'));
    if (neg)
        plain.remove(0, 1);
    QString ip = plain.section(QLatin1Char('.'), 0, 0);
    QString fp = plain.section(QLatin1Char('.'), 1, 1);
    // With "#,##0.##", 2.50 becomes "2,5" and 2.00 just "2".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // With no required integer digit a zero integer part disappears (".##" shows 0.5 as ",5");
    // when nothing at all is left, "0" is shown.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping) {
        // Traced: -1234.5 with "#,##0.00" gives "1234" and "50", then "1.234", then "1.234,50",
        // and finally "-1.234,50".
        for (int i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char('.'));
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char(',') + fp;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // A result made only of zeros and separators gets no minus sign, so a negative value that
    // rounds to zero shows without one.
    const bool isZero = fp.count(QLatin1Char('0')) == fp.size() && (ip.isEmpty() || ip.count(QLatin1Char('0')) + ip.count(QLatin1Char('.')) == ip.size());
    return (neg && !isZero ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

QString formatPlain(Decimal value)
{
    QString s = value.toString();
    // Only a text with a decimal point loses zeros: "12.50" gives "12,5", "3.00" gives "3", and
    // "100" stays "100".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString formatDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // The forms are tried in order and the first valid date wins; an empty or unreadable text
    // gives an invalid QDate.
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy", "dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 1900 to 1999, so "01/02/05" becomes 2005 while
            // "01/02/75" stays 1975.
            if (QString::fromLatin1(f).endsWith(QLatin1String("/yy")) && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return QDate();
}

} // namespace db
