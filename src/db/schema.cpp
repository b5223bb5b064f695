/*
 * Defines the first-release tables as SQLite DDL, creates them through SqlDialect so that
 * PostgreSQL gets translated types, and writes the rows a new database starts with.
 * createBaseSchema runs baseDdl in array order, which puts tbl_folha and tbl_cadpessoal before the
 * tables whose REFERENCES name them. writeSeedRows comes after the upgrade: it writes a tbl_ini
 * column that baseDdl lacks, and it fills rows the upgrade may already hold. declaredColumnName
 * scans this DDL together with the upgrade's statement texts, so those statements are where column
 * spellings come from.
 */
#include "db/schema.h"

#include "common/registertypes.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "util/passwordcipher.h"

#include <QHash>
#include <QRegularExpression>

namespace kelm
{

namespace
{

// Storage: money as INTEGER ten-thousandths, date-times as ISO text, yes/no as 0/1.
// The only declared foreign keys are the two the system relies on: an item refuses the
// deletion of its person, and a sheet takes its items (and project links) with it.
const char *const baseDdl[] = {
    R"(CREATE TABLE tbl_estado (
        uf_estado TEXT PRIMARY KEY,
        nome_estado TEXT))",
    R"(CREATE TABLE tbl_tipodocinss (
        cod_tipodocinss INTEGER PRIMARY KEY AUTOINCREMENT,
        nome_tipodocinss TEXT))",
    R"(CREATE TABLE tbl_formapgto (
        cod_formapgto TEXT PRIMARY KEY,
        desc_formapgto TEXT,
        descreduz_formapgto TEXT))",
    // No constraint ties persons or items to this table: the upgrade renames types.
    R"(CREATE TABLE tbl_tipocadastro (
        cod_tipocadastro TEXT PRIMARY KEY,
        descosind_tipocadastro REAL,
        desco1_tipocadastro REAL,
        percentdesco1_tipocadastro INTEGER,
        nomedesco1_tipocadastro TEXT,
        desco2_tipocadastro REAL,
        percentdesco2_tipocadastro INTEGER,
        nomedesco2_tipocadastro TEXT,
        descoprev_tipocadastro REAL))",
    R"(CREATE TABLE tbl_cadpessoal (
        cpf_cadpessoal TEXT PRIMARY KEY,
        cod_tipocadastro TEXT,
        matric_cadpessoal TEXT,
        rg_cadpessoal TEXT,
        orgaorg_cadpessoal TEXT,
        dtrg_cadpessoal TEXT,
        nome_cadpessoal TEXT,
        nomereduz_cadpessoal TEXT,
        end_cadpessoal TEXT,
        numend_cadpessoal TEXT,
        compend_cadpessoal TEXT,
        bairroend_cadpessoal TEXT,
        cidadeend_cadpessoal TEXT,
        uf_estado TEXT,
        cepend_cadpessoal TEXT,
        cod_formapgto TEXT,
        numbanco_cadpessoal TEXT,
        agencia_cadpessoal TEXT,
        conta_cadpessoal TEXT,
        dacconta_cadpessoal TEXT,
        salbruto_cadpessoal INTEGER,
        numdepend_cadpessoal INTEGER,
        ddd_cadpessoal TEXT,
        tel1_cadpessoal TEXT,
        ramal1_cadpessoal TEXT,
        codregimeservidor_cadpessoal INTEGER,
        docinss_cadpessoal INTEGER,
        numdocinss_cadpessoal TEXT))",
    R"(CREATE TABLE tbl_pagador (
        cod_pagador INTEGER PRIMARY KEY AUTOINCREMENT,
        cnpj_pagador TEXT,
        codbanco_pagador TEXT,
        agencia_pagador TEXT,
        conta_pagador TEXT,
        dac_pagador TEXT,
        nome_pagador TEXT,
        nomebanco_pagador TEXT,
        endemp_pagador TEXT,
        endnum_pagador TEXT,
        endcomp_pagador TEXT,
        endcidade_pagador TEXT,
        endcep_pagador TEXT,
        uf_estado TEXT,
        ident_pagador TEXT))",
    R"(CREATE TABLE tbl_funcao (
        cod_funcao INTEGER,
        nome_funcao TEXT,
        valorunidade_funcao INTEGER,
        unidade_funcao TEXT,
        descricao_funcao TEXT))",
    R"(CREATE TABLE tbl_projeto (
        cod_projeto INTEGER PRIMARY KEY AUTOINCREMENT,
        nome_projeto TEXT,
        descricao_projeto TEXT))",
    R"(CREATE TABLE tbl_pessoalpensao (
        cod_pessoalpensao INTEGER PRIMARY KEY AUTOINCREMENT,
        cpf_pessoalpensao TEXT,
        nome_pessoalpensao TEXT,
        cod_modcalcpensao INTEGER,
        percent_pessoalpensao INTEGER,
        cpf_cadpessoal TEXT,
        nomereduz_pessoalpensao TEXT,
        cod_formapgto TEXT,
        numbanco_pessoalpensao TEXT,
        numagencia_pessoalpensao TEXT,
        numconta_pessoalpensao TEXT,
        numdacconta_pessoalpensao TEXT,
        ddd_pessoalpensao TEXT,
        tel1_pessoalpensao TEXT,
        ramal1_pessoalpensao TEXT,
        rg_pessoalpensao TEXT,
        orgaorg_pessoalpensao TEXT,
        dtrg_pessoalpensao TEXT))",
    R"(CREATE TABLE tbl_folha (
        cod_folha INTEGER PRIMARY KEY AUTOINCREMENT,
        nome_folha TEXT,
        dtcria_folha TEXT,
        dtprevpag_folha TEXT,
        desc_folha TEXT,
        cod_pagador INTEGER,
        fechada_folha INTEGER,
        cod_projeto INTEGER,
        processo_folha TEXT,
        dtini_folha TEXT,
        dtfim_folha TEXT,
        periodo_folha TEXT,
        dtliquid_folha TEXT))",
    R"(CREATE TABLE tbl_folhaprojeto (
        cod_folha INTEGER NOT NULL REFERENCES tbl_folha (cod_folha) ON DELETE CASCADE,
        cod_projeto INTEGER NOT NULL,
        PRIMARY KEY (cod_folha, cod_projeto)))",
    R"(CREATE TABLE tbl_itemfolha (
        cod_folha INTEGER NOT NULL REFERENCES tbl_folha (cod_folha) ON DELETE CASCADE,
        cpf_cadpessoal TEXT NOT NULL REFERENCES tbl_cadpessoal (cpf_cadpessoal),
        cod_tipocadastro TEXT,
        salbruto_itemfolha INTEGER,
        numfalta_itemfolha INTEGER,
        descfalta_itemfolha INTEGER,
        descir_itemfolha INTEGER,
        descsind_itemfolha INTEGER,
        descprev_itemfolha INTEGER,
        salliq_itemfolha INTEGER,
        outrodesc_itemfolha INTEGER,
        dtprevpag_itemfolha TEXT,
        subsir_itemfolha INTEGER,
        cod_formapgto TEXT,
        nome_funcao TEXT,
        qtd_funcao INTEGER,
        valunidade_funcao INTEGER,
        valorinss_itemfolha INTEGER,
        numdepend_itemfolha INTEGER,
        descdepend_itemfolha INTEGER,
        descpensao_itemfolha INTEGER,
        subpensao_itemfolha INTEGER,
        numbanco_itemfolha TEXT,
        agencia_itemfolha TEXT,
        conta_itemfolha TEXT,
        dacconta_itemfolha TEXT,
        descinss_itemfolha INTEGER,
        dtliquid_folha TEXT,
        recebextinss_itemfolha INTEGER,
        PRIMARY KEY (cod_folha, cpf_cadpessoal)))",
    "CREATE INDEX idx_itemfolha_cpf ON tbl_itemfolha (cpf_cadpessoal)",
    R"(CREATE TABLE tbl_itemfolhapensao (
        cod_folha INTEGER,
        cpf_cadpessoal TEXT,
        cod_pessoalpensao INTEGER,
        cpf_pessoalpensao TEXT,
        cod_modcalcpensao INTEGER,
        percent_pessoalpensao INTEGER,
        valorpensao_itemfolhapensao INTEGER,
        descir_itemfolhapensao INTEGER,
        liqpensao_temfolhapensao INTEGER,
        subsir_itemfolhapensao INTEGER,
        dtprevpag_itemfolhapensao TEXT,
        cod_formapgto TEXT,
        numbanco_itemfolhapensao TEXT,
        agencia_itemfolhapensao TEXT,
        conta_itemfolhapensao TEXT,
        dacconta_itemfolhapensao TEXT))",
    R"(CREATE TABLE tbl_recebextinss (
        cpf_cadpessoal TEXT,
        origem_recebextinss TEXT,
        valorreceb_recebeextinss INTEGER,
        dt_recebextinss TEXT))",
    R"(CREATE TABLE tbl_varsis (
        cod_VarSis INTEGER,
        irdescdepend_VarSis INTEGER,
        irf1_VarSis INTEGER,
        iff1percent_VarSis INTEGER,
        irf1deduz_VarSis INTEGER,
        irf2_VarSis INTEGER,
        irf2percent_VarSis INTEGER,
        irf2deduz_VarSis INTEGER,
        irf3_VarSis INTEGER,
        irf3percent_VarSis INTEGER,
        irf3deduz_VarSis INTEGER,
        rioprev INTEGER,
        tetodescinss_varsis INTEGER,
        inssdesc INTEGER,
        inssenc INTEGER,
        inssresid_varsis INTEGER))",
    R"(CREATE TABLE vw_servidor_jxn (
        num_cpf_pessoa TEXT,
        num_matr_servidor TEXT,
        cod_bco TEXT,
        cod_ag TEXT,
        num_conta_pagto_servidor TEXT,
        nom_compl_pessoa TEXT,
        cod_regime_vincul_servidor TEXT))",
    "CREATE INDEX idx_servidor_cpf ON vw_servidor_jxn (num_cpf_pessoa)",
    R"(CREATE TABLE tbl_nivelacesso (
        nivel_nivelacesso TEXT PRIMARY KEY,
        desc_nivelacesso TEXT))",
    R"(CREATE TABLE tbl_usuario (
        id_usuario TEXT PRIMARY KEY,
        nome_usuario TEXT,
        nivel_nivelacesso TEXT,
        bloqueado_usuario INTEGER,
        senha_usuario TEXT))",
    R"(CREATE TABLE tbl_audit (
        data_evento TEXT,
        usuario_evento TEXT,
        id_evento TEXT))",
    "CREATE INDEX idx_audit_data ON tbl_audit (data_evento)",
    R"(CREATE TABLE tbl_setor (
        nome_setor TEXT,
        endereco_setor TEXT,
        telefone_setor TEXT))",
    R"(CREATE TABLE tbl_ini (
        a_ini TEXT,
        b_ini TEXT))",
};

// A state's two-letter code and its name, both as NUL-terminated UTF-16 literals, turned into
// QString by text().
struct State {
    const char16_t *uf;
    const char16_t *nome;
};

// The 27 rows seeded into tbl_estado, keyed by uf_estado; a code listed twice would make the plain
// INSERT in writeSeedRows hit the primary key.
const State states[] = {
    {u"AC", u"ACRE"},
    {u"AL", u"ALAGOAS"},
    {u"AP", u"AMAPÁ"},
    {u"AM", u"AMAZONAS"},
    {u"BA", u"BAHIA"},
    {u"CE", u"CEARÁ"},
    {u"DF", u"DISTRITO FEDERAL"},
    {u"ES", u"ESPÍRITO SANTO"},
    {u"GO", u"GOIÁS"},
    {u"MA", u"MARANHÃO"},
    {u"MT", u"MATO GROSSO"},
    {u"MS", u"MATO GROSSO DO SUL"},
    {u"MG", u"MINAS GERAIS"},
    {u"PA", u"PARÁ"},
    {u"PB", u"PARAÍBA"},
    {u"PR", u"PARANÁ"},
    {u"PE", u"PERNAMBUCO"},
    {u"PI", u"PIAUÍ"},
    {u"RJ", u"RIO DE JANEIRO"},
    {u"RN", u"RIO GRANDE DO NORTE"},
    {u"RS", u"RIO GRANDE DO SUL"},
    {u"RO", u"RONDÔNIA"},
    {u"RR", u"RORAIMA"},
    {u"SC", u"SANTA CATARINA"},
    {u"SP", u"SÃO PAULO"},
    {u"SE", u"SERGIPE"},
    {u"TO", u"TOCANTINS"},
};

// Converts one NUL-terminated UTF-16 literal from states into a QString for binding.
QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

} // namespace

// The same 21 tables that baseDdl creates, in the same order; nothing derives one list from the
// other, so a table added to baseDdl is not listed here unless it is added by hand.
QStringList baseTableNames()
{
    return {QStringLiteral("tbl_estado"),
            QStringLiteral("tbl_tipodocinss"),
            QStringLiteral("tbl_formapgto"),
            QStringLiteral("tbl_tipocadastro"),
            QStringLiteral("tbl_cadpessoal"),
            QStringLiteral("tbl_pagador"),
            QStringLiteral("tbl_funcao"),
            QStringLiteral("tbl_projeto"),
            QStringLiteral("tbl_pessoalpensao"),
            QStringLiteral("tbl_folha"),
            QStringLiteral("tbl_folhaprojeto"),
            QStringLiteral("tbl_itemfolha"),
            QStringLiteral("tbl_itemfolhapensao"),
            QStringLiteral("tbl_recebextinss"),
            QStringLiteral("tbl_varsis"),
            QStringLiteral("vw_servidor_jxn"),
            QStringLiteral("tbl_nivelacesso"),
            QStringLiteral("tbl_usuario"),
            QStringLiteral("tbl_audit"),
            QStringLiteral("tbl_setor"),
            QStringLiteral("tbl_ini")};
}

// Maps a column name in any case to the spelling the DDL uses, for callers such as
// SqlDialect::fieldNameAsWritten that receive names in lower case from PostgreSQL.
QString declaredColumnName(const QString &name)
{
    // Built once, on the first call, as a function-local static (initialised once even across
    // threads), and never refreshed afterwards.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> found;
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        // Upgrade texts go in first and baseDdl after them; QHash::insert replaces an existing
        // key, so when both spell a column differently, the base DDL spelling is the one kept.
        QStringList texts = upgradeStatementTexts();
        for (const char *statement : baseDdl)
            texts.append(QString::fromUtf8(statement));
        for (const QString &text : texts)
            for (auto it = word.globalMatch(text); it.hasNext();) {
                const QString written = it.next().captured();
                // Only mixed-case words are kept, because all-lower words need no mapping and
                // all-upper words are keywords such as INTEGER. Example: cod_VarSis is stored
                // under cod_varsis, while tbl_folha and TEXT are skipped; a word without letters,
                // such as _1, equals both its lower and upper forms and is skipped too.
                if (written != written.toLower() && written != written.toUpper())
                    found.insert(written.toLower(), written);
            }
        return found;
    }();
    // The lookup ignores the case of name: declaredColumnName("COD_VARSIS") gives cod_VarSis,
    // while salliq_itemfolha, written all in lower case, comes back exactly as passed.
    return names.value(name.toLower(), name);
}

void createBaseSchema(const QSqlDatabase &db)
{
    // The dialect picks SQLite or PostgreSQL once, from the connection's driver; each statement
    // then goes through execDdl, which rewrites types only on PostgreSQL.
    const SqlDialect dialect(db);
    // Array order matters: on PostgreSQL a REFERENCES clause needs its target table to exist
    // already, and each index follows the table it indexes.
    for (const char *statement : baseDdl)
        dialect.execDdl(QString::fromUtf8(statement));
}

// Plain INSERTs are used where the table is expected to be empty; insertOrIgnore is used where the
// upgrade may already have written the row.
void writeSeedRows(const QSqlDatabase &db)
{
    // One parameterised INSERT per state, 27 in all.
    for (const State &state : states)
        SqlQuery(db, QStringLiteral("INSERT INTO tbl_estado (uf_estado, nome_estado) VALUES (:pUf, :pNome)"))
            .bind({{QStringLiteral("pUf"), text(state.uf)}, {QStringLiteral("pNome"), text(state.nome)}})
            .exec();

    const QStringList docKinds{QStringLiteral("NIT"), QStringLiteral("PIS"), QStringLiteral("PASEP")};
    // Codes are given explicitly: NIT is 1, PIS 2, PASEP 3. On PostgreSQL cod_tipodocinss is an
    // identity column, and the kelm_sync_identity trigger moves its sequence to 3, so the next row
    // written without a code gets 4.
    for (int i = 0; i < docKinds.size(); ++i)
        SqlQuery(
            db, QStringLiteral(
                    "INSERT INTO tbl_tipodocinss (cod_tipodocinss, nome_tipodocinss) VALUES (:pCod, :pNome)"))
            .bind({{QStringLiteral("pCod"), i + 1}, {QStringLiteral("pNome"), docKinds.at(i)}})
            .exec();

    // One statement text serves both access levels; nivel_nivelacesso is the table's key, so the
    // two values must differ.
    const QString levelSql = QStringLiteral(
        "INSERT INTO tbl_nivelacesso (nivel_nivelacesso, desc_nivelacesso) VALUES (:pNivel, :pDesc)");
    SqlQuery(db, levelSql)
        .bind({{QStringLiteral("pNivel"), QStringLiteral("ADMINISTRADOR")},
               {QStringLiteral("pDesc"), QStringLiteral("ACESSO TOTAL AO SISTEMA")}})
        .exec();
    SqlQuery(db, levelSql)
        .bind({{QStringLiteral("pNivel"), QStringLiteral("USUÁRIO")},
               {QStringLiteral("pDesc"), QStringLiteral("ACESSO ÀS OPERAÇÕES DO DIA A DIA")}})
        .exec();

    // Form "01" is written by the upgrade's own texts; the seed only adds what is missing.
    const SqlDialect dialect(db);
    // A clash on cod_formapgto is skipped rather than raised: INSERT OR IGNORE on SQLite, ON
    // CONFLICT DO NOTHING on PostgreSQL.
    const QString formSql =
        dialect.insertOrIgnore(QStringLiteral("INSERT INTO tbl_formapgto (cod_formapgto, desc_formapgto, "
                                              "descreduz_formapgto) VALUES (:pCod, :pDesc, :pReduz)"));
    // Each row holds the code, the full description and the short one, bound in that order to
    // pCod, pDesc and pReduz.
    const QString forms[][3] = {
        {QStringLiteral("01"), QStringLiteral("CRÉDITO EM CONTA CORRENTE NO BRADESCO"),
         QStringLiteral("Crédito CC")},
        {QStringLiteral("03"), QStringLiteral("CRÉDITO EM CONTA EM OUTROS BANCOS"),
         QStringLiteral("Créd.Outro")},
        {QStringLiteral("10"), QStringLiteral("ORDEM DE PAGAMENTO"), QStringLiteral("Ordem Pag.")},
    };
    for (const auto &form : forms)
        SqlQuery(db, formSql)
            .bind({{QStringLiteral("pCod"), form[0]},
                   {QStringLiteral("pDesc"), form[1]},
                   {QStringLiteral("pReduz"), form[2]}})
            .exec();

    // tbl_funcao has no key or numbering of its own, so cod_funcao 1 is written explicitly, with a
    // unit value of 0; on PostgreSQL the table also carries the rowid column that execDdl adds.
    SqlQuery(db, QStringLiteral(
                     "INSERT INTO tbl_funcao (cod_funcao, nome_funcao, valorunidade_funcao, unidade_funcao, "
                     "descricao_funcao) VALUES (1, :pNome, 0, :pUnidade, :pDesc)"))
        .bind({{QStringLiteral("pNome"), QStringLiteral("NENHUMA")},
               {QStringLiteral("pUnidade"), QStringLiteral("UNIDADE")},
               {QStringLiteral("pDesc"), QStringLiteral("PAGAMENTO POR VALOR, SEM FUNÇÃO")}})
        .exec();
    // No key is given, so the project takes the table's next number: from AUTOINCREMENT on SQLite,
    // from the identity column on PostgreSQL.
    SqlQuery(db, QStringLiteral(
                     "INSERT INTO tbl_projeto (nome_projeto, descricao_projeto) VALUES (:pNome, :pDesc)"))
        .bind({{QStringLiteral("pNome"), QStringLiteral("OUTROS PROJETOS")},
               {QStringLiteral("pDesc"), QStringLiteral("FOLHAS NÃO VINCULADAS A UM PROJETO ESPECÍFICO")}})
        .exec();

    // Each type that tiposCadastroGarantidos returns gets a row with all four discount columns at
    // 0; insertOrIgnore skips types the upgrade has already written.
    for (const QString &type : tiposCadastroGarantidos())
        SqlQuery(db, dialect.insertOrIgnore(QStringLiteral(
                         "INSERT INTO tbl_tipocadastro (cod_tipocadastro, descosind_tipocadastro, "
                         "desco1_tipocadastro, desco2_tipocadastro, descoprev_tipocadastro) "
                         "VALUES (:pTipo, 0, 0, 0, 0)")))
            .bind(QStringLiteral("pTipo"), type)
            .exec();

    // tbl_setor has no key; on PostgreSQL its rowid identity column numbers this row as it is
    // inserted.
    SqlQuery(
        db, QStringLiteral(
                "INSERT INTO tbl_setor (nome_setor, endereco_setor, telefone_setor) VALUES (:pNome, '', '')"))
        .bind(QStringLiteral("pNome"), QStringLiteral("SETOR DE PAGAMENTO"))
        .exec();
    // impedir_validacao_db_rh is not in baseDdl's tbl_ini, so this insert needs the upgrade to
    // have added that column first.
    execSql(db, QStringLiteral(
                    "INSERT INTO tbl_ini (a_ini, b_ini, impedir_validacao_db_rh) VALUES (NULL, NULL, 0)"));
    // The values are positional, with no column list: sixteen values for the sixteen columns of
    // tbl_varsis in baseDdl, cod_VarSis set to 1 and the other fifteen to 0.
    execSql(db,
            QStringLiteral("INSERT INTO tbl_varsis VALUES (1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));

    // The starting account, at the ADMINISTRADOR level seeded above, not blocked, with its
    // password column filled through encipherPassword.
    SqlQuery(db,
             QStringLiteral(
                 "INSERT INTO tbl_usuario (id_usuario, nome_usuario, nivel_nivelacesso, bloqueado_usuario, "
                 "senha_usuario) VALUES (:pId, :pNome, :pNivel, 0, :pSenha)"))
        .bind({{QStringLiteral("pId"), QStringLiteral("ADMINISTRADOR")},
               {QStringLiteral("pNome"), QStringLiteral("ADMINISTRADOR DO SISTEMA")},
               {QStringLiteral("pNivel"), QStringLiteral("ADMINISTRADOR")},
               {QStringLiteral("pSenha"), encipherPassword(QString())}})
        .exec();
}

} // namespace kelm
