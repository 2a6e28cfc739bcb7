#include "screens/spoken_words.h"

#include <QRegularExpression>

#include <variant>

namespace screens {
namespace {

QString Country(quiz::Row row) { return ForTheEar(QString::fromLatin1(quiz::QuestionBank::Country(row))); }

QString RightCity(quiz::Row row) { return CityWords(row, quiz::QuestionBank::RightColumn(row)); }

}  // namespace

QString ForTheEar(QString text) {
    text.replace(u'-', u' ').replace(u':', u',').remove(QChar(0x00A9));
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    return text.replace(spaces, QStringLiteral(" ")).trimmed();
}

QString CityWords(quiz::Row row, int column) {
    return ForTheEar(QString::fromLatin1(quiz::QuestionBank::Answer(row, column)));
}

QString QuestionPhrase(quiz::Row asked) {
    return QStringLiteral("What is the capital of %1?").arg(Country(asked));
}

QString QuestionWords(quiz::Row asked) {
    QString words = QuestionPhrase(asked);
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k)
        words += u' ' + CityWords(asked, k) + (k + 1 < quiz::QuestionBank::AnswerCount ? u',' : u'.');
    return words;
}

QString ProgressWords(int rightAnswers) {
    return QStringLiteral("%1 of %2").arg(rightAnswers).arg(quiz::kRightAnswersToWin);
}

QString ResultWords(quiz::Row asked, bool right, int rightAnswers) {
    if (right) return QStringLiteral("Right! %1. %2.").arg(RightCity(asked), ProgressWords(rightAnswers));
    return QStringLiteral("The capital of %1 is %2.").arg(Country(asked), RightCity(asked));
}

QString WonWords() {
    return ProgressWords(quiz::kRightAnswersToWin) + QStringLiteral(". ") + WindowWords(app::WindowId::frmSRight);
}

QString PlaceWords(quiz::Row asked, int column) {
    return QStringLiteral("%1, %2 of %3")
        .arg(CityWords(asked, column))
        .arg(column + 1)
        .arg(quiz::QuestionBank::AnswerCount);
}

QString SoundsWords(bool on) { return on ? QStringLiteral("Sounds on.") : QStringLiteral("Sounds off."); }

QString WindowWords(app::WindowId id) {
    switch (id) {
    case app::WindowId::frmHome:
        // "thumb on the square" is a joke for the eye; what it asks for is a key
        return QStringLiteral("Brindlewood presents Globetrek. Press any key to fly round the world!");
    case app::WindowId::frmCapitals:
        return QStringLiteral("Globetrek quiz");
    case app::WindowId::frmSRight:
        return QStringLiteral("You won!");
    case app::WindowId::frmAbout:
        // What it is and how to leave it: the card has no control of its own. Its details
        // only when asked for (AboutDetailsWords).
        return QStringLiteral("About Globetrek. To go back, press Alt F4.");
    case app::WindowId::Count:
        break;
    }
    return {};
}

QString AboutDetailsWords() {
    return QStringLiteral("Made by Brindlewood, 7 Tinsel Lane, Snowdrift Hollow, Frostmarch FM1 2XM. "
                          "hello@brindlewood.example.org. Telephone 555 0142. "
                          "Programming, the Globetrek team.");
}

QuizNews NewsOf(const quiz::Effects& effects, quiz::Row asked, int rightAnswers) {
    QuizNews news;
    for (const quiz::Effect& effect : effects) {
        if (std::holds_alternative<quiz::RequestNewQuestion>(effect)) {
            news = {QuizNews::Question, QuestionWords(asked)};
        } else if (const auto* e = std::get_if<quiz::SetAnsState>(&effect);
                   e && e->value != quiz::kAfterNext) {
            news = {QuizNews::Result, ResultWords(asked, e->value == quiz::kRight, rightAnswers)};
        } else if (std::holds_alternative<quiz::ShowVictoryCard>(effect)) {
            news = {QuizNews::Won, WonWords()};
        }
    }
    return news;
}

}  // namespace screens
