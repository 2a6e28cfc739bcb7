#include "language/language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>
#include <optional>

namespace language {
namespace {

using quiz::QuestionBank;

// The bank's names in one language, row by row.
struct BankNames {
    std::array<QString, QuestionBank::RowCount> countryInQuestion;
    std::array<std::array<QString, QuestionBank::AnswerCount>, QuestionBank::RowCount> cities;
};

QString chosen = QStringLiteral("en");
// Empty in English, whose names are the bank's own.
std::optional<BankNames> names;
// The phrases' translator, none in English.
QTranslator* translator = nullptr;

// The lines of a bank file that are not comments, each cut at its tabs; the fault when it
// cannot be read.
std::optional<QList<QStringList>> ReadTable(const QString& path, QString* fault) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *fault = QStringLiteral("%1 is missing").arg(path);
        return std::nullopt;
    }
    QList<QStringList> lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        lines << line.split(u'\t');
    }
    return lines;
}

// Reads a language's names: every row's country and every city, or the first fault found.
std::optional<BankNames> ReadBank(const QString& code, const QString& folder, QString* fault) {
    const QString countriesPath = QStringLiteral("%1/countries_%2.tsv").arg(folder, code);
    const QString citiesPath = QStringLiteral("%1/cities_%2.tsv").arg(folder, code);
    const auto countries = ReadTable(countriesPath, fault);
    if (!countries) return std::nullopt;
    const auto cities = ReadTable(citiesPath, fault);
    if (!cities) return std::nullopt;

    BankNames bank;
    const auto faultAt = [fault](const QString& path, const QStringList& line, const char* what) {
        *fault = QStringLiteral("%1: %2 in the line \"%3\"")
                     .arg(path, QLatin1String(what), line.join(QStringLiteral("\\t")));
        return std::nullopt;
    };
    const auto rowOf = [](const QString& text) {
        bool number = false;
        const int row = text.toInt(&number);
        return number && row >= 0 && row < QuestionBank::RowCount ? row : -1;
    };
    for (const QStringList& line : *countries) {
        // row, ISO code, the country's name, the form the question takes
        if (line.size() != 4) return faultAt(countriesPath, line, "not four fields");
        const int row = rowOf(line[0]);
        if (row < 0) return faultAt(countriesPath, line, "no row of the bank");
        if (line[2].isEmpty() || line[3].isEmpty()) return faultAt(countriesPath, line, "a name missing");
        if (!bank.countryInQuestion[static_cast<std::size_t>(row)].isEmpty())
            return faultAt(countriesPath, line, "a row given twice");
        bank.countryInQuestion[static_cast<std::size_t>(row)] = line[3];
    }
    for (const QStringList& line : *cities) {
        // row, column, the bank's English, the city in the language, why it differs (or empty)
        if (line.size() != 5) return faultAt(citiesPath, line, "not five fields");
        const int row = rowOf(line[0]);
        bool number = false;
        const int column = line[1].toInt(&number);
        if (row < 0 || !number || column < 0 || column >= QuestionBank::AnswerCount)
            return faultAt(citiesPath, line, "no row and column of the bank");
        if (line[2] != QString::fromLatin1(QuestionBank::Answer(static_cast<quiz::Row>(row), column)))
            return faultAt(citiesPath, line, "not the bank's English city");
        if (line[3].isEmpty()) return faultAt(citiesPath, line, "a name missing");
        QString& city = bank.cities[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        if (!city.isEmpty()) return faultAt(citiesPath, line, "a city given twice");
        city = line[3];
    }
    for (quiz::Row row = 0; row < QuestionBank::RowCount; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (bank.countryInQuestion[r].isEmpty()) {
            *fault = QStringLiteral("%1 has no row %2").arg(countriesPath).arg(row);
            return std::nullopt;
        }
        for (int k = 0; k < QuestionBank::AnswerCount; ++k)
            if (bank.cities[r][static_cast<std::size_t>(k)].isEmpty()) {
                *fault = QStringLiteral("%1 has no row %2 column %3").arg(citiesPath).arg(row).arg(k);
                return std::nullopt;
            }
    }
    return bank;
}

}  // namespace

QStringList Available() {
    return {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
            QStringLiteral("it"), QStringLiteral("pt_BR"), QStringLiteral("pl")};
}

QString Match(const QString& name) {
    // "pt-BR", "pt_BR.UTF-8", "fr_CA@euro": the language, and the country when there is one.
    QString locale = name.section(u'.', 0, 0).section(u'@', 0, 0);
    // "C", "POSIX", "C.UTF-8": the locale of no language, whose messages are English.
    if (locale == QLatin1String("C") || locale == QLatin1String("POSIX")) return QStringLiteral("en");
    locale.replace(u'-', u'_');
    const QString language = locale.section(u'_', 0, 0).toLower();
    // Portugal's Portuguese is close enough to Brazil's for a child to read.
    if (language == QLatin1String("pt")) return QStringLiteral("pt_BR");
    return Available().contains(language) ? language : QString();
}

QString Pick(const QString& requested) {
    if (!requested.isEmpty()) {
        const QString match = Match(requested);
        return match.isEmpty() ? QStringLiteral("en") : match;
    }
    for (const QString& name : QLocale().uiLanguages()) {
        const QString match = Match(name);
        if (!match.isEmpty()) return match;
    }
    return QStringLiteral("en");
}

QString Choose(const QString& requested) {
    const QString code = Pick(requested);
    // Once in the program; the tests choose one language after another.
    chosen = QStringLiteral("en");
    names.reset();
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (code == QLatin1String("en")) return {};

    QString fault;
    std::optional<BankNames> bank = ReadBank(code, QStringLiteral(":/bank"), &fault);
    if (!bank) return fault;
    auto phrases = std::make_unique<QTranslator>();
    if (!phrases->load(QStringLiteral(":/i18n/globetrek_%1.qm").arg(code)))
        return QStringLiteral("the program holds no phrases in %1").arg(code);
    translator = phrases.release();
    QCoreApplication::installTranslator(translator);
    names = std::move(bank);
    chosen = code;
    return {};
}

QString Code() { return chosen; }

QString CountryInQuestion(quiz::Row row) {
    if (!names) return QString::fromLatin1(QuestionBank::Country(row));
    QuestionBank::Country(row);  // checks the row
    return names->countryInQuestion[static_cast<std::size_t>(row)];
}

QString City(quiz::Row row, int column) {
    const QString english = QString::fromLatin1(QuestionBank::Answer(row, column));  // checks both
    if (!names) return english;
    return names->cities[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

QString BankFaults(const QString& code, const QString& folder) {
    if (code == QLatin1String("en")) return {};
    QString fault;
    ReadBank(code, folder, &fault);
    return fault;
}

}  // namespace language
