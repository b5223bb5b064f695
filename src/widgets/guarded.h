#pragma once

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

} // namespace kelm
