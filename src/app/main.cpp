#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Orvane");
    window.resize(1138, 761);
    window.show();
    return app.exec();
}
