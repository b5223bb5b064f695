#include "reports/folhareportdados.h"

#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

#include <QSqlRecord>
#include <algorithm>

namespace kelm
{

namespace
{

const QString ParamFolha = QStringLiteral("pCodFolha");

// Every column whose name says it holds a date ("dt..."), read as the day it names.
bool colunaDeData(const QString &nome)
{
    return nome.startsWith(QLatin1String("dt"), Qt::CaseInsensitive);
}

ReportRecords lerRegistros(SqlQuery &query, const SqlDialect &dialect, const QString &sql)
{
    ReportRecords registros;
    QStringList nomes;
    while (query.next()) {
        const QSqlRecord linha = query.raw().record();
        if (nomes.isEmpty()) {
            for (int i = 0; i < linha.count(); ++i)
                nomes.append(dialect.fieldNameAsWritten(linha.fieldName(i), sql));
        }
        ReportRecord registro;
        for (int i = 0; i < linha.count(); ++i) {
            const QString &nome = nomes.at(i);
            const QVariant valor = query.value(i);
            if (colunaDeData(nome) && !valor.isNull())
                registro.insert(nome, dates::dateFromStorage(valor.toString()));
            else
                registro.insert(nome, valor);
        }
        registros.append(registro);
    }
    return registros;
}

ReportRecords consultar(TdmPrincipal &dm, const QString &sql, int codFolha,
                        std::initializer_list<std::pair<QString, QVariant>> outros = {})
{
    SqlQuery query(dm.connection(), sql);
    query.bind(ParamFolha, codFolha);
    query.bind(outros);
    query.exec();
    return lerRegistros(query, SqlDialect(dm.connection()), sql);
}

// "yyyy-MM" of a day, compared with the first seven characters of stored dates. A sheet
// without the date matches nothing.
QVariant mesAno(const QDate &dia)
{
    return dia.isValid() ? QVariant(dia.toString(QStringLiteral("yyyy-MM"))) : QVariant();
}

// The items of the other sheets that Calculo pairs with this one, for the people of this
// sheet. The paired sheets come first (CROSS JOIN fixes that order in SQLite): starting from
// the people walks all of their items, also when Calculo pairs nothing.
const QString ItensOutrasFolhas =
    QStringLiteral("FROM (SELECT DISTINCT codFolhaOutro AS cod_folha FROM Calculo "
                   "WHERE codFolhaCalc = :pCodFolha AND codFolhaOutro <> :pCodFolha) o "
                   "CROSS JOIN tbl_itemfolha i "
                   "LEFT JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                   "WHERE i.cod_folha = o.cod_folha "
                   "AND i.cpf_cadpessoal IN (SELECT cpf_cadpessoal FROM tbl_itemfolha "
                   "WHERE cod_folha = :pCodFolha) ");

} // namespace

DadosFolha lerDadosFolha(TdmPrincipal &dm, int codFolha)
{
    SqlQuery folha(
        dm.connection(),
        QStringLiteral("SELECT cod_folha, processo_folha, periodo_folha, dtini_folha, dtfim_folha, "
                       "dtprevpag_folha, dtliquid_folha, fechada_folha FROM tbl_folha "
                       "WHERE cod_folha = :pCodFolha"));
    folha.bind(ParamFolha, codFolha).exec();
    if (!folha.next())
        throw ReportError(QStringLiteral("Folha de Pagamento %1 não encontrada.").arg(codFolha));
    DadosFolha dados;
    dados.codigo = folha.value(0).toInt();
    dados.processo = folha.value(1).toString();
    dados.periodo = folha.value(2).toString();
    dados.dtIni = dates::dateFromStorage(folha.value(3).toString());
    dados.dtFim = dates::dateFromStorage(folha.value(4).toString());
    dados.dtPrevPag = dates::dateFromStorage(folha.value(5).toString());
    dados.dtLiquid = dates::dateFromStorage(folha.value(6).toString());
    dados.fechada = folha.value(7).toInt() != 0;

    SqlQuery projetos(dm.connection(),
                      QStringLiteral("SELECT p.nome_projeto FROM tbl_folhaprojeto fp "
                                     "JOIN tbl_projeto p ON p.cod_projeto = fp.cod_projeto "
                                     "WHERE fp.cod_folha = :pCodFolha ORDER BY fp.cod_projeto"));
    projetos.bind(ParamFolha, codFolha).exec();
    while (projetos.next())
        dados.projetos.append(projetos.value(0).toString());
    return dados;
}

bool folhaTemItens(TdmPrincipal &dm, int codFolha)
{
    return SqlQuery(dm.connection(),
                    QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = :pCodFolha"))
               .bind(ParamFolha, codFolha)
               .scalar()
               .toInt() > 0;
}

ReportRecords itensPorTipo(TdmPrincipal &dm, int codFolha, bool ate2011)
{
    const QString dependentes = ate2011 ? QStringLiteral("i.numdepend_itemfolha AS numdepend")
                                        : QStringLiteral("p.numdepend_cadpessoal AS numdepend, "
                                                         "i.auxilioAlimentacao");
    return consultar(
        dm,
        QStringLiteral(
            "SELECT i.cod_tipocadastro, i.salbruto_itemfolha, i.descpensao_itemfolha, "
            "i.descinss_itemfolha, i.descir_itemfolha, i.descprev_itemfolha, i.outrodesc_itemfolha, "
            "i.salliq_itemfolha, i.descInssDevolvido, i.recebextinss_itemfolha, %1, "
            "p.cpf_cadpessoal, p.nome_cadpessoal, p.numdocinss_cadpessoal, f.cod_folha, "
            "f.dtprevpag_folha, f.processo_folha, f.dtini_folha, f.dtfim_folha, f.periodo_folha, "
            "f.dtliquid_folha FROM tbl_itemfolha i "
            "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
            "JOIN tbl_folha f ON f.cod_folha = i.cod_folha WHERE i.cod_folha = :pCodFolha "
            "ORDER BY %2, %3")
            .arg(dependentes, SqlDialect(dm.connection()).orderCaseless(QStringLiteral("i.cod_tipocadastro")),
                 SqlDialect(dm.connection()).orderCaseless(QStringLiteral("p.nome_cadpessoal"))),
        codFolha);
}

ReportRecords itensPorFuncao(TdmPrincipal &dm, int codFolha)
{
    // A function name registered twice still lists its items once. The name matches and
    // sorts ignoring case, as every text comparison in the database does.
    const SqlDialect dialect(dm.connection());
    const QString mesmaFuncao =
        dialect.equalsCaseless(QStringLiteral("fn.nome_funcao"), QStringLiteral("i.nome_funcao"));
    return consultar(dm,
                     QStringLiteral("SELECT i.*, f.dtini_folha, f.processo_folha, "
                                    "(SELECT MIN(fn.cod_funcao) FROM tbl_funcao fn WHERE %1) AS cod_funcao, "
                                    "p.nome_cadpessoal, p.numdepend_cadpessoal, p.numdocinss_cadpessoal "
                                    "FROM tbl_itemfolha i "
                                    "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                                    "JOIN tbl_folha f ON f.cod_folha = i.cod_folha "
                                    "WHERE i.cod_folha = :pCodFolha AND EXISTS (SELECT 1 FROM tbl_funcao fn "
                                    "WHERE %1) ORDER BY %2, %3")
                         .arg(mesmaFuncao, dialect.orderCaseless(QStringLiteral("i.nome_funcao")),
                              dialect.orderCaseless(QStringLiteral("p.nome_cadpessoal"))),
                     codFolha);
}

ReportRecords itensPorBanco(TdmPrincipal &dm, int codFolha)
{
    return consultar(
        dm,
        QStringLiteral(
            "SELECT * FROM ("
            "SELECT i.cpf_cadpessoal, i.cod_tipocadastro, i.salliq_itemfolha AS valor, "
            "i.numbanco_itemfolha AS numbanco, i.agencia_itemfolha AS agencia, "
            "i.conta_itemfolha AS conta, i.dacconta_itemfolha AS dacconta, p.nome_cadpessoal AS nome, "
            "p.rg_cadpessoal AS rg, p.orgaorg_cadpessoal AS orgaorg FROM tbl_itemfolha i "
            "LEFT JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
            "WHERE i.cod_folha = :pCodFolha "
            "UNION ALL "
            "SELECT ip.cpf_cadpessoal, 'Pensão', ip.valorpensao_itemfolhapensao, "
            "ip.numbanco_itemfolhapensao, ip.agencia_itemfolhapensao, ip.conta_itemfolhapensao, "
            "ip.dacconta_itemfolhapensao, pp.nome_pessoalpensao, pp.rg_pessoalpensao, "
            "pp.orgaorg_pessoalpensao FROM tbl_itemfolhapensao ip "
            "LEFT JOIN tbl_pessoalpensao pp ON pp.cpf_pessoalpensao = ip.cpf_pessoalpensao "
            "AND pp.cpf_cadpessoal = ip.cpf_cadpessoal "
            "WHERE ip.cod_folha = :pCodFolha) AS linhas "
            "ORDER BY numbanco, %1")
            .arg(SqlDialect(dm.connection()).orderCaseless(QStringLiteral("nome"))),
        codFolha);
}

ReportRecords outrosPagamentosInss(TdmPrincipal &dm, int codFolha, const QDate &mes)
{
    return consultar(
        dm,
        QStringLiteral("SELECT i.cpf_cadpessoal, p.nome_cadpessoal, i.cod_folha, i.dtliquid_folha, "
                       "i.salbruto_itemfolha, i.descinss_itemfolha ") +
            ItensOutrasFolhas +
            QStringLiteral("AND substr(i.dtliquid_folha, 1, 7) = :pMes "
                           "ORDER BY i.cpf_cadpessoal, i.cod_folha"),
        codFolha, {{QStringLiteral("pMes"), mesAno(mes)}});
}

ReportRecords outrosPagamentosIr(TdmPrincipal &dm, int codFolha, const QDate &mes)
{
    return consultar(dm,
                     QStringLiteral("SELECT i.cpf_cadpessoal, p.nome_cadpessoal, i.cod_folha, "
                                    "i.dtprevpag_itemfolha, i.salbruto_itemfolha, i.descir_itemfolha ") +
                         ItensOutrasFolhas +
                         QStringLiteral("AND substr(i.dtprevpag_itemfolha, 1, 7) = :pMes "
                                        "ORDER BY i.cpf_cadpessoal, i.cod_folha"),
                     codFolha, {{QStringLiteral("pMes"), mesAno(mes)}});
}

ReportRecords descontosPensao(TdmPrincipal &dm, int codFolha)
{
    // The beneficiary is matched on both CPFs: one beneficiary may receive from two people.
    return consultar(dm,
                     QStringLiteral("SELECT ip.cpf_cadpessoal, ip.cpf_pessoalpensao, pp.nome_pessoalpensao, "
                                    "pp.percent_pessoalpensao, pp.cod_modcalcpensao, "
                                    "ip.valorpensao_itemfolhapensao, ip.descir_itemfolhapensao, "
                                    "ip.liqpensao_temfolhapensao FROM tbl_itemfolhapensao ip "
                                    "LEFT JOIN tbl_pessoalpensao pp ON pp.cpf_pessoalpensao = "
                                    "ip.cpf_pessoalpensao AND pp.cpf_cadpessoal = ip.cpf_cadpessoal "
                                    "WHERE ip.cod_folha = :pCodFolha "
                                    "ORDER BY ip.cpf_cadpessoal, ip.cpf_pessoalpensao"),
                     codFolha);
}

ReportRecords recebimentosExternos(TdmPrincipal &dm, int codFolha, const QDate &mes)
{
    return consultar(
        dm,
        QStringLiteral("SELECT r.cpf_cadpessoal, p.nome_cadpessoal, p.numdocinss_cadpessoal, "
                       "COALESCE(SUM(r.valorreceb_recebeextinss), 0) AS valorreceb, "
                       "COALESCE(SUM(r.descInssExt), 0) AS descInssExt FROM tbl_recebextinss r "
                       "LEFT JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = r.cpf_cadpessoal "
                       "WHERE r.cpf_cadpessoal IN (SELECT cpf_cadpessoal FROM tbl_itemfolha "
                       "WHERE cod_folha = :pCodFolha) AND substr(r.dt_recebextinss, 1, 7) = :pMes "
                       "GROUP BY r.cpf_cadpessoal, p.nome_cadpessoal, p.numdocinss_cadpessoal "
                       "ORDER BY r.cpf_cadpessoal"),
        codFolha, {{QStringLiteral("pMes"), mesAno(mes)}});
}

ReportRecords dadosComprovantes(TdmPrincipal &dm, int codFolha, const QString &cpf)
{
    return consultar(dm,
                     QStringLiteral("SELECT i.cod_folha, p.nome_cadpessoal, p.cpf_cadpessoal, "
                                    "p.numdocinss_cadpessoal, p.rg_cadpessoal, p.tel1_cadpessoal, "
                                    "p.end_cadpessoal, p.numend_cadpessoal, p.compend_cadpessoal, "
                                    "i.dtliquid_folha, i.salbruto_itemfolha, i.descprev_itemfolha, "
                                    "i.descinss_itemfolha, i.descir_itemfolha, i.descpensao_itemfolha, "
                                    "i.salliq_itemfolha, f.periodo_folha FROM tbl_itemfolha i "
                                    "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                                    "JOIN tbl_folha f ON f.cod_folha = i.cod_folha "
                                    "WHERE i.cod_folha = :pCodFolha AND (CAST(:pCpf AS TEXT) IS NULL OR "
                                    "i.cpf_cadpessoal = :pCpf) ORDER BY %1, p.cpf_cadpessoal")
                         .arg(SqlDialect(dm.connection()).orderCaseless(QStringLiteral("p.nome_cadpessoal"))),
                     codFolha, {{QStringLiteral("pCpf"), cpf.isEmpty() ? QVariant() : QVariant(cpf)}});
}

std::optional<FaixaInss> faixaInssAntesDe(TdmPrincipal &dm, const QDate &liquidacao)
{
    if (!liquidacao.isValid())
        return std::nullopt;
    // Storage text sorts as time: a row of the liquidation day itself is not earlier.
    SqlQuery query(dm.connection(),
                   QStringLiteral("SELECT aliquotaRecolher, tetoSalarioContribuir FROM INSS "
                                  "WHERE dataVigencia < :prDt ORDER BY dataVigencia DESC LIMIT 1"));
    query.bind(QStringLiteral("prDt"), dates::startOfDayText(liquidacao)).exec();
    if (!query.next())
        return std::nullopt;
    return FaixaInss{Money::fromSql(query.value(0)), Money::fromSql(query.value(1))};
}

Money inssSobreRecebimentos(const Money &recebimentos, const FaixaInss &faixa)
{
    // rate × min(receipts, ceiling) is the smaller of the two products for any rate ≥ 0;
    // the exact product is cut once, to cents.
    const Money base = std::min(recebimentos, faixa.teto);
    return base.timesPercent(faixa.aliquota, RoundingMode::TowardZero, 2).value_or(Money());
}

} // namespace kelm
