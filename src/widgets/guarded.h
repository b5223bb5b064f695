#pragma once

#include "common/editconflict.h"
#include "common/interaction.h"
#include "common/kelmerror.h"

#include <utility>

namespace kelm
{

// Runs `action` and shows a stop of the core (any KelmError: database, report, HR server,
// spreadsheet, file) as an error message. It is the one place where windows turn such a
// stop into a message box, so none reaches Qt's event loop. False when the action stopped;
// whatever the action had set before the stop stays as it was left.
template <typename Action> bool guarded(Interaction &ui, Action &&action)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const KelmError &error) {
        ui.error(error.message());
        return false;
    }
}

// guarded() for a write of a record the window shows: when another workstation changed or
// deleted the record meanwhile, the conflict is shown and `reread` runs (itself guarded), so
// the window shows what is stored now and the person redoes the change on it.
template <typename Action, typename Reread>
bool guardedWrite(Interaction &ui, Action &&action, Reread &&reread)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const EditConflict &conflict) {
        ui.error(conflict.message());
        guarded(ui, [&] { reread(conflict.kind()); });
        return false;
    } catch (const KelmError &error) {
        ui.error(error.message());
        return false;
    }
}

} // namespace kelm
