#include "esocial/geracao.h"

#include "db/sqlquery.h"
#include "esocial/assinatura.h"
#include "esocial/configuracao.h"
#include "esocial/esquemas.h"
#include "esocial/eventosxml.h"
#include "esocial/mapeamento.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "util/identifiers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace kelm::esocial
{

namespace
{

struct EventoPronto {
    QString tipo;    // "S-1200"
    QString esquema; // "evtRemun.xsd"
    QString chave;   // what the event is about: "cpf|perApur", "codRubr|ideTabRubr"
    QString cpf;
    QString perApur;
    QString pessoa; // how messages name its subject
    QString impressao;
    IdentificacaoEvento ide;
    QString substitui; // the unsent event this one replaces
    QByteArray xml;
};

struct Pessoa {
    QString cpf;
    QString nome;
    QDate nascimento;
};

QString nomePessoa(const Pessoa &p)
{
    return eventoPessoa(p.nome, p.cpf);
}

QDate data(const QVariant &v)
{
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The last event stored for a subject that still counts (not replaced).
struct Anterior {
    QString id;
    QString estado;
    QString recibo;
    QString impressao;
};

std::optional<Anterior> anterior(const QSqlDatabase &db, const QString &tipo, const QString &chave)
{
    SqlQuery q(
        db, QStringLiteral("SELECT id_evento, estado, recibo, impressao FROM tbl_esocial_evento "
                           "WHERE tipo_evento = :t AND chave = :c AND estado <> :s ORDER BY id_evento DESC"));
    q.bind({{QStringLiteral("t"), tipo},
            {QStringLiteral("c"), chave},
            {QStringLiteral("s"), Estado::Substituido}})
        .exec();
    if (!q.next())
        return std::nullopt;
    return Anterior{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()};
}

QString impressao(const QByteArray &xmlSemId)
{
    return QString::fromLatin1(QCryptographicHash::hash(xmlSemId, QCryptographicHash::Sha256).toHex());
}

// Decides how an event for `chave` is written given what was generated before: false when the
// same content was already generated. A previous event never sent is replaced; one sent and
// accepted is rectified with its receipt; one sent and not answered yet stops the run.
bool decidir(const QSqlDatabase &db, EventoPronto &e, QStringList &problemas, int &retificacoes)
{
    const auto antes = anterior(db, e.tipo, e.chave);
    if (!antes)
        return true;
    if (antes->impressao == e.impressao)
        return false;
    if (antes->estado == Estado::Gerado || antes->estado == Estado::Assinado ||
        antes->estado == Estado::Rejeitado) {
        e.substitui = antes->id;
        return true;
    }
    if (!antes->recibo.isEmpty()) {
        e.ide.indRetif = 2;
        e.ide.nrRecibo = antes->recibo;
        ++retificacoes;
        return true;
    }
    problemas << QStringLiteral("%1: o %2 de %3 (%4) foi enviado e ainda não tem recibo; aguarde o retorno "
                                "do eSocial antes de gerar a retificação.")
                     .arg(e.pessoa, e.tipo, e.perApur, antes->id);
    return false;
}

class GeradorIds
{
public:
    GeradorIds(const QSqlDatabase &db, const Configuracao &c, const QDateTime &agora)
        : m_db(db)
        , m_agora(agora)
        , m_prefixo(QStringLiteral("ID1") + c.nrInsc().leftJustified(14, u'0'))
    {
        carimbo();
    }
    // ID + tpInsc + 14 characters of the inscription (completed with zeros on the right) +
    // AAAAMMDDHHMMSS + a sequence of 5 digits; past 99999 in a second the next second is used.
    QString proximo()
    {
        if (m_sequencia >= 99999) {
            m_agora = m_agora.addSecs(1);
            carimbo();
        }
        ++m_sequencia;
        return m_base + QStringLiteral("%1").arg(m_sequencia, 5, 10, QLatin1Char('0'));
    }

private:
    void carimbo()
    {
        m_base = m_prefixo + m_agora.toString(QStringLiteral("yyyyMMddHHmmss"));
        const QVariant maior =
            SqlQuery(m_db, QStringLiteral("SELECT MAX(id_evento) FROM tbl_esocial_evento WHERE "
                                          "id_evento >= :a AND id_evento <= :b"))
                .bind({{QStringLiteral("a"), m_base + QStringLiteral("00000")},
                       {QStringLiteral("b"), m_base + QStringLiteral("99999")}})
                .scalar();
        m_sequencia = maior.isNull() ? 0 : maior.toString().right(5).toInt();
        if (m_sequencia >= 99999) {
            m_agora = m_agora.addSecs(1);
            carimbo();
        }
    }

    QSqlDatabase m_db;
    QDateTime m_agora;
    QString m_prefixo;
    QString m_base;
    int m_sequencia = 0;
};

// The amounts of an item that go into the S-1200, positive ones only (the layout takes no zero).
QList<ValorRubrica> valoresItem(const SqlQuery &q, int primeiraColuna)
{
    const TipoValor ordem[] = {TipoValor::Bruto,        TipoValor::Inss,           TipoValor::Ir,
                               TipoValor::Pensao,       TipoValor::Faltas,         TipoValor::OutrosDescontos,
                               TipoValor::DescSindical, TipoValor::DescPrevidencia};
    QList<ValorRubrica> valores;
    for (int i = 0; i < 8; ++i) {
        const Money v = Money::fromSql(q.value(primeiraColuna + i));
        if (v > Money())
            valores << ValorRubrica{ordem[i], v};
    }
    return valores;
}

Money liquidoCalculado(const QList<ValorRubrica> &valores)
{
    Money total;
    for (const ValorRubrica &v : valores)
        total += v.tipo == TipoValor::Bruto ? v.valor : -v.valor;
    return total;
}

const QString ColunasItem = QStringLiteral(
    "i.salbruto_itemfolha, i.descinss_itemfolha, i.descir_itemfolha, i.descpensao_itemfolha, "
    "i.descfalta_itemfolha, i.outrodesc_itemfolha, i.descsind_itemfolha, i.descprev_itemfolha");

} // namespace

ResultadoGeracao gerarEventos(TdmPrincipal &dm, const QString &competencia, const QString &pasta,
                              const Certificado *certificado)
{
    const QSqlDatabase db = dm.connection();
    static const QRegularExpression formato(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = formato.match(competencia);
    const QDate inicio = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1) : QDate();
    if (!inicio.isValid() || inicio.year() < 2000)
        throw GeracaoErro(
            {QStringLiteral("A competência \"%1\" não é válida: use AAAA-MM.").arg(competencia)});
    const QDate fim = inicio.addMonths(1);

    const Configuracao config = ConfiguracaoStore(db).ler();
    if (const QStringList p = config.problemas(); !p.isEmpty())
        throw GeracaoErro(QStringList{QStringLiteral("As configurações do eSocial estão incompletas "
                                                     "(kelm-cli esocial configurar):")} +
                          p);
    const Mapeamento mapeamento(db);
    const QMap<QString, CategoriaTipo> categorias = mapeamento.categorias();
    const QList<Rubrica> rubricas = mapeamento.rubricas();
    QStringList problemas;
    for (TipoValor t : tiposValor())
        if (std::none_of(rubricas.begin(), rubricas.end(), [&](const Rubrica &r) { return r.tipo == t; }))
            problemas << QStringLiteral(
                             "Falta a rubrica do eSocial de %1 (kelm-cli esocial configurar grava as "
                             "rubricas padrão).")
                             .arg(chaveTipoValor(t));
    if (!problemas.isEmpty())
        throw GeracaoErro(problemas);

    // The sheets of the competence (by liquidation) and of the month's payments, closed only.
    QMap<QString, Pessoa> pessoas;
    QMap<QString, QList<Demonstrativo>> remuneracoes; // by CPF, competence's sheets
    QMap<QString, QList<Demonstrativo>> pagamentos;   // by CPF, month's payments
    QSet<QString> tiposSemCategoria;
    QStringList folhaPrincipal{QStringLiteral("CPF;nome;folha;rubrica;valor")};
    SqlQuery q(
        db, QStringLiteral("SELECT f.cod_folha, f.dtLiquidDef, f.dtPagDef, i.cpf_cadpessoal, "
                           "p.nome_cadpessoal, p.dtNascto, i.cod_tipocadastro, i.salliq_itemfolha, ") +
                ColunasItem +
                QStringLiteral(" FROM tbl_folha f JOIN tbl_itemfolha i ON i.cod_folha = f.cod_folha "
                               "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                               "WHERE f.fechada_folha <> 0 AND ((f.dtLiquidDef >= :a AND f.dtLiquidDef < :b) "
                               "OR (f.dtPagDef >= :a AND f.dtPagDef < :b)) "
                               "ORDER BY i.cpf_cadpessoal, f.cod_folha"));
    q.bind({{QStringLiteral("a"), inicio.toString(Qt::ISODate)},
            {QStringLiteral("b"), fim.toString(Qt::ISODate)}})
        .exec();
    while (q.next()) {
        const QString tipo = q.value(6).toString();
        const auto categoria = categorias.constFind(tipo);
        if (categoria == categorias.cend()) {
            tiposSemCategoria.insert(tipo);
            continue;
        }
        const Pessoa pessoa{q.value(3).toString(), q.value(4).toString(), data(q.value(5))};
        if (!categoria->declarar) {
            // The main payroll declares these people: their amounts of the competence go to it.
            if (data(q.value(1)) >= inicio && data(q.value(1)) < fim)
                for (const ValorRubrica &v : valoresItem(q, 8))
                    folhaPrincipal << QStringList{pessoa.cpf, pessoa.nome, q.value(0).toString(),
                                                  rubricaDe(rubricas, v.tipo).codRubr, textoValor(v.valor)}
                                          .join(u';');
            continue;
        }
        pessoas.insert(pessoa.cpf, pessoa);
        Demonstrativo d;
        d.codFolha = q.value(0).toInt();
        d.ideDmDev = QStringLiteral("KELM-FOLHA-%1").arg(d.codFolha);
        d.codCateg = categoria->codCateg;
        const QDate liquidacao = data(q.value(1));
        d.perApur = liquidacao.toString(QStringLiteral("yyyy-MM"));
        d.dtPgto = data(q.value(2));
        d.valores = valoresItem(q, 8);
        d.liquido = Money::fromSql(q.value(7));
        if (liquidoCalculado(d.valores) != d.liquido)
            problemas << QStringLiteral("%1: na folha %2 o líquido %3 não é o bruto menos os descontos (%4).")
                             .arg(nomePessoa(pessoa))
                             .arg(d.codFolha)
                             .arg(d.liquido.toString(), liquidoCalculado(d.valores).toString());
        if (!d.dtPgto.isValid())
            problemas << QStringLiteral("%1: a folha %2 não tem data de pagamento.")
                             .arg(nomePessoa(pessoa))
                             .arg(d.codFolha);
        if (liquidacao >= inicio && liquidacao < fim)
            remuneracoes[pessoa.cpf] << d;
        if (d.dtPgto >= inicio && d.dtPgto < fim)
            pagamentos[pessoa.cpf] << d;
    }
    q.finish();
    for (const QString &tipo : std::as_const(tiposSemCategoria))
        problemas << QStringLiteral(
                         "O tipo de cadastro %1 não tem categoria do eSocial: confirme os mapeamentos "
                         "(kelm-cli esocial configurar).")
                         .arg(tipo);

    // What the layout needs of the person and what a schema cannot check.
    for (const Pessoa &p : std::as_const(pessoas)) {
        if (verificaCPF(p.cpf) != Veredito::Valido)
            problemas << QStringLiteral("%1: o CPF não é válido (dígitos verificadores).").arg(nomePessoa(p));
        if (remuneracoes.contains(p.cpf) && !p.nascimento.isValid())
            problemas << QStringLiteral(
                             "%1: falta a data de nascimento no cadastro de pessoal (campo dtNascto do "
                             "S-1200).")
                             .arg(nomePessoa(p));
        if (p.nome.trimmed().isEmpty())
            problemas << QStringLiteral("%1: falta o nome no cadastro de pessoal.").arg(nomePessoa(p));
    }

    // Remuneration received elsewhere in the competence, from the external INSS receipts.
    QMap<QString, QList<OutroEmprego>> outros;
    SqlQuery ext(db,
                 QStringLiteral("SELECT cpf_cadpessoal, origem_recebextinss, valorreceb_recebeextinss FROM "
                                "tbl_recebextinss WHERE dt_recebextinss >= :a AND dt_recebextinss < :b "
                                "ORDER BY cpf_cadpessoal, origem_recebextinss"));
    ext.bind({{QStringLiteral("a"), inicio.toString(Qt::ISODate)},
              {QStringLiteral("b"), fim.toString(Qt::ISODate)}})
        .exec();
    while (ext.next()) {
        const QString cpf = ext.value(0).toString();
        if (!remuneracoes.contains(cpf))
            continue;
        const QString origem = ext.value(1).toString();
        QString digitos = origem;
        digitos.remove(QRegularExpression(QStringLiteral("\\D")));
        if (digitos.size() != 11 && digitos.size() != 14) {
            problemas << QStringLiteral("%1: o recebimento externo de \"%2\" não traz o CNPJ ou CPF da fonte "
                                        "pagadora, que o S-1200 exige (remunOutrEmpr/nrInsc).")
                             .arg(nomePessoa(pessoas.value(cpf)), origem);
            continue;
        }
        outros[cpf] << OutroEmprego{digitos, remuneracoes.value(cpf).constFirst().codCateg,
                                    Money::fromSql(ext.value(2))};
    }
    ext.finish();

    // Build every event.
    const QDateTime agora = dm.AgoraBanco();
    GeradorIds ids(db, config, agora);
    ResultadoGeracao resultado;
    QList<EventoPronto> eventos;

    // Rubric table first: the S-1200 refers to it.
    QSet<TipoValor> usadas;
    for (const auto &lista : std::as_const(remuneracoes))
        for (const Demonstrativo &d : lista)
            for (const ValorRubrica &v : d.valores)
                usadas.insert(v.tipo);
    for (const Rubrica &r : rubricas) {
        if (!usadas.contains(r.tipo))
            continue;
        EventoPronto e{QStringLiteral("S-1010"),
                       QStringLiteral("evtTabRubrica.xsd"),
                       r.codRubr + u'|' + r.ideTabRubr,
                       {},
                       competencia,
                       QStringLiteral("Rubrica %1").arg(r.codRubr),
                       {},
                       {},
                       {},
                       {}};
        Rubrica semTipo = r;
        e.impressao = impressao(xmlS1010(config, {}, semTipo, QString(), false));
        const auto antes = anterior(db, e.tipo, e.chave);
        if (antes && antes->impressao == e.impressao)
            continue;
        const bool alteracao = antes && !antes->recibo.isEmpty();
        if (antes && !alteracao)
            e.substitui = antes->id;
        e.ide.id = ids.proximo();
        e.xml = xmlS1010(config, e.ide, r, competencia, alteracao);
        eventos << e;
        ++resultado.s1010;
    }

    // A person's event of the period: not again when generated as it is, else new, replacing
    // or rectifying what came before.
    const auto periodico = [&](const QString &tipo, const QString &esquema, const Pessoa &p,
                               const std::function<QByteArray(const IdentificacaoEvento &)> &xml) {
        EventoPronto e{tipo, esquema, p.cpf + u'|' + competencia, p.cpf, competencia, nomePessoa(p), {}, {},
                       {},   {}};
        e.impressao = impressao(xml({}));
        if (!decidir(db, e, problemas, resultado.retificacoes)) {
            ++resultado.semMudanca;
            return;
        }
        e.ide.id = ids.proximo();
        e.xml = xml(e.ide);
        eventos << e;
        ++(tipo == QStringLiteral("S-1200") ? resultado.s1200 : resultado.s1210);
    };
    for (auto it = remuneracoes.cbegin(); it != remuneracoes.cend(); ++it) {
        const Pessoa &p = pessoas[it.key()];
        RemuneracaoTrabalhador t{p.cpf, p.nome, p.nascimento, 0, outros.value(p.cpf), it.value()};
        if (!t.outrosEmpregos.isEmpty()) {
            // KELM withholds on the total remuneration; none at all when the others reached the ceiling.
            Money inss;
            for (const Demonstrativo &d : t.demonstrativos)
                for (const ValorRubrica &v : d.valores)
                    if (v.tipo == TipoValor::Inss)
                        inss += v.valor;
            t.indMV = inss > Money() ? 1 : 3;
        }
        periodico(
            QStringLiteral("S-1200"), QStringLiteral("evtRemun.xsd"), p,
            [&](const IdentificacaoEvento &ide) { return xmlS1200(config, ide, competencia, t, rubricas); });
    }
    for (auto it = pagamentos.cbegin(); it != pagamentos.cend(); ++it)
        periodico(QStringLiteral("S-1210"), QStringLiteral("evtPgtos.xsd"), pessoas[it.key()],
                  [&](const IdentificacaoEvento &ide) {
                      return xmlS1210(config, ide, competencia, it.key(), it.value());
                  });

    // Signed first when asked, then validated as it will be written.
    for (EventoPronto &e : eventos) {
        if (!problemas.isEmpty() && problemas.size() > 200)
            break;
        if (certificado)
            e.xml = certificado->assinar(e.xml);
        for (const QString &motivo : validarEvento(e.xml, e.esquema))
            problemas << QStringLiteral("%1 de %2: %3").arg(e.tipo, e.pessoa, motivo);
    }
    if (!problemas.isEmpty())
        throw GeracaoErro(problemas);

    // Stored and written together: a file that cannot be written undoes the rows.
    const QDir destino(pasta);
    if (!destino.exists())
        throw GeracaoErro(
            {QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(pasta))});
    const QString estado = certificado ? Estado::Assinado : Estado::Gerado;
    const QString quando = agora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QStringList linhas{QStringLiteral("Id;evento;CPF;perApur;indRetif;estado")};
    Transaction tx(db);
    for (const EventoPronto &e : eventos) {
        if (!e.substitui.isEmpty())
            SqlQuery(db, QStringLiteral("UPDATE tbl_esocial_evento SET estado = :s WHERE id_evento = :i"))
                .bind({{QStringLiteral("s"), Estado::Substituido}, {QStringLiteral("i"), e.substitui}})
                .exec();
        SqlQuery(db, QStringLiteral(
                         "INSERT INTO tbl_esocial_evento (id_evento, tipo_evento, perApur, cpf, chave, "
                         "impressao, xml, estado, recibo, indRetif, dtGeracao, usuario) VALUES (:i, :t, "
                         ":p, :c, :k, :h, :x, :e, NULL, :r, :d, :u)"))
            .bind({{QStringLiteral("i"), e.ide.id},
                   {QStringLiteral("t"), e.tipo},
                   {QStringLiteral("p"), e.perApur},
                   {QStringLiteral("c"), e.cpf},
                   {QStringLiteral("k"), e.chave},
                   {QStringLiteral("h"), e.impressao},
                   {QStringLiteral("x"), QString::fromUtf8(e.xml)},
                   {QStringLiteral("e"), estado},
                   {QStringLiteral("r"), e.ide.indRetif},
                   {QStringLiteral("d"), quando},
                   {QStringLiteral("u"), dm.usuarioAtual()}})
            .exec();
        linhas << QStringList{e.ide.id, e.tipo, e.cpf, e.perApur, QString::number(e.ide.indRetif), estado}
                      .join(u';');
    }
    const auto gravar = [&](const QString &nome, const QByteArray &bytes) {
        // Plain writes: a failure removes every file of the run, and a flush of each of tens of
        // thousands of files would cost minutes.
        QFile file(destino.filePath(nome));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            const QString motivo = file.errorString();
            file.remove();
            for (const QString &feito : std::as_const(resultado.arquivos))
                QFile::remove(feito);
            throw GeracaoErro({QStringLiteral("O arquivo \"%1\" não pôde ser gravado: %2.")
                                   .arg(QDir::toNativeSeparators(file.fileName()), motivo)});
        }
        resultado.arquivos << file.fileName();
    };
    for (const EventoPronto &e : eventos)
        gravar(e.ide.id + QStringLiteral(".xml"), e.xml);
    resultado.lista = destino.filePath(QStringLiteral("eventos-%1.csv").arg(competencia));
    gravar(QFileInfo(resultado.lista).fileName(), (linhas.join(u'\n') + u'\n').toUtf8());
    resultado.arquivos.removeLast();
    if (folhaPrincipal.size() > 1) {
        resultado.folhaPrincipal =
            destino.filePath(QStringLiteral("folha-principal-%1.csv").arg(competencia));
        gravar(QFileInfo(resultado.folhaPrincipal).fileName(), (folhaPrincipal.join(u'\n') + u'\n').toUtf8());
        resultado.arquivos.removeLast();
    }
    SessionAudit(dm).record(
        QStringLiteral("GERAÇÃO dos eventos do eSocial da competência %1: %2 S-1010, %3 S-1200, "
                       "%4 S-1210 (%5 retificações), %6 - %7 ;")
            .arg(competencia)
            .arg(resultado.s1010)
            .arg(resultado.s1200)
            .arg(resultado.s1210)
            .arg(resultado.retificacoes)
            .arg(certificado ? QStringLiteral("assinados") : QStringLiteral("sem assinatura"),
                 eventoArquivo(pasta)));
    tx.commit();
    return resultado;
}

} // namespace kelm::esocial
