#pragma once

#include <QString>
#include <functional>

// Opening finished documents (RTF, workbooks, PDF, pictures) in the desktop's own programs.

// What opens a document: the desktop by default; tests install a recorder.
using DocumentOpener = std::function<bool(const QString &absolutePath)>;

// The folder a relative document path is taken from: the program folder of the run, set at
// start-up; the working folder of the process while none is set.
void SetDocumentFolder(const QString &folder);

// Installs the opener; an empty one restores the desktop's.
void SetDocumentOpener(DocumentOpener opener);

// Opens the file with the desktop's default program for its type and does not wait for it (xdg-open
// gets a moment to say that no program opens the type). A relative path is taken from the
// program folder. False when the desktop could not start a program.
bool OpenDocument(const QString &path);

// Opens the document as OpenDocument does; when it is missing or no program could open it, the
// clerk is told so through the message dialog, with the document's full path, and the answer
// is false.
bool ShowDocument(const QString &path);
