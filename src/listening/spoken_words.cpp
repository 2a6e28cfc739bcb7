#include "listening/spoken_words.h"

#include "language/language.h"
#include "quiz/rule_of_play.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace listening {
namespace {

QString Words(const char* phrase) { return QCoreApplication::translate("SpokenWords", phrase); }

// The country in the form the question and the result put it after their fixed words.
QString Country(quiz::Row row) { return ForTheEar(language::CountryInQuestion(row)); }

QString RightCity(quiz::Row row) { return CityWords(row, quiz::QuestionBank::RightColumn(row)); }

}  // namespace

QString ForTheEar(QString text) {
    text.replace(u'-', u' ').replace(u':', u',').remove(QChar(0x00A9));
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    return text.replace(spaces, QStringLiteral(" ")).trimmed();
}

QString CityWords(quiz::Row row, int column) { return ForTheEar(language::City(row, column)); }

QString QuestionPhrase(quiz::Row asked) {
    //: The question, as said. %1 is the country in the form the quiz screen shows below the
    //: question's fixed words: fr "de l'Autriche", de "von Österreich", pl "Austrii".
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "What is the capital of %1?")).arg(Country(asked));
}

QString QuestionWords(quiz::Row asked) {
    QString words = QuestionPhrase(asked);
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k)
        words += u' ' + CityWords(asked, k) + (k + 1 < quiz::QuestionBank::AnswerCount ? u',' : u'.');
    return words;
}

QString ProgressWords(int rightAnswers) {
    //: The right answers so far (%1) out of the number that wins (%2): "5 of 24".
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "%1 of %2")).arg(rightAnswers).arg(quiz::kRightAnswersToWin);
}

QString ResultWords(quiz::Row asked, bool right, int rightAnswers) {
    if (right) {
        //: After a right answer: the praise, then the city (%1), then the right answers so
        //: far (%2: "5 of 24").
        return Words(QT_TRANSLATE_NOOP("SpokenWords", "Right! %1. %2."))
            .arg(RightCity(asked), ProgressWords(rightAnswers));
    }
    //: After a wrong answer. %1 is the country in the same form as in the question (fr
    //: "de l'Autriche", de "von Österreich", pl "Austrii"), %2 the right city.
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "The capital of %1 is %2.")).arg(Country(asked), RightCity(asked));
}

QString WonWords() {
    return ProgressWords(quiz::kRightAnswersToWin) + QStringLiteral(". ") + WindowWords(app::WindowId::frmSRight);
}

QString PlaceWords(quiz::Row asked, int column) {
    //: A screen reader's "where am I" on a city: the city (%1), its place (%2) among the
    //: four (%3): "Vienna, 4 of 4".
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "%1, %2 of %3"))
        .arg(CityWords(asked, column))
        .arg(column + 1)
        .arg(quiz::QuestionBank::AnswerCount);
}

QString MarkedRightWords() {
    //: What a screen reader says after the city that is the right answer, once answered.
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "the right answer"));
}

QString NextWords() {
    //: Said when the pointer rests on the Next button: its caption, as the button shows it.
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "Next"));
}

QString HomeWords() {
    //: Said when the pointer rests on the Home button: its caption, then what it does.
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "Home. Ends the game."));
}

QString SoundsWords(bool on) {
    //: Said when Sounds, On is chosen: the bells are on again.
    if (on) return Words(QT_TRANSLATE_NOOP("SpokenWords", "Sounds on."));
    //: Said when Sounds, Off is chosen: the bells are off.
    return Words(QT_TRANSLATE_NOOP("SpokenWords", "Sounds off."));
}

QString WindowWords(app::WindowId id) {
    switch (id) {
    case app::WindowId::frmHome:
        // "thumb on the square" is a joke for the eye; what it asks for is a key
        //: The title card's words, written to be heard: what the card's picture says, without
        //: ":", "-" or "©", which a screen reader would name.
        return Words(QT_TRANSLATE_NOOP("SpokenWords",
                                       "Brindlewood presents Globetrek. Press any key to fly round the world!"));
    case app::WindowId::frmCapitals:
        //: The quiz screen's name, as a screen reader says it when the screen appears. No "-".
        return Words(QT_TRANSLATE_NOOP("SpokenWords", "Globetrek quiz"));
    case app::WindowId::frmSRight:
        //: The victory card's words, as its picture shows them. Short: said whole in 2 seconds.
        return Words(QT_TRANSLATE_NOOP("SpokenWords", "You won!"));
    case app::WindowId::frmAbout:
        // What it is and how to leave it: the card has no control of its own. Its details
        // only when asked for (AboutDetailsWords).
        //: The About card's first words, written to be heard: what it is and how to leave it
        //: (Alt+F4, said "Alt F4"). No ":", "-" or "©".
        return Words(QT_TRANSLATE_NOOP("SpokenWords", "About Globetrek. To go back, press Alt F4."));
    case app::WindowId::Count:
        break;
    }
    return {};
}

QString AboutDetailsWords() {
    //: The About card's details, read only when a screen reader asks (its review): what the
    //: card's picture says. The names, the address, the e-mail and the number stay as they
    //: are. No ":", "-" or "©".
    return Words(QT_TRANSLATE_NOOP("SpokenWords",
                                   "Made by Brindlewood, 7 Tinsel Lane, Snowdrift Hollow, Frostmarch FM1 2XM. "
                                   "hello@brindlewood.example.org. Telephone 555 0142. "
                                   "Programming, the Globetrek team."));
}

}  // namespace listening
