#include "calculo/calculofolha.h"

#include "calculo/leiturafolha.h"
#include "calculo/memoriatexto.h"
#include "db/sqlquery.h"
#include "payroll/folhaaberta.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

namespace kelm::calculo
{

QString textoSituacao(SituacaoItem situacao)
{
    switch (situacao) {
    case SituacaoItem::Calculado:
        return QStringLiteral("Calculado");
    case SituacaoItem::Manual:
        return QStringLiteral("Valores informados manualmente: mantidos");
    case SituacaoItem::SemRegra:
        return QStringLiteral("Tipo de cadastro sem regra de retenção: não calculado");
    }
    return {};
}

int MemoriaCalculo::calculados() const
{
    int n = 0;
    for (const LinhaMemoria &linha : linhas)
        n += linha.situacao == SituacaoItem::Calculado ? 1 : 0;
    return n;
}

QStringList MemoriaCalculo::texto() const
{
    return textoMemoria(*this);
}

CalculoFolha::CalculoFolha(TdmPrincipal &dm)
    : m_dm(dm)
{
}

MemoriaCalculo CalculoFolha::preparar(int codFolha) const
{
    return prepara(codFolha, std::nullopt);
}

MemoriaCalculo CalculoFolha::prepara(int codFolha, const std::optional<QDate> &pagamento) const
{
    const QSqlDatabase db = m_dm.connection();
    FolhaParaCalculo folha = leFolhaAberta(db, codFolha);
    if (pagamento)
        folha.pagamento = *pagamento;

    MemoriaCalculo memoria;
    memoria.codFolha = codFolha;
    memoria.nomeFolha = folha.nome;
    memoria.liquidacao = folha.liquidacao;
    memoria.pagamento = folha.pagamento;
    const TabelasImposto tabelas(m_dm);
    // The INSS is due by competence (the liquidation), the IR when it is paid (regime de caixa).
    memoria.tabelas = tabelas.vigentes(folha.pagamento);
    const TabelasVigentes inss = tabelas.vigentes(folha.liquidacao);
    memoria.tabelas.vigenciaInss = inss.vigenciaInss;
    memoria.tabelas.inss = inss.inss;
    memoria.avisos = avisosDeTabelas(memoria.tabelas, folha.liquidacao, folha.pagamento);
    memoria.linhas = leItens(db, folha, SectorSettings(db).dispensaIrAte10());
    for (LinhaMemoria &linha : memoria.linhas)
        if (linha.situacao == SituacaoItem::Calculado)
            linha.resultado = calculaItem(linha.entrada, memoria.tabelas.inss, memoria.tabelas.ir);
    for (LinhaMemoria &linha : memoria.linhas)
        for (qsizetype i = 0; i < linha.pensoes.size() && i < linha.resultado.pensoes.size(); ++i)
            linha.pensoes[i].valor = linha.resultado.pensoes[i];
    return memoria;
}

void CalculoFolha::gravar(const MemoriaCalculo &previa)
{
    const QSqlDatabase db = m_dm.connection();
    Transaction transaction(db);
    exigirFolhaAberta(db, previa.codFolha);
    criaTabelasCalculo(db);
    const MemoriaCalculo atual = preparar(previa.codFolha);
    if (atual.texto() != previa.texto())
        throw CalculoErro(QStringLiteral("Os dados da folha %1 mudaram desde a prévia do cálculo. Calcule "
                                         "novamente para conferir os valores atualizados.")
                              .arg(previa.codFolha));
    grava(atual, QStringLiteral("Cálculo de retenções da folha; Código da Folha: %1; Itens calculados: %2;")
                     .arg(atual.codFolha)
                     .arg(atual.calculados()));
    transaction.commit();
}

MemoriaCalculo CalculoFolha::recalculaParaPagamento(int codFolha, const QDate &pagamento)
{
    criaTabelasCalculo(m_dm.connection());
    const MemoriaCalculo memoria = prepara(codFolha, pagamento);
    grava(memoria, QStringLiteral("Cálculo de retenções da folha no fechamento; Código da Folha: %1; "
                                  "Pagamento: %2; Itens calculados: %3;")
                       .arg(memoria.codFolha)
                       .arg(dates::toDisplay(pagamento))
                       .arg(memoria.calculados()));
    return memoria;
}

void CalculoFolha::grava(const MemoriaCalculo &memoria, const QString &evento)
{
    const QSqlDatabase db = m_dm.connection();
    const QString agora = dates::toStorage(m_dm.AgoraBanco());
    for (const LinhaMemoria &linha : memoria.linhas)
        if (linha.situacao == SituacaoItem::Calculado)
            gravaItem(db, memoria.codFolha, linha, agora);
    m_dm.RegistraEvento(evento, m_dm.usuarioAtual());
}

} // namespace kelm::calculo
