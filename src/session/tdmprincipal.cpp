#include "session/tdmprincipal.h"

#include "db/sqlquery.h"

namespace kelm
{

TdmPrincipal::TdmPrincipal(std::unique_ptr<Database> database)
    : m_database(std::move(database))
{
}

void TdmPrincipal::RegistraEvento(const QString &evento, const QString &usuario)
{
    // The columns hold 150 and 25 characters. A typed user name can be of any length (a
    // refused log-in records it): the event is kept, cut to the columns' widths.
    constexpr qsizetype eventoWidth = 150;
    constexpr qsizetype usuarioWidth = 25;
    const QDateTime now = AgoraBanco();
    SqlQuery(connection(),
             QStringLiteral("INSERT INTO tbl_audit (data_evento, id_evento, usuario_evento) VALUES\n"
                            "(:prDt, :prEvento, :prUsuario)"))
        .bind({{QStringLiteral("prDt"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
               {QStringLiteral("prEvento"), evento.left(eventoWidth)},
               {QStringLiteral("prUsuario"), usuario.left(usuarioWidth)}})
        .exec();
}

void TdmPrincipal::iniciarSessao(const QString &usuario, const QString &nivelAcesso)
{
    m_usuarioAtual = usuario.trimmed();
    m_nivelAcessoAtual = nivelAcesso;
}

void TdmPrincipal::carregarChaveDbRh()
{
    const QVariant value =
        SqlQuery(connection(), QStringLiteral("SELECT impedir_validacao_db_rh FROM tbl_ini LIMIT 1"))
            .scalar();
    m_impedirValidacaoDbRh = !value.isNull() && value.toInt() != 0;
}

} // namespace kelm
