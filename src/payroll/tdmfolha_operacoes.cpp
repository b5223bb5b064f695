// Deleting, duplicating and reopening whole sheets.
#include "common/interaction.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "payroll/folhaaberta.h"
#include "payroll/tdmfolha.h"
#include "session/accesspolicy.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

namespace kelm
{

bool TdmFolha::excluir(int codigo)
{
    const QString numero = QString::number(codigo);
    try {
        // The refused attempt is recorded before the refusal is shown.
        if (!isAllowed(m_dm.nivelAcessoAtual(), GuardedOperation::ExcluirFolha))
            m_dm.RegistraEvento(
                QStringLiteral("Tentativa mal sucedidada de Exclusão de Folha; Código da Folha: ") + numero +
                    u';',
                m_dm.usuarioAtual());
        if (!checkAccess(m_dm.nivelAcessoAtual(), GuardedOperation::ExcluirFolha, m_ui))
            return false;
        if (!m_ui.confirm(QStringLiteral("Confirma a exclusão da folha ") + numero +
                          QStringLiteral(" e todos os seus itens?")))
            return false;
        // The event and the deletion stand or fall together. Items and project links go
        // with the sheet through the database's cascade.
        Transaction transaction(db());
        m_lidas.verify(db(), {codigo});
        m_dm.RegistraEvento(QStringLiteral("EXCLUSÃO da Folha ") + numero + QStringLiteral(" ;"),
                            m_dm.usuarioAtual());
        SqlQuery(db(), QStringLiteral("DELETE FROM tbl_folha WHERE cod_folha = :pCodFolha"))
            .bind(QStringLiteral("pCodFolha"), codigo)
            .exec();
        transaction.commit();
        m_lidas.forget({codigo});
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
    return true;
}

int TdmFolha::copiarItens(int origem, int nova, const QDate &hoje)
{
    exigirFolhaAberta(db(), nova);
    // Amounts come from the source item; register type, payment form, bank data, dependants
    // and food allowance from the person's register as it is today. Items whose person is
    // gone are left out by the join.
    SqlQuery copia(
        db(),
        QStringLiteral(
            "INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, numfalta_itemfolha, descfalta_itemfolha, "
            "salbruto_itemfolha, descsind_itemfolha, descprev_itemfolha, outrodesc_itemfolha, "
            "subsir_itemfolha, nome_funcao, qtd_funcao, descir_itemfolha, salliq_itemfolha, "
            "valunidade_funcao, valorinss_itemfolha, descdepend_itemfolha, descpensao_itemfolha, "
            "subpensao_itemfolha, dtprevpag_itemfolha, cod_tipocadastro, cod_formapgto, "
            "numdepend_itemfolha, numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, "
            "dacconta_itemfolha, auxilioAlimentacao, dtliquid_folha, descinss_itemfolha, "
            "recebextinss_itemfolha, ArqPag, descInssDevolvido) "
            "SELECT :pCodFolhaNova, i.cpf_cadpessoal, i.numfalta_itemfolha, i.descfalta_itemfolha, "
            "i.salbruto_itemfolha, i.descsind_itemfolha, i.descprev_itemfolha, i.outrodesc_itemfolha, "
            "i.subsir_itemfolha, i.nome_funcao, i.qtd_funcao, i.descir_itemfolha, i.salliq_itemfolha, "
            "i.valunidade_funcao, i.valorinss_itemfolha, i.descdepend_itemfolha, i.descpensao_itemfolha, "
            "i.subpensao_itemfolha, :pDtPag, p.cod_tipocadastro, p.cod_formapgto, "
            "p.numdepend_cadpessoal, p.numbanco_cadpessoal, p.agencia_cadpessoal, p.conta_cadpessoal, "
            "p.dacconta_cadpessoal, p.auxilioAlimentacao, NULL, NULL, NULL, NULL, NULL "
            "FROM tbl_itemfolha i INNER JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
            "WHERE i.cod_folha = :pCodFolhaVelha"));
    copia
        .bind({{QStringLiteral("pCodFolhaNova"), nova},
               {QStringLiteral("pDtPag"), dates::toStorage(hoje)},
               {QStringLiteral("pCodFolhaVelha"), origem}})
        .exec();
    const int copiados = copia.numRowsAffected();

    // The marks of the last withholding calculation travel with the copied amounts, so the
    // copy is calculated again instead of being kept as amounts typed by hand; without a
    // calculation date they do not count as a calculation of the copy. A database that was
    // never calculated in this system has no such table.
    const bool temMarcas = SqlDialect(db()).tableExists(QStringLiteral("ItemCalculado"));
    if (temMarcas)
        SqlQuery(db(),
                 QStringLiteral("INSERT INTO ItemCalculado (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                "salbruto, descinss, descir, descpensao, salliq, dtCalculo) "
                                "SELECT :pCodFolhaNova, c.cpf_cadpessoal, c.cod_tipocadastro, c.salbruto, "
                                "c.descinss, c.descir, c.descpensao, c.salliq, NULL "
                                "FROM ItemCalculado c WHERE c.cod_folha = :pCodFolhaVelha AND "
                                "c.cpf_cadpessoal IN (SELECT cpf_cadpessoal FROM tbl_itemfolha "
                                "WHERE cod_folha = :pCodFolhaNova)"))
            .bind({{QStringLiteral("pCodFolhaNova"), nova}, {QStringLiteral("pCodFolhaVelha"), origem}})
            .exec();
    return copiados;
}

std::optional<int> TdmFolha::duplicar(int origem, const std::function<bool(int)> &confirmar)
{
    // Asked before the write lock is taken: while the person reads the question, every other
    // workstation goes on writing.
    if (!confirmar(origem)) {
        m_ui.error(QStringLiteral("Duplicação cancelada pelo usuário."));
        return std::nullopt;
    }
    std::optional<Transaction> transaction;
    int nova = 0;
    try {
        // The source is read inside the write transaction: no other workstation can change
        // the sheet or its items between the copy of the header and the copy of the items.
        transaction.emplace(db());
        const std::optional<Folha> fonte = ler(origem);
        if (!fonte) {
            transaction.reset();
            m_ui.error(QStringLiteral("A folha %1 não existe mais; nada foi duplicado.").arg(origem));
            return std::nullopt;
        }

        const QDate hoje = m_dm.AgoraBanco().date();
        const QDateTime inicioDoDia(hoje, QTime(0, 0));
        Folha copia;
        copia.nome = fonte->nome;
        copia.descricao = fonte->descricao;
        copia.codPagador = fonte->codPagador;
        copia.dtCria = copia.dtPrevPag = copia.dtLiquid = inicioDoDia;
        copia.dtIni = copia.dtFim = hoje;
        copia.codProjeto = 0;
        copia.processo = QString(TamanhoProcesso, u'0');
        copia.periodo = MesNaoEscolhido;
        if (verificar(copia))
            return std::nullopt; // the transaction rolls back
        escrever(copia);
        nova = *copia.codigo;

        const int copiados = copiarItens(origem, nova, hoje);
        // Payment-order items carry no bank account, whatever the person's register holds.
        // Part of the copy: a copy is never stored with those accounts still in it.
        SqlQuery(db(), QStringLiteral("UPDATE tbl_itemfolha SET numbanco_itemfolha = '000', "
                                      "agencia_itemfolha = '00000', conta_itemfolha = '000000000000', "
                                      "dacconta_itemfolha = '00' "
                                      "WHERE cod_folha = :pCodFolha AND cod_formapgto = '10'"))
            .bind(QStringLiteral("pCodFolha"), nova)
            .exec();
        SessionAudit(m_dm).record(QStringLiteral("Duplicação de folha de pagamento; Código da Folha: %1; "
                                                 "Nova folha: %2; Itens copiados: %3;")
                                      .arg(origem)
                                      .arg(nova)
                                      .arg(copiados));
        transaction->commit();
    } catch (const DbError &error) {
        transaction.reset();
        m_ui.error(error.message());
        return std::nullopt;
    }
    // The new number was not known when the question was asked.
    m_ui.information(QStringLiteral("Folha duplicada com sucesso. Código da nova folha: %1.").arg(nova));
    return nova;
}

bool TdmFolha::reabrir(int codigo)
{
    try {
        std::optional<Folha> folha = ler(codigo);
        if (!folha || !folha->fechada)
            return false;
        if (!checkAccess(m_dm.nivelAcessoAtual(), GuardedOperation::AbrirFolha, m_ui))
            return false;
        if (!m_ui.confirm(QStringLiteral("Deseja abrir essa Folha de Pagamento?")))
            return false;
        if (!folha->dtLiquid.isValid() ||
            (folha->dtPrevPag.isValid() && folha->dtLiquid > folha->dtPrevPag)) {
            m_ui.information(QStringLiteral(
                "A data de liquidação da folha encontra-se nula ou é posterior a data de pagamento e será "
                "configurada para a data de pagamento."));
            folha->dtLiquid = folha->dtPrevPag;
        }
        folha->fechada = false;
        folha->dtPagDef = {};
        folha->dtLiquidDef = {};
        if (verificar(*folha))
            return false;
        Transaction transaction(db());
        escrever(*folha);
        SessionAudit(m_dm).record(
            QStringLiteral("Reabertura de folha de pagamento; Código da Folha: %1;").arg(codigo));
        transaction.commit();
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
    return true;
}

} // namespace kelm
