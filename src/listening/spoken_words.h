#pragma once

// The words a listener hears, from one source for every voice that speaks them: a screen
// reader and the game's own voice. They are written for the ear: a screen reader at its
// usual punctuation level says "colon", "dash" and "copyright" for ":", "-" and "©", so no
// word here holds them, and a city like Porto-Novo is two spoken words. What the screens
// show is left as it is. The words are the child's language's (the context "SpokenWords").

#include "app/window_registry.h"
#include "quiz/question_bank.h"

#include <QString>

namespace listening {

// Text made fit to be spoken: a hyphen between words as a space, a colon as a comma, no
// copyright sign, no run of spaces.
QString ForTheEar(QString text);

// A city of a row, as spoken.
QString CityWords(quiz::Row row, int column);
// "What is the capital of Paraguay?": the question alone, as the quiz screen's question reads.
QString QuestionPhrase(quiz::Row asked);
// The question with its four cities in panel order: "What is the capital of Paraguay?
// Villarrica, Luque, Asuncion, Concepcion."
QString QuestionWords(quiz::Row asked);
// "5 of 24": right answers so far, out of the number that wins.
QString ProgressWords(int rightAnswers);
// "Right! Asuncion. 5 of 24." or "The capital of Paraguay is Asuncion."
QString ResultWords(quiz::Row asked, bool right, int rightAnswers);
// The winning answer and the win, short enough for a reader to say whole at a real voice's
// pace, the card's role word after them, in the 2.5 s the victory card shows: it starts
// speaking about half a second after the answer, as the card is activated.
QString WonWords();
// "Vienna, 4 of 4": a city and its place among the four.
QString PlaceWords(quiz::Row asked, int column);
// What the pointer resting on the quiz screen's buttons hears: "Next", and what Home does.
QString NextWords();
QString HomeWords();

// What a reader says of the panel marked right, after its city: "the right answer".
QString MarkedRightWords();

// "Sounds off." or "Sounds on.": what the Sounds menu's choice did.
QString SoundsWords(bool on);

// What a window says as it appears: a card what its picture says, the quiz screen a short
// name. Empty for none.
QString WindowWords(app::WindowId id);
// The About card's details as its picture shows them (address, e-mail, telephone), read
// only on request: a reader's review of the card.
QString AboutDetailsWords();

// What one input's effects give a listener to hear: nothing, a fresh question, the result
// of an answer, or the winning answer and the win. The quiz screen gathers it as it applies
// the effects, once (frmCapitals::Apply), with the row on display and the right answers so
// far; the input's latest news stands, so a winning answer's result gives way to the win.
struct QuizNews {
    enum Kind { None, Question, Result, Won };
    Kind kind = None;
    QString words;
    bool operator==(const QuizNews&) const = default;

    static QuizNews Asked(quiz::Row asked) { return {Question, QuestionWords(asked)}; }
    static QuizNews Judged(quiz::Row asked, bool right, int rightAnswers) {
        return {Result, ResultWords(asked, right, rightAnswers)};
    }
    static QuizNews Win() { return {Won, WonWords()}; }
};

}  // namespace listening
