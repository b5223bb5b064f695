#include "calculo/tabelasimposto.h"

#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

namespace kelm::calculo
{

namespace
{

const Money Cem = Money::fromReais(100);

bool taxaValida(const Money &taxa)
{
    return !taxa.isNegative() && taxa <= Cem;
}

QString data(const QDate &d)
{
    return dates::toDisplay(d);
}

QDate vigenciaDe(const QVariant &valor)
{
    return dates::dateFromStorage(valor.toString());
}

TabelaImpostoErro semTabela(const QString &tabela, const QDate &dia)
{
    return TabelaImpostoErro(QStringLiteral("Não há tabela de %1 vigente em %2: a primeira linha da tabela é "
                                            "posterior a essa data. Cadastre a tabela em Ferramentas > "
                                            "Tabelas de INSS e IR antes de calcular a folha.")
                                 .arg(tabela, data(dia)));
}

} // namespace

QStringList avisosDeTabelas(const TabelasVigentes &t, const QDate &liquidacao, const QDate &pagamento)
{
    QStringList avisos;
    if (liquidacao.year() > t.vigenciaInss.year())
        avisos << QStringLiteral(
                      "As tabelas de INSS de %1 não estão cadastradas: o cálculo usa a tabela vigente a "
                      "partir de %2. Cadastre-as em Ferramentas > Tabelas de INSS e IR.")
                      .arg(liquidacao.year())
                      .arg(data(t.vigenciaInss));
    QDate maisRecente = std::max(t.vigenciaIr, t.vigenciaFaixas);
    if (t.vigenciaParametros)
        maisRecente = std::max(maisRecente, *t.vigenciaParametros);
    if (pagamento > maisRecente.addYears(1))
        avisos << QStringLiteral(
                      "As tabelas do IR de %1 não estão cadastradas: o cálculo usa as tabelas vigentes a "
                      "partir de %2. Cadastre-as em Ferramentas > Tabelas de INSS e IR.")
                      .arg(pagamento.year())
                      .arg(data(maisRecente));
    return avisos;
}

bool temTabela(const QSqlDatabase &db, const QString &nome)
{
    return SqlDialect(db).tableExists(nome);
}

void criaTabelasCalculo(const QSqlDatabase &db)
{
    const SqlDialect dialect(db);
    dialect.execDdl(
        QStringLiteral("CREATE TABLE IF NOT EXISTS ParametroIR (dataVigencia TEXT NOT NULL PRIMARY KEY, "
                       "descontoSimplificado INTEGER, limiteIsencao INTEGER, reducaoMaxima INTEGER, "
                       "limiteReducao INTEGER, reducaoConstante INTEGER, reducaoPercentual INTEGER)"));
    // What the last calculation wrote into each item: an item whose amounts no longer match
    // was changed by hand (or by another program) and is kept.
    dialect.execDdl(
        QStringLiteral("CREATE TABLE IF NOT EXISTS ItemCalculado (cod_folha INTEGER NOT NULL "
                       "REFERENCES tbl_folha (cod_folha) ON DELETE CASCADE, cpf_cadpessoal TEXT NOT NULL, "
                       "cod_tipocadastro TEXT, salbruto INTEGER, descinss INTEGER, descir INTEGER, "
                       "descpensao INTEGER, salliq INTEGER, dtCalculo TEXT, "
                       "PRIMARY KEY (cod_folha, cpf_cadpessoal))"));
}

TabelasImposto::TabelasImposto(TdmPrincipal &dm)
    : m_dm(dm)
{
}

QSqlDatabase TabelasImposto::db() const
{
    return m_dm.connection();
}

QList<LinhaInss> TabelasImposto::linhasInss() const
{
    QList<LinhaInss> linhas;
    SqlQuery q(db(), QStringLiteral("SELECT dataVigencia, tetoSalarioContribuir, aliquotaRecolher, encargoMerq, "
                                    "segAcidenteTrab FROM INSS ORDER BY dataVigencia"));
    q.exec();
    while (q.next())
        linhas.append({vigenciaDe(q.value(0)), Money::fromSql(q.value(1)), Money::fromSql(q.value(2)),
                       Money::fromSql(q.value(3)), Money::fromSql(q.value(4))});
    return linhas;
}

QList<LinhaIr> TabelasImposto::linhasIr() const
{
    QList<LinhaIr> linhas;
    SqlQuery q(db(), QStringLiteral("SELECT dataVigencia, deduzirDependente FROM IR ORDER BY dataVigencia"));
    q.exec();
    while (q.next())
        linhas.append({vigenciaDe(q.value(0)), Money::fromSql(q.value(1))});
    return linhas;
}

QList<GrupoFaixasIr> TabelasImposto::gruposFaixasIr() const
{
    QList<GrupoFaixasIr> grupos;
    SqlQuery q(db(), QStringLiteral("SELECT dataVigencia, baseCalculo, aliquotaRecolher, deduzirIR FROM FaixaIR "
                                    "ORDER BY dataVigencia, baseCalculo"));
    q.exec();
    while (q.next()) {
        const QDate vigencia = vigenciaDe(q.value(0));
        if (grupos.isEmpty() || grupos.last().vigencia != vigencia)
            grupos.append({vigencia, {}});
        grupos.last().faixas.append(
            {Money::fromSql(q.value(1)), Money::fromSql(q.value(2)), Money::fromSql(q.value(3))});
    }
    return grupos;
}

QList<LinhaParametrosIr> TabelasImposto::linhasParametros() const
{
    QList<LinhaParametrosIr> linhas;
    if (!temTabela(db(), QStringLiteral("ParametroIR")))
        return linhas;
    SqlQuery q(db(), QStringLiteral("SELECT dataVigencia, descontoSimplificado, limiteIsencao, reducaoMaxima, "
                                    "limiteReducao, reducaoConstante, reducaoPercentual FROM ParametroIR "
                                    "ORDER BY dataVigencia"));
    q.exec();
    while (q.next()) {
        LinhaParametrosIr linha;
        linha.vigencia = vigenciaDe(q.value(0));
        linha.parametros = {Money::fromSql(q.value(1)), Money::fromSql(q.value(2)), Money::fromSql(q.value(3)),
                            Money::fromSql(q.value(4)), Money::fromSql(q.value(5)), Money::fromSql(q.value(6))};
        linhas.append(linha);
    }
    return linhas;
}

TabelasVigentes TabelasImposto::vigentes(const QDate &dia) const
{
    TabelasVigentes t;
    t.data = dia;

    std::optional<LinhaInss> inss;
    for (const LinhaInss &linha : linhasInss())
        if (linha.vigencia <= dia)
            inss = linha;
    if (!inss)
        throw semTabela(QStringLiteral("INSS"), dia);
    t.vigenciaInss = inss->vigencia;
    t.inss = {inss->teto, inss->aliquota, inss->encargo};

    std::optional<LinhaIr> ir;
    for (const LinhaIr &linha : linhasIr())
        if (linha.vigencia <= dia)
            ir = linha;
    if (!ir)
        throw semTabela(QStringLiteral("IR (dedução por dependente)"), dia);
    t.vigenciaIr = ir->vigencia;
    t.ir.deducaoDependente = ir->deducaoDependente;

    std::optional<GrupoFaixasIr> faixas;
    for (const GrupoFaixasIr &grupo : gruposFaixasIr())
        if (grupo.vigencia <= dia)
            faixas = grupo;
    if (!faixas)
        throw semTabela(QStringLiteral("faixas do IR"), dia);
    t.vigenciaFaixas = faixas->vigencia;
    t.ir.faixas = faixas->faixas;

    for (const LinhaParametrosIr &linha : linhasParametros())
        if (linha.vigencia <= dia) {
            t.vigenciaParametros = linha.vigencia;
            t.ir.parametros = linha.parametros;
        }
    return t;
}

std::optional<QString> TabelasImposto::verificaInss(const LinhaInss &l)
{
    if (!l.vigencia.isValid())
        return QStringLiteral("Informe a data de início da vigência.");
    if (l.teto <= Money())
        return QStringLiteral("O teto do salário de contribuição deve ser maior que zero.");
    if (!taxaValida(l.aliquota) || !taxaValida(l.encargo) || !taxaValida(l.segAcidente))
        return QStringLiteral("As alíquotas devem estar entre 0 e 100.");
    return std::nullopt;
}

std::optional<QString> TabelasImposto::verificaIr(const LinhaIr &l)
{
    if (!l.vigencia.isValid())
        return QStringLiteral("Informe a data de início da vigência.");
    if (l.deducaoDependente.isNegative())
        return QStringLiteral("A dedução por dependente não pode ser negativa.");
    return std::nullopt;
}

std::optional<QString> TabelasImposto::verificaFaixas(const GrupoFaixasIr &g)
{
    if (!g.vigencia.isValid())
        return QStringLiteral("Informe a data de início da vigência.");
    if (g.faixas.isEmpty())
        return QStringLiteral("Informe ao menos uma faixa do IR.");
    for (qsizetype i = 0; i < g.faixas.size(); ++i) {
        const FaixaIr &f = g.faixas[i];
        if (f.baseCalculo.isNegative() || f.deduzir.isNegative())
            return QStringLiteral("A base de cálculo e a parcela a deduzir não podem ser negativas.");
        if (!taxaValida(f.aliquota))
            return QStringLiteral("As alíquotas devem estar entre 0 e 100.");
        if (i > 0) {
            const FaixaIr &anterior = g.faixas[i - 1];
            if (f.baseCalculo <= anterior.baseCalculo || f.aliquota <= anterior.aliquota ||
                f.deduzir < anterior.deduzir)
                return QStringLiteral("As faixas do IR devem estar em ordem crescente de base de cálculo, "
                                      "de alíquota e de parcela a deduzir.");
        }
    }
    return std::nullopt;
}

std::optional<QString> TabelasImposto::verificaParametros(const LinhaParametrosIr &l)
{
    if (!l.vigencia.isValid())
        return QStringLiteral("Informe a data de início da vigência.");
    const ParametrosIr &p = l.parametros;
    for (const Money &valor : {p.descontoSimplificado, p.limiteIsencao, p.reducaoMaxima, p.limiteReducao,
                               p.reducaoConstante, p.reducaoPercentual})
        if (valor.isNegative())
            return QStringLiteral("Os parâmetros do IR não podem ser negativos.");
    if (!taxaValida(p.reducaoPercentual))
        return QStringLiteral("As alíquotas devem estar entre 0 e 100.");
    if (!p.limiteReducao.isZero() && p.limiteReducao <= p.limiteIsencao)
        return QStringLiteral("O limite da redução parcial deve ser maior que o limite da redução total.");
    return std::nullopt;
}

void TabelasImposto::verificaVigenciaLivre(const QString &tabela, const QDate &vigencia,
                                           const std::optional<QDate> &original, const QString &nome) const
{
    if (original && *original == vigencia)
        return;
    // The table name comes from this file, never from input.
    const int existentes =
        SqlQuery(db(), QStringLiteral("SELECT count(*) FROM ") + tabela + QStringLiteral(" WHERE dataVigencia = :d"))
            .bind(QStringLiteral("d"), dates::toStorage(vigencia))
            .scalar()
            .toInt();
    if (existentes > 0)
        throw TabelaImpostoErro(QStringLiteral("Já existe %1 vigente a partir de %2: corrija essa linha em vez "
                                               "de incluir outra.")
                                    .arg(nome, data(vigencia)));
}

void TabelasImposto::registrar(const QString &evento)
{
    m_dm.RegistraEvento(evento, m_dm.usuarioAtual());
}

namespace
{

void apagar(const QSqlDatabase &db, const QString &tabela, const std::optional<QDate> &vigencia)
{
    if (!vigencia)
        return;
    SqlQuery(db, QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE dataVigencia = :d"))
        .bind(QStringLiteral("d"), dates::toStorage(*vigencia))
        .exec();
}

void recusaSe(const std::optional<QString> &erro)
{
    if (erro)
        throw TabelaImpostoErro(*erro);
}

} // namespace

void TabelasImposto::gravarInss(const LinhaInss &l, const std::optional<QDate> &original)
{
    recusaSe(verificaInss(l));
    Transaction transaction(db());
    verificaVigenciaLivre(QStringLiteral("INSS"), l.vigencia, original, QStringLiteral("uma linha da tabela de INSS"));
    apagar(db(), QStringLiteral("INSS"), original);
    SqlQuery(db(), QStringLiteral("INSERT INTO INSS (dataVigencia, tetoSalarioContribuir, aliquotaRecolher, "
                                  "encargoMerq, segAcidenteTrab) VALUES (:d, :t, :a, :e, :s)"))
        .bind({{QStringLiteral("d"), dates::toStorage(l.vigencia)},
               {QStringLiteral("t"), l.teto.toSql()},
               {QStringLiteral("a"), l.aliquota.toSql()},
               {QStringLiteral("e"), l.encargo.toSql()},
               {QStringLiteral("s"), l.segAcidente.toSql()}})
        .exec();
    registrar(QStringLiteral("Tabela de INSS gravada; Vigência: ") + data(l.vigencia) + u';');
    transaction.commit();
}

void TabelasImposto::gravarIr(const LinhaIr &l, const std::optional<QDate> &original)
{
    recusaSe(verificaIr(l));
    Transaction transaction(db());
    verificaVigenciaLivre(QStringLiteral("IR"), l.vigencia, original, QStringLiteral("uma linha da tabela de IR"));
    apagar(db(), QStringLiteral("IR"), original);
    SqlQuery(db(), QStringLiteral("INSERT INTO IR (dataVigencia, deduzirDependente) VALUES (:d, :v)"))
        .bind({{QStringLiteral("d"), dates::toStorage(l.vigencia)},
               {QStringLiteral("v"), l.deducaoDependente.toSql()}})
        .exec();
    registrar(QStringLiteral("Tabela de IR gravada; Vigência: ") + data(l.vigencia) + u';');
    transaction.commit();
}

void TabelasImposto::gravarFaixasIr(const GrupoFaixasIr &g, const std::optional<QDate> &original)
{
    recusaSe(verificaFaixas(g));
    Transaction transaction(db());
    verificaVigenciaLivre(QStringLiteral("FaixaIR"), g.vigencia, original,
                          QStringLiteral("um conjunto de faixas do IR"));
    apagar(db(), QStringLiteral("FaixaIR"), original ? original : std::optional<QDate>(g.vigencia));
    for (const FaixaIr &f : g.faixas)
        SqlQuery(db(), QStringLiteral("INSERT INTO FaixaIR (dataVigencia, baseCalculo, aliquotaRecolher, deduzirIR) "
                                      "VALUES (:d, :b, :a, :x)"))
            .bind({{QStringLiteral("d"), dates::toStorage(g.vigencia)},
                   {QStringLiteral("b"), f.baseCalculo.toSql()},
                   {QStringLiteral("a"), f.aliquota.toSql()},
                   {QStringLiteral("x"), f.deduzir.toSql()}})
            .exec();
    registrar(QStringLiteral("Faixas do IR gravadas; Vigência: ") + data(g.vigencia) + u';');
    transaction.commit();
}

void TabelasImposto::gravarParametros(const LinhaParametrosIr &l, const std::optional<QDate> &original)
{
    recusaSe(verificaParametros(l));
    Transaction transaction(db());
    criaTabelasCalculo(db());
    verificaVigenciaLivre(QStringLiteral("ParametroIR"), l.vigencia, original,
                          QStringLiteral("uma linha de parâmetros do IR"));
    apagar(db(), QStringLiteral("ParametroIR"), original);
    const ParametrosIr &p = l.parametros;
    SqlQuery(db(), QStringLiteral("INSERT INTO ParametroIR (dataVigencia, descontoSimplificado, limiteIsencao, "
                                  "reducaoMaxima, limiteReducao, reducaoConstante, reducaoPercentual) "
                                  "VALUES (:d, :s, :li, :rm, :lr, :rc, :rp)"))
        .bind({{QStringLiteral("d"), dates::toStorage(l.vigencia)},
               {QStringLiteral("s"), p.descontoSimplificado.toSql()},
               {QStringLiteral("li"), p.limiteIsencao.toSql()},
               {QStringLiteral("rm"), p.reducaoMaxima.toSql()},
               {QStringLiteral("lr"), p.limiteReducao.toSql()},
               {QStringLiteral("rc"), p.reducaoConstante.toSql()},
               {QStringLiteral("rp"), p.reducaoPercentual.toSql()}})
        .exec();
    registrar(QStringLiteral("Parâmetros do IR gravados; Vigência: ") + data(l.vigencia) + u';');
    transaction.commit();
}

void TabelasImposto::excluir(Tabela tabela, const QDate &vigencia)
{
    static const QStringList nomes = {QStringLiteral("INSS"), QStringLiteral("IR"), QStringLiteral("FaixaIR"),
                                      QStringLiteral("ParametroIR")};
    const QString nome = nomes[static_cast<int>(tabela)];
    Transaction transaction(db());
    if (tabela == Tabela::Parametros)
        criaTabelasCalculo(db());
    apagar(db(), nome, vigencia);
    registrar(QStringLiteral("Exclusão na tabela ") + nome + QStringLiteral("; Vigência: ") + data(vigencia) +
              u';');
    transaction.commit();
}

} // namespace kelm::calculo
