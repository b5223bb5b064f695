#include "payroll/tdmitemfolharegras.h"

#include "common/registertypes.h"
#include "registers/formapagamento.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace kelm
{

namespace
{

// Types whose payee must have an INSS number of his own.
bool exigeNumeroInss(const QString &tipo)
{
    using namespace TipoCadastro;
    static const QStringList tipos{Autonomo,          ServidorSemInssComIr, ServidorSemInssSemIr,
                                   ResidenteJuridico, ResidenteMedico,      ResidenteAreaSaude};
    return tipos.contains(tipo);
}

const QString numeroInssAusente = QStringLiteral("00000000000");

bool soDigitos(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

const QStringList &tiposCadastroItem()
{
    using namespace TipoCadastro;
    static const QStringList tipos{ServidorSemInssComIr,
                                   ServidorSemInssSemIr,
                                   Autonomo,
                                   BolsistaIsentoIr,
                                   BolsistaCotaCap,
                                   BolsistaAmplaCap,
                                   BolsistaAmplaGraduacao,
                                   BolsistaCotaGraduacao,
                                   BolsistaCotaPosGraduacao,
                                   BolsistaAmplaPosGraduacao,
                                   BolsistaGraduacaoAmplaZo,
                                   BolsistaGraduacaoCotaZo,
                                   BolsistaPosAmplaZo,
                                   BolsistaPosCotaZo,
                                   BolsistaComRetencaoIr,
                                   JxnDiarias,
                                   Estagiario,
                                   Internato,
                                   Pensionista,
                                   ResidenteJuridico,
                                   ResidenteMedico,
                                   ResidenteAreaSaude,
                                   ResidenteComLiminar};
    return tipos;
}

std::optional<Money> totalFuncao(const Money &quantidade, const Money &valorUnidade)
{
    return quantidade.multiply(valorUnidade, RoundingMode::HalfEven);
}

std::optional<FieldError> verificarItem(const EntradaItem &entrada, const PessoaItem &pessoa,
                                        bool adicionando)
{
    if (entrada.tipoCadastro.isEmpty())
        return FieldError{CampoItem::TipoCadastro, QStringLiteral("PREENCHA O TIPO DE CADASTRO!")};
    // A person registered with one of these types already passed the personnel checks.
    if (adicionando && entrada.tipoCadastro != pessoa.tipoCadastro && exigeNumeroInss(entrada.tipoCadastro) &&
        pessoa.numDocInss == numeroInssAusente)
        return FieldError{CampoItem::TipoCadastro,
                          QStringLiteral("PIS/PASEP INVÁLIDO NO CADASTRO DE: ") + pessoa.nome};
    const bool porValor = entrada.metodo == MetodoPagamento::PorValor;
    const bool valido = porValor ? entrada.valor > Money() : entrada.total && *entrada.total > Money();
    if (!valido)
        return FieldError{porValor ? CampoItem::ValorPagamento : CampoItem::QtdFuncao,
                          QStringLiteral("VALOR DE PAGAMENTO INVÁLIDO!")};
    return std::nullopt;
}

DadosItem dadosDoItem(const EntradaItem &entrada)
{
    DadosItem dados;
    dados.tipoCadastro = entrada.tipoCadastro;
    dados.auxilioAlimentacao = entrada.auxilioAlimentacao;
    if (entrada.metodo == MetodoPagamento::PorValor) {
        dados.funcao = FuncaoNenhuma;
        dados.bruto = entrada.valor;
    } else {
        dados.funcao = entrada.funcao;
        dados.quantidade = entrada.quantidade;
        dados.valorUnidade = entrada.valorUnidade;
        dados.bruto = entrada.total.value_or(Money());
    }
    return dados;
}

std::optional<Money> lerValorDigitado(const QString &text)
{
    QString valor = text.trimmed();
    // A comma typed without decimals yet reads as the whole number.
    if (valor.endsWith(u','))
        valor.chop(1);
    if (valor.isEmpty())
        return Money();
    const qsizetype virgula = valor.indexOf(u',');
    QString excedente;
    if (virgula >= 0 && valor.size() - virgula - 1 > Money::Decimals) {
        excedente = valor.mid(virgula + 1 + Money::Decimals);
        valor.truncate(virgula + 1 + Money::Decimals);
        if (!soDigitos(excedente))
            return std::nullopt;
    }
    const std::optional<Money> base = Money::parse(valor);
    if (!base)
        return std::nullopt;
    const qsizetype primeiroNaoZero = excedente.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (primeiroNaoZero < 0)
        return base;

    // Round the dropped digits once: above half goes up, a tie goes to the even neighbour.
    const int primeiro = excedente.at(0).digitValue();
    const bool restoNaoZero = excedente.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
    const bool afasta = primeiro > 5 || (primeiro == 5 && (restoNaoZero || base->raw() % 2 != 0));
    if (!afasta)
        return base;
    const bool negativo = valor.contains(u'-');
    if (base->raw() == (negativo ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return Money::fromRaw(base->raw() + (negativo ? -1 : 1));
}

QString textoValorEdicao(const Money &valor)
{
    if (valor.raw() % 100 == 0)
        return valor.toPlainString(2);
    QString texto = valor.toPlainString(Money::Decimals);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    return texto;
}

QString formaPagamentoItem(const QString &banco)
{
    // A person saved without a bank still gets a form on the item.
    const QString forma = formaPagamentoDoBanco(banco);
    return forma.isEmpty() ? FormaPagamento::OutrosBancos : forma;
}

QString textoTotalRegistros(int quantidade)
{
    return QStringLiteral("TOTAL:  ") + QString::number(quantidade) + QStringLiteral("  registro(s).");
}

QString eventoModoEdicao(int codFolha)
{
    return QStringLiteral("Edição de folha de pagamento; Código da Folha: ") + QString::number(codFolha) +
           u';';
}

QString perguntaRedefinirAuxilio(const Money &valorCadastro)
{
    return QStringLiteral("Redefinir o auxílio alimentação para R$ ") + valorCadastro.toPlainString(2) +
           QStringLiteral(" ?");
}

} // namespace kelm
