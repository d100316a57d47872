#pragma once

#include <QString>
#include <QStringList>

// Text clean-up shared by the windows and the reports.

// Trimmed, first letter in upper case and the rest in lower case; empty stays empty.
QString CapitalizeFirst(const QString &text);

// CleanText, lower case, then every word starts with a capital: a word begins after a blank
// or after any character that is neither a letter nor a digit ("ion-popescu" becomes
// "Ion-Popescu"). Letters with diacritics count as letters.
QString CapitalizeWords(const QString &text);

// A person's name as the register writes it: the first word is the surname in capitals, an
// initial that follows it ("i.", or any word of at most two characters followed by more text)
// joins the surname in capitals, the given names are capitalised word by word.
// "popescu i. ion" gives "POPESCU I. Ion"; a single word is all in capitals.
QString FormatPersonName(const QString &text);

// Every occurrence of oldText replaced by newText; an empty oldText leaves the text unchanged.
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);

// Trimmed, runs of blanks reduced to one, double quotes turned into apostrophes. Every text a
// clerk types passes through it before it is stored.
QString CleanText(const QString &text);

// The lines of a multi-line box joined without separator, trimmed.
QString MemoText(const QStringList &lines);

// Trimmed, with " AND " between the brackets of every ")(" so that a run of bracketed
// conditions reads as one conjunction: "(A=1)(B=2)" gives "(A=1) AND (B=2)".
QString JoinConditions(const QString &text);
