#pragma once

namespace kelm
{

// The editing of one record on a window's editing page: whether a row is open there, whether
// it has changes that are not written yet, and what that allows. It knows no widget: each
// window turns these answers into its own buttons and keeps its own captions, messages and
// rules.
//
// A row is in Browse as it is stored, in Edit once the person changed a stored row, in Insert
// while it is a new row. A stored row opens in Browse; a new row is in Insert at once, or, when
// it opens as a blank nobody has typed into, at the person's first change.
class EditSession
{
public:
    enum class State { Browse, Edit, Insert };
    // How begin() opens a row.
    enum class Opening {
        Stored,   // read from the database: Browse, the first change makes it Edit
        New,      // a new row: Insert at once
        BlankNew, // a new row shown blank: Browse, the first change makes it Insert
    };

    // Opens a row on the editing page in place of any row open before.
    void begin(Opening opening);
    // The person changed a field of the open row. True when that started an edit (or the
    // insertion of a blank new row), so the window brings its buttons up to date; nothing
    // happens without an open row or once the row has changes.
    bool markChanged();
    // The changes are over, written or given up: the row stays open as a stored row in
    // Browse, and the next change edits it.
    void finish();
    // The row is let go with the editing page, whatever was not written included.
    void leave();

    State state() const { return m_state; }
    // A row is on the editing page.
    bool isOpen() const { return m_open; }
    // There is something to write: a changed stored row, or a new row.
    bool hasChanges() const { return m_state != State::Browse; }
    bool isNew() const { return m_state == State::Insert; }
    // "Salvar" and "Cancelar" act on changes only.
    bool maySave() const { return hasChanges(); }
    bool mayCancel() const { return hasChanges(); }
    // The editing page's "Fechar", and whatever reads the stored row, wait until the changes
    // are written or given up.
    bool mayLeave() const { return !hasChanges(); }
    // The window closes only with no row open.
    bool mayClose() const { return !m_open; }

private:
    State m_state = State::Browse;
    bool m_open = false;
    bool m_insertOnChange = false; // a blank new row nobody has typed into yet
};

} // namespace kelm
