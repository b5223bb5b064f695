/*
 * Builds a fresh consolidator test database for each test and offers helpers that seed it. A test
 * class derives from ConsolidadorFixture, calls setUp() before each test and tearDown() after it.
 * In between it calls insertSheet, insertItem or insertPlainItems, and insertReceipt, all of which
 * write through db() and so need setUp() first. PessoaItem carries one payee's registration and
 * sheet item as a single value, which insertItem splits between the person and item tables.
 * Generated files go to a separate temporary folder that outPath, outFiles and readAll address.
 */
#pragma once

// The database the consolidator tests share: payers at banks 001, 341 and 237, projects 11 and 12, and
// helpers to add sheets, people with their items and external receipts.
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "scriptedinteraction.h"
#include "util/money.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kelm::test
{

// A person and the item of the sheet that pays them. Defaults describe an ordinary
// payee with an account at bank 341.
struct PessoaItem {
    QString cpf;
    QString nome;
    QString tipo = TipoCadastro::Autonomo;
    // This is gross pay in cents, passed through Money::fromCents, so the default 150000 means
    // 1500.00.
    qint64 brutoCentavos = 150000;
    QString funcao = QStringLiteral("PLANTÃO");
    QString formaPgto = QStringLiteral("03");
    // This is the bank on the sheet item; bancoCadastro is the bank on the person's registration,
    // so the two can differ.
    QString banco = QStringLiteral("341");
    QString agencia = QStringLiteral("01234");
    QString conta = QStringLiteral("000000056789");
    QString dac = QStringLiteral("7 ");
    QString bancoCadastro = QStringLiteral("341");
    QString matricula = QStringLiteral("4567");
    QString numDocInss = QStringLiteral("12056789015");
    QString endereco = QStringLiteral("RUA DAS FLORES");
    QString numero = QStringLiteral("12-A");
    QString complemento = QStringLiteral("APTO 3");
    QString bairro = QStringLiteral("CENTRO");
    QString cidade = QStringLiteral("CURITIBA");
    QString uf = QStringLiteral("PR");
    QString cep = QStringLiteral("80010000");
    QString ddd = QStringLiteral("041");
    QString telefone = QStringLiteral("33334444");
    QString celular;
    QString rg = QStringLiteral("12.345.678-9");
    QString orgaoRg = QStringLiteral("SESP/PR - SECRETARIA");
    QString cpfPagadorPensao;
    QString tipoPensao;
    int dependentes = 0;
    // Written to the registration as 1 or 0.
    bool cpfIdentificadorUnico = false;
    // When left empty, the item's food allowance column is bound as NULL rather than zero.
    std::optional<qint64> auxilioCentavos;
};

// Exposes its helpers and state as protected members to the test class that derives from it.
class ConsolidadorFixture
{
protected:
    void setUp()
    {
        // The database is created from the data folder, so the folder must exist first.
        m_folder = std::make_unique<TempDataFolder>();
        m_dm = m_folder->createDatabase();
        m_out = std::make_unique<QTemporaryDir>();
        // Payer codes are fixed so that sheets can refer to them; insertSheet defaults to payer 1.
        execSql(db(), QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador, codbanco_pagador, "
                                     "agencia_pagador, conta_pagador, dac_pagador) VALUES "
                                     "(1, 'MERQ', '001', '0123', '00012345678', 'X'), "
                                     "(2, 'ITAU', '341', '0123', '00012345678', '1'), "
                                     "(3, 'BRADESCO', '237', '03125', '000987654', '2')"));
        execSql(db(), QStringLiteral("INSERT INTO tbl_projeto (cod_projeto, nome_projeto) VALUES "
                                     "(11, '  PROJETO DE EXTENSÃO EM SAÚDE COLETIVA DA REGIÃO NORTE'), "
                                     "(12, 'BOLSAS DE PESQUISA')"));
        // Empties the scripted answers so each test starts with none queued.
        m_ui.clear();
    }
    void tearDown()
    {
        // Releases the database before removing the data folder it was created from, reversing the
        // order of setUp().
        m_dm.reset();
        m_folder.reset();
        m_out.reset();
        // Checks that every answer a test queued was consumed by the code under test.
        m_ui.verifyAllUsed();
    }

    QSqlDatabase db() const { return m_dm->connection(); }

    // A sheet of March 2024 paid by `pagador`, linked to `projetos`.
    int insertSheet(const QString &nome, int pagador = 1, const QList<int> &projetos = {11})
    {
        // Every sheet is open (fechada_folha 0) and covers 1 to 31 March 2024 under the same
        // process number.
        SqlQuery query(db(), QStringLiteral("INSERT INTO tbl_folha (nome_folha, cod_pagador, fechada_folha, "
                                            "processo_folha, dtini_folha, dtfim_folha) VALUES (:pNome, "
                                            ":pPagador, 0, '0001.2345/2024', '2024-03-01 00:00:00', "
                                            "'2024-03-31 00:00:00')"));
        query.bind({{QStringLiteral("pNome"), nome}, {QStringLiteral("pPagador"), pagador}}).exec();
        // The sheet code comes from the insert itself, so callers must use the returned value
        // rather than assume one.
        const int codigo = query.lastInsertId().toInt();
        // An empty projetos list writes no link rows, which leaves a sheet with no project.
        for (const int projeto : projetos)
            SqlQuery(db(), QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) "
                                          "VALUES (:pFolha, :pProjeto)"))
                .bind({{QStringLiteral("pFolha"), codigo}, {QStringLiteral("pProjeto"), projeto}})
                .exec();
        return codigo;
    }

    // The person (once) and their item on `folha`.
    void insertItem(int folha, const PessoaItem &p)
    {
        // The registration goes through insertIfAbsent, so the same PessoaItem can be placed on
        // several sheets; the item row below is inserted on every call.
        PessoaBuilder(p.cpf)
            .nome(p.nome)
            .tipo(p.tipo)
            .matricula(p.matricula)
            .numDocInss(p.numDocInss)
            .endereco(p.endereco)
            .numero(p.numero)
            .complemento(p.complemento)
            .bairro(p.bairro)
            .cidade(p.cidade)
            .uf(p.uf)
            .cep(p.cep)
            .ddd(p.ddd)
            .telefone(p.telefone)
            .celular(p.celular)
            .banco(p.bancoCadastro)
            .rg(p.rg)
            .orgaoRg(p.orgaoRg)
            .pagadorPensao(p.cpfPagadorPensao)
            .tipoPensao(p.tipoPensao)
            .dependentes(p.dependentes)
            .identificadorUnico(p.cpfIdentificadorUnico ? 1 : 0)
            .formaPagamento(p.formaPgto)
            .insertIfAbsent(db());
        // Item fields (function, payment form, bank account, gross and allowance) come from the
        // same PessoaItem, with amounts converted from cents.
        SqlQuery(db(),
                 QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                "salbruto_itemfolha, nome_funcao, cod_formapgto, numbanco_itemfolha, "
                                "agencia_itemfolha, conta_itemfolha, dacconta_itemfolha, "
                                "auxilioAlimentacao) VALUES (:pFolha, :pCpf, :pTipo, :pBruto, :pFuncao, "
                                ":pForma, :pBanco, :pAgencia, :pConta, :pDac, :pAuxilio)"))
            .bind({{QStringLiteral("pFolha"), folha},
                   {QStringLiteral("pCpf"), p.cpf},
                   {QStringLiteral("pTipo"), p.tipo},
                   {QStringLiteral("pBruto"), Money::fromCents(p.brutoCentavos).toSql()},
                   {QStringLiteral("pFuncao"), p.funcao},
                   {QStringLiteral("pForma"), p.formaPgto},
                   {QStringLiteral("pBanco"), p.banco},
                   {QStringLiteral("pAgencia"), p.agencia},
                   {QStringLiteral("pConta"), p.conta},
                   {QStringLiteral("pDac"), p.dac},
                   {QStringLiteral("pAuxilio"),
                    p.auxilioCentavos ? Money::fromCents(*p.auxilioCentavos).toSql() : QVariant()}})
            .exec();
    }

    // Records pay received elsewhere, always with origin HOSPITAL. data is bound as given, and an
    // empty inssCentavos stores NULL for the INSS withheld.
    void insertReceipt(const QString &cpf, const QString &data, qint64 brutoCentavos,
                       std::optional<qint64> inssCentavos)
    {
        SqlQuery(db(), QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                                      "dt_recebextinss, valorreceb_recebeextinss, descInssExt) VALUES "
                                      "(:pCpf, 'HOSPITAL', :pData, :pBruto, :pInss)"))
            .bind({{QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pData"), data},
                   {QStringLiteral("pBruto"), Money::fromCents(brutoCentavos).toSql()},
                   {QStringLiteral("pInss"),
                    inssCentavos ? Money::fromCents(*inssCentavos).toSql() : QVariant()}})
            .exec();
    }

    // `count` ordinary payees with CPFs from 90000000001 on.
    void insertPlainItems(int folha, int count)
    {
        for (int i = 1; i <= count; ++i) {
            PessoaItem p;
            // The CPF is 9 followed by i padded to ten digits, so i = 1 gives 90000000001 and i =
            // 10 gives 90000000010.
            p.cpf = QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0'));
            p.nome = QStringLiteral("PESSOA %1").arg(i);
            insertItem(folha, p);
        }
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened yields an empty array instead of failing, so callers
        // compare contents without checking existence.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString outPath(const QString &name) const { return m_out->filePath(name); }
    // Lists only regular files, sorted by name, so the order is stable when compared with an
    // expected list.
    QStringList outFiles() const { return QDir(m_out->path()).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<TempDataFolder> m_folder;
    // db() dereferences this, so the helpers work only between setUp() and tearDown().
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<QTemporaryDir> m_out;
    // Holds scripted answers to prompts from the code under test; tests queue them and tearDown()
    // checks they were used.
    ScriptedInteraction m_ui;
};

} // namespace kelm::test
