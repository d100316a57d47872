#pragma once

#include <QString>

// The workbook templates the program carries (resources of type MODEL, and MODELT for the
// totals), written out for the reports and for the clerk to adapt.

enum class Template {
    Opis,        // MODEL/OPIS, "ModelOpis.xlsx": the volume index
    Total,       // MODELT/OPIS, "ModelTotal.xlsx": totals per chapter, 17 sheets
    EviPop,      // MODEL/EVIPOP: the population register
    Alonja,      // MODEL/ALONJA: the register printout's continuation sheet
    RapC1,       // MODEL/RAPC1: chapter 1 of a household
    RapC2b,      // MODEL/RAPC2B: the parcels of a household
    ModelParc,   // MODEL/MPARC: parcel and title lists
    ModList,     // MODEL/MLIST: "Liste Diverse"
    ModRap,      // MODEL/MREP: index of positions
    NrMem,       // MODEL/NRMEM: families by number of members
    ListaPers,   // MODEL/LISTAPERS: persons by birth date
    NomStradal,  // MODEL/NOMSTRADAL: street register by households
    NomStradal2, // MODEL/NOMSTRADAL2: street register by streets
    Contab,      // MODEL/CONTAB: accounting extract "Cumulat"
    Cct,         // MODEL/CCT: accounting extract "Terenuri"
    Ccc,         // MODEL/CCC: accounting extract "Constructii"
    BordTit,     // MODEL/BORDTIT: property titles
    Paid,        // MODEL/PAID: dwellings for the disaster-insurance pool
    Model2010,   // MODEL/RAPORT: the empty model for data entry
    RegAdev,     // MODEL/REGADEV: the ledger of issued certificates
    Verificare   // MODEL/VERIFICARE: the findings of the register check
};

// The resource name and type of a template ("OPIS", "MODEL").
QString TemplateResourceName(Template t);
QString TemplateResourceType(Template t);
// The file name the template is written under ("ModelOpis.xlsx").
QString TemplateFileName(Template t);

// Writes the template to path (replacing the file); false when it cannot be written.
bool WriteTemplate(Template t, const QString &path);

// The start-up step for the workbook templates: writes ModelOpis, EviPop, Alonja, RapC1 and
// RapC2b into the data folder when missing (so that the clerk's changes to them last), and
// ModelTotal anew each time unless the old file cannot be replaced. False when one of them is
// missing afterwards.
bool ExtractTemplates(const QString &dataFolder);

// "Model Opis": the templates extracted as above, and the path of ModelOpis.xlsx to open for
// editing.
QString ModelOpisForEditing(const QString &dataFolder);
