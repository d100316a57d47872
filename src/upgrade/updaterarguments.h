#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The four arguments the register program starts the updater with.
struct UpdaterArguments
{
    QString product;    // "43": also the section looked up in the reply
    qint64 version = 0; // installed version in ten-thousandths (1.0138 is 10138)
    QString county;     // index of the county ("CONST"/"JUDET" of the register)
    QString townHall;   // the town hall's name
};

// Empty with fewer than four arguments (the program then ends at once).
std::optional<UpdaterArguments> ParseUpdaterArguments(const QStringList &arguments);
