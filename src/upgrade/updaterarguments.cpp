/*
 * Reads the updater's arguments by position, as product, version, county and town hall, trimming
 * the texts and converting the version to ten-thousandths with VersionNumber; arguments after the
 * fourth are ignored.
 */
#include "upgrade/updaterarguments.h"

#include "upgrade/waitingupdate.h"

std::optional<UpdaterArguments> ParseUpdaterArguments(const QStringList &arguments)
{
    if (arguments.size() < 4)
        return std::nullopt;
    UpdaterArguments a;
    a.product = arguments.at(0).trimmed();
    a.version = VersionNumber(arguments.at(1));
    a.county = arguments.at(2).trimmed();
    a.townHall = arguments.at(3).trimmed();
    return a;
}
