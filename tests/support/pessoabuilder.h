#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>

namespace kelm::test
{

// One row of tbl_cadpessoal, written with bound values. Only the columns a test names are
// written; every other column keeps the table's default (NULL, mostly), just as an INSERT
// naming fewer columns would, so there are no hidden defaults to change what a test expects.
// A value is stored with the type it is given ('01234' stays text, 2 stays a number); an
// invalid QVariant writes NULL on purpose.
//
//     test::PessoaBuilder(cpf).nome(nome).tipo(TipoCadastro::Autonomo).banco(u"237"_s).insert(db);
class PessoaBuilder
{
public:
    explicit PessoaBuilder(const QString &cpf);

    PessoaBuilder &nome(const QVariant &value);               // nome_cadpessoal
    PessoaBuilder &nomeReduzido(const QVariant &value);       // nomereduz_cadpessoal
    PessoaBuilder &tipo(const QVariant &value);               // cod_tipocadastro (register type)
    PessoaBuilder &matricula(const QVariant &value);          // matric_cadpessoal
    PessoaBuilder &rg(const QVariant &value);                 // rg_cadpessoal
    PessoaBuilder &orgaoRg(const QVariant &value);            // orgaorg_cadpessoal
    PessoaBuilder &endereco(const QVariant &value);           // end_cadpessoal
    PessoaBuilder &numero(const QVariant &value);             // numend_cadpessoal
    PessoaBuilder &complemento(const QVariant &value);        // compend_cadpessoal
    PessoaBuilder &bairro(const QVariant &value);             // bairroend_cadpessoal
    PessoaBuilder &cidade(const QVariant &value);             // cidadeend_cadpessoal
    PessoaBuilder &uf(const QVariant &value);                 // uf_estado
    PessoaBuilder &cep(const QVariant &value);                // cepend_cadpessoal
    PessoaBuilder &ddd(const QVariant &value);                // ddd_cadpessoal
    PessoaBuilder &telefone(const QVariant &value);           // tel1_cadpessoal
    PessoaBuilder &ramal(const QVariant &value);              // ramal1_cadpessoal
    PessoaBuilder &celular(const QVariant &value);            // numeroCelular
    PessoaBuilder &formaPagamento(const QVariant &value);     // cod_formapgto
    PessoaBuilder &banco(const QVariant &value);              // numbanco_cadpessoal
    PessoaBuilder &agencia(const QVariant &value);            // agencia_cadpessoal
    PessoaBuilder &conta(const QVariant &value);              // conta_cadpessoal
    PessoaBuilder &dacConta(const QVariant &value);           // dacconta_cadpessoal
    PessoaBuilder &dependentes(const QVariant &value);        // numdepend_cadpessoal
    PessoaBuilder &docInss(const QVariant &value);            // docinss_cadpessoal: 1 NIT, 2 PIS, 3 PASEP
    PessoaBuilder &numDocInss(const QVariant &value);         // numdocinss_cadpessoal
    PessoaBuilder &pagadorPensao(const QVariant &value);      // cpfPagadorPensao
    PessoaBuilder &tipoPensao(const QVariant &value);         // tipoPensao
    PessoaBuilder &identificadorUnico(const QVariant &value); // cpfIdentificadorUnico
    PessoaBuilder &auxilioAlimentacao(const QVariant &value); // auxilioAlimentacao (storage units)

    // Any column by its name; a later value for the same column replaces the earlier one.
    PessoaBuilder &coluna(const QString &name, const QVariant &value);

    // Writes the row; a CPF already registered is a database error (DbError).
    void insert(const QSqlDatabase &db) const;
    // Writes the row unless the CPF is already registered.
    void insertIfAbsent(const QSqlDatabase &db) const;

private:
    void write(const QSqlDatabase &db, bool ifAbsent) const;

    QList<std::pair<QString, QVariant>> m_columns;
};

} // namespace kelm::test
