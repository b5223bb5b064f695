#include "registers/bancos.h"

#include <array>
#include <utility>

namespace kelm
{

namespace
{

// Codes of the Banco Central's participants list (docs/guia/cadastros.md names the source).
// 029 keeps the name a new payer has always started with.
constexpr std::array<std::pair<const char16_t *, const char16_t *>, 17> bancos{{
    {u"001", u"BANCO DO BRASIL"},
    {u"003", u"BANCO DA AMAZONIA"},
    {u"004", u"BANCO DO NORDESTE"},
    {u"021", u"BANESTES"},
    {u"029", u"BANERJ"},
    {u"033", u"SANTANDER"},
    {u"037", u"BANPARA"},
    {u"041", u"BANRISUL"},
    {u"047", u"BANESE"},
    {u"070", u"BRB"},
    {u"104", u"CAIXA ECONOMICA FEDERAL"},
    {u"237", u"BRADESCO"},
    {u"341", u"ITAU UNIBANCO"},
    {u"389", u"BANCO MERCANTIL DO BRASIL"},
    {u"422", u"SAFRA"},
    {u"748", u"SICREDI"},
    {u"756", u"SICOOB"},
}};

} // namespace

std::optional<QString> nomeDoBanco(const QString &codigo)
{
    for (const auto &[numero, nome] : bancos) {
        if (codigo == QStringView(numero))
            return QString::fromUtf16(nome);
    }
    return std::nullopt;
}

} // namespace kelm
