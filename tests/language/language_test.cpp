// The child's language: which one a name means, each language's phrases and bank names as
// built into the program, English as the bank's own text, and the loader's strictness.

#include "language/language.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using quiz::QuestionBank;

namespace {

QString English(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// A whole bank file pair in `folder`, names in English; `change` edits the lines first.
void WriteBank(const QString& folder, const std::function<void(QStringList&, QStringList&)>& change) {
    QStringList countries{QStringLiteral("# row\tISO\tname\tin_question")}, cities;
    for (quiz::Row row = 0; row < QuestionBank::RowCount; ++row) {
        const QString country = English(QuestionBank::Country(row));
        countries << QStringLiteral("%1\tXX\t%2\tde %2").arg(row).arg(country);
        for (int k = 0; k < QuestionBank::AnswerCount; ++k) {
            const QString city = English(QuestionBank::Answer(row, k));
            cities << QStringLiteral("%1\t%2\t%3\t%3\t").arg(row).arg(k).arg(city);
        }
    }
    change(countries, cities);
    for (const auto& [name, lines] : {std::pair{QStringLiteral("countries_xx.tsv"), countries},
                                      std::pair{QStringLiteral("cities_xx.tsv"), cities}}) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((lines.join(u'\n') + u'\n').toUtf8());
    }
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    void match_data();
    void match();
    void eachLanguage_data();
    void eachLanguage();
    void englishIsTheBank();
    void strictLoader_data();
    void strictLoader();
};

void LanguageTest::match_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("C") << "C" << "en";
    QTest::newRow("POSIX") << "POSIX" << "en";
    QTest::newRow("C.UTF-8") << "C.UTF-8" << "en";
    QTest::newRow("an English locale") << "en_GB.UTF-8" << "en";
    QTest::newRow("a BCP 47 English") << "en-US" << "en";
    QTest::newRow("a code") << "fr" << "fr";
    QTest::newRow("another country's French") << "fr_CA" << "fr";
    QTest::newRow("a locale with its encoding and modifier") << "de_AT.UTF-8@euro" << "de";
    QTest::newRow("Brazil's Portuguese, as --language takes it") << "pt_BR" << "pt_BR";
    QTest::newRow("Brazil's Portuguese, as QLocale names it") << "pt-BR" << "pt_BR";
    QTest::newRow("Portugal's Portuguese") << "pt_PT" << "pt_BR";
    QTest::newRow("capitals") << "PL" << "pl";
    QTest::newRow("a language the game lacks") << "ja_JP" << "";
    QTest::newRow("nonsense") << "xx-yy" << "";
}

void LanguageTest::match() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(language::Match(name), code);
    QCOMPARE(language::Pick(name), code.isEmpty() ? QStringLiteral("en") : code);
}

void LanguageTest::eachLanguage_data() {
    QTest::addColumn<QString>("code");
    for (const QString& code : language::Available().mid(1)) QTest::newRow(qPrintable(code)) << code;
}

// Every language the game offers is built in whole: its bank's names, row by row and city
// by city, and its phrases.
void LanguageTest::eachLanguage() {
    QFETCH(QString, code);
    QCOMPARE(language::BankFaults(code), QString());
    QCOMPARE(language::Choose(code), QString());
    QCOMPARE(language::Code(), code);
    QVERIFY(QCoreApplication::translate("SpokenWords", "You won!") != QLatin1String("You won!"));
    for (quiz::Row row = 0; row < QuestionBank::RowCount; ++row) {
        QVERIFY(!language::CountryInQuestion(row).isEmpty());
        for (int k = 0; k < QuestionBank::AnswerCount; ++k) QVERIFY(!language::City(row, k).isEmpty());
    }
}

// English, chosen after another language, is the seed's text exactly.
void LanguageTest::englishIsTheBank() {
    language::Choose(QStringLiteral("fr"));
    QCOMPARE(language::Choose(QStringLiteral("en")), QString());
    QCOMPARE(language::Code(), QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate("SpokenWords", "You won!"), QStringLiteral("You won!"));
    for (quiz::Row row = 0; row < QuestionBank::RowCount; ++row) {
        QCOMPARE(language::CountryInQuestion(row), English(QuestionBank::Country(row)));
        for (int k = 0; k < QuestionBank::AnswerCount; ++k)
            QCOMPARE(language::City(row, k), English(QuestionBank::Answer(row, k)));
    }
    // A language it lacks, asked for, is English without a fault.
    QCOMPARE(language::Choose(QStringLiteral("ja")), QString());
    QCOMPARE(language::Code(), QStringLiteral("en"));
}

void LanguageTest::strictLoader_data() {
    using Change = std::function<void(QStringList&, QStringList&)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("fault");  // a piece of the fault reported; empty for none
    QTest::newRow("whole") << Change([](QStringList&, QStringList&) {}) << "";
    QTest::newRow("a country missing")
        << Change([](QStringList& countries, QStringList&) { countries.removeAt(6); }) << "has no row 5";
    QTest::newRow("a city missing")
        << Change([](QStringList&, QStringList& cities) { cities.removeLast(); }) << "has no row 160 column 3";
    QTest::newRow("a row twice")
        << Change([](QStringList& countries, QStringList&) { countries << countries[1]; }) << "a row given twice";
    QTest::newRow("a city twice")
        << Change([](QStringList&, QStringList& cities) { cities << cities[0]; }) << "a city given twice";
    QTest::newRow("a row beyond the bank")
        << Change([](QStringList& countries, QStringList&) { countries << "161\tXX\tNowhere\tde Nowhere"; })
        << "no row of the bank";
    QTest::newRow("a city in another row's place")
        << Change([](QStringList&, QStringList& cities) { cities[0][0] = u'1'; })
        << "not the bank's English city";
    QTest::newRow("an empty name")
        << Change([](QStringList& countries, QStringList&) { countries[1] = "0\tCO\tColombie\t"; })
        << "a name missing";
    QTest::newRow("a field too few")
        << Change([](QStringList&, QStringList& cities) { cities[0].chop(1); }) << "not five fields";
}

// The loader takes a language's names only when every row and city is there, once, in its
// place; a fault names the file and the line.
void LanguageTest::strictLoader() {
    using Change = std::function<void(QStringList&, QStringList&)>;
    QFETCH(Change, change);
    QFETCH(QString, fault);
    QTemporaryDir folder;
    WriteBank(folder.path(), change);
    const QString found = language::BankFaults(QStringLiteral("xx"), folder.path());
    if (fault.isEmpty()) {
        QCOMPARE(found, QString());
    } else {
        QVERIFY2(found.contains(fault), qPrintable(found));
    }
    QVERIFY(language::BankFaults(QStringLiteral("yy"), folder.path()).contains(QLatin1String("is missing")));
}

QTEST_GUILESS_MAIN(LanguageTest)
#include "language_test.moc"
