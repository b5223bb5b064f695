#include "common/registertypes.h"

#include <QSet>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

class TstRegisterTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpGrid_data();
    void helpGrid();
    void helpGridShape();
    void guaranteedTypes();
    void namesFitTheColumn();
    void exactComparison();
};

void TstRegisterTypes::helpGrid_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("inss");
    QTest::addColumn<QString>("ir");

    const QList<std::array<QString, 3>> rows{
        {u"SERVIDOR (SEM INSS E COM IR)"_s, u"NÃO"_s, u"SIM"_s},
        {u"SERVIDOR (SEM INSS E SEM IR)"_s, u"NÃO"_s, u"NÃO"_s},
        {u"AUTÔNOMO"_s, u"SIM"_s, u"SIM"_s},
        {u"BOLSISTA - COM RETENÇÃO DO IR"_s, u"NÃO"_s, u"SIM"_s},
        {u"BOLSISTA - ISENTO DO IR"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA COTA CAP"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA AMPLA CAP"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA AMPLA GRADUAÇÃO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA COTA GRADUAÇÃO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA COTA PÓS-GRADUAÇÃO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA AMPLA PÓS-GRADUAÇÃO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"ESTAGIÁRIO"_s, u"NÃO"_s, u"SIM"_s},
        {u"RESIDENTE JURÍDICO"_s, u"SIM"_s, u"SIM"_s},
        {u"RESIDENTE MÉDICO"_s, u"SIM"_s, u"NÃO"_s},
        {u"RESIDENTE DA ÁREA DA SAÚDE"_s, u"SIM"_s, u"NÃO"_s},
        {u"RESIDENTE (COM LIMINAR DA JUSTIÇA)"_s, u"NÃO"_s, u"SIM"_s},
        {u"INTERNATO"_s, u"NÃO"_s, u"SIM"_s},
        {u"PENSIONISTA"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA GRADUAÇÃO AMPLA ZO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA GRADUAÇÃO COTA ZO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA PÓS AMPLA ZO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"BOLSISTA PÓS COTA ZO"_s, u"NÃO"_s, u"NÃO"_s},
        {u"JXN - DIÁRIAS"_s, u"NÃO"_s, u"NÃO"_s},
    };
    for (int i = 0; i < rows.size(); ++i)
        QTest::addRow("%d %s", i + 1, qPrintable(rows[i][0])) << i << rows[i][0] << rows[i][1] << rows[i][2];
}

void TstRegisterTypes::helpGrid()
{
    QFETCH(int, index);
    QFETCH(QString, tipo);
    QFETCH(QString, inss);
    QFETCH(QString, ir);

    const auto rows = linhasAjudaTipoCadastro();
    QVERIFY(index < rows.size());
    QCOMPARE(rows[index].tipo, tipo);
    QCOMPARE(textoSimNao(rows[index].inss), inss);
    QCOMPARE(textoSimNao(rows[index].ir), ir);
}

void TstRegisterTypes::helpGridShape()
{
    const auto rows = linhasAjudaTipoCadastro();
    QCOMPARE(rows.size(), 23);
    // Last although the database lists types by name.
    QCOMPARE(rows.last().tipo, u"JXN - DIÁRIAS"_s);

    QCOMPARE(AjudaTipoCadastro::Titulo, u"OCORRÊNCIA DE RETENÇÃO DO INSS e IR"_s);
    QCOMPARE(AjudaTipoCadastro::Legenda, u"Ajuda - Tipo de Cadastro"_s);
    QCOMPARE(AjudaTipoCadastro::CabecalhoTipo, u"TIPO DE CADASTRO"_s);
    QCOMPARE(AjudaTipoCadastro::CabecalhoInss, u"INSS"_s);
    QCOMPARE(AjudaTipoCadastro::CabecalhoIr, u"IR"_s);
    QCOMPARE(AjudaTipoCadastro::LargurasColunas, (std::array<int, 3>{400, 100, 100}));
}

void TstRegisterTypes::guaranteedTypes()
{
    const QStringList guaranteed = tiposCadastroGarantidos();
    const QSet<QString> unique(guaranteed.cbegin(), guaranteed.cend());
    QCOMPARE(unique.size(), guaranteed.size());
    QCOMPARE(guaranteed.size(), 25);

    // Everything the help grid names, plus the two types it leaves out.
    for (const auto &row : linhasAjudaTipoCadastro())
        QVERIFY2(unique.contains(row.tipo), qPrintable(row.tipo));
    QVERIFY(unique.contains(u"SERVIDOR BOLSISTA - COM RETENÇÃO DO IR"_s));
    QVERIFY(unique.contains(u"SERVIDOR BOLSISTA - ISENTO DO IR"_s));

    // Names the upgrade renames away never come back.
    for (const QString &old :
         {TipoCadastro::Servidor, TipoCadastro::ServidorAjudaDeCusto, TipoCadastro::Bolsista,
          TipoCadastro::ServidorBolsista, TipoCadastro::Residente})
        QVERIFY2(!unique.contains(old), qPrintable(old));
    QCOMPARE(TipoCadastro::ServidorAjudaDeCusto, u"SERVIDOR - AJUDA DE CUSTO"_s);
}

void TstRegisterTypes::namesFitTheColumn()
{
    // cod_tipocadastro is Latin-1 text of 50 characters.
    for (const QString &name : tiposCadastroGarantidos()) {
        QVERIFY2(name.size() <= 50, qPrintable(name));
        QVERIFY2(QString::fromLatin1(name.toLatin1()) == name, qPrintable(name));
    }
}

void TstRegisterTypes::exactComparison()
{
    QVERIFY(u"Autônomo"_s != TipoCadastro::Autonomo);
    QVERIFY(!tiposCadastroGarantidos().contains(u"Autônomo"_s));
    QCOMPARE(tiposRendimentoIsento(),
             (QStringList{u"BOLSISTA - ISENTO DO IR"_s, u"SERVIDOR BOLSISTA - ISENTO DO IR"_s,
                          u"SERVIDOR - AJUDA DE CUSTO"_s}));
}

QTEST_GUILESS_MAIN(TstRegisterTypes)
#include "tst_registertypes.moc"
