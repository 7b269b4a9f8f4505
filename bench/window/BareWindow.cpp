// The yardstick for the program's cold start: a bare Qt window of the same
// shape (a one-column table of 56 rows, a text view, labels, at 900 × 620)
// that, once shown, says the program's first line through speech-dispatcher.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <libspeechd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vantora. Main menu"));
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    for (const char* text : {"Vantora", "Main", "Main menu"}) column->addWidget(new QLabel(QString::fromUtf8(text)));
    auto* table = new QTableWidget(56, 1);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    for (int row = 0; row < 56; ++row) table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Row %1").arg(row + 1)));
    column->addWidget(table);
    column->addWidget(new QTextEdit);
    for (const char* text : {"Up/Down move", "Music 35%   Sound 70%", "1 of 8"}) column->addWidget(new QLabel(QString::fromUtf8(text)));
    window.setCentralWidget(root);
    window.resize(900, 620);
    window.show();
    table->setFocus();
    SPDConnection* connection = nullptr;
    QTimer::singleShot(0, [&connection] {
        connection = spd_open("bare_window", "main", nullptr, SPD_MODE_THREADED);
        if (connection) spd_say(connection, SPD_MESSAGE, "Vantora. Main menu. Browse by region. 1 of 8.");
    });
    const int status = QApplication::exec();
    if (connection) spd_close(connection);
    return status;
}
