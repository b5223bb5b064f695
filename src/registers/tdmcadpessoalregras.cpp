#include "registers/tdmcadpessoalregras.h"

#include "common/registertypes.h"
#include "util/conversionerror.h"

namespace kelm
{

namespace
{

int digitAt(const QString &text, qsizetype index)
{
    const QChar c = text.at(index);
    if (c < u'0' || c > u'9')
        throw ConversionError(QString(c));
    return c.unicode() - u'0';
}

struct FaixaDocInss {
    const char16_t *inicio;
    const char16_t *fim;
    int tipo;
};

// First ten characters of the number, inclusive bounds.
constexpr FaixaDocInss faixasDocInss[] = {
    {u"1000000001", u"1022000000", 3}, {u"1700000001", u"1999999999", 3}, {u"1022000001", u"1089999999", 2},
    {u"1200000001", u"1669999999", 2}, {u"1690000000", u"1699999999", 2}, {u"1090000000", u"1199999999", 1},
    {u"1670000000", u"1689999999", 1}, {u"2000000000", u"2999999999", 1},
};

} // namespace

bool tipoSemNumeroInss(const QString &tipo)
{
    using namespace TipoCadastro;
    for (const QString &semNumero :
         {BolsistaComRetencaoIr, BolsistaIsentoIr, BolsistaCotaCap, BolsistaAmplaCap, BolsistaAmplaGraduacao,
          BolsistaCotaGraduacao, BolsistaCotaPosGraduacao, BolsistaAmplaPosGraduacao,
          BolsistaGraduacaoAmplaZo, BolsistaGraduacaoCotaZo, BolsistaPosAmplaZo, BolsistaPosCotaZo,
          Estagiario, Internato, Pensionista, ResidenteComLiminar, JxnDiarias}) {
        if (tipo == semNumero)
            return true;
    }
    return false;
}

bool tipoComNumeroInssValidado(const QString &tipo)
{
    using namespace TipoCadastro;
    for (const QString &validado : {Autonomo, ResidenteJuridico, ResidenteMedico, ResidenteAreaSaude,
                                    ServidorSemInssComIr, ServidorSemInssSemIr}) {
        if (tipo == validado)
            return true;
    }
    return false;
}

bool numeroInssValidoNaGravacao(const QString &numero)
{
    if (numero.size() < 11)
        return false;
    const QChar decimoPrimeiro = numero.at(10);
    if (decimoPrimeiro == u'I' || decimoPrimeiro == u'P' || decimoPrimeiro == u'S')
        return true;
    static constexpr int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i)
        soma += digitAt(numero, i) * pesos[i];
    int resto = 11 - soma % 11;
    if (resto >= 10)
        resto = 0;
    return resto == digitAt(numero, 10);
}

std::optional<int> tipoDocInssDoNumero(const QString &numero)
{
    const QString inicio = numero.left(10);
    for (const FaixaDocInss &faixa : faixasDocInss) {
        if (QString::compare(inicio, QString::fromUtf16(faixa.inicio)) >= 0 &&
            QString::compare(inicio, QString::fromUtf16(faixa.fim)) <= 0)
            return faixa.tipo;
    }
    return std::nullopt;
}

QString rotuloBusca(ModoBusca modo)
{
    switch (modo) {
    case ModoBusca::Nome:
        return QStringLiteral("Nome:");
    case ModoBusca::Matricula:
        return QStringLiteral("Matric:");
    case ModoBusca::Cpf:
        return QStringLiteral("CPF:");
    }
    return {};
}

ModoBusca proximoModoBusca(ModoBusca modo)
{
    switch (modo) {
    case ModoBusca::Nome:
        return ModoBusca::Matricula;
    case ModoBusca::Matricula:
        return ModoBusca::Cpf;
    case ModoBusca::Cpf:
        return ModoBusca::Nome;
    }
    return ModoBusca::Nome;
}

} // namespace kelm
