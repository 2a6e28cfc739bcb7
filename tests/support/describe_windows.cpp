// Prints the description of the windows (support/window_description.h) as JSON to the file
// named on the command line, for the tests that drive the built program from outside.
#include "support/window_description.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) qFatal("usage: describe_windows FILE.json");
    const QByteArray json = test_support::ToJson(test_support::DescribeWindows());
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(json) != json.size())
        qFatal("cannot write %s", argv[1]);
    return 0;
}
