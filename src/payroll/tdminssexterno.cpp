#include "payroll/tdminssexterno.h"

#include "common/editconflict.h"
#include "common/interaction.h"
#include "db/dberror.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

namespace kelm
{

namespace
{

// "INCLUSÃO de INSS Externo: ANA - CPF 111.444.777-35 - EMPRESA X em 15/03/2024 ;"
QString eventoRecebimento(const QString &acao, const QString &pessoa, const QString &origem,
                          const QDate &data)
{
    return acao + QStringLiteral(" de INSS Externo: ") + pessoa + QStringLiteral(" - ") + origem +
           QStringLiteral(" em ") + data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ;");
}

} // namespace

TdmInssExterno::TdmInssExterno(TdmPrincipal &dm, Interaction &ui, QString cpf)
    : m_dm(dm)
    , m_ui(ui)
    , m_cpf(std::move(cpf))
{
}

std::optional<QList<RecebimentoExterno>> TdmInssExterno::listar(const QDate &filtro)
{
    if (!filtro.isValid()) {
        m_ui.error(QStringLiteral("Informe uma data válida antes de aplicar um filtro."));
        return std::nullopt;
    }
    // The month and year parts of the stored date, as the other readers of this table
    // place a receipt; the CPF is bound, never written into the statement.
    SqlQuery query(
        m_dm.connection(),
        QStringLiteral("SELECT rowid, origem_recebextinss, valorreceb_recebeextinss, dt_recebextinss, "
                       "descInssExt FROM tbl_recebextinss WHERE cpf_cadpessoal = :pCpf "
                       "AND CAST(substr(dt_recebextinss, 6, 2) AS INTEGER) = :pMes "
                       "AND CAST(substr(dt_recebextinss, 1, 4) AS INTEGER) = :pAno "
                       "ORDER BY dt_recebextinss, rowid"));
    query
        .bind({{QStringLiteral("pCpf"), m_cpf},
               {QStringLiteral("pMes"), filtro.month()},
               {QStringLiteral("pAno"), filtro.year()}})
        .exec();
    QList<RecebimentoExterno> linhas;
    while (query.next()) {
        RecebimentoExterno linha;
        linha.id = query.value(0).toLongLong();
        linha.origem = query.value(1).toString();
        linha.valorBruto = Money::fromSql(query.value(2));
        linha.data = dates::dateFromStorage(query.value(3).toString());
        if (!query.value(4).isNull())
            linha.inss = Money::fromSql(query.value(4));
        linhas.append(linha);
    }
    return linhas;
}

bool TdmInssExterno::completo(const RecebimentoExterno &recebimento)
{
    return !recebimento.origem.trimmed().isEmpty() && recebimento.valorBruto > Money() &&
           recebimento.data.isValid();
}

GravacaoInssExterno TdmInssExterno::salvar(RecebimentoExterno &recebimento)
{
    if (!m_ui.confirm(QStringLiteral("Deseja salvar?")))
        return GravacaoInssExterno::Continua;
    return gravar(recebimento);
}

GravacaoInssExterno TdmInssExterno::salvarAoFechar(RecebimentoExterno &recebimento)
{
    if (!m_ui.confirm(QStringLiteral("Deseja salvar o registro?")))
        return GravacaoInssExterno::Descartada;
    return gravar(recebimento);
}

GravacaoInssExterno TdmInssExterno::gravar(RecebimentoExterno &recebimento)
{
    if (!completo(recebimento)) {
        m_ui.warning(QStringLiteral("Campo em branco. O registro será cancelado."));
        return GravacaoInssExterno::Descartada;
    }
    try {
        // The receipt and its event are stored together or not at all.
        Transaction transaction(m_dm.connection());
        const bool novo = !recebimento.id;
        const QList<std::pair<QString, QVariant>> valores{
            {QStringLiteral("pCpf"), m_cpf},
            {QStringLiteral("pOrigem"), recebimento.origem.trimmed()},
            {QStringLiteral("pValor"), recebimento.valorBruto.toSql()},
            {QStringLiteral("pData"), dates::toStorage(recebimento.data)},
            {QStringLiteral("pInss"), recebimento.inss ? recebimento.inss->toSql() : QVariant()}};
        if (recebimento.id) {
            SqlQuery query(
                m_dm.connection(),
                QStringLiteral("UPDATE tbl_recebextinss SET cpf_cadpessoal = :pCpf, "
                               "origem_recebextinss = :pOrigem, valorreceb_recebeextinss = :pValor, "
                               "dt_recebextinss = :pData, descInssExt = :pInss WHERE rowid = :pId"));
            for (const auto &[nome, valor] : valores)
                query.bind(nome, valor);
            query.bind(QStringLiteral("pId"), *recebimento.id).exec();
            // Deleted from another workstation since the list was read: nothing to change, and
            // saying it was saved would be false. The window reads the list again.
            if (query.numRowsAffected() == 0) {
                m_ui.error(EditConflict::messageFor(EditConflict::Kind::Deleted));
                return GravacaoInssExterno::Descartada;
            }
        } else {
            SqlQuery query(
                m_dm.connection(),
                QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                               "valorreceb_recebeextinss, dt_recebextinss, descInssExt) "
                               "VALUES (:pCpf, :pOrigem, :pValor, :pData, :pInss)") +
                    SqlDialect(m_dm.connection()).returning(QStringLiteral("rowid")));
            for (const auto &[nome, valor] : valores)
                query.bind(nome, valor);
            query.exec();
            recebimento.id = SqlDialect(m_dm.connection()).insertedId(query).toLongLong();
        }
        SessionAudit(m_dm).record(
            eventoRecebimento(novo ? QStringLiteral("INCLUSÃO") : QStringLiteral("ALTERAÇÃO"),
                              pessoaNomeada(), recebimento.origem.trimmed(), recebimento.data));
        transaction.commit();
        recebimento.origem = recebimento.origem.trimmed();
        return GravacaoInssExterno::Gravada;
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return GravacaoInssExterno::Descartada;
    }
}

bool TdmInssExterno::excluir(const RecebimentoExterno &recebimento)
{
    if (!recebimento.id || !m_ui.confirm(QStringLiteral("Deseja excluir?")))
        return false;
    try {
        Transaction transaction(m_dm.connection());
        // The event names the row as stored, whatever the window shows.
        SqlQuery guardado(m_dm.connection(), QStringLiteral("SELECT origem_recebextinss, dt_recebextinss "
                                                            "FROM tbl_recebextinss WHERE rowid = :pId"));
        guardado.bind(QStringLiteral("pId"), *recebimento.id).exec();
        // Already deleted from another workstation: gone, with nothing to record.
        if (!guardado.next())
            return true;
        const QString origem = guardado.value(0).toString();
        const QDate data = dates::dateFromStorage(guardado.value(1).toString());
        guardado.finish();
        SqlQuery(m_dm.connection(), QStringLiteral("DELETE FROM tbl_recebextinss WHERE rowid = :pId"))
            .bind(QStringLiteral("pId"), *recebimento.id)
            .exec();
        SessionAudit(m_dm).record(
            eventoRecebimento(QStringLiteral("EXCLUSÃO"), pessoaNomeada(), origem, data));
        transaction.commit();
        return true;
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
}

QString TdmInssExterno::pessoaNomeada() const
{
    const QString nome =
        SqlQuery(m_dm.connection(),
                 QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"))
            .bind(QStringLiteral("pCpf"), m_cpf)
            .scalar()
            .toString();
    return eventoPessoa(nome, m_cpf);
}

} // namespace kelm
