#pragma once

#include "documents/exportxlsmodel.h"

#include <QString>
#include <functional>
#include <optional>

class AppContext;

// Runs one list report: a wait cursor, the engine saving into the program folder and keeping
// the window painted while it fills, and every failure told through the message dialog under
// the report's title (what happened, then the engine's text). The result, or none. A result the
// work saved to be opened and no program opened is told too.
std::optional<ReportFile>
RunListReport(AppContext &ctx, const QString &title,
              const std::function<std::optional<ReportFile>(TExportXLSModel &engine)> &work,
              bool opens = true);
