#include "benchdata.h"

#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "util/bankdigits.h"
#include "util/dates.h"
#include "util/identifiers.h"

#include <QDate>
#include <QStringList>
#include <numeric>
#include <random>

namespace kelm::bench
{

namespace
{

constexpr int PrimeiroAno = 2008;
constexpr int Anos = 4;
constexpr int Meses = Anos * 12;

const char16_t *const prenomes[] = {
    u"JOSÉ",    u"MARIA",   u"ANTÔNIO", u"ANA",     u"JOÃO",    u"FRANCISCA", u"CARLOS", u"ADRIANA",
    u"PAULO",   u"JULIANA", u"PEDRO",   u"MÁRCIA",  u"LUCAS",   u"FERNANDA",  u"LUIZ",   u"PATRÍCIA",
    u"MARCOS",  u"ALINE",   u"GABRIEL", u"SANDRA",  u"RAFAEL",  u"CAMILA",    u"DANIEL", u"AMANDA",
    u"MARCELO", u"BRUNA",   u"BRUNO",   u"JÉSSICA", u"EDUARDO", u"LETÍCIA",   u"FELIPE", u"JÚLIA",
};
const char16_t *const meios[] = {
    u"",          u"DA SILVA ", u"DOS SANTOS ", u"DE OLIVEIRA ", u"DE SOUZA ", u"RODRIGUES ",
    u"FERREIRA ", u"ALVES ",    u"PEREIRA ",    u"LIMA ",        u"GOMES ",    u"DA CONCEIÇÃO ",
    u"RIBEIRO ",  u"CARVALHO ", u"DE ARAÚJO ",  u"MARTINS ",
};
const char16_t *const sobrenomes[] = {
    u"SILVA",   u"SANTOS",    u"OLIVEIRA", u"SOUZA",   u"RODRIGUES", u"FERREIRA", u"ALVES",      u"PEREIRA",
    u"LIMA",    u"GOMES",     u"COSTA",    u"RIBEIRO", u"MARTINS",   u"CARVALHO", u"ALMEIDA",    u"LOPES",
    u"SOARES",  u"FERNANDES", u"VIEIRA",   u"BARBOSA", u"ROCHA",     u"DIAS",     u"NASCIMENTO", u"ANDRADE",
    u"MOREIRA", u"NUNES",     u"MARQUES",  u"MACHADO", u"MENDES",    u"FREITAS",  u"CARDOSO",    u"D'ÁVILA",
};

// A portable generator: std::mt19937 is fixed by the standard, the distributions are not.
class Sorteio
{
public:
    explicit Sorteio(quint32 seed)
        : m_engine(seed)
    {
    }
    quint32 ate(quint32 n) { return n == 0 ? 0 : m_engine() % n; }
    bool chance(int porMil) { return int(ate(1000)) < porMil; }
    QString digitos(int quantos)
    {
        QString texto;
        for (int i = 0; i < quantos; ++i)
            texto.append(QChar(u'0' + char16_t(ate(10))));
        return texto;
    }

private:
    std::mt19937 m_engine;
};

QString zeros(qint64 valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

QString cpfDe(qint64 n)
{
    const QString base = zeros(n % 1000000000, 9);
    return base + DigitosCPF(base);
}

QString pisDe(qint64 n)
{
    const QString base = zeros(1000000000 + n % 8999999999LL, 10);
    return base + DigitoPIS(base);
}

struct Conta {
    QString banco, agencia, conta, dac;
};

Conta contaDe(Sorteio &sorteio)
{
    static const struct {
        const char *banco;
        int digitosConta;
    } bancos[] = {{"001", 8}, {"237", 7}, {"341", 5}, {"033", 8}, {"104", 8}};
    const auto &banco = bancos[sorteio.ate(5)];
    Conta conta;
    conta.banco = QString::fromLatin1(banco.banco);
    conta.agencia = QString::number(1000 + sorteio.ate(8999));
    conta.conta = QString::number(1 + sorteio.ate(9)) + sorteio.digitos(banco.digitosConta - 1);
    conta.dac = DvContaEsperado(conta.banco, conta.agencia, conta.conta).value_or(QStringLiteral("0"));
    return conta;
}

struct Pessoa {
    QString cpf;
    QString tipo;
    Conta conta;
    QString formaPgto;
    qint64 bruto = 0; // Money::Scale units
    int dependentes = 0;
    bool pensao = false;
    bool recebeFora = false;
};

struct Folha {
    int codigo = 0;
    QDate mes;
    bool fechada = false;
    int itens = 0;
};

QStringList coluna(const QSqlDatabase &db, const QString &sql)
{
    SqlQuery query(db, sql);
    query.exec();
    QStringList valores;
    while (query.next())
        valores.append(query.value(0).toString());
    return valores;
}

int primoEntre(int n, Sorteio &sorteio)
{
    static const int primos[] = {7919, 104729, 15485863, 179424673, 982451653};
    for (int i = 0; i < 5; ++i) {
        const int p = primos[(sorteio.ate(5) + i) % 5];
        if (std::gcd(p, n) == 1)
            return p;
    }
    return 1;
}

} // namespace

BenchDataShape BenchDataShape::named(const QString &size)
{
    const QString nome = size.toUpper();
    if (nome == QStringLiteral("L"))
        return {20000, 240, 400000, 20101};
    if (nome == QStringLiteral("XL"))
        return {50000, 480, 1000000, 20101};
    return {2000, 48, 20000, 20101};
}

BenchDataSummary generateBenchData(const QSqlDatabase &db, const BenchDataShape &shape,
                                   const std::function<void(double)> &progress)
{
    Sorteio sorteio(shape.seed);
    const auto passo = [&](double feito) {
        if (progress)
            progress(feito);
    };
    Transaction tx(db);

    // Types the consolidator file knows, one person in seven exempt from income tax.
    const QStringList isentos = {TipoCadastro::BolsistaIsentoIr};
    const QStringList comuns = {TipoCadastro::Autonomo,         TipoCadastro::BolsistaComRetencaoIr,
                                TipoCadastro::BolsistaAmplaCap, TipoCadastro::BolsistaAmplaGraduacao,
                                TipoCadastro::BolsistaCotaCap,  TipoCadastro::Estagiario};
    const QStringList formas = coluna(db, QStringLiteral("SELECT cod_formapgto FROM tbl_formapgto "
                                                         "ORDER BY cod_formapgto"));

    SqlQuery pagador(db,
                     QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, cnpj_pagador, codbanco_pagador, "
                                    "agencia_pagador, conta_pagador, dac_pagador, nome_pagador, "
                                    "nomebanco_pagador, endemp_pagador, endnum_pagador, endcidade_pagador, "
                                    "endcep_pagador, uf_estado, ident_pagador) VALUES (:c, :cnpj, '001', "
                                    "'1234', '12345678', :dac, :nome, 'BANCO DO BRASIL', 'AV. PRESIDENTE "
                                    "VARGAS', '100', 'RIO DE JANEIRO', '20071000', 'RJ', :ident)"));
    for (int c = 1; c <= 3; ++c) {
        const QString base = zeros(42498600 + c, 8) + QStringLiteral("0001");
        pagador
            .bind({{QStringLiteral("c"), c},
                   {QStringLiteral("cnpj"), base + DigitosCNPJ(base)},
                   {QStringLiteral("dac"), DvContaBB(QStringLiteral("12345678"))},
                   {QStringLiteral("nome"), QStringLiteral("FUNDAÇÃO PAGADORA %1").arg(c)},
                   {QStringLiteral("ident"), QStringLiteral("P%1").arg(c)}})
            .exec();
    }
    SqlQuery projeto(db,
                     QStringLiteral("INSERT INTO tbl_projeto (cod_projeto, nome_projeto, descricao_projeto) "
                                    "VALUES (:c, :nome, :desc)"));
    // After the rows every new database holds.
    const int primeiroProjeto =
        SqlQuery(db, QStringLiteral("SELECT COALESCE(MAX(cod_projeto), 0) + 1 FROM tbl_projeto"))
            .scalar()
            .toInt();
    const int primeiraFuncao =
        SqlQuery(db, QStringLiteral("SELECT COALESCE(MAX(cod_funcao), 0) + 1 FROM tbl_funcao"))
            .scalar()
            .toInt();
    constexpr int Projetos = 20;
    for (int c = 1; c <= Projetos; ++c)
        projeto
            .bind({{QStringLiteral("c"), primeiroProjeto + c - 1},
                   {QStringLiteral("nome"), QStringLiteral("PROJETO %1").arg(c, 2, 10, QLatin1Char('0'))},
                   {QStringLiteral("desc"), QStringLiteral("Projeto de pesquisa número %1").arg(c)}})
            .exec();
    SqlQuery funcao(db,
                    QStringLiteral("INSERT INTO tbl_funcao (cod_funcao, nome_funcao, valorunidade_funcao, "
                                   "unidade_funcao, descricao_funcao) VALUES (:c, :nome, :valor, 'HORA', "
                                   "'Função de apoio')"));
    constexpr int Funcoes = 10;
    for (int c = 1; c <= Funcoes; ++c)
        funcao
            .bind({{QStringLiteral("c"), primeiraFuncao + c - 1},
                   {QStringLiteral("nome"), QStringLiteral("FUNÇÃO %1").arg(c)},
                   {QStringLiteral("valor"), qint64(c) * 250000}})
            .exec();

    // People.
    SqlQuery pessoa(
        db, QStringLiteral(
                "INSERT INTO tbl_cadpessoal (cpf_cadpessoal, cod_tipocadastro, matric_cadpessoal, "
                "rg_cadpessoal, orgaorg_cadpessoal, dtrg_cadpessoal, nome_cadpessoal, nomereduz_cadpessoal, "
                "end_cadpessoal, numend_cadpessoal, compend_cadpessoal, bairroend_cadpessoal, "
                "cidadeend_cadpessoal, uf_estado, cepend_cadpessoal, cod_formapgto, numbanco_cadpessoal, "
                "agencia_cadpessoal, conta_cadpessoal, dacconta_cadpessoal, salbruto_cadpessoal, "
                "numdepend_cadpessoal, ddd_cadpessoal, tel1_cadpessoal, ramal1_cadpessoal, "
                "codregimeservidor_cadpessoal, docinss_cadpessoal, numdocinss_cadpessoal, email) "
                "VALUES (:cpf, :tipo, :matric, :rg, 'DETRAN', :dtrg, :nome, :reduz, :end, :num, :comp, "
                ":bairro, 'RIO DE JANEIRO', 'RJ', :cep, :forma, :banco, :agencia, :conta, :dac, :bruto, "
                ":depend, '21', :tel, '', 1, 1, :pis, :email)"));
    SqlQuery beneficiario(db, QStringLiteral("INSERT INTO tbl_pessoalpensao (cpf_pessoalpensao, "
                                             "nome_pessoalpensao, cod_modcalcpensao, percent_pessoalpensao, "
                                             "cpf_cadpessoal, cod_formapgto, numbanco_pessoalpensao, "
                                             "numagencia_pessoalpensao, numconta_pessoalpensao, "
                                             "numdacconta_pessoalpensao) VALUES (:cpf, :nome, 1, 300000, "
                                             ":titular, :forma, :banco, :agencia, :conta, :dac)"));
    QList<Pessoa> pessoas;
    pessoas.reserve(shape.pessoas);
    for (int i = 0; i < shape.pessoas; ++i) {
        Pessoa p;
        p.cpf = cpfDe(qint64(i) * 104729 + shape.seed);
        p.tipo = sorteio.chance(140)
                     ? isentos.at(int(sorteio.ate(quint32(isentos.size()))))
                     : comuns.at(int(sorteio.ate(quint32(qMin<qsizetype>(comuns.size(), 6)))));
        p.conta = contaDe(sorteio);
        p.formaPgto = formas.isEmpty() ? QString() : formas.at(int(sorteio.ate(quint32(formas.size()))));
        p.bruto = qint64(80000 + sorteio.ate(1200000)) * 100; // 800,00 .. 12 800,00
        p.dependentes = int(sorteio.ate(4));
        p.pensao = sorteio.chance(20);
        p.recebeFora = sorteio.chance(30);
        const QString nome = QString::fromUtf16(prenomes[sorteio.ate(32)]) + u' ' +
                             QString::fromUtf16(meios[sorteio.ate(16)]) +
                             QString::fromUtf16(sobrenomes[sorteio.ate(32)]);
        pessoa
            .bind({{QStringLiteral("cpf"), p.cpf},
                   {QStringLiteral("tipo"), p.tipo},
                   {QStringLiteral("matric"), sorteio.chance(300) ? sorteio.digitos(7) : QString()},
                   {QStringLiteral("rg"), sorteio.digitos(9)},
                   {QStringLiteral("dtrg"), dates::toStorage(QDate(1990, 1, 1).addDays(sorteio.ate(9000)))},
                   {QStringLiteral("nome"), nome},
                   {QStringLiteral("reduz"), nome.left(20)},
                   {QStringLiteral("end"), QStringLiteral("RUA DAS LARANJEIRAS")},
                   {QStringLiteral("num"), QString::number(1 + sorteio.ate(2000))},
                   {QStringLiteral("comp"), sorteio.chance(400) ? QStringLiteral("APTO 101") : QString()},
                   {QStringLiteral("bairro"), QStringLiteral("LARANJEIRAS")},
                   {QStringLiteral("cep"), QStringLiteral("2224") + sorteio.digitos(4)},
                   {QStringLiteral("forma"), p.formaPgto},
                   {QStringLiteral("banco"), p.conta.banco},
                   {QStringLiteral("agencia"), p.conta.agencia},
                   {QStringLiteral("conta"), p.conta.conta},
                   {QStringLiteral("dac"), p.conta.dac},
                   {QStringLiteral("bruto"), p.bruto},
                   {QStringLiteral("depend"), p.dependentes},
                   {QStringLiteral("tel"), QStringLiteral("2") + sorteio.digitos(7)},
                   {QStringLiteral("pis"), pisDe(qint64(i) * 7919 + shape.seed)},
                   {QStringLiteral("email"), QStringLiteral("pessoa%1@exemplo.org.br").arg(i)}})
            .exec();
        if (p.pensao) {
            const Conta conta = contaDe(sorteio);
            beneficiario
                .bind({{QStringLiteral("cpf"), cpfDe(qint64(i) * 104729 + shape.seed + 500000000)},
                       {QStringLiteral("nome"), QStringLiteral("BENEFICIÁRIA DE ") + nome},
                       {QStringLiteral("titular"), p.cpf},
                       {QStringLiteral("forma"), p.formaPgto},
                       {QStringLiteral("banco"), conta.banco},
                       {QStringLiteral("agencia"), conta.agencia},
                       {QStringLiteral("conta"), conta.conta},
                       {QStringLiteral("dac"), conta.dac}})
                .exec();
        }
        pessoas.append(std::move(p));
    }
    passo(0.1);

    // Sheets in date order over four years; the last tenth still open. Each year has one
    // sheet eight times the usual size (the year's largest).
    QList<Folha> folhas;
    QList<double> pesos;
    for (int j = 0; j < shape.folhas; ++j) {
        Folha f;
        f.codigo = j + 1;
        const int mes = j * Meses / qMax(1, shape.folhas);
        f.mes = QDate(PrimeiroAno + mes / 12, mes % 12 + 1, 1);
        f.fechada = j < shape.folhas * 9 / 10;
        folhas.append(f);
        const bool maior = (j % qMax(1, shape.folhas / Anos)) == qMax(1, shape.folhas / Anos) / 2;
        pesos.append((maior ? 8.0 : 1.0) * (0.5 + sorteio.ate(1000) / 1000.0));
    }
    const double somaPesos = std::accumulate(pesos.cbegin(), pesos.cend(), 0.0);
    int distribuidos = 0;
    for (int j = 0; j < folhas.size(); ++j) {
        folhas[j].itens = qMin(shape.pessoas, int(shape.itens * pesos.at(j) / somaPesos));
        distribuidos += folhas[j].itens;
    }
    // What the cap and the rounding left over goes to the sheets with room, one item at a time.
    for (bool espaco = true; distribuidos < shape.itens && espaco;) {
        espaco = false;
        for (Folha &f : folhas) {
            if (distribuidos < shape.itens && f.itens < shape.pessoas) {
                ++f.itens;
                ++distribuidos;
                espaco = true;
            }
        }
    }

    SqlQuery folha(db,
                   QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha, dtcria_folha, "
                                  "dtprevpag_folha, desc_folha, cod_pagador, fechada_folha, cod_projeto, "
                                  "processo_folha, dtini_folha, dtfim_folha, periodo_folha, dtliquid_folha, "
                                  "dtPagDef, dtLiquidDef) VALUES (:c, :nome, :cria, :prev, :desc, :pagador, "
                                  ":fechada, :projeto, :processo, :ini, :fim, :periodo, :liquid, :pagdef, "
                                  ":liqdef)"));
    SqlQuery folhaProjeto(db, QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) "
                                             "VALUES (:c, :p)"));
    const QStringList nomesMes = {
        QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
        QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    for (const Folha &f : folhas) {
        const int projetoPrincipal = primeiroProjeto + (f.codigo - 1) % Projetos;
        const QDate previsto = f.mes.addDays(9);
        const QVariant pagamento = f.fechada ? QVariant(dates::toStorage(f.mes.addDays(14))) : QVariant();
        const QVariant liquidacao = f.fechada ? QVariant(dates::toStorage(f.mes.addDays(19))) : QVariant();
        folha
            .bind({{QStringLiteral("c"), f.codigo},
                   {QStringLiteral("nome"), QStringLiteral("FOLHA %1 - %2/%3")
                                                .arg(f.codigo, 4, 10, QLatin1Char('0'))
                                                .arg(nomesMes.at(f.mes.month() - 1))
                                                .arg(f.mes.year())},
                   {QStringLiteral("cria"), dates::toStorage(f.mes)},
                   {QStringLiteral("prev"), dates::toStorage(previsto)},
                   {QStringLiteral("desc"), QStringLiteral("Pagamento de bolsas e serviços")},
                   {QStringLiteral("pagador"), 1 + f.codigo % 3},
                   {QStringLiteral("fechada"), f.fechada ? 1 : 0},
                   {QStringLiteral("projeto"), projetoPrincipal},
                   {QStringLiteral("processo"),
                    QStringLiteral("E-26/%1/%2").arg(zeros(100000 + f.codigo, 6)).arg(f.mes.year())},
                   {QStringLiteral("ini"), dates::toStorage(f.mes)},
                   {QStringLiteral("fim"), dates::toStorage(f.mes.addMonths(1).addDays(-1))},
                   {QStringLiteral("periodo"),
                    QStringLiteral("%1/%2").arg(nomesMes.at(f.mes.month() - 1)).arg(f.mes.year())},
                   {QStringLiteral("liquid"), liquidacao},
                   {QStringLiteral("pagdef"), pagamento},
                   {QStringLiteral("liqdef"), liquidacao}})
            .exec();
        folhaProjeto.bind({{QStringLiteral("c"), f.codigo}, {QStringLiteral("p"), projetoPrincipal}}).exec();
        if (f.codigo % 3 == 0)
            folhaProjeto
                .bind({{QStringLiteral("c"), f.codigo},
                       {QStringLiteral("p"), primeiroProjeto + f.codigo % Projetos}})
                .exec();
    }

    // Sheets of the same month are paired in Calculo, in the even months.
    SqlQuery calculo(db, QStringLiteral("INSERT INTO Calculo (codFolhaCalc, codFolhaOutro) VALUES (:a, :b)"));
    for (const Folha &a : folhas)
        for (const Folha &b : folhas)
            if (a.codigo != b.codigo && a.mes == b.mes && a.mes.month() % 2 == 0)
                calculo.bind({{QStringLiteral("a"), a.codigo}, {QStringLiteral("b"), b.codigo}}).exec();

    // Items: each sheet pays distinct people, walked with a stride prime to their number.
    SqlQuery item(
        db, QStringLiteral(
                "INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, salbruto_itemfolha, "
                "numfalta_itemfolha, descfalta_itemfolha, descir_itemfolha, descsind_itemfolha, "
                "descprev_itemfolha, salliq_itemfolha, outrodesc_itemfolha, dtprevpag_itemfolha, "
                "subsir_itemfolha, cod_formapgto, nome_funcao, qtd_funcao, valunidade_funcao, "
                "valorinss_itemfolha, numdepend_itemfolha, descdepend_itemfolha, descpensao_itemfolha, "
                "subpensao_itemfolha, numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, "
                "dacconta_itemfolha, descinss_itemfolha, dtliquid_folha, recebextinss_itemfolha) "
                "VALUES (:f, :cpf, :tipo, :bruto, 0, 0, :ir, 0, :prev, :liq, 0, :dtprev, :subsir, :forma, "
                ":funcao, :qtd, :unidade, :inss, :depend, :descdepend, :pensao, :subpensao, :banco, "
                ":agencia, :conta, :dac, :inss, :dtliq, :ext)"));
    SqlQuery itemPensao(db,
                        QStringLiteral("INSERT INTO tbl_itemfolhapensao (cod_folha, cpf_cadpessoal, "
                                       "cod_pessoalpensao, cpf_pessoalpensao, cod_modcalcpensao, "
                                       "percent_pessoalpensao, valorpensao_itemfolhapensao, "
                                       "descir_itemfolhapensao, liqpensao_temfolhapensao, "
                                       "subsir_itemfolhapensao, dtprevpag_itemfolhapensao, cod_formapgto) "
                                       "SELECT :f, cpf_cadpessoal, cod_pessoalpensao, cpf_pessoalpensao, 1, "
                                       "300000, :valor, 0, :valor, 0, :dtprev, cod_formapgto "
                                       "FROM tbl_pessoalpensao WHERE cpf_cadpessoal = :cpf"));
    SqlQuery externo(db,
                     QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                                    "valorreceb_recebeextinss, dt_recebextinss, descInssExt) VALUES (:cpf, "
                                    "'OUTRA INSTITUIÇÃO', :valor, :dt, :inss)"));
    const qint64 tetoInss = 3038990000LL / 10 * 10; // about 3 038,99 of the years generated
    int feitos = 0;
    for (const Folha &f : folhas) {
        const int n = shape.pessoas;
        const int inicio = int(sorteio.ate(quint32(n)));
        const int salto = primoEntre(n, sorteio) % n;
        const QString dtPrev = dates::toStorage(f.mes.addDays(9));
        const QVariant dtLiq = f.fechada ? QVariant(dates::toStorage(f.mes.addDays(19))) : QVariant();
        for (int k = 0; k < f.itens; ++k) {
            const Pessoa &p = pessoas.at(int((inicio + qint64(k) * salto) % n));
            const bool isento = isentos.contains(p.tipo);
            const qint64 bruto = p.bruto + qint64(sorteio.ate(20000)) * 100;
            const qint64 inss = isento ? 0 : qMin(bruto * 11 / 100, tetoInss * 11 / 100) / 100 * 100;
            const qint64 base = bruto - inss - p.dependentes * 15980000LL / 100;
            const qint64 ir = isento || base < 15000000 ? 0 : (base - 15000000) * 15 / 100 / 100 * 100;
            const qint64 pensao = p.pensao ? (bruto - inss - ir) * 30 / 100 / 100 * 100 : 0;
            const qint64 externoValor = p.recebeFora ? 20000000 : 0;
            const bool comFuncao = sorteio.chance(250);
            item.bind({{QStringLiteral("f"), f.codigo},
                       {QStringLiteral("cpf"), p.cpf},
                       {QStringLiteral("tipo"), p.tipo},
                       {QStringLiteral("bruto"), bruto},
                       {QStringLiteral("ir"), ir},
                       {QStringLiteral("prev"), 0},
                       {QStringLiteral("liq"), bruto - inss - ir - pensao},
                       {QStringLiteral("dtprev"), dtPrev},
                       {QStringLiteral("subsir"), bruto - inss},
                       {QStringLiteral("forma"), p.formaPgto},
                       {QStringLiteral("funcao"),
                        comFuncao ? QVariant(QStringLiteral("FUNÇÃO %1").arg(1 + k % Funcoes)) : QVariant()},
                       {QStringLiteral("qtd"), comFuncao ? QVariant(10) : QVariant()},
                       {QStringLiteral("unidade"),
                        comFuncao ? QVariant(qint64(1 + k % Funcoes) * 250000) : QVariant()},
                       {QStringLiteral("inss"), inss},
                       {QStringLiteral("depend"), p.dependentes},
                       {QStringLiteral("descdepend"), p.dependentes * 15980000LL / 100},
                       {QStringLiteral("pensao"), pensao},
                       {QStringLiteral("subpensao"), pensao},
                       {QStringLiteral("banco"), p.conta.banco},
                       {QStringLiteral("agencia"), p.conta.agencia},
                       {QStringLiteral("conta"), p.conta.conta},
                       {QStringLiteral("dac"), p.conta.dac},
                       {QStringLiteral("dtliq"), dtLiq},
                       {QStringLiteral("ext"), externoValor}})
                .exec();
            if (p.pensao)
                itemPensao
                    .bind({{QStringLiteral("f"), f.codigo},
                           {QStringLiteral("valor"), pensao},
                           {QStringLiteral("dtprev"), dtPrev},
                           {QStringLiteral("cpf"), p.cpf}})
                    .exec();
            if (p.recebeFora && k % 4 == 0)
                externo
                    .bind({{QStringLiteral("cpf"), p.cpf},
                           {QStringLiteral("valor"), externoValor},
                           {QStringLiteral("dt"), dates::toStorage(f.mes.addDays(4))},
                           {QStringLiteral("inss"), externoValor * 11 / 100}})
                    .exec();
            if (++feitos % 20000 == 0)
                passo(0.1 + 0.9 * feitos / qMax(1, shape.itens));
        }
    }
    tx.commit();
    passo(1.0);
    return summarizeBenchData(db);
}

BenchDataSummary summarizeBenchData(const QSqlDatabase &db)
{
    BenchDataSummary resumo;
    resumo.pessoas = SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_cadpessoal")).scalar().toInt();
    resumo.folhas = SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_folha")).scalar().toInt();
    resumo.itens = SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha")).scalar().toInt();
    SqlQuery maior(db, QStringLiteral("SELECT cod_folha, COUNT(*) AS n FROM tbl_itemfolha GROUP BY cod_folha "
                                      "ORDER BY n DESC, cod_folha LIMIT 1"));
    maior.exec();
    if (maior.next()) {
        resumo.maiorFolha = maior.value(0).toInt();
        resumo.itensMaiorFolha = maior.value(1).toInt();
    }
    SqlQuery ano(db, QStringLiteral("SELECT CAST(substr(f.dtPagDef, 1, 4) AS INTEGER) AS a, COUNT(*) AS n "
                                    "FROM tbl_folha f JOIN tbl_itemfolha i ON i.cod_folha = f.cod_folha "
                                    "WHERE f.fechada_folha <> 0 GROUP BY a ORDER BY n DESC, a LIMIT 1"));
    ano.exec();
    if (ano.next())
        resumo.anoMaisItens = ano.value(0).toInt();
    SqlQuery mes(db, QStringLiteral("SELECT CAST(substr(dtLiquidDef, 6, 2) AS INTEGER) FROM tbl_folha "
                                    "WHERE fechada_folha <> 0 AND substr(dtLiquidDef, 1, 4) = :a "
                                    "GROUP BY 1 ORDER BY COUNT(*) DESC, 1 LIMIT 1"));
    mes.bind(QStringLiteral("a"), QString::number(resumo.anoMaisItens)).exec();
    if (mes.next())
        resumo.mesGfip = mes.value(0).toInt();
    return resumo;
}

} // namespace kelm::bench
