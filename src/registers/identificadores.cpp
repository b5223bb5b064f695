#include "registers/identificadores.h"

#include "common/interaction.h"
#include "util/identifiers.h"

namespace kelm
{

bool ValidaCPF(const QString &cpf, Interaction &ui)
{
    const Veredito veredito = verificaCPF(cpf);
    if (veredito == Veredito::Malformado)
        ui.information(mensagemCPFMalformado(cpf));
    return veredito == Veredito::Valido;
}

bool ValidaPIS(const QString &pis, Interaction &ui)
{
    const Veredito veredito = verificaPIS(pis);
    if (veredito == Veredito::Malformado)
        ui.information(mensagemPISMalformado(pis));
    return veredito == Veredito::Valido;
}

} // namespace kelm
