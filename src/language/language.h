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

// Picks the language: the one asked for (--language), else the first of the desktop's
// (QLocale().uiLanguages()) that the game speaks, else English; an unknown code is English.
// Installs the translators and reads the bank's names for it. Call once, after the
// application object exists and before any window is built.
void Choose(const QString& requested);

// The code chosen ("en" until Choose has run).
QString Code();

// A country as the quiz screen shows it after the question's fixed words: in English the
// bank's text ("Austria"); elsewhere the form the sentence needs ("de l'Autriche",
// "der Schweiz", "Austrii").
QString CountryInQuestion(quiz::Row row);

// A city of a row as the language writes it.
QString City(quiz::Row row, int column);

}  // namespace language
