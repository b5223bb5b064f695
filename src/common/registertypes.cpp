#include "common/registertypes.h"

namespace kelm
{

using namespace TipoCadastro;

QString textoSimNao(bool value)
{
    return value ? AjudaTipoCadastro::Sim : AjudaTipoCadastro::Nao;
}

QList<LinhaAjudaTipoCadastro> linhasAjudaTipoCadastro()
{
    return {
        {ServidorSemInssComIr, false, true},
        {ServidorSemInssSemIr, false, false},
        {Autonomo, true, true},
        {BolsistaComRetencaoIr, false, true},
        {BolsistaIsentoIr, false, false},
        {BolsistaCotaCap, false, false},
        {BolsistaAmplaCap, false, false},
        {BolsistaAmplaGraduacao, false, false},
        {BolsistaCotaGraduacao, false, false},
        {BolsistaCotaPosGraduacao, false, false},
        {BolsistaAmplaPosGraduacao, false, false},
        {Estagiario, false, true},
        {ResidenteJuridico, true, true},
        {ResidenteMedico, true, false},
        {ResidenteAreaSaude, true, false},
        {ResidenteComLiminar, false, true},
        {Internato, false, true},
        {Pensionista, false, false},
        {BolsistaGraduacaoAmplaZo, false, false},
        {BolsistaGraduacaoCotaZo, false, false},
        {BolsistaPosAmplaZo, false, false},
        {BolsistaPosCotaZo, false, false},
        {JxnDiarias, false, false},
    };
}

std::optional<LinhaAjudaTipoCadastro> retencoesPadraoDoTipo(const QString &tipo)
{
    for (const LinhaAjudaTipoCadastro &linha : linhasAjudaTipoCadastro())
        if (linha.tipo == tipo)
            return linha;
    if (tipo == ServidorBolsistaComRetencaoIr)
        return LinhaAjudaTipoCadastro{tipo, false, true};
    if (tipo == ServidorBolsistaIsentoIr || tipo == ServidorAjudaDeCusto)
        return LinhaAjudaTipoCadastro{tipo, false, false};
    return std::nullopt;
}

QStringList tiposCadastroGarantidos()
{
    return {
        // Ensured by the upgrade, in its order (renamed rows keep their row).
        ServidorSemInssComIr,
        ServidorSemInssSemIr,
        Pensionista,
        BolsistaComRetencaoIr,
        ServidorBolsistaComRetencaoIr,
        ResidenteMedico,
        Internato,
        ResidenteAreaSaude,
        BolsistaCotaCap,
        BolsistaAmplaCap,
        BolsistaAmplaGraduacao,
        BolsistaCotaPosGraduacao,
        BolsistaAmplaPosGraduacao,
        BolsistaCotaGraduacao,
        BolsistaGraduacaoAmplaZo,
        BolsistaGraduacaoCotaZo,
        BolsistaPosAmplaZo,
        BolsistaPosCotaZo,
        JxnDiarias,
        // Recognised by the rules but never created by the upgrade, so a new
        // database has to bring them.
        Autonomo,
        Estagiario,
        ResidenteComLiminar,
        ServidorBolsistaIsentoIr,
        BolsistaIsentoIr,
        ResidenteJuridico,
    };
}

QStringList tiposServidor()
{
    return {ServidorSemInssComIr, ServidorSemInssSemIr};
}

QStringList tiposServidorBolsista()
{
    return {ServidorBolsistaComRetencaoIr, ServidorBolsistaIsentoIr};
}

QStringList tiposRendimentoIsento()
{
    return {BolsistaIsentoIr, ServidorBolsistaIsentoIr, ServidorAjudaDeCusto};
}

} // namespace kelm
