// The question draw: u -> row with chosen values, the guard against a source that leaves
// [0, 1), and the production source over many picks.
#include "quiz/pick_question.h"
#include "support/child_death.h"

#include <QTest>

#include <array>
#include <cmath>
#include <limits>

using quiz::PickQuestion;
using quiz::QuestionBank;

class PickQuestionTest : public QObject {
    Q_OBJECT

private slots:
    void rowIsTheWholePartOfUTimesRowCount_data();
    void rowIsTheWholePartOfUTimesRowCount();
    void valueOutsideTheUnitIntervalStops_data();
    void valueOutsideTheUnitIntervalStops();
    void clockSeededSourceCoversEveryRowEvenly();
};

// Rows counted from the bank, so a question added or taken away changes no row here.
void PickQuestionTest::rowIsTheWholePartOfUTimesRowCount_data() {
    QTest::addColumn<double>("u");
    QTest::addColumn<int>("row");
    constexpr double rows = QuestionBank::RowCount;
    constexpr int last = QuestionBank::RowCount - 1;
    const double belowOne = std::nextafter(1.0, 0.0);
    const float floatBelowOne = std::nextafter(1.0f, 0.0f);
    QTest::newRow("u 0 gives row 0, Columbia") << 0.0 << 0;
    QTest::newRow("u of 0.97 rows is floored, not rounded up") << 0.97 / rows << 0;
    for (int edge : {40, 41, 80, 81, 120, 121})
        QTest::addRow("band edge: middle of row %d", edge) << (edge + 0.5) / rows << edge;
    QTest::addRow("u at the start of the last row gives row %d", last) << last / rows << last;
    QTest::addRow("u in the middle of the last row gives row %d", last) << (last + 0.5) / rows << last;
    QTest::addRow("largest double below 1 stays in row %d", last) << belowOne << last;
    QTest::addRow("largest float below 1 stays in row %d", last) << double(floatBelowOne) << last;
}

void PickQuestionTest::rowIsTheWholePartOfUTimesRowCount() {
    QFETCH(double, u);
    QFETCH(int, row);
    int calls = 0;
    const quiz::Row picked = PickQuestion([&] {
        ++calls;
        return u;
    });
    QCOMPARE(int(picked), row);
    QCOMPARE(calls, 1);  // one value per pick: no redraws that would bend the odds
}

// A broken source must not turn into a row past the last or a negative row.
void PickQuestionTest::valueOutsideTheUnitIntervalStops_data() {
    QTest::addColumn<double>("u");
    QTest::newRow("u exactly 1") << 1.0;
    QTest::newRow("u just below 0") << -std::numeric_limits<double>::denorm_min();
    QTest::newRow("u not a number") << std::numeric_limits<double>::quiet_NaN();
}

void PickQuestionTest::valueOutsideTheUnitIntervalStops() {
    QFETCH(double, u);
    const test_support::ChildEnd end = test_support::RunInChild([u] { PickQuestion([u] { return u; }); });
    QVERIFY2(end.aborted, qPrintable(QStringLiteral("the child ended by %1, stderr: %2")
                                         .arg(QString::fromStdString(end.how),
                                              QString::fromStdString(end.stderrText))));
}

// 100,000 picks through the production source. Every row is expected some 600 times, so a
// row never seen would mean a row the draw cannot reach. The chi-square statistic over the
// rows has one degree of freedom fewer than there are rows (160 for 161 rows); a fair draw
// lies more than 5.6 standard deviations above its mean (260 for 161 rows) with probability
// about 1e-6, while a clock that does not advance between picks, or a biased scaling, lands
// far above it.
void PickQuestionTest::clockSeededSourceCoversEveryRowEvenly() {
    constexpr int kPicks = 100'000;
    constexpr double kFreedom = QuestionBank::RowCount - 1;
    const double kChiSquareBound = std::round(kFreedom + 5.6 * std::sqrt(2 * kFreedom));
    std::array<int, QuestionBank::RowCount> counts{};
    int outside = 0;
    double lowest = 1, highest = 0;
    const quiz::UniformSource recorded = [&] {
        const double u = quiz::ClockSeededUniform();
        if (!(u >= 0 && u < 1)) {
            ++outside;
            return 0.0;
        }
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        return u;
    };
    for (int i = 0; i < kPicks; ++i) {
        const quiz::Row row = PickQuestion(recorded);
        QVERIFY(row >= 0 && row < QuestionBank::RowCount);
        ++counts[static_cast<std::size_t>(row)];
    }
    QCOMPARE(outside, 0);

    const double expected = double(kPicks) / QuestionBank::RowCount;
    double chiSquare = 0;
    for (std::size_t r = 0; r < counts.size(); ++r) {
        QVERIFY2(counts[r] > 0, qPrintable(QStringLiteral("row %1 never drawn").arg(r)));
        chiSquare += (counts[r] - expected) * (counts[r] - expected) / expected;
    }
    qInfo("u from %.6f to %.6f; chi-square %.1f over %d rows (bound %.0f)", lowest, highest,
          chiSquare, int(QuestionBank::RowCount), kChiSquareBound);
    QVERIFY2(chiSquare < kChiSquareBound, qPrintable(QStringLiteral("chi-square %1").arg(chiSquare)));
}

QTEST_APPLESS_MAIN(PickQuestionTest)
#include "pick_question_test.moc"
