#pragma once

#include "reports/accountinglists.h"

class AppContext;

// The report menu's lists that ask nothing: each runs for the selected year, shows its
// progress, opens the workbook and tells the clerk of a failure under its own title.
void ShowNrMem(AppContext &ctx);
void ShowAccountingExtract(AppContext &ctx, AccountingExtract which);
void ShowRepertoar(AppContext &ctx);
void ShowStreetRegister(AppContext &ctx, bool byStreets);
void ShowBordTit(AppContext &ctx);
// PAID: the workbook is saved, the clerk told that changes in it are not kept, then opened.
void ShowPaid(AppContext &ctx);
