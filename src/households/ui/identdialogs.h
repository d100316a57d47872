#pragma once

#include "households/identification.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <optional>

class AppContext;
class QComboBox;
class DateBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TCNPEdit;
class TNumeric;

// What the two identification dialogs share: the boxes bound to Identificare columns, the person
// boxes, the locality code look-up and the buttons.
class IdentDialogBase : public QDialog
{
    Q_OBJECT
public:
    // The shown values (texts as typed; after an accepted dialog, cleaned and checked).
    IdentificationRecord record() const;

    QLabel *TitluL = nullptr;
    QLineEdit *NumeE = nullptr;
    QLineEdit *InitE = nullptr;
    QLineEdit *PrenumeE = nullptr;
    QComboBox *SexC = nullptr;
    DateBox *DataNE = nullptr;
    QComboBox *DecedatC = nullptr;
    QPushButton *MemoreazaB = nullptr;
    QPushButton *InchideB = nullptr;

    // The box of an Identificare column (nullptr when the dialog has none).
    QWidget *box(const QString &column) const { return m_boxes.value(column); }
    // The person's code box (CNP1 of the first dialog, the representative's CNP of the second).
    TCNPEdit *personCode() const { return m_personCode; }

protected:
    IdentDialogBase(AppContext &ctx, QWidget *parent);

    QLineEdit *text(const QString &column, int maxLength, bool upper = true);
    QComboBox *list(const QString &column, int maxLength);
    QComboBox *county(const QString &column);
    TNumeric *code(const QString &column);
    TCNPEdit *cnp(const QString &column);
    void buildPerson();
    // The closing buttons' row, for the dialog's layout.
    QHBoxLayout *buttonRow();

    QString boxText(const QString &column) const;
    void setBoxText(const QString &column, const QString &value);
    void fillDistinct(const QString &column);
    void showPerson(const PersonParts &p, bool codeFirst);
    PersonParts person() const;
    // Cleans every text box (the first name through CapitalizeWords).
    void cleanAll();
    // Pairs a locality box with its code box over the known pairs of a block.
    void pairLocality(const QString &localityColumn, const QString &codeColumn, bool writeBack);
    void loadPairs();
    void codeChanged();
    void setDate(const QDate &date);

    AppContext &m_ctx;
    QHBoxLayout *m_buttonRow = nullptr; // made with the buttons, laid out by each dialog
    QHash<QString, QWidget *> m_boxes;
    TCNPEdit *m_personCode = nullptr;
    // Locality column -> code column, and the known pairs of each locality column.
    QList<QPair<QString, QString>> m_localityBoxes;
    QHash<QString, QList<QPair<QString, QString>>> m_pairs;
    bool m_lookingUp = false;
    bool m_checking = false;
    int m_type = 1;
    qint64 m_idid = -1;
    QString m_year;
};

// Identification of natural persons (register types 1 and 2), caption "Date de identificare".
class TModiIdentif : public IdentDialogBase
{
    Q_OBJECT
public:
    explicit TModiIdentif(AppContext &ctx, QWidget *parent = nullptr);

    // Empty at once for types other than 1 and 2, or when the clerk gave up.
    std::optional<IdentificationRecord> RunIdentDialog(const IdentificationRecord &shown, qint64 idid,
                                                       int type, const QString &year);
    // The filling alone, without the modal loop. False for a type outside the pair.
    bool prepare(const IdentificationRecord &shown, qint64 idid, int type, const QString &year);

    QLabel *NumeDomL = nullptr;
    QGroupBox *DomiciliuG = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillAddressLists(int type);
    void memoreazaClick();
    bool validate();
    void liveName();
};

// Identification of legal persons (register types 3 and 4), same caption.
class TModiIdentif2 : public IdentDialogBase
{
    Q_OBJECT
public:
    explicit TModiIdentif2(AppContext &ctx, QWidget *parent = nullptr);

    std::optional<IdentificationRecord> RunIdentDialog(const IdentificationRecord &shown, qint64 idid,
                                                       int type, const QString &year);
    bool prepare(const IdentificationRecord &shown, qint64 idid, int type, const QString &year);

    QGroupBox *SubunitateG = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillAddressLists(int type);
    void memoreazaClick();
    bool validate();
};
