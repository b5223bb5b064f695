#include "registers/tdmpagador.h"

#include "db/sqlquery.h"
#include "registers/estados.h"
#include "registers/registerchecks.h"
#include "session/sessionaudit.h"
#include "util/bankdigits.h"
#include "util/conversionerror.h"
#include "util/identifiers.h"
#include "util/text.h"

#include <QRegularExpression>
#include <QStringList>
#include <iterator>
#include <utility>

namespace kelm
{

namespace
{

// The stored columns, in the order of camposPagador().
const QString colunasPagador =
    QStringLiteral("cnpj_pagador, ident_pagador, nome_pagador, endemp_pagador, endnum_pagador, "
                   "endcomp_pagador, endcidade_pagador, uf_estado, endcep_pagador, codbanco_pagador, "
                   "nomebanco_pagador, agencia_pagador, conta_pagador, dac_pagador");

const QString selectPagadores = QStringLiteral("SELECT cod_pagador, ") + colunasPagador +
                                QStringLiteral(" FROM tbl_pagador ORDER BY cod_pagador");

// Each field with its caption on screen, in the order of colunasPagador.
QList<std::pair<QString, QString>> camposPagador(const Pagador &p)
{
    using namespace CampoPagador;
    return {{Cnpj, p.cnpj},
            {Identificacao, p.identificacao},
            {Nome, p.nome},
            {Endereco, p.endereco},
            {Numero, p.numero},
            {Complemento, p.complemento},
            {Cidade, p.cidade},
            {Uf, p.uf},
            {Cep, p.cep},
            {Banco, p.banco},
            {NomeBanco, p.nomeBanco},
            {Agencia, p.agencia},
            {Conta, p.conta},
            {Dac, p.dac}};
}

// The captions of the fields `p` changes in its stored row.
QStringList camposAlterados(const QSqlDatabase &db, const Pagador &p)
{
    SqlQuery gravado(db, QStringLiteral("SELECT ") + colunasPagador +
                             QStringLiteral(" FROM tbl_pagador WHERE cod_pagador = :pCodigo"));
    gravado.bind(QStringLiteral("pCodigo"), *p.codigo).exec();
    QStringList campos;
    if (!gravado.next())
        return campos;
    const QList<std::pair<QString, QString>> novos = camposPagador(p);
    for (int i = 0; i < novos.size(); ++i)
        if (gravado.value(i).toString() != novos.at(i).second)
            campos.append(novos.at(i).first);
    return campos;
}

QString digitos(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

bool vazio(const QString &text)
{
    return text.trimmed().isEmpty();
}

void limparBancarias(Pagador &pagador)
{
    pagador.banco = TdmPagador::bancoAoSair(pagador.banco);
    pagador.agencia = RetiraZerosEsquerda(RetiraEspacos(pagador.agencia));
    pagador.conta = RetiraZerosEsquerda(RetiraEspacos(pagador.conta));
    pagador.dac = RetiraEspacos(pagador.dac);
}

std::optional<FieldError> verificarDigitoConta(const Pagador &pagador)
{
    std::optional<QString> esperado;
    try {
        esperado = DvContaEsperado(pagador.banco, pagador.agencia, pagador.conta);
    } catch (const ConversionError &error) {
        const bool naAgencia = pagador.agencia.contains(u',');
        return FieldError{naAgencia ? CampoPagador::Agencia : CampoPagador::Conta, error.message()};
    }
    if (!esperado || *esperado == pagador.dac)
        return std::nullopt;
    return FieldError{CampoPagador::Conta, mensagemContaIncorreta(pagador.banco)};
}

std::optional<FieldError> verificarTamanhos(const Pagador &p)
{
    using namespace CampoPagador;
    return verificaTamanhos({{Cnpj, p.cnpj, 14},
                             {Identificacao, p.identificacao, 50},
                             {Nome, p.nome, 30},
                             {Endereco, p.endereco, 30},
                             {Numero, p.numero, 5},
                             {Complemento, p.complemento, 15},
                             {Cidade, p.cidade, 20},
                             {Cep, p.cep, 8},
                             {Agencia, p.agencia, 5},
                             {Conta, p.conta, 12},
                             {Dac, p.dac, 1},
                             {NomeBanco, p.nomeBanco, 30}});
}

} // namespace

TdmPagador::TdmPagador(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
    , m_lidos(QStringLiteral("tbl_pagador"), QStringLiteral("cod_pagador"), colunasPagador)
{
}

QList<Pagador> TdmPagador::listar() const
{
    // Remembered before the list is read: a change in between makes a conflict, never a loss.
    m_lidos.rememberAll(m_db);
    SqlQuery query(m_db, selectPagadores);
    query.exec();
    QList<Pagador> pagadores;
    while (query.next()) {
        Pagador p;
        p.codigo = query.value(0).toLongLong();
        QString *const fields[] = {&p.cnpj,        &p.identificacao, &p.nome,  &p.endereco, &p.numero,
                                   &p.complemento, &p.cidade,        &p.uf,    &p.cep,      &p.banco,
                                   &p.nomeBanco,   &p.agencia,       &p.conta, &p.dac};
        for (int i = 0; i < int(std::size(fields)); ++i)
            *fields[i] = query.value(i + 1).toString();
        pagadores.append(p);
    }
    return pagadores;
}

Pagador TdmPagador::novo()
{
    Pagador pagador;
    pagador.banco = QStringLiteral("029");
    pagador.nomeBanco = QStringLiteral("BANERJ");
    return pagador;
}

bool TdmPagador::cnpjValido(const QString &cnpj)
{
    try {
        return ValidaCNPJ(cnpj);
    } catch (const ConversionError &) {
        return false;
    }
}

QString TdmPagador::bancoAoSair(const QString &banco)
{
    const QString typed = RetiraEspacos(banco);
    // An empty bank stays empty so that its own check can name it.
    return typed.isEmpty() ? typed : CompletaZerosEsquerda(3, typed);
}

QString TdmPagador::cnpjFormatado(const QString &digitos)
{
    // Letters may stand among the first twelve since July 2026; the check digits stay digits.
    static const QRegularExpression plain(
        QStringLiteral("^([0-9A-Z]{2})([0-9A-Z]{3})([0-9A-Z]{3})([0-9A-Z]{4})(\\d{2})$"));
    const auto match = plain.match(digitos);
    if (!match.hasMatch())
        return digitos;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), match.captured(5));
}

std::optional<FieldError> TdmPagador::verificar(Pagador &p) const
{
    using namespace CampoPagador;
    if (cnpjSemPontuacao(p.cnpj).isEmpty())
        return FieldError{Cnpj, QStringLiteral("Você deve digitar um CNPJ.")};
    if (!cnpjValido(p.cnpj))
        return FieldError{Cnpj, QStringLiteral("CNPJ inválido.")};
    if (vazio(p.nome))
        return FieldError{Nome, QStringLiteral("Você precisa digitar o Nome do Pagador.")};
    if (vazio(p.identificacao))
        return FieldError{Identificacao, QStringLiteral("Você precisa digitar a Identificação do Pagador.")};
    if (vazio(p.endereco))
        return FieldError{Endereco, QStringLiteral("Você deve digitar o Endereço do Pagador.")};
    if (vazio(p.cidade))
        return FieldError{Cidade, QStringLiteral("Você precisa digitar uma Cidade.")};
    if (vazio(p.uf) || !estadoExiste(m_db, p.uf))
        return FieldError{Uf, QStringLiteral("Você precisa escolher um Estado.")};
    if (digitos(p.cep).isEmpty())
        return FieldError{Cep, QStringLiteral("Você precisa digitar o CEP.")};
    if (p.banco.isEmpty())
        return FieldError{Banco, QStringLiteral("Você deve digitar um número de banco.")};
    if (p.banco.size() != 3 || digitos(p.banco) != p.banco)
        return FieldError{Banco, QStringLiteral("O número do banco deve ter três números.")};
    if (p.agencia.isEmpty())
        return FieldError{Agencia, QStringLiteral("Você deve digitar uma agência.")};
    p.agencia = CompletaZerosEsquerda(5, p.agencia);
    if (p.conta.isEmpty())
        return FieldError{Conta, QStringLiteral("Você deve digitar uma conta.")};
    p.conta = CompletaZerosEsquerda(12, p.conta);
    if (p.dac.isEmpty())
        return FieldError{Dac, QStringLiteral("Você deve digitar o DV da conta.")};
    if (vazio(p.nomeBanco))
        return FieldError{NomeBanco, QStringLiteral("Você deve digitar o Nome do Banco.")};
    return std::nullopt;
}

std::optional<FieldError> TdmPagador::salvar(Pagador &pagador)
{
    Pagador p = pagador;
    limparBancarias(p);
    if (auto error = verificarDigitoConta(p))
        return error;
    if (auto error = verificar(p))
        return error;
    p.cnpj = cnpjSemPontuacao(p.cnpj);
    p.cep = digitos(p.cep);
    if (auto error = verificarTamanhos(p))
        return error;

    const QString sql =
        p.codigo ? QStringLiteral("UPDATE tbl_pagador SET cnpj_pagador = :pCnpj, ident_pagador = :pIdent, "
                                  "nome_pagador = :pNome, endemp_pagador = :pEnd, endnum_pagador = :pNum, "
                                  "endcomp_pagador = :pComp, endcidade_pagador = :pCidade, uf_estado = :pUf, "
                                  "endcep_pagador = :pCep, codbanco_pagador = :pBanco, "
                                  "nomebanco_pagador = :pNomeBanco, agencia_pagador = :pAgencia, "
                                  "conta_pagador = :pConta, dac_pagador = :pDac WHERE cod_pagador = :pCodigo")
                 : QStringLiteral("INSERT INTO tbl_pagador (cnpj_pagador, ident_pagador, nome_pagador, "
                                  "endemp_pagador, endnum_pagador, endcomp_pagador, endcidade_pagador, "
                                  "uf_estado, endcep_pagador, codbanco_pagador, nomebanco_pagador, "
                                  "agencia_pagador, conta_pagador, dac_pagador) VALUES (:pCnpj, :pIdent, "
                                  ":pNome, :pEnd, :pNum, :pComp, :pCidade, :pUf, :pCep, :pBanco, "
                                  ":pNomeBanco, :pAgencia, :pConta, :pDac)");
    Transaction transaction(m_db);
    QStringList campos;
    if (p.codigo) {
        m_lidos.verify(m_db, {*p.codigo});
        campos = camposAlterados(m_db, p);
    }
    SqlQuery query(m_db, sql);
    query.bind({{QStringLiteral("pCnpj"), p.cnpj},
                {QStringLiteral("pIdent"), p.identificacao},
                {QStringLiteral("pNome"), p.nome},
                {QStringLiteral("pEnd"), p.endereco},
                {QStringLiteral("pNum"), p.numero},
                {QStringLiteral("pComp"), p.complemento},
                {QStringLiteral("pCidade"), p.cidade},
                {QStringLiteral("pUf"), p.uf},
                {QStringLiteral("pCep"), p.cep},
                {QStringLiteral("pBanco"), p.banco},
                {QStringLiteral("pNomeBanco"), p.nomeBanco},
                {QStringLiteral("pAgencia"), p.agencia},
                {QStringLiteral("pConta"), p.conta},
                {QStringLiteral("pDac"), p.dac}});
    if (p.codigo)
        query.bind(QStringLiteral("pCodigo"), *p.codigo);
    query.exec();
    const bool novo = !p.codigo;
    if (!p.codigo)
        p.codigo = query.lastInsertId().toLongLong();
    m_audit.record(QStringLiteral("%1 de Pagador: %2 - CNPJ %3%4 ;")
                       .arg(novo ? QStringLiteral("INCLUSÃO") : QStringLiteral("ALTERAÇÃO"), p.identificacao,
                            cnpjFormatado(p.cnpj), eventoCampos(campos)));
    query.finish();
    m_lidos.remember(m_db, {*p.codigo});
    transaction.commit();
    pagador = p;
    return std::nullopt;
}

void TdmPagador::excluir(qint64 codigo)
{
    Transaction transaction(m_db);
    m_lidos.verify(m_db, {codigo});
    SqlQuery emUso(m_db, QStringLiteral("SELECT COUNT(*) FROM tbl_folha WHERE cod_pagador = :pCodigo"));
    if (emUso.bind(QStringLiteral("pCodigo"), codigo).scalar().toInt() > 0)
        throw DbError(QStringLiteral("Este pagador não pode ser excluído porque há folhas de pagamento "
                                     "que o utilizam."));
    SqlQuery gravado(
        m_db,
        QStringLiteral("SELECT ident_pagador, cnpj_pagador FROM tbl_pagador WHERE cod_pagador = :pCodigo"));
    gravado.bind(QStringLiteral("pCodigo"), codigo).exec();
    const bool achado = gravado.next();
    const QString evento =
        achado ? QStringLiteral("EXCLUSÃO de Pagador: %1 - CNPJ %2 ;")
                     .arg(gravado.value(0).toString(), cnpjFormatado(gravado.value(1).toString()))
               : QString();
    gravado.finish();
    SqlQuery(m_db, QStringLiteral("DELETE FROM tbl_pagador WHERE cod_pagador = :pCodigo"))
        .bind(QStringLiteral("pCodigo"), codigo)
        .exec();
    if (achado)
        m_audit.record(evento);
    transaction.commit();
    m_lidos.forget({codigo});
}

} // namespace kelm
