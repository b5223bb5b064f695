// kelm-bench-pdf-floor: the floor of a report's PDF, a bare QPdfWriter loop that draws the
// given number of text lines, 60 to an A4 page.
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("Uso: kelm-bench-pdf-floor LINHAS ARQUIVO.pdf\n", stderr);
        return 2;
    }
    const int lines = QString::fromLocal8Bit(argv[1]).toInt();
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    constexpr int perPage = 60;
    const int step = writer.height() / (perPage + 2);
    for (int i = 0; i < lines; ++i) {
        if (i > 0 && i % perPage == 0)
            writer.newPage();
        painter.drawText(0, step * (i % perPage + 1),
                         QStringLiteral("%1  JOSÉ DA SILVA OLIVEIRA  123.456.789-09  R$ 1.234,56  R$ 135,80")
                             .arg(i + 1, 7));
    }
    return 0;
}
