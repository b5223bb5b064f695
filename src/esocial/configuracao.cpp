#include "esocial/configuracao.h"

#include "db/sqlquery.h"
#include "util/identifiers.h"

#include <QRegularExpression>

namespace kelm::esocial
{

namespace
{

struct Campo {
    const char16_t *chave;
    const char16_t *nome;
    QString Configuracao::*valor;
};

// tpAmb is stored as text like the rest.
const QString ChaveAmbiente = QStringLiteral("tpAmb");

const std::array<Campo, 6> &campos()
{
    static const std::array<Campo, 6> lista = {{
        {u"cnpj", u"CNPJ", &Configuracao::cnpj},
        {u"naturezaJuridica", u"Natureza jurídica", &Configuracao::naturezaJuridica},
        {u"classTrib", u"Classificação tributária", &Configuracao::classTrib},
        {u"cnpjEstab", u"Estabelecimento", &Configuracao::cnpjEstab},
        {u"codLotacao", u"Lotação", &Configuracao::codLotacao},
        {u"verProc", u"Versão do aplicativo", &Configuracao::verProc},
    }};
    return lista;
}

} // namespace

bool naturezaComCnpjCompleto(const QString &naturezaJuridica)
{
    static const QStringList naturezas = {QStringLiteral("101-5"), QStringLiteral("104-0"),
                                          QStringLiteral("107-4"), QStringLiteral("116-3"),
                                          QStringLiteral("134-1")};
    return naturezas.contains(naturezaJuridica);
}

QString Configuracao::nrInsc() const
{
    return naturezaComCnpjCompleto(naturezaJuridica) ? cnpj : cnpj.left(8);
}

QStringList Configuracao::problemas() const
{
    QStringList found;
    if (cnpj.isEmpty())
        found << QStringLiteral("Informe o CNPJ do órgão.");
    else if (cnpj.size() != 14 || !ValidaCNPJ(cnpj))
        found << QStringLiteral("O CNPJ %1 não é válido.").arg(cnpj);
    static const QRegularExpression natureza(QStringLiteral("^\\d{3}-\\d$"));
    if (!natureza.match(naturezaJuridica).hasMatch())
        found << QStringLiteral("Informe a natureza jurídica no formato NNN-N (por exemplo 103-1).");
    static const QRegularExpression classe(QStringLiteral("^\\d{2}$"));
    if (!classe.match(classTrib).hasMatch())
        found << QStringLiteral("Informe a classificação tributária com dois algarismos (por exemplo 85).");
    if (tpAmb != 1 && tpAmb != 2)
        found << QStringLiteral("O ambiente é 1 (produção) ou 2 (produção restrita).");
    if (!cnpjEstab.isEmpty() && (cnpjEstab.size() != 14 || !ValidaCNPJ(cnpjEstab)))
        found << QStringLiteral("O CNPJ do estabelecimento %1 não é válido.").arg(cnpjEstab);
    static const QRegularExpression lotacao(QStringLiteral("^\\S.{0,29}$"));
    if (!lotacao.match(codLotacao).hasMatch())
        found << QStringLiteral("Informe o código da lotação tributária (até 30 caracteres).");
    if (verProc.isEmpty() || verProc.size() > 20)
        found << QStringLiteral("Informe a versão do aplicativo (até 20 caracteres).");
    return found;
}

ConfiguracaoStore::ConfiguracaoStore(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
{
}

Configuracao ConfiguracaoStore::ler() const
{
    Configuracao c;
    SqlQuery query(m_db, QStringLiteral("SELECT chave, valor FROM tbl_esocial_config"));
    query.exec();
    while (query.next()) {
        const QString chave = query.value(0).toString();
        const QString valor = query.value(1).toString();
        if (chave == ChaveAmbiente)
            c.tpAmb = valor.toInt();
        for (const Campo &campo : campos())
            if (chave == QString::fromUtf16(campo.chave))
                c.*campo.valor = valor;
    }
    return c;
}

void ConfiguracaoStore::gravar(const Configuracao &configuracao)
{
    if (const QStringList problemas = configuracao.problemas(); !problemas.isEmpty())
        throw ConfiguracaoErro(problemas.join(u'\n'));
    const Configuracao antes = ler();
    QStringList mudados;
    for (const Campo &campo : campos())
        if (antes.*campo.valor != configuracao.*campo.valor)
            mudados << QString::fromUtf16(campo.nome);
    if (antes.tpAmb != configuracao.tpAmb)
        mudados << QStringLiteral("Ambiente");
    if (mudados.isEmpty())
        return;
    const auto gravarTudo = [&] {
        const auto grava = [&](const QString &chave, const QString &valor) {
            SqlQuery(m_db, QStringLiteral("DELETE FROM tbl_esocial_config WHERE chave = :c"))
                .bind(QStringLiteral("c"), chave)
                .exec();
            SqlQuery(m_db, QStringLiteral("INSERT INTO tbl_esocial_config (chave, valor) VALUES (:c, :v)"))
                .bind({{QStringLiteral("c"), chave}, {QStringLiteral("v"), valor}})
                .exec();
        };
        for (const Campo &campo : campos())
            grava(QString::fromUtf16(campo.chave), configuracao.*campo.valor);
        grava(ChaveAmbiente, QString::number(configuracao.tpAmb));
    };
    const QString evento =
        QStringLiteral("ALTERAÇÃO das configurações do eSocial: CNPJ %1").arg(configuracao.cnpj) +
        eventoCampos(mudados) + QStringLiteral(" ;");
    if (m_audit.recording()) {
        m_audit.recordTogether(evento, gravarTudo);
    } else {
        Transaction tx(m_db);
        gravarTudo();
        tx.commit();
    }
}

} // namespace kelm::esocial
