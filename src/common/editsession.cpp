#include "common/editsession.h"

namespace kelm
{

void EditSession::begin(Opening opening)
{
    m_open = true;
    m_state = opening == Opening::New ? State::Insert : State::Browse;
    m_insertOnChange = opening == Opening::BlankNew;
}

bool EditSession::markChanged()
{
    if (!m_open || m_state != State::Browse)
        return false;
    m_state = m_insertOnChange ? State::Insert : State::Edit;
    return true;
}

void EditSession::finish()
{
    m_state = State::Browse;
    m_insertOnChange = false;
}

void EditSession::leave()
{
    finish();
    m_open = false;
}

} // namespace kelm
