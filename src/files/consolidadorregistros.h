#pragma once

#include "common/kelmerror.h"
#include "files/fixedwidth.h"
#include "util/money.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

// The records of the consolidator file: header "C224", one 817-character detail record per
// sheet item, and the trailer with the record count.
namespace kelm::consolidador
{

inline constexpr int LarguraRegistro = 817;

class LinhasDaFolha;

// The paying account of the sheet's payer, as stored.
struct ContaPagadora {
    QString banco;
    QString agencia;
    QString conta;
    QString dac;
};

// The sheet and the project chosen in the sheet list (a sheet linked to two projects is
// listed twice; the row chosen decides the project written).
struct FolhaProjeto {
    int codigo = 0;
    QString nome;
    QString processo;
    int codProjeto = 0;
    QString projeto;
};

// One item of the sheet joined with its person and the person's external receipts of the
// sheet's month, as read.
struct LinhaExportacao {
    QString cpf;
    QString nome;
    QString matricula;
    QString numDocInss;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
    QString ddd;
    QString telefone;
    QString celular;
    QString bancoCadastro;
    QString rg;
    QString orgaoRg;
    QString cpfPagadorPensao;
    QString tipoPensao;
    int dependentes = 0;
    bool cpfIdentificadorUnico = false;
    QString banco;
    QString agencia;
    QString conta;
    QString dacConta;
    QString tipoCadastro;
    Money bruto;
    QString funcao;
    Money auxilioAlimentacao;
    QString formaPagamento;
    Money brutoExterno;
    Money inssExterno;
};

// What the detail records share: the sheet, its process number, start date and payer.
struct DadosFolha {
    FolhaProjeto folha;
    QString processo;
    QDate inicio;
    ContaPagadora pagadora;
};

// The code of field 11 and the digit of field 26 of a register type.
struct Categoria {
    QString codigo;
    QChar digito;
};

// Compared exactly, as every rule on register types; nullopt for a type the consolidator
// does not know.
std::optional<Categoria> categoriaDoTipo(const QString &tipoCadastro);

// The stop messages shown to the person, in the system's own words.
QString mensagemTipoIncorreto(const QString &nome);
inline const QString BancoPagadorErrado = QStringLiteral("BANCO PAGADOR ERRADO!");

// A detail record cannot be built: the text is the message for the person.
class ParadaConsolidador : public KelmError
{
public:
    using KelmError::KelmError;
};

// Amounts in cents, digits only, zero-filled to 10. A negative amount has no place in a
// digits-only field: RecordWidthError naming the field and `dono`.
QString valorEmCentavos(const Money &valor, const FieldSpec &campo, const QString &dono);

// The paying agency: without leading zeros, cleaned, zero-filled to 5, then its check
// digit filled to 2. Only banks 001 and 237 pay; any other raises BancoPagadorErrado.
QString agenciaPagadora(const ContaPagadora &conta);

QString cabecalho();
// `registros` counts the header and the trailer too.
QString trailer(int registros);
// Raises ParadaConsolidador for a wrong paying bank or register type and RecordWidthError
// for a value that does not fit its field (naming the person and the field).
QString detalhe(const LinhaExportacao &linha, const DadosFolha &dados);

// Builds the detail records of one sheet: what depends only on the sheet is cleaned once,
// not once per item. detalhe() of this gives the same text and errors as the function.
class DetalhesDaFolha
{
public:
    explicit DetalhesDaFolha(const DadosFolha &dados);
    QString detalhe(const LinhaExportacao &linha) const;
    // The same record written straight as Windows-1252 bytes into `destino`
    // (LarguraRegistro bytes), for rows of plain Latin-1 text: most rows of a large sheet.
    // False, with `destino` in any state, when the row needs detalhe() instead: other
    // characters, a stop, or a value that does not fit its field.
    bool detalheLatin1(const LinhasDaFolha &linhas, qsizetype linha, char *destino) const;

private:
    // The sheet's own fields as Latin-1 bytes; nullopt when one of them is not plain Latin-1.
    struct ConstantesLatin1 {
        QByteArray codigoFolha;
        QByteArray projeto;
        QByteArray processo;
        QByteArray bancoPagador;
        QByteArray agenciaPagador;
        QByteArray contaPagadora;
        QByteArray dacPagador;
        QByteArray mes;
        QByteArray ano;
    };
    void prepararLatin1();

    std::optional<ConstantesLatin1> m_latin1;
    QHash<QByteArray, Categoria> m_categoriasLatin1;

    // A wrong paying bank stops the first record whose register type is right.
    std::optional<QString> m_paradaPagador;
    QString m_agenciaPagador;
    QString m_codigoFolha;
    QString m_projeto;
    QString m_processo;
    QString m_bancoPagador;
    QString m_contaPagadora;
    QString m_dacPagador;
    QString m_mes;
    QString m_ano;
};

} // namespace kelm::consolidador
