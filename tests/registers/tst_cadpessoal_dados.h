#pragma once

// Rows the personnel tests put in a fresh database: people, HR servants, sheet items.

#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "pessoabuilder.h"
#include "registers/tdmcadpessoal.h"
#include "session/tdmprincipal.h"
#include "util/identifiers.h"

#include <QString>

namespace kelm::test
{

inline const QString MensagemSalvo = QStringLiteral("REGISTRO SALVO COM SUCESSO !");
inline const QString MensagemInssDuplicado = QStringLiteral(
    "O Documento de INSS fornecido já está cadastrado. Clique em OK para visualizar a redundância.");

// Nine digits followed by their CPF check digits.
inline QString cpfValido(const QString &noveDigitos)
{
    return noveDigitos + DigitosCPF(noveDigitos);
}

// Ten digits followed by their PIS check digit.
inline QString pisValido(const QString &dezDigitos)
{
    return dezDigitos + DigitoPIS(dezDigitos);
}

// A new "AUTÔNOMO" whose save passes every check.
inline Pessoa pessoaCompleta()
{
    Pessoa p;
    p.cpf = cpfValido(QStringLiteral("529982247"));
    p.nome = QStringLiteral("MARIA DE SOUZA");
    p.tipoCadastro = TipoCadastro::Autonomo;
    p.rg = QStringLiteral("1234567");
    p.orgaoRg = QStringLiteral("SSP");
    p.banco = QStringLiteral("756");
    p.agencia = QStringLiteral("1");
    p.conta = QStringLiteral("2");
    p.dvConta = QStringLiteral("3");
    p.numDocInss = pisValido(QStringLiteral("1250000000"));
    return p;
}

// One active servant in the local HR table.
struct ServidorRh {
    QString cpf;
    QString nome;
    QString banco = QStringLiteral("1");
    QString agencia = QStringLiteral("12");
    QString conta = QStringLiteral("123456");
    QString regime = QStringLiteral("7");
    QString pis;
    QString matricula = QStringLiteral("00123456");
};

inline void inserirServidorRh(TdmPrincipal &dm, const ServidorRh &s)
{
    SqlQuery(
        dm.connection(),
        QStringLiteral("INSERT INTO vw_servidor_jxn (num_cpf_pessoa, num_matr_servidor, cod_bco, cod_ag, "
                       "num_conta_pagto_servidor, nom_compl_pessoa, cod_regime_vincul_servidor, "
                       "num_pis_pasep) VALUES (:c, :m, :b, :a, :n, :nome, :r, :p)"))
        .bind({{QStringLiteral("c"), s.cpf},
               {QStringLiteral("m"), s.matricula},
               {QStringLiteral("b"), s.banco},
               {QStringLiteral("a"), s.agencia},
               {QStringLiteral("n"), s.conta},
               {QStringLiteral("nome"), s.nome},
               {QStringLiteral("r"), s.regime},
               {QStringLiteral("p"), s.pis}})
        .exec();
}

// A person written straight into the table, as old data or another program left it.
inline void inserirPessoaDireto(TdmPrincipal &dm, const QString &cpf, const QString &nome,
                                const QString &tipo, const QString &matricula = {},
                                const QString &numDocInss = {})
{
    test::PessoaBuilder(cpf)
        .nome(nome)
        .tipo(tipo)
        .matricula(matricula)
        .numDocInss(numDocInss)
        .rg(QStringLiteral("123"))
        .orgaoRg(QStringLiteral("SSP"))
        .banco(QStringLiteral("756"))
        .agencia(QStringLiteral("00001"))
        .conta(QStringLiteral("000000000002"))
        .dacConta(QStringLiteral("3 "))
        .formaPagamento(QStringLiteral("03"))
        .insert(dm.connection());
}

// A sheet with one item of this person: the person can no longer be deleted.
inline void inserirItemDeFolha(TdmPrincipal &dm, const QString &cpf)
{
    execSql(dm.connection(), QStringLiteral("INSERT INTO tbl_folha (nome_folha) VALUES ('FOLHA')"));
    SqlQuery(dm.connection(), QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal) "
                                             "VALUES ((SELECT MAX(cod_folha) FROM tbl_folha), :c)"))
        .bind(QStringLiteral("c"), cpf)
        .exec();
}

// The DB-RH switch as the DB-RH window saves it.
inline void impedirValidacaoRh(TdmPrincipal &dm, bool impedir)
{
    SqlQuery(dm.connection(), QStringLiteral("UPDATE tbl_ini SET impedir_validacao_db_rh = :v"))
        .bind(QStringLiteral("v"), impedir ? 1 : 0)
        .exec();
    dm.carregarChaveDbRh();
}

} // namespace kelm::test
