#pragma once

#include "registers/tdmpagador.h"
#include "registers/ui/registerwindow.h"

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace kelm
{

class TdmPrincipal;

// "CADASTRO DE PAGADORES": the payers list and their editing page with the groups
// "Identificação", "Endereçamento" and "Bancárias". Open to every access level.
class TfrmPagador : public RegisterWindow
{
    Q_OBJECT

public:
    TfrmPagador(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void readRows() override;
    int rowCount() const override { return int(m_pagadores.size()); }
    QStringList cells(int row) const override;
    QVariant rowKey(int row) const override;
    QString deleteQuestion() const override;
    void deleteRow(int row) override;
    void showRow(std::optional<int> row) override;
    QWidget *firstField() const override;
    std::optional<FieldError> writeRow(bool isNew, QVariant &key) override;

private:
    QWidget *buildEditor();
    // A masked field gets its length from the mask: no maxLength.
    QLineEdit *addField(QFormLayout *form, const QString &caption, int maxLength = 0);
    // Leaving the CNPJ field checks it at once and keeps the focus there when it is invalid.
    void verificarCnpjAoSair();

    TdmPagador m_dm;
    QList<Pagador> m_pagadores;
    Pagador m_pagador; // the row on the editing page as it was read
    bool m_cnpjAlterado = false;
    // The bank whose name the name field shows (as read, or as last named from its code).
    QString m_bancoNomeado;

    QLineEdit *m_cnpj = nullptr;
    QLineEdit *m_identificacao = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_endereco = nullptr;
    QLineEdit *m_numero = nullptr;
    QLineEdit *m_complemento = nullptr;
    QLineEdit *m_cidade = nullptr;
    QComboBox *m_uf = nullptr;
    QLineEdit *m_cep = nullptr;
    QLineEdit *m_banco = nullptr;
    QLineEdit *m_nomeBanco = nullptr;
    QLineEdit *m_agencia = nullptr;
    QLineEdit *m_conta = nullptr;
    QLineEdit *m_dac = nullptr;
};

} // namespace kelm
