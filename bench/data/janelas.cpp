// kelm-bench-janelas: the desktop's windows on a generated archive, each beside its floor.
//
//   kelm-bench-janelas inicio PASTA        start-up as the desktop does it, until the log-in
//                                          window is shown (floor: kelm-bench-ola)
//   kelm-bench-janelas pessoal PASTA       the personnel window with everybody in its list
//   kelm-bench-janelas pessoal-piso PASTA  floor: a bare QTableView over the list's columns,
//                                          every row fetched
//
// The two personnel modes print "segundos=S cpu=C memoria_mb=M": the time from creating the
// window to its being shown (wall and processor), and how much the resident memory grew meanwhile.
#include "common/kelmerror.h"
#include "db/database.h"
#include "hr/hrdirectory.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "session/accesspolicy.h"
#include "session/datafolder.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmlogin.h"
#include "shell/ui/kelmapplication.h"
#include "shell/ui/tfrmprincipal.h"
#include "widgets/widgetinteraction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

using namespace kelm;

namespace
{

// Resident memory in MB, as the kernel counts it.
double residente()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toDouble() * 4096 / (1024 * 1024) : 0;
}

void sair()
{
    std::fflush(stdout);
    std::_Exit(0);
}

// Leaves as soon as the log-in window is shown.
class SaiNoLogin : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TfrmLogin *>(watched))
            QTimer::singleShot(0, &sair);
        return false;
    }
};

// As the desktop's main() does it, without the first-use and password dialogs.
int inicio(const QString &pasta)
{
    SaiNoLogin sai;
    qApp->installEventFilter(&sai);
    TfrmPrincipal janela(pasta);
    const DatabaseLocation local = resolveDatabaseLocation(pasta, {});
    janela.attachDatabase(std::make_unique<TdmPrincipal>(Database::open(local)));
    janela.showMaximized();
    return QApplication::exec();
}

// Processor time of this process: on a loaded machine the wall time also counts the waits.
double processador()
{
    timespec agora{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &agora);
    return double(agora.tv_sec) + double(agora.tv_nsec) / 1e9;
}

template <typename Criar> void medir(Criar criar)
{
    const double antes = residente();
    const double cpuAntes = processador();
    QElapsedTimer relogio;
    relogio.start();
    auto janela = criar();
    janela->show();
    QCoreApplication::processEvents();
    const double segundos = double(relogio.nsecsElapsed()) / 1e9;
    std::printf("segundos=%.3f cpu=%.3f memoria_mb=%.1f\n", segundos, processador() - cpuAntes,
                residente() - antes);
}

int pessoal(const QString &pasta, bool piso)
{
    TdmPrincipal dm(Database::open(resolveDatabaseLocation(pasta, {})));
    dm.iniciarSessao(QStringLiteral("administrador"), NivelAdministrador);
    if (piso) {
        medir([&] {
            auto tabela = std::make_unique<QTableView>();
            auto *modelo = new QSqlQueryModel(tabela.get());
            modelo->setQuery(QStringLiteral("SELECT nome_cadpessoal, cpf_cadpessoal, cod_tipocadastro, "
                                            "matric_cadpessoal FROM tbl_cadpessoal ORDER BY nome_cadpessoal"),
                             dm.connection());
            while (modelo->canFetchMore())
                modelo->fetchMore();
            tabela->setModel(modelo);
            tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            tabela->resize(900, 640);
            return tabela;
        });
        sair();
    }
    LocalHrDirectory rh(dm.connection());
    WidgetInteraction ui(nullptr);
    medir([&] { return std::make_unique<TfrmCadPessoal>(dm, rh, ui); });
    sair();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    KelmApplication app(argc, argv);
    const QStringList argumentos = QApplication::arguments();
    if (argumentos.size() != 3) {
        std::fputs("Uso: kelm-bench-janelas inicio|pessoal|pessoal-piso PASTA\n", stderr);
        return 2;
    }
    const QString modo = argumentos.at(1);
    const QString pasta = QDir(argumentos.at(2)).absolutePath();
    try {
        if (modo == QStringLiteral("inicio"))
            return inicio(pasta);
        if (modo == QStringLiteral("pessoal") || modo == QStringLiteral("pessoal-piso"))
            return pessoal(pasta, modo == QStringLiteral("pessoal-piso"));
    } catch (const KelmError &erro) {
        std::fprintf(stderr, "%s\n", erro.message().toUtf8().constData());
        return 1;
    }
    std::fputs("Uso: kelm-bench-janelas inicio|pessoal|pessoal-piso PASTA\n", stderr);
    return 2;
}
