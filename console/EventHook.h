#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

namespace corvanta {

// Hands the events of one type that reach a control to a handler, which says whether it used
// the event up. Gives controls the events Qt offers no signal for (a label's click, a grid's
// typed character). Installed on the control and owned by it.
class EventHook : public QObject
{
public:
    using Handler = std::function<bool(QEvent*)>;

    static void install(QObject* target, QEvent::Type type, Handler handler)
    {
        target->installEventFilter(new EventHook(target, type, std::move(handler)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type && m_handler(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    EventHook(QObject* parent, QEvent::Type type, Handler handler)
        : QObject(parent), m_type(type), m_handler(std::move(handler))
    {
    }

    QEvent::Type m_type;
    Handler m_handler;
};

} // namespace corvanta
