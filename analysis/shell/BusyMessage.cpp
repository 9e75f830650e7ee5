/*
 * Passes busy window calls on to the shared wait window, setting BusyMessageShown and titling it
 * with the active language's title over ProgramTitle.
 */
#include "BusyMessage.h"

#include "common/ui/frmMessage.h"

namespace pellaxis {

void ShowBusyMessage(ProgramState& state, QString& text)
{
    state.BusyMessageShown = true;
    qv::ShowBusyMessage(text, state.language.active() ? state.language.title : ProgramTitle);
}

void HideBusyMessage(const ProgramState& state)
{
    qv::HideBusyMessage(state.KeepBusyMessage);
}

void CloseBusyMessage()
{
    qv::HideBusyMessage(false);
}

} // namespace pellaxis
