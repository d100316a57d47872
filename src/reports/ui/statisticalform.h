#pragma once

class AppContext;

// "Formular statistic R.AGR.": the form of the selected year filled from the whole database and
// opened in the word processor; failures are told through the message dialog.
void ShowStatisticalForm(AppContext &ctx);
