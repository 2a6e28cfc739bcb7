#pragma once

// The child's language: chosen once at start and never changed while the program runs.
// Every word the child sees or hears in another language than English comes from here or
// from Qt's translators, which Choose installs; English is the question bank's own text.

#include "quiz/question_bank.h"

#include <QString>
#include <QStringList>

namespace language {

// The codes the game speaks, English first: en de fr es it pt_BR pl.
QStringList Available();

// The language of the game that a code or locale name means ("fr", "fr_CA", "pt-BR",
// "en_GB.UTF-8"), or an empty string for one it does not speak. C and POSIX are English.
QString Match(const QString& name);

// The language to play in: the one asked for (--language), else the first of the desktop's
// (QLocale().uiLanguages(): LANGUAGE first, as a desktop's language setting writes it, then
// the locale) that the game speaks, else English; an unknown code, C and POSIX are English.
// Needs no application object.
QString Pick(const QString& requested);

// Plays in the language Pick gives: installs its translator and reads the bank's names in
// it. Call once, after the application object exists and before any window is built.
// Returns what kept the language from being used (its bank's names or its phrases missing
// from the program), empty when all went well; the game then plays in English.
QString Choose(const QString& requested);

// The code chosen ("en" until Choose has run).
QString Code();

// A country as the quiz screen shows it after the question's fixed words: in English the
// bank's text ("Austria"); elsewhere the form the sentence needs ("de l'Autriche",
// "der Schweiz", "Austrii").
QString CountryInQuestion(quiz::Row row);

// A city of a row as the language writes it.
QString City(quiz::Row row, int column);

// What is wrong with a language's names of the bank in `folder` (the program's own by
// default): a file missing, a row or a city without its name or given twice, a city file
// whose English is not the bank's. Empty when they are whole (always for English).
QString BankFaults(const QString& code, const QString& folder = QStringLiteral(":/bank"));

}  // namespace language
