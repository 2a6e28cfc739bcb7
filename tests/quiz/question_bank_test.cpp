// The question bank: every text and right column against our own transcription of the
// tables (question_bank.tsv), the rows mended to today's facts, the invariants of the whole
// bank, and the checked reads.
#include "quiz/question_bank.h"
#include "quiz/rule_of_play.h"
#include "support/child_death.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using quiz::QuestionBank;
using quiz::Row;

namespace {

QString Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// One line of question_bank.tsv: row, right column, country, answers 0 to 3.
struct TableRow {
    int row;
    int rightColumn;
    QStringList texts;  // country, then the four answers in column order
};

QList<TableRow> ReadTable() {
    QFile file(QStringLiteral(QUIZ_BANK_TSV));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) qFatal("cannot read %s", QUIZ_BANK_TSV);
    QList<TableRow> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).chopped(1);
        if (line.startsWith(u'#')) continue;
        const QStringList cells = line.split(u'\t');
        if (cells.size() != 7) qFatal("bad line in the bank table: %s", qPrintable(line));
        rows.append({cells[0].toInt(), cells[1].toInt(), cells.mid(2)});
    }
    return rows;
}

QStringList EngineTexts(Row row) {
    QStringList texts{Text(QuestionBank::Country(row))};
    for (int k = 0; k < QuestionBank::AnswerCount; ++k) texts << Text(QuestionBank::Answer(row, k));
    return texts;
}

}  // namespace

class QuestionBankTest : public QObject {
    Q_OBJECT

private slots:
    void tableIsWhole();
    void rowMatchesTable_data();
    void rowMatchesTable();
    void namedRows_data();
    void namedRows();
    void mendedRows_data();
    void mendedRows();
    void countriesAreDistinct();
    void answersOfARowAreDistinct();
    void textsAreCleanAndWithinBounds_data();
    void textsAreCleanAndWithinBounds();
    void readOutsideTheBankStops_data();
    void readOutsideTheBankStops();
};

// Guards the transcription itself: a lost or doubled line would hide a row from the comparison.
void QuestionBankTest::tableIsWhole() {
    const QList<TableRow> rows = ReadTable();
    QCOMPARE(rows.size(), int(QuestionBank::RowCount));
    for (int r = 0; r < rows.size(); ++r) QCOMPARE(rows[r].row, r);
}

void QuestionBankTest::rowMatchesTable_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rightColumn");
    QTest::addColumn<QStringList>("texts");
    for (const TableRow& r : ReadTable())
        QTest::addRow("row %d %s", r.row, qPrintable(r.texts[0])) << r.row << r.rightColumn << r.texts;
}

void QuestionBankTest::rowMatchesTable() {
    QFETCH(int, row);
    QFETCH(int, rightColumn);
    QFETCH(QStringList, texts);
    QCOMPARE(EngineTexts(static_cast<Row>(row)), texts);
    QCOMPARE(QuestionBank::RightColumn(static_cast<Row>(row)), rightColumn);
}

// The rows the quiz is known by: band edges and countries that are their own capital.
void QuestionBankTest::namedRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("rightColumn");
    QTest::addColumn<QString>("rightAnswer");
    QTest::newRow("row 0 opens band 0") << 0 << "Columbia" << 0 << "Bogota";
    QTest::newRow("row 40 is still band 0") << 40 << "Venuzuela" << 0 << "Caracas";
    QTest::newRow("row 41 already band 1") << 41 << "Uruguay" << 1 << "Montevideo";
    QTest::newRow("row 80 is still band 1") << 80 << "Argentina" << 1 << "Buenos Aires";
    QTest::newRow("row 81 already band 2") << 81 << "Paraguay" << 2 << "Asuncion";
    QTest::newRow("row 120 is still band 2") << 120 << "Peru" << 2 << "Lima";
    QTest::newRow("row 121 already band 3") << 121 << "Bolivia" << 3 << "La Paz";
    QTest::newRow("row 160 in band 3") << 160 << "South Korea" << 3 << "Seoul";
    QTest::newRow("Djibouti is its own capital") << 30 << "Djibouti" << 0 << "Djibouti";
    QTest::newRow("Singapore is its own capital") << 46 << "Singapore" << 1 << "Singapore";
    QTest::newRow("Luxembourg is its own capital") << 143 << "Luxembourg" << 3 << "Luxembourg";
}

void QuestionBankTest::namedRows() {
    QFETCH(int, row);
    QFETCH(QString, country);
    QFETCH(int, rightColumn);
    QFETCH(QString, rightAnswer);
    const auto r = static_cast<Row>(row);
    QCOMPARE(Text(QuestionBank::Country(r)), country);
    QCOMPARE(QuestionBank::RightColumn(r), rightColumn);
    QCOMPARE(Text(QuestionBank::Answer(r, rightColumn)), rightAnswer);
}

// The rows whose facts were out of date (src/quiz/BANK.md): today's name and today's capital
// in the band's column, and none of the names that would make a right answer wrong or ask
// about a country no map shows. The transcription holds the same texts; this table says why.
void QuestionBankTest::mendedRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("capital");
    QTest::addColumn<QStringList>("forbidden");  // no text of the row may be one of these
    QTest::newRow("North Macedonia, once Macedonia") << 20 << "North Macedonia" << "Skopje"
                                                     << QStringList{"Macedonia"};
    QTest::newRow("Nigeria: Abuja, Lagos a decoy") << 32 << "Nigeria" << "Abuja" << QStringList{};
    QTest::newRow("Burundi: Gitega, Bujumbura a decoy") << 68 << "Burundi" << "Gitega" << QStringList{};
    QTest::newRow("Eswatini, once Swaziland") << 105 << "Eswatini" << "Mbabane"
                                              << QStringList{"Swaziland"};
    QTest::newRow("Tanzania: Dodoma, Dar es Salaam a decoy") << 108 << "Tanzania" << "Dodoma"
                                                             << QStringList{};
    QTest::newRow("Congo: Brazzaville, not the other Congo's capital")
        << 110 << "Congo" << "Brazzaville" << QStringList{"Kinshasa"};
    QTest::newRow("Greenland: Nuuk without its Danish name") << 119 << "Greenland" << "Nuuk"
                                                             << QStringList{"Godthab", "Godthaab"};
    QTest::newRow("Myanmar: Naypyidaw without the town beside it")
        << 127 << "Myanmar" << "Naypyidaw" << QStringList{"Pyinmana"};
    QTest::newRow("Kazakstan: Astana under none of its other names")
        << 130 << "Kazakstan" << "Astana" << QStringList{"Akmola", "Tselinograd", "Nur Sultan", "Nur-Sultan"};
    QTest::newRow("Serbia, once Yugoslavia") << 141 << "Serbia" << "Belgrade" << QStringList{"Yugoslavia"};
    QTest::newRow("DR Congo, once Zaire") << 147 << "DR Congo" << "Kinshasa" << QStringList{"Zaire"};
}

void QuestionBankTest::mendedRows() {
    QFETCH(int, row);
    QFETCH(QString, country);
    QFETCH(QString, capital);
    QFETCH(QStringList, forbidden);
    const auto r = static_cast<Row>(row);
    const QStringList texts = EngineTexts(r);
    QCOMPARE(texts[0], country);
    QCOMPARE(texts[1 + QuestionBank::RightColumn(r)], capital);
    for (const QString& name : forbidden)
        QVERIFY2(!texts.contains(name), qPrintable(QStringLiteral("%1 in %2").arg(name, texts.join(u'|'))));
}

void QuestionBankTest::countriesAreDistinct() {
    QSet<QString> countries;
    for (Row r = 0; r < QuestionBank::RowCount; ++r) countries.insert(Text(QuestionBank::Country(r)));
    QCOMPARE(countries.size(), int(QuestionBank::RowCount));
}

void QuestionBankTest::answersOfARowAreDistinct() {
    for (Row r = 0; r < QuestionBank::RowCount; ++r) {
        const QStringList answers = EngineTexts(r).mid(1);
        QVERIFY2(QSet<QString>(answers.begin(), answers.end()).size() == QuestionBank::AnswerCount,
                 qPrintable(QStringLiteral("row %1: %2").arg(r).arg(answers.join(u'|'))));
    }
}

void QuestionBankTest::textsAreCleanAndWithinBounds_data() {
    QTest::addColumn<int>("column");  // -1 the country, 0 to 3 the answers
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::newRow("countries: Iraq to Central African Republic") << -1 << 4 << 24;
    QTest::newRow("answer column 0") << 0 << 3 << 16;
    QTest::newRow("answer column 1") << 1 << 3 << 16;
    QTest::newRow("answer column 2") << 2 << 3 << 16;
    QTest::newRow("answer column 3") << 3 << 3 << 16;
}

void QuestionBankTest::textsAreCleanAndWithinBounds() {
    QFETCH(int, column);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    // Letters, hyphens and apostrophes, blanks only between words: none at either end.
    static const QRegularExpression clean(QStringLiteral("^[A-Za-z'-]+( +[A-Za-z'-]+)*$"));
    for (Row r = 0; r < QuestionBank::RowCount; ++r) {
        const QString text = Text(column < 0 ? QuestionBank::Country(r) : QuestionBank::Answer(r, column));
        const QString where = QStringLiteral("row %1: \"%2\"").arg(r).arg(text);
        QVERIFY2(clean.match(text).hasMatch(), qPrintable(where));
        QVERIFY2(text.size() >= shortest && text.size() <= longest, qPrintable(where));
    }
}

// A read outside the bank is a programming error: the program must stop, naming the row,
// instead of reading past the table. The row past the end is counted from the bank.
void QuestionBankTest::readOutsideTheBankStops_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("named");  // what stderr must name
    const QString country = QStringLiteral("Country"), answer = QStringLiteral("Answer"),
                  band = QStringLiteral("RightColumn"), rule = QStringLiteral("the answer check");
    const int past = QuestionBank::RowCount;
    const QString pastName = QStringLiteral("row %1").arg(past);
    QTest::newRow("country of row -1") << country << -1 << 0 << "row -1";
    QTest::addRow("country of row %d, one past the end", past) << country << past << 0 << pastName;
    QTest::newRow("country of row 32767") << country << 32767 << 0 << "row 32767";
    QTest::newRow("country of row -32768") << country << -32768 << 0 << "row -32768";
    QTest::addRow("answer of row %d", past) << answer << past << 0 << pastName;
    QTest::newRow("answer of row -1") << answer << -1 << 3 << "row -1";
    QTest::newRow("answer column 4 of a good row") << answer << 0 << 4 << "column 4";
    QTest::newRow("answer column -1 of a good row") << answer << past - 1 << -1 << "column -1";
    QTest::addRow("band of row %d", past) << band << past << 0 << pastName;
    QTest::newRow("band of row -32768") << band << -32768 << 0 << "row -32768";
    QTest::addRow("an answer to row %d reaches the check", past) << rule << past << 0 << pastName;
    QTest::newRow("an answer to row -1 reaches the check") << rule << -1 << 0 << "row -1";
}

void QuestionBankTest::readOutsideTheBankStops() {
    QFETCH(QString, read);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, named);
    const auto r = static_cast<Row>(row);
    const test_support::ChildEnd end = test_support::RunInChild([&] {
        if (read == QLatin1String("Country")) {
            QuestionBank::Country(r);
        } else if (read == QLatin1String("Answer")) {
            QuestionBank::Answer(r, column);
        } else if (read == QLatin1String("RightColumn")) {
            QuestionBank::RightColumn(r);
        } else {
            quiz::RuleOfPlay game;
            game.Handle(quiz::GameStart{});
            game.Handle(quiz::Answer{0, r, true});
        }
    });
    const QString err = QString::fromStdString(end.stderrText);
    QVERIFY2(end.aborted, qPrintable(QStringLiteral("the child ended by %1, stderr: %2")
                                         .arg(QString::fromStdString(end.how), err)));
    // "row 16" must not pass for "row 161".
    const QRegularExpression naming(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(named)));
    QVERIFY2(naming.match(err).hasMatch(), qPrintable(QStringLiteral("stderr: ") + err));
}

QTEST_APPLESS_MAIN(QuestionBankTest)
#include "question_bank_test.moc"
