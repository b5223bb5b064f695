// The IR exemption of each register type: a setting that starts from the system's rule, so an
// upgraded database calculates as before, and that, turned off, makes the calculation withhold.
#include "calculo/calculofolha.h"
#include "calculo/isencaoirtipo.h"
#include "calculofixture.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "db/database.h"
#include "db/upgrade.h"
#include "session/login.h"

#include <algorithm>

using namespace kelm;
using namespace kelm::calculo;
using namespace kelm::test;

namespace
{
const QString Cpf = QStringLiteral("11111111111");
} // namespace

class TestIsencaoIrTipo : public QObject, CalculoFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { abrir(); }
    void cleanup() { fechar(); }

    // The first tables (INSS from 2006: ceiling 2.801,56, 11 %; IR from 2007: 27,5 % − 525,19
    // from 2.625,13; no simplified discount), a gross of 3.000,00 and no dependants:
    //   INSS = 2.801,56 × 11 % = 308,1716 → 308,17 for every type below (all bear INSS);
    //   IR, when withheld: base 3.000,00 − 308,17 = 2.691,83; × 27,5 % = 740,253 → 740,25;
    //   − 525,19 = 215,06.
    void calculoSegueAIsencao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("isento"); // -1: as the upgrade left it
        QTest::addColumn<Money>("ir");
        QTest::newRow("área da saúde, como sempre: isento")
            << TipoCadastro::ResidenteAreaSaude << -1 << Money();
        QTest::newRow("área da saúde, isenção desligada")
            << TipoCadastro::ResidenteAreaSaude << 0 << reais("215,06");
        QTest::newRow("médico, como sempre: isento") << TipoCadastro::ResidenteMedico << -1 << Money();
        QTest::newRow("autônomo, como sempre: tributado") << TipoCadastro::Autonomo << -1 << reais("215,06");
        QTest::newRow("autônomo marcado isento") << TipoCadastro::Autonomo << 1 << Money();
    }
    void calculoSegueAIsencao()
    {
        QFETCH(QString, tipo);
        QFETCH(int, isento);
        QFETCH(Money, ir);
        pessoa(Cpf, QStringLiteral("ANA"), tipo);
        item(m_folha, Cpf, tipo, reais("3000"));
        if (isento >= 0)
            gravaIsencaoIr(*m_dm, tipo, isento == 1);
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(m_folha));
        QCOMPARE(valor(Cpf, QStringLiteral("descinss_itemfolha")), reais("308,17"));
        QCOMPARE(valor(Cpf, QStringLiteral("descir_itemfolha")), ir);
        // net = 3.000,00 − 308,17 − IR
        QCOMPARE(valor(Cpf, QStringLiteral("salliq_itemfolha")), reais("2691,83") - ir);
    }

    // An old file upgraded: every type with a rule stores the rule's exemption; a value the
    // administrator changed survives the next upgrade.
    void atualizacaoParteDaRegraEGuardaAAlteracao()
    {
        fechar();
        m_folder = std::make_unique<TempDataFolder>();
        writeOldShapeDatabase(m_folder->databaseFile());
        m_dm = std::make_unique<TdmPrincipal>(Database::open(m_folder->location()));
        upgradeDatabase(db());
        SqlQuery q(db(), QStringLiteral("SELECT cod_tipocadastro, isentoIr FROM tbl_tipocadastro"));
        q.exec();
        int comRegra = 0;
        while (q.next()) {
            const auto regra = retencoesPadraoDoTipo(q.value(0).toString());
            if (!regra)
                continue;
            ++comRegra;
            QVERIFY2(!q.value(1).isNull(), qPrintable(regra->tipo));
            QCOMPARE(q.value(1).toInt() != 0, !regra->ir);
        }
        q.finish();
        QVERIFY(comRegra >= 20);
        m_dm->iniciarSessao(QStringLiteral("ana"), NivelAdministrador);
        gravaIsencaoIr(*m_dm, TipoCadastro::ResidenteAreaSaude, false);
        upgradeDatabase(db());
        const QList<IsencaoIrTipo> tipos = isencoesIr(db());
        const auto saude = std::find_if(tipos.cbegin(), tipos.cend(), [](const IsencaoIrTipo &t) {
            return t.tipo == TipoCadastro::ResidenteAreaSaude;
        });
        QVERIFY(saude != tipos.cend());
        QCOMPARE(*saude, (IsencaoIrTipo{TipoCadastro::ResidenteAreaSaude, false, true}));
    }

    void alteracaoRegistradaNoHistorico()
    {
        const QStringList antes = auditRows(*m_dm);
        gravaIsencaoIr(*m_dm, TipoCadastro::ResidenteAreaSaude, false);
        // the same value again: nothing to write, nothing to record
        gravaIsencaoIr(*m_dm, TipoCadastro::ResidenteAreaSaude, false);
        QCOMPARE(auditRows(*m_dm), antes + QStringList{QStringLiteral(
                                               "ana | ALTERAÇÃO da isenção de IR do tipo de cadastro; Tipo: "
                                               "RESIDENTE DA ÁREA DA SAÚDE; Isento de IR: não;")});
    }

    void linhaDeComando()
    {
        storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
        const QStringList usuario{QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")};
        const CliRun altera =
            runKelmCli(m_folder->path(),
                       QStringList{QStringLiteral("isencao-ir"), TipoCadastro::ResidenteAreaSaude,
                                   QStringLiteral("--isento"), QStringLiteral("nao")} +
                           usuario,
                       QStringLiteral("segredo1"));
        QVERIFY2(altera.exitCode == 0, qPrintable(altera.err));
        QVERIFY(calculo::RegrasTipos(db()).regra(TipoCadastro::ResidenteAreaSaude)->ir);
        const CliRun lista = runKelmCli(m_folder->path(), QStringList{QStringLiteral("isencao-ir")} + usuario,
                                        QStringLiteral("segredo1"));
        QVERIFY2(lista.exitCode == 0, qPrintable(lista.err));
        QVERIFY2(lista.out.contains(
                     QStringLiteral("RESIDENTE DA ÁREA DA SAÚDE: isento de IR: não (alterado pelo setor)\n")),
                 qPrintable(lista.out));
        QVERIFY(lista.out.contains(QStringLiteral("RESIDENTE MÉDICO: isento de IR: sim\n")));
    }

    void recusas()
    {
        QVERIFY_THROWS_EXCEPTION(IsencaoIrErro, gravaIsencaoIr(*m_dm, QStringLiteral("Autônomo"), true));
        m_dm->iniciarSessao(QStringLiteral("rui"), NivelUsuario);
        QVERIFY_THROWS_EXCEPTION(IsencaoIrErro,
                                 gravaIsencaoIr(*m_dm, TipoCadastro::ResidenteAreaSaude, false));
        QVERIFY(std::ranges::all_of(isencoesIr(db()),
                                    [](const IsencaoIrTipo &t) { return t.isento == t.isentoPorPadrao; }));
    }
};

QTEST_GUILESS_MAIN(TestIsencaoIrTipo)
#include "tst_isencaoirtipo.moc"
