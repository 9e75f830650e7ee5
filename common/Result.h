#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace qv {

// Outcome of a step that can fail: ok, or a message saying what failed and where
// (file, line, record). Only windows turn it into a prompt. A failure may carry details beside
// its message: words of another component (a database engine's diagnostic) that the message
// shows only on request.
class Status
{
public:
    Status() = default;
    static Status failure(QString message, QString details = {})
    {
        Status s;
        s.m_error = std::move(message);
        s.m_details = std::move(details);
        return s;
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error.value_or(QString()); }
    QString details() const { return m_details; }

private:
    std::optional<QString> m_error;
    QString m_details;
};

// A value, or a message saying why there is none.
template <class T> class Expected
{
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(Status failed) : m_error(failed.error()), m_details(failed.details()) {}
    static Expected failure(QString message, QString details = {})
    {
        return Expected(Status::failure(std::move(message), std::move(details)));
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    // By value: a reference into a temporary would dangle (for (x : f().value()) ...).
    T value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    const T* operator->() const { return &*m_value; }
    QString error() const { return m_error; }
    QString details() const { return m_details; }
    Status status() const { return ok() ? Status() : Status::failure(m_error, m_details); }

private:
    std::optional<T> m_value;
    QString m_error;
    QString m_details;
};

} // namespace qv
