#include "screenregistry.h"

#include "widgets/ui/numericedit.h"

#include <QFormLayout>
#include <QLabel>
#include <QWidget>

// The number boxes as the dialogs set them: an area in hectares, ares and square metres, a
// position number and a SIRUTA code in the older box.
BRAZDA_SCREEN(numericBoxes, "shell-numeric-boxes")
{
    QWidget panel;
    auto *form = new QFormLayout(&panel);
    const auto addBox = [&](const QString &label, int maskInt, int maskZec, int maxLength,
                            const QString &text) {
        auto *box = new TNumericF(&panel);
        box->setMaskInt(maskInt);
        box->setMaskZec(maskZec);
        box->setMaxLength(maxLength);
        box->setText(text);
        form->addRow(label, box);
    };
    addBox(QStringLiteral("- ha -"), 6, 4, 11, QStringLiteral("12.3456"));
    addBox(QStringLiteral("- ari -"), 8, 2, 11, QStringLiteral("45.50"));
    addBox(QStringLiteral("- mp -"), 10, 0, 10, QStringLiteral("0"));
    addBox(QStringLiteral("Pozitie"), 6, 0, 6, QStringLiteral("125"));
    auto *siruta = new TNumeric(&panel);
    siruta->setMask(6);
    siruta->setText(QStringLiteral("54975"));
    form->addRow(QStringLiteral("Cod SIRUTA"), siruta);
    panel.resize(260, panel.sizeHint().height());
    SaveWidget(&panel, outDir, QStringLiteral("shell-numeric-boxes"));
}
