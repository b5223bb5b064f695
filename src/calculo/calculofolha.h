#pragma once

// The calculation of one open sheet: reads its items, the tables valid on its liquidation
// date and the person's other payments of the month, computes every item ("memória de
// cálculo") and writes the amounts in one transaction with an audit event.
#include "calculo/regrascalculo.h"
#include "calculo/tabelasimposto.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelm
{
class TdmPrincipal;
}

namespace kelm::calculo
{

// A sheet that cannot be calculated: closed, missing, or changed since its preview.
class CalculoErro : public KelmError
{
public:
    using KelmError::KelmError;
};

enum class SituacaoItem {
    Calculado, // the amounts below are written
    Manual,    // amounts typed by hand or by another program: kept as stored
    SemRegra,  // a register type without withholding rules: nothing computed
};

struct PensaoCalculada {
    int codPessoalPensao = 0;
    QString cpfBeneficiario;
    QString nomeBeneficiario;
    int codModo = 0;
    Pensao pensao;
    Money valor;
};

struct LinhaMemoria {
    QString cpf;
    QString nome;
    QString tipoCadastro;
    SituacaoItem situacao = SituacaoItem::Calculado;
    EntradaItem entrada;
    // What the month already holds for the person, as the INSS cap reads it.
    Money inssOutrasFolhas;
    Money brutoOutrasFolhas; // of the types that bear INSS, absences out
    Money inssExterno;
    Money brutoExterno;
    QList<PensaoCalculada> pensoes;
    QList<int> folhasDoMes; // the other sheets of the IR's month sum
    ResultadoItem resultado;
    // As stored, for a kept item.
    Money inssGravado;
    Money irGravado;
    Money liquidoGravado;
};

struct MemoriaCalculo {
    int codFolha = 0;
    QString nomeFolha;
    QDate liquidacao;        // the INSS competence
    QDate pagamento;         // the IR's month and tables
    TabelasVigentes tabelas; // INSS on the liquidation date, IR on the payment date
    QStringList avisos;      // tables out of date for the dates above
    QList<LinhaMemoria> linhas;

    // The memória as text, one block per item (printed by the CLI and the report).
    QStringList texto() const;
    int calculados() const;
};

class CalculoFolha
{
public:
    explicit CalculoFolha(TdmPrincipal &dm);

    // Computes without writing. CalculoErro or TabelaImpostoErro when the sheet cannot be
    // calculated.
    MemoriaCalculo preparar(int codFolha) const;
    // Writes what `previa` shows, after computing it again inside the transaction: if the
    // data changed meanwhile, nothing is written (CalculoErro) and the person sees the new
    // preview first.
    void gravar(const MemoriaCalculo &previa);

    // Closing a sheet whose definitive payment falls in another month than the expected one:
    // computes the open sheet as paid on `pagamento` (the IR's tables and month; the INSS keeps
    // the liquidation) and writes it with its audit event, inside the caller's transaction.
    MemoriaCalculo recalculaParaPagamento(int codFolha, const QDate &pagamento);

private:
    MemoriaCalculo prepara(int codFolha, const std::optional<QDate> &pagamento) const;
    void grava(const MemoriaCalculo &memoria, const QString &evento);

    TdmPrincipal &m_dm;
};

QString textoSituacao(SituacaoItem situacao);

} // namespace kelm::calculo
