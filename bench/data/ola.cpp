// kelm-bench-ola: the floor of the desktop start-up, a hello-world Qt window. It leaves as
// soon as the window is shown, as kelm-bench-janelas leaves when the log-in window is.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace
{

class SaiAoMostrar : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            QTimer::singleShot(0, [] {
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SaiAoMostrar sai;
    app.installEventFilter(&sai);
    QLabel janela(QStringLiteral("Olá, mundo"));
    janela.show();
    return QApplication::exec();
}
