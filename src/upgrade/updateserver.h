#pragma once

#include <QString>

// The maker's web server, which answers the updater's query and receives suggestions.

// Its address when the machine settings name no other.
QString DefaultUpdateServer();

// The environment through which the register program hands its settings to the copy of the
// updater it starts: the server of the machine settings, and the mark of a copy that removes its
// own file when it ends.
constexpr const char *UpdateServerVariable = "BRAZDA_UPDATE_SERVER";
constexpr const char *UpdaterCopyVariable = "BRAZDA_UPDATER_COPY";

// A value for QUrlQuery with every character outside the unreserved set percent-encoded: "&",
// "=", "#" and "%" cannot end or change the value, and "+" stays a plus (servers read a bare "+"
// as a blank).
QString QueryValue(const QString &value);
