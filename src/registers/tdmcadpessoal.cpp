#include "registers/tdmcadpessoal.h"

#include "common/editconflict.h"
#include "common/interaction.h"
#include "common/registertypes.h"
#include "db/sqlitecursor.h"
#include "db/sqlquery.h"
#include "hr/hrdirectory.h"
#include "hr/hrrules.h"
#include "registers/camposcadpessoal.h"
#include "registers/identificadores.h"
#include "session/tdmprincipal.h"
#include "util/identifiers.h"
#include "util/text.h"

#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace kelm
{

namespace
{

// What an edit rewrites: the columns compared for a conflict with another workstation.
QString colunasAlteraveis()
{
    QStringList colunas;
    for (const CampoPessoal *campo : CadPessoal::alteraveis())
        colunas.append(QString::fromLatin1(campo->coluna));
    return colunas.join(QStringLiteral(", "));
}

const QString colunasPessoa = QStringLiteral(
    "cpf_cadpessoal, nome_cadpessoal, nomereduz_cadpessoal, cod_tipocadastro, matric_cadpessoal, "
    "codregimeservidor_cadpessoal, rg_cadpessoal, orgaorg_cadpessoal, numdepend_cadpessoal, "
    "auxilioAlimentacao, email, end_cadpessoal, numend_cadpessoal, compend_cadpessoal, "
    "bairroend_cadpessoal, cidadeend_cadpessoal, uf_estado, cepend_cadpessoal, ddd_cadpessoal, "
    "tel1_cadpessoal, ramal1_cadpessoal, dddCelular, numeroCelular, numbanco_cadpessoal, "
    "agencia_cadpessoal, conta_cadpessoal, dacconta_cadpessoal, cod_formapgto, docinss_cadpessoal, "
    "numdocinss_cadpessoal, cpfIdentificadorUnico, cpfPagadorPensao, tipoPensao, dtNascto, sexo, racaCor, paisNac");

Pessoa lerPessoa(const SqlQuery &query)
{
    int i = 0;
    const auto texto = [&] { return query.value(i++).toString(); };
    const auto valor = [&] { return query.value(i++); };
    Pessoa p;
    p.cpf = texto();
    p.nome = texto();
    p.nomeReduz = texto();
    p.tipoCadastro = texto();
    p.matricula = texto();
    p.codRegimeServidor = valor().toInt();
    p.rg = texto();
    p.orgaoRg = texto();
    const QVariant dependentes = valor();
    p.numDependentes = dependentes.isNull() ? QString() : QString::number(dependentes.toInt());
    const QVariant auxilio = valor();
    if (!auxilio.isNull())
        p.auxilioAlimentacao = Money::fromSql(auxilio);
    p.email = texto();
    p.endereco = texto();
    p.numero = texto();
    p.complemento = texto();
    p.bairro = texto();
    p.cidade = texto();
    p.uf = texto();
    p.cep = texto();
    p.ddd = texto();
    p.telefone = texto();
    p.ramal = texto();
    p.dddCelular = texto();
    p.celular = texto();
    p.banco = texto();
    p.agencia = texto();
    p.conta = texto();
    p.dvConta = texto();
    p.formaPagamento = texto();
    const QVariant docInss = valor();
    if (!docInss.isNull())
        p.docInss = docInss.toInt();
    p.numDocInss = texto();
    const QVariant unico = valor();
    if (!unico.isNull())
        p.cpfIdentificadorUnico = unico.toInt() != 0;
    p.cpfPagadorPensao = texto();
    p.tipoPensao = texto();
    p.dtNascto = texto();
    p.sexo = texto();
    const QVariant raca = valor();
    p.racaCor = raca.isNull() ? QString() : QString::number(raca.toInt());
    p.paisNac = texto();
    return p;
}

// What a name sorts by: accented letters next to their plain letters, whatever the case.
// Names are stored in plain capitals, which are their own key and are not copied.
QString chaveDeNome(const QString &nome)
{
    const bool pronta = std::all_of(nome.cbegin(), nome.cend(), [](QChar c) {
        return c.unicode() < 0x80 && (c.unicode() < u'a' || c.unicode() > u'z');
    });
    return pronta ? nome : RetiraAcentos(nome).toUpper();
}

// In name order; same names by CPF.
QList<PessoaNaLista> ordenarPorNome(std::vector<PessoaNaLista> &pessoas)
{
    std::vector<std::pair<QString, qsizetype>> chaves;
    chaves.reserve(pessoas.size());
    for (size_t i = 0; i < pessoas.size(); ++i)
        chaves.emplace_back(chaveDeNome(pessoas[i].nome), qsizetype(i));
    std::sort(chaves.begin(), chaves.end(), [&pessoas](const auto &a, const auto &b) {
        if (const int porNome = QString::compare(a.first, b.first); porNome != 0)
            return porNome < 0;
        return pessoas[size_t(a.second)].cpf < pessoas[size_t(b.second)].cpf;
    });
    QList<PessoaNaLista> ordenadas;
    ordenadas.reserve(qsizetype(pessoas.size()));
    for (const auto &chave : chaves)
        ordenadas.append(std::move(pessoas[size_t(chave.second)]));
    return ordenadas;
}

StoredRows registrosLidos()
{
    return {QStringLiteral("tbl_cadpessoal"), QStringLiteral("cpf_cadpessoal"), colunasAlteraveis()};
}

} // namespace

TdmCadPessoal::TdmCadPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui)
    : m_dm(dm)
    , m_hr(hr)
    , m_ui(ui)
    , m_lidas(registrosLidos())
{
}

QList<PessoaNaLista> TdmCadPessoal::listar() const
{
    // Only the list's columns: the whole record is read when one is opened. Records read
    // before are forgotten; a deletion from this list is judged by what it shows.
    m_lidas = registrosLidos();
    // Tens of thousands of people: read without a QVariant per value, the few register types
    // shared by every row that has them.
    std::vector<PessoaNaLista> lidas;
    lidas.reserve(size_t(SqlQuery(m_dm.connection(), QStringLiteral("SELECT count(*) FROM tbl_cadpessoal"))
                             .scalar()
                             .toLongLong()));
    SqliteCursor query(m_dm.connection(),
                       QStringLiteral("SELECT cpf_cadpessoal, nome_cadpessoal, cod_tipocadastro, "
                                      "matric_cadpessoal FROM tbl_cadpessoal"));
    QSet<QString> tipos;
    while (query.next()) {
        const QString tipo = query.text(2);
        const auto compartilhado = tipos.constFind(tipo);
        lidas.push_back({query.text(0), query.text(1),
                         compartilhado != tipos.cend() ? *compartilhado : *tipos.insert(tipo),
                         query.text(3)});
    }
    const QList<PessoaNaLista> pessoas = ordenarPorNome(lidas);
    m_listadas = pessoas;
    return pessoas;
}

void TdmCadPessoal::verificarListada(const QString &cpf) const
{
    const auto listada = std::find_if(m_listadas.cbegin(), m_listadas.cend(),
                                      [&cpf](const PessoaNaLista &p) { return p.cpf == cpf; });
    if (listada == m_listadas.cend())
        return;
    SqlQuery query(m_dm.connection(),
                   QStringLiteral("SELECT cpf_cadpessoal, nome_cadpessoal, cod_tipocadastro, "
                                  "matric_cadpessoal FROM tbl_cadpessoal "
                                  "WHERE cpf_cadpessoal = :pCpf"));
    query.bind(QStringLiteral("pCpf"), cpf).exec();
    if (!query.next())
        throw EditConflict(EditConflict::Kind::Deleted);
    const PessoaNaLista agora{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                              query.value(3).toString()};
    if (!(agora == *listada))
        throw EditConflict(EditConflict::Kind::Changed);
}

std::optional<Pessoa> TdmCadPessoal::pessoa(const QString &cpf) const
{
    m_lidas.remember(m_dm.connection(), {cpf});
    return lerGravada(cpf);
}

std::optional<Pessoa> TdmCadPessoal::lerGravada(const QString &cpf) const
{
    SqlQuery query(m_dm.connection(),
                   QStringLiteral("SELECT ") + colunasPessoa +
                       QStringLiteral(" FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"));
    query.bind(QStringLiteral("pCpf"), cpf).exec();
    if (!query.next())
        return std::nullopt;
    return lerPessoa(query);
}

bool TdmCadPessoal::cpfCadastrado(const QString &cpf) const
{
    return SqlQuery(m_dm.connection(),
                    QStringLiteral("SELECT 1 FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf LIMIT 1"))
        .bind(QStringLiteral("pCpf"), cpf)
        .scalar()
        .isValid();
}

QStringList TdmCadPessoal::tiposCadastro() const
{
    SqlQuery query(m_dm.connection(),
                   QStringLiteral("SELECT cod_tipocadastro FROM tbl_tipocadastro ORDER BY cod_tipocadastro"));
    query.exec();
    const QStringList deixados = tiposServidorBolsista();
    QStringList tipos;
    while (query.next()) {
        const QString tipo = query.value(0).toString();
        if (!deixados.contains(tipo))
            tipos.append(tipo);
    }
    return tipos;
}

QList<FormaPagamentoInfo> TdmCadPessoal::formasPagamento() const
{
    return listarFormasPagamento(m_dm.connection());
}

QList<Estado> TdmCadPessoal::estados() const
{
    return listarEstados(m_dm.connection());
}

QList<std::pair<int, QString>> TdmCadPessoal::tiposDocInss() const
{
    SqlQuery query(m_dm.connection(), QStringLiteral("SELECT cod_tipodocinss, nome_tipodocinss "
                                                     "FROM tbl_tipodocinss ORDER BY cod_tipodocinss"));
    query.exec();
    QList<std::pair<int, QString>> tipos;
    while (query.next())
        tipos.append({query.value(0).toInt(), query.value(1).toString()});
    return tipos;
}

ResultadoCadastro TdmCadPessoal::recusa(const QString &mensagem, const QString &foco)
{
    m_ui.error(mensagem);
    return {false, foco, std::nullopt};
}

std::optional<QString> TdmCadPessoal::outroComNumeroInss(const QString &numDocInss, const QString &cpf) const
{
    const QVariant outro =
        SqlQuery(m_dm.connection(), QStringLiteral("SELECT cpf_cadpessoal FROM tbl_cadpessoal "
                                                   "WHERE TRIM(numdocinss_cadpessoal) = :pNum "
                                                   "AND cpf_cadpessoal <> :pCpf LIMIT 1"))
            .bind({{QStringLiteral("pNum"), numDocInss.trimmed()}, {QStringLiteral("pCpf"), cpf}})
            .scalar();
    if (!outro.isValid())
        return std::nullopt;
    return outro.toString();
}

ResultadoCadastro TdmCadPessoal::entradaCpf(Pessoa &pessoa)
{
    const QString cpf = pessoa.cpf.trimmed();
    if (!ValidaCPF(cpf, m_ui))
        return recusa(QStringLiteral("CPF inválido."), CampoCpf);
    if (cpfCadastrado(cpf))
        return recusa(QStringLiteral("CPF já foi cadastrado!"), BotaoCancelar);
    std::optional<HrServidor> servidor;
    try {
        servidor = m_hr.lookup(cpf);
    } catch (const HrUnavailable &falha) {
        return recusa(falha.message(), {});
    }
    const PreenchimentoPessoaRh rh =
        preenchimentoPessoaRh(servidor, m_dm.impedirValidacaoDbRh(), pessoa.tipoCadastro);
    pessoa.matricula = rh.matricula;
    pessoa.codRegimeServidor = rh.codRegime;
    if (rh.dados) {
        pessoa.nome = rh.dados->nome;
        pessoa.tipoCadastro = rh.dados->tipoCadastro;
        pessoa.banco = rh.dados->banco;
        pessoa.agencia = rh.dados->agencia;
        pessoa.conta = rh.dados->conta;
        pessoa.dvConta = rh.dados->dacConta;
        pessoa.numDocInss = rh.dados->numDocInss;
    }
    if (!rh.aviso.isEmpty())
        m_ui.warning(rh.aviso);
    pessoa.cpfIdentificadorUnico = false;
    return {true, CampoNome, std::nullopt};
}

ResultadoCadastro TdmCadPessoal::entradaNumeroInss(const Pessoa &pessoa, bool inserindo)
{
    const QString numero = pessoa.numDocInss.trimmed();
    if (numero == NumeroInssZerado)
        return {true, CampoRg, std::nullopt};
    if (!ValidaPIS(numero, m_ui) && !pessoa.cpfIdentificadorUnico.value_or(false)) {
        m_ui.information(QStringLiteral("Número do Documento do INSS inválido."));
        return {false, CampoNumeroInss, std::nullopt};
    }
    if (outroComNumeroInss(numero, pessoa.cpf.trimmed())) {
        m_ui.error(QStringLiteral("O Documento de INSS fornecido já está cadastrado. Clique em OK para "
                                  "visualizar a redundância."));
        return {false, {}, DuplicidadeInss{numero, pessoa.cpf.trimmed()}};
    }
    return {true, inserindo ? CampoRg : QString(), std::nullopt};
}

bool TdmCadPessoal::excluir(const QString &cpf, const QString &nome)
{
    if (!m_ui.confirm(QStringLiteral("Confirma exclusão de ") + nome + QStringLiteral(" ?")))
        return false;
    // The event and the deletion are committed together; a deletion refused because the person
    // has payments still commits its event, so the attempt leaves its trace. The payments are
    // looked up first rather than left to the items' foreign key: on the server a failed
    // statement ends the transaction, and the event would be lost with it.
    Transaction transacao(m_dm.connection());
    if (m_lidas.remembers({cpf}))
        m_lidas.verify(m_dm.connection(), {cpf});
    else
        verificarListada(cpf);
    m_dm.RegistraEvento(QStringLiteral("EXCLUSÃO de Pessoa: ") + nome + QStringLiteral(" ;"),
                        m_dm.usuarioAtual());
    const bool temItens =
        SqlQuery(m_dm.connection(),
                 QStringLiteral("SELECT 1 FROM tbl_itemfolha WHERE cpf_cadpessoal = :pCpf LIMIT 1"))
            .bind(QStringLiteral("pCpf"), cpf)
            .scalar()
            .isValid();
    if (temItens) {
        transacao.commit();
        m_ui.error(QStringLiteral("O REGISTRO NÃO SERÁ EXCLUÍDO, POIS ESTÁ ASSOCIADO EM ALGUM PAGAMENTO!"));
        return false;
    }
    try {
        SqlQuery(m_dm.connection(), QStringLiteral("DELETE FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"))
            .bind(QStringLiteral("pCpf"), cpf)
            .exec();
        transacao.commit();
        m_lidas.forget({cpf});
        m_listadas.removeIf([&cpf](const PessoaNaLista &p) { return p.cpf == cpf; });
    } catch (const DbError &erro) {
        m_ui.error(erro.message());
        return false;
    }
    return true;
}

std::optional<QString> TdmCadPessoal::localizar(ModoBusca modo, const QString &texto)
{
    if (modo == ModoBusca::Nome) {
        // Names are stored without accents, old rows may still have them: both sides folded.
        const QString inicio = RetiraAcentos(texto);
        for (const PessoaNaLista &p : listar()) {
            if (RetiraAcentos(p.nome).startsWith(inicio))
                return p.cpf;
        }
        m_ui.error(QStringLiteral("Nome não encontrado."));
        return std::nullopt;
    }
    const bool porCpf = modo == ModoBusca::Cpf;
    const QString valor = porCpf ? RetiraPontuacao(texto) : texto.trimmed();
    const QVariant cpf =
        SqlQuery(m_dm.connection(),
                 porCpf ? QStringLiteral(
                              "SELECT cpf_cadpessoal FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pValor")
                        : QStringLiteral(
                              "SELECT cpf_cadpessoal FROM tbl_cadpessoal WHERE matric_cadpessoal = :pValor "
                              "ORDER BY nome_cadpessoal LIMIT 1"))
            .bind(QStringLiteral("pValor"), valor)
            .scalar();
    if (cpf.isValid())
        return cpf.toString();
    m_ui.error(porCpf ? QStringLiteral("CPF não encontrado.") : QStringLiteral("Matrícula não encontrada."));
    return std::nullopt;
}

} // namespace kelm
