#pragma once

#include <QString>

class AppContext;
class QWidget;

// The imports of the main window's "Import Baza din Excel" menu: the register from the filled
// data-entry model, the parcels of another register program (Rotarexim) and the empty model. Each shows what
// it would do before it changes anything.
class TImportXLS
{
public:
    TImportXLS(AppContext &ctx, QWidget *parent = nullptr);

    // The folder browser "Indicati CSV Rotarexim"; false when cancelled or when the folder is
    // not a Rotarexim database (the clerk is told).
    bool ChooseRotareximFolder(QString *folder);
    // Reads the source, shows the preview, and on the clerk's word imports and shows the
    // summary. True when parcels were written.
    bool RunRotareximImport(const QString &folder);
    // The menu entry: folder, preview, import.
    void ImportRotarexim();

    // "Importa Baza din Model Excel": the model file, the two warnings, the import built beside
    // the data, its preview, and on the clerk's word the replacement.
    void ImportFromModel();
    // The open dialog "Indicati fisierul XLS"; false when cancelled.
    bool ChooseModelFile(QString *file);
    // The warnings, the import, the preview and the replacement of a chosen model; true when the
    // data were replaced.
    bool RunModelImport(const QString &file);

    // "Arata Model Excel Gol": writes the empty model into the data folder when missing and
    // opens it.
    void ShowEmptyModel();

private:
    AppContext &m_ctx;
    QWidget *m_parent;
};
