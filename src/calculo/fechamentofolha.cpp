#include "calculo/fechamentofolha.h"

#include "calculo/calculofolha.h"
#include "calculo/leiturafolha.h"
#include "common/interaction.h"
#include "db/sqlquery.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

namespace kelm::calculo
{

namespace
{

// At most this many people are named in a refusal; the rest are counted.
constexpr int MaximoListado = 10;

QString lista(const QStringList &nomes)
{
    QStringList linhas = nomes.mid(0, MaximoListado);
    if (nomes.size() > MaximoListado)
        linhas << QStringLiteral("... e mais %1.").arg(nomes.size() - MaximoListado);
    return linhas.join(u'\n');
}

// The sheet must exist and be open.
void verificaAberta(const QSqlDatabase &db, int codFolha)
{
    const QVariant fechada = SqlQuery(db, QStringLiteral("SELECT coalesce(fechada_folha, 0) FROM tbl_folha "
                                                         "WHERE cod_folha = :f"))
                                 .bind(QStringLiteral("f"), codFolha)
                                 .scalar();
    if (!fechada.isValid())
        throw FechamentoErro(QStringLiteral("A folha %1 não existe.").arg(codFolha));
    if (fechada.toInt() != 0)
        throw FechamentoErro(QStringLiteral("A folha %1 já está fechada.").arg(codFolha));
}

// A negative net cannot be paid: the closing stops before anything is written.
void verificaLiquidos(const QSqlDatabase &db, int codFolha)
{
    QStringList negativos;
    SqlQuery q(
        db, QStringLiteral("SELECT i.cpf_cadpessoal, p.nome_cadpessoal FROM tbl_itemfolha i LEFT JOIN "
                           "tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                           "WHERE i.cod_folha = :f AND i.salliq_itemfolha < 0 ORDER BY p.nome_cadpessoal"));
    q.bind(QStringLiteral("f"), codFolha).exec();
    while (q.next())
        negativos << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    q.finish();
    if (!negativos.isEmpty())
        throw FechamentoErro(
            QStringLiteral("A folha %1 tem itens com líquido negativo:\n%2\nCorrija os descontos "
                           "antes de fechar a folha.")
                .arg(QString::number(codFolha), lista(negativos)));
}

QString mesAno(const QDate &data)
{
    return data.toString(QStringLiteral("MM/yyyy"));
}

} // namespace

FechamentoFolha::FechamentoFolha(TdmPrincipal &dm, Interaction &ui)
    : m_dm(dm)
    , m_ui(ui)
{
}

DatasFechamento FechamentoFolha::datasPrevistas(int codFolha) const
{
    SqlQuery q(m_dm.connection(),
               QStringLiteral("SELECT dtprevpag_folha, dtliquid_folha FROM tbl_folha WHERE cod_folha = :f"));
    q.bind(QStringLiteral("f"), codFolha).exec();
    DatasFechamento datas;
    if (q.next()) {
        datas.pagamento = dates::dateFromStorage(q.value(0).toString());
        datas.liquidacao = dates::dateFromStorage(q.value(1).toString());
    }
    return datas;
}

bool FechamentoFolha::fechar(int codFolha, const DatasFechamento &datas)
{
    if (!isAllowed(m_dm.nivelAcessoAtual(), GuardedOperation::FecharFolha))
        throw FechamentoErro(refusalMessage(GuardedOperation::FecharFolha));
    if (!datas.pagamento.isValid() || !datas.liquidacao.isValid())
        throw FechamentoErro(QStringLiteral("Informe datas válidas de pagamento e de liquidação."));
    if (datas.liquidacao > datas.pagamento)
        throw FechamentoErro(
            QStringLiteral("A data de liquidação não pode ser posterior à data de pagamento."));

    const QSqlDatabase db = m_dm.connection();
    const QString numero = QString::number(codFolha);
    verificaAberta(db, codFolha);
    const FolhaParaCalculo folha = leFolhaAberta(db, codFolha);

    const QStringList pendentes = itensNaoCalculados(db, codFolha);
    if (!pendentes.isEmpty())
        throw FechamentoErro(
            QStringLiteral("A folha %1 tem itens sem o cálculo das retenções (ou alterados depois "
                           "dele):\n%2\nUse \"Calcular retenções\" antes de fechar a folha.")
                .arg(numero, lista(pendentes)));

    verificaLiquidos(db, codFolha);

    if (mesAno(datas.liquidacao) != mesAno(folha.liquidacao) &&
        !m_ui.confirm(QStringLiteral("As retenções da folha %1 foram calculadas para a liquidação em %2, e a "
                                     "liquidação definitiva é em %3: o teto do INSS do mês pode não ter sido "
                                     "respeitado. Deseja fechar a folha mesmo assim?")
                          .arg(numero, mesAno(folha.liquidacao), mesAno(datas.liquidacao))))
        return false;
    // The IR follows the payment: its brackets and the month's sum were those of the expected date.
    bool recalcular = false;
    if (mesAno(datas.pagamento) != mesAno(folha.pagamento)) {
        switch (m_ui.askYesNoCancel(
            QStringLiteral(
                "O IR da folha %1 foi calculado para o pagamento em %2, e o pagamento definitivo é em "
                "%3: as tabelas do IR e a soma do mês podem ser outras. Deseja recalcular as "
                "retenções para o pagamento em %4 antes de fechar a folha? (\"Não\" fecha a folha "
                "com os valores calculados.)")
                .arg(numero, mesAno(folha.pagamento), mesAno(datas.pagamento),
                     dates::toDisplay(datas.pagamento)))) {
        case Interaction::Answer::Yes:
            recalcular = true;
            break;
        case Interaction::Answer::No:
            break;
        case Interaction::Answer::Cancel:
            return false;
        }
    }

    Transaction transaction(db);
    // Seen again under the write lock: another workstation may have closed it meanwhile.
    verificaAberta(db, codFolha);
    // The recalculation and the closing are one: a refusal after it leaves the sheet as it was.
    QStringList avisos;
    if (recalcular) {
        const MemoriaCalculo memoria = CalculoFolha(m_dm).recalculaParaPagamento(codFolha, datas.pagamento);
        avisos = memoria.avisos;
        verificaLiquidos(db, codFolha);
    }
    SqlQuery(db, QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1, dtPagDef = :p, dtLiquidDef = :l "
                                "WHERE cod_folha = :f"))
        .bind({{QStringLiteral("p"), dates::toStorage(datas.pagamento)},
               {QStringLiteral("l"), dates::toStorage(datas.liquidacao)},
               {QStringLiteral("f"), codFolha}})
        .exec();
    m_dm.RegistraEvento(QStringLiteral("Fechamento de folha de pagamento; Código da Folha: ") + numero +
                            QStringLiteral("; Pagamento: ") + dates::toDisplay(datas.pagamento) +
                            QStringLiteral("; Liquidação: ") + dates::toDisplay(datas.liquidacao) + u';',
                        m_dm.usuarioAtual());
    transaction.commit();
    // Told after the commit, so that no workstation waits on the lock while the box is open.
    if (!avisos.isEmpty())
        m_ui.warning(avisos.join(u'\n'));
    return true;
}

} // namespace kelm::calculo
