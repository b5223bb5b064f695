#include "calculo/isencaoirtipo.h"

#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"

#include <algorithm>

namespace kelm::calculo
{

namespace
{

// A type the upgrade has not reached yet (no stored value) follows the system's rule.
bool isentoArmazenado(const QVariant &valor, const LinhaAjudaTipoCadastro &padrao)
{
    return valor.isNull() ? !padrao.ir : valor.toInt() != 0;
}

} // namespace

RegrasTipos::RegrasTipos(const QSqlDatabase &db)
{
    SqlQuery q(db, QStringLiteral("SELECT cod_tipocadastro, isentoIr FROM tbl_tipocadastro"));
    q.exec();
    while (q.next())
        if (const auto padrao = retencoesPadraoDoTipo(q.value(0).toString()))
            m_isentoIr.insert(padrao->tipo, isentoArmazenado(q.value(1), *padrao));
}

std::optional<RegraTipo> RegrasTipos::regra(const QString &tipo) const
{
    const std::optional<LinhaAjudaTipoCadastro> padrao = retencoesPadraoDoTipo(tipo);
    if (!padrao)
        return std::nullopt;
    // An item's type may be missing from tbl_tipocadastro (a renamed type): its own rule.
    return RegraTipo{padrao->inss, !m_isentoIr.value(tipo, !padrao->ir)};
}

bool podeAlterarIsencaoIr(const TdmPrincipal &dm)
{
    // The same administrators who keep the tax tables.
    return isAllowed(dm.nivelAcessoAtual(), GuardedOperation::TabelasImposto);
}

QString recusaIsencaoIr()
{
    return QStringLiteral("Você não tem permissões para alterar a isenção de IR dos tipos de cadastro.");
}

QList<IsencaoIrTipo> isencoesIr(const QSqlDatabase &db)
{
    QList<IsencaoIrTipo> tipos;
    SqlQuery q(db, QStringLiteral("SELECT cod_tipocadastro, isentoIr FROM tbl_tipocadastro ORDER BY "
                                  "cod_tipocadastro"));
    q.exec();
    while (q.next())
        if (const auto padrao = retencoesPadraoDoTipo(q.value(0).toString()))
            tipos.append({padrao->tipo, isentoArmazenado(q.value(1), *padrao), !padrao->ir});
    return tipos;
}

void gravaIsencaoIr(TdmPrincipal &dm, const QString &tipo, bool isento)
{
    if (!podeAlterarIsencaoIr(dm))
        throw IsencaoIrErro(recusaIsencaoIr());
    const QSqlDatabase db = dm.connection();
    Transaction tx(db);
    const QList<IsencaoIrTipo> tipos = isencoesIr(db);
    const auto atual =
        std::find_if(tipos.cbegin(), tipos.cend(), [&](const IsencaoIrTipo &t) { return t.tipo == tipo; });
    if (atual == tipos.cend())
        throw IsencaoIrErro(
            QStringLiteral("O tipo de cadastro \"%1\" não existe ou não tem regra de retenção.").arg(tipo));
    if (atual->isento == isento)
        return;
    SqlQuery(
        db, QStringLiteral("UPDATE tbl_tipocadastro SET isentoIr = :pIsento WHERE cod_tipocadastro = :pTipo"))
        .bind({{QStringLiteral("pIsento"), isento ? 1 : 0}, {QStringLiteral("pTipo"), tipo}})
        .exec();
    dm.RegistraEvento(
        QStringLiteral("ALTERAÇÃO da isenção de IR do tipo de cadastro; Tipo: %1; Isento de IR: %2;")
            .arg(tipo, isento ? QStringLiteral("sim") : QStringLiteral("não")),
        dm.usuarioAtual());
    tx.commit();
}

} // namespace kelm::calculo
