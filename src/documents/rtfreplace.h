#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

// A failure to read a template or write a document while filling it.
class RtfError : public std::runtime_error
{
public:
    explicit RtfError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Fills an RTF template line by line: the template's header is copied unchanged, its body is
// copied with every placeholder replaced by its value, and the document is closed. It does not
// parse RTF; it recognises only "\pard" (where the body starts), the braces (where the body
// ends) and writes "\page" between copies of the body. Placeholders are matched without regard
// to the case of ASCII letters and only within one line of the RTF text.
//
// Use: ChooseOutputName (or set RTFDest), WriteHeader, AddPair..., AppendBody, WriteClosing,
// OpenResult. WriteHeader, AppendBody and WriteClosing each leave the pairs empty.
class TRTFReplace
{
public:
    QString RTFSursa; // the template
    QString RTFDest;  // the document being written

    // RTFDest := base + n + ".rtf" for the first n in 0..99 that is free or can be deleted and
    // is not open in LibreOffice (its ".~lock.<name>#" file); false (and RTFDest empty) when none.
    bool ChooseOutputName(const QString &base);
    // Creates RTFDest afresh with the template's header; false when the template is missing or
    // empty or the document cannot be created.
    bool WriteHeader();
    // A plain text value: escaped with RtfEscape, so it can never add control words or groups.
    void AddPair(const QString &placeholder, const QString &value);
    // A value that is already RTF (built from escaped pieces joined with \par, \tab).
    void AddRtfPair(const QString &placeholder, const QByteArray &rtf);
    // Appends the body `copies` times, copies after the first preceded by a "\page" line.
    // Throws RtfError when the template cannot be read or the document written.
    void AppendBody(int copies = 1);
    // Appends the closing brace. Throws RtfError when the document cannot be written.
    void WriteClosing();
    // Opens RTFDest in the desktop's word processor; false when it is missing or cannot be opened.
    bool OpenResult() const;

    void ClearPairs();
    int PairCount() const { return int(m_placeholders.size()); }

    // "{" count minus "}" count; escaped braces count like any other.
    static int BraceBalance(const QByteArray &line);
    // The line with the placeholders replaced; inside a run of equal consecutive placeholders it
    // takes the next value of the run and leaves RunCursor() >= 0 until the run is used up.
    QByteArray ReplaceLine(const QByteArray &line);
    int RunCursor() const { return m_runCursor; }

private:
    QList<QByteArray> m_placeholders; // upper-cased for the search
    QList<QByteArray> m_values;       // RTF text
    int m_runCursor = -1;
};
