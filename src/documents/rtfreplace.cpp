/*
 * Produces an RTF document from a template by copying lines of text. WriteHeader copies everything
 * before the first "\pard", AppendBody copies the body from that "\pard" to its closing brace with
 * the placeholders replaced, and WriteClosing adds the final brace. Each step reopens RTFDest, so
 * the calls must come in that order with one RTFDest. The pairs added between them are used up by
 * the next AppendBody. ReplaceLine and m_runCursor together let a run of pairs with the same
 * placeholder repeat one template line, once per value.
 */
#include "documents/rtfreplace.h"

#include "documents/rtftext.h"
#include "files/documents.h"
#include "text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Only the first "\pard" of the template counts: the header stops there and each copy of the body
// starts there.
const QByteArray Pard = "\\pard";
// Written in place of any placeholder whose value is empty, so the blank shows as dots.
const QByteArray EmptyValue = "..........";

QByteArray asciiUpper(QByteArray text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// readLine keeps the line end. Stripping both \n and \r treats CRLF and LF templates alike, and
// writeLine adds CRLF back.
QByteArray chomp(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Blanks (and control characters) at both ends removed, as the word processor's line is trimmed.
QByteArray trimmed(const QByteArray &line)
{
    qsizetype from = 0, to = line.size();
    while (from < to && static_cast<unsigned char>(line[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(line[to - 1]) <= ' ')
        --to;
    return line.mid(from, to - from);
}

void writeLine(QFile &out, const QByteArray &line)
{
    // A short write throws RtfError. WriteHeader turns it into false, while AppendBody and
    // WriteClosing let it pass.
    if (out.write(line + "\r\n") != line.size() + 2)
        throw RtfError(QStringLiteral("Nu pot scrie in %1: %2").arg(out.fileName(), out.errorString()));
}

} // namespace

bool TRTFReplace::ChooseOutputName(const QString &base)
{
    for (int n = 0; n < 100; ++n) {
        const QString candidate = base + QString::number(n) + QStringLiteral(".rtf");
        // A document open in LibreOffice can be deleted here; its lock file says it is open.
        const QFileInfo info(candidate);
        // Only LibreOffice's lock file is checked. With base "Adev" the names tried run from
        // "Adev0.rtf" to "Adev99.rtf".
        if (QFileInfo::exists(
                info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'))))
            continue;
        if (!QFileInfo::exists(candidate) || QFile::remove(candidate)) {
            RTFDest = candidate;
            return true;
        }
    }
    RTFDest.clear();
    return false;
}

bool TRTFReplace::WriteHeader()
{
    if (RTFSursa.isEmpty() || !QFileInfo::exists(RTFSursa))
        return false;
    QFile out(RTFDest);
    // RTFDest is truncated before the template is opened, so a template that fails to open still
    // leaves an empty RTFDest behind.
    if (RTFDest.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QFile in(RTFSursa);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // An empty template leaves no document.
    if (in.size() == 0) {
        in.close();
        out.close();
        QFile::remove(RTFDest);
        return false;
    }
    try {
        while (!in.atEnd()) {
            const QByteArray line = chomp(in.readLine());
            const qsizetype at = line.indexOf(Pard);
            if (at < 0) {
                writeLine(out, line);
                continue;
            }
            // Text before "\pard" on its line still belongs to the header. The "\pard" and
            // whatever follows it are left for AppendBody.
            const QByteArray before = trimmed(line.left(at));
            if (!before.isEmpty())
                writeLine(out, before);
            // Nothing from the first "\pard" line on is copied here, while a template without
            // "\pard" is copied whole.
            break;
        }
    } catch (const RtfError &) {
        return false;
    }
    // Pairs added before this point are dropped, so they must be added after WriteHeader.
    ClearPairs();
    return true;
}

void TRTFReplace::AddPair(const QString &placeholder, const QString &value)
{
    AddRtfPair(placeholder, RtfEscape(value));
}

void TRTFReplace::AddRtfPair(const QString &placeholder, const QByteArray &rtf)
{
    // The placeholder is stored in CP1250 and upper-cased, the form in which the template's bytes
    // are searched. The value is kept as given.
    m_placeholders << asciiUpper(Cp1250::encode(placeholder));
    m_values << rtf;
}

void TRTFReplace::ClearPairs()
{
    m_placeholders.clear();
    m_values.clear();
    m_runCursor = -1;
}

int TRTFReplace::BraceBalance(const QByteArray &line)
{
    // Example: "{\b [NUME]}{" gives 2 - 1 = 1.
    return int(line.count('{')) - int(line.count('}'));
}

QByteArray TRTFReplace::ReplaceLine(const QByteArray &source)
{
    // Placeholders are found in the template's line alone, never in a value put in: a clerk's
    // text such as "[CAP1]" is printed as typed.
    struct Match
    {
        qsizetype at;
        qsizetype length;
        int pair;
    };
    QList<Match> matches;
    // Earlier pairs take precedence: a later placeholder found inside text that is already matched
    // is skipped.
    const auto overlaps = [&matches](qsizetype at, qsizetype length) {
        for (const Match &m : matches)
            if (at < m.at + m.length && m.at < at + length)
                return true;
        return false;
    };
    const QByteArray upper = asciiUpper(source);
    bool found = false;
    const int count = int(m_placeholders.size());
    for (int p = 0; p < count; ++p) {
        const QByteArray key = m_placeholders[p];
        if (key.isEmpty())
            continue;
        // The search runs in the upper-cased copy. Its positions hold in `source` as well, since
        // asciiUpper changes no lengths.
        for (qsizetype at = upper.indexOf(key); at >= 0; at = upper.indexOf(key, at + 1)) {
            if (overlaps(at, key.size()))
                continue;
            found = true;
            // While a run is open, the run's next pair takes the place of p. Example: pairs A, X,
            // X, X with values a, x1, x2, x3 and a line holding X. The first call writes x1 and
            // sets the cursor to 2, the second writes x2 with cursor 3, and the third writes x3
            // and resets the cursor to -1.
            if (m_runCursor >= 0 && m_placeholders[m_runCursor] == key)
                p = m_runCursor;
            matches << Match{at, key.size(), p};
            int run = 1;
            while (p + run < count && m_placeholders[p + run] == key)
                ++run;
            if (run == 1 && m_runCursor >= 0 && m_placeholders[m_runCursor] == key)
                m_runCursor = -1;
            if (run > 1) {
                m_runCursor = p + 1;
                // p jumps to the run's last pair, so the outer loop does not search the same key
                // again for the rest of the run.
                p = p + run - 1;
            }
        }
    }
    // A line without any placeholder ends any open run.
    if (!found)
        m_runCursor = -1;
    // Sorting by position lets the line be rebuilt left to right from `source`, which keeps the
    // template's own case outside the placeholders.
    std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.at < b.at; });
    QByteArray line;
    qsizetype from = 0;
    for (const Match &m : matches) {
        line += source.mid(from, m.at - from);
        line += m_values[m.pair].isEmpty() ? EmptyValue : m_values[m.pair];
        from = m.at + m.length;
    }
    line += source.mid(from);
    return line;
}

void TRTFReplace::AppendBody(int copies)
{
    QFile out(RTFDest);
    if (RTFDest.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw RtfError(QStringLiteral("Nu pot scrie documentul %1.").arg(RTFDest));
    for (int c = 1; c <= copies; ++c) {
        // The template is reopened and read from its start for each copy.
        QFile in(RTFSursa);
        if (!in.open(QIODevice::ReadOnly))
            throw RtfError(QStringLiteral("Nu pot citi modelul %1.").arg(RTFSursa));
        QByteArray line;
        while (!in.atEnd()) {
            line = chomp(in.readLine());
            const qsizetype at = line.indexOf(Pard);
            if (at >= 0) {
                // The body begins at "\pard", which drops the header text before it on the same
                // line.
                line = line.mid(at);
                break;
            }
        }
        if (c > 1)
            writeLine(out, "\\page");
        // The +1 counts the document group the header left open; the loop stops on the line that
        // closes it.
        int depth = BraceBalance(line) + 1;
        while (!in.atEnd() && depth != 0) {
            // Empty lines are not written. A line is written again for as long as ReplaceLine
            // leaves a run open, once per remaining value of the run.
            if (!line.isEmpty()) {
                writeLine(out, ReplaceLine(line));
                while (m_runCursor != -1)
                    writeLine(out, ReplaceLine(line));
            }
            line = chomp(in.readLine());
            depth += BraceBalance(line);
        }
        // The last line holds the document's closing brace. After trimming, chop removes its last
        // character, and WriteClosing writes the brace after the last copy instead.
        line = trimmed(line);
        line.chop(1);
        if (!line.isEmpty())
            writeLine(out, ReplaceLine(line));
        // A run left open by the last line does not carry into the next copy.
        m_runCursor = -1;
    }
    if (!out.flush())
        throw RtfError(QStringLiteral("Nu pot scrie documentul %1.").arg(RTFDest));
    out.close();
    // Every copy of one call uses the same pairs. After that they are cleared, so the next
    // AppendBody needs new AddPair calls.
    ClearPairs();
}

void TRTFReplace::WriteClosing()
{
    QFile out(RTFDest);
    if (RTFDest.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw RtfError(QStringLiteral("Nu pot scrie documentul %1.").arg(RTFDest));
    // Closes the outermost group opened in the header, in place of the brace that AppendBody
    // removed from the body's last line.
    writeLine(out, "}");
    if (!out.flush())
        throw RtfError(QStringLiteral("Nu pot scrie documentul %1.").arg(RTFDest));
    out.close();
    ClearPairs();
}

bool TRTFReplace::OpenResult() const
{
    const QFileInfo info(RTFDest);
    if (RTFDest.isEmpty() || info.path().isEmpty() || !info.exists())
        return false;
    return OpenDocument(info.absoluteFilePath());
}
