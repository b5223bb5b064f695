#pragma once

// Closing a sheet: its definitive payment and liquidation dates, after every item has been
// calculated. The declarations and listings read only closed sheets, by these dates; the
// sheet window's "Abrir Folha" undoes it.
#include "common/kelmerror.h"

#include <QDate>

namespace kelm
{
class Interaction;
class TdmPrincipal;
} // namespace kelm

namespace kelm::calculo
{

class FechamentoErro : public KelmError
{
public:
    using KelmError::KelmError;
};

struct DatasFechamento {
    QDate pagamento;
    QDate liquidacao;
};

class FechamentoFolha
{
public:
    FechamentoFolha(TdmPrincipal &dm, Interaction &ui);

    // The sheet's planned dates, offered as defaults.
    DatasFechamento datasPrevistas(int codFolha) const;

    // Administrators only. Refuses (FechamentoErro) a closed or missing sheet, dates that
    // are not valid or a liquidation after the payment, items not calculated and a negative
    // net. When the liquidation falls in another month than the one the INSS cap was
    // computed for, or the payment in another month than the IR's, asks first; false when the
    // person declines. Writes the flag and the
    // dates with an audit event in one transaction.
    bool fechar(int codFolha, const DatasFechamento &datas);

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
};

} // namespace kelm::calculo
