// The yardstick for what a screen reader says as the game moves on (floor-focus): a window
// with two plain push buttons, Home and Next; Tab moves the focus from one to the other, the
// least a program can do to have a reader say something.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor focus"));
    window.resize(320, 120);
    auto* home = new QPushButton(QStringLiteral("Home"), &window);
    home->setGeometry(20, 40, 120, 40);
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    next->setGeometry(180, 40, 120, 40);
    window.show();
    home->setFocus();
    return app.exec();
}
