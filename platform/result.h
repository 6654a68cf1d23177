#pragma once
// Results that carry their message. Bad input (files, archives, typed numbers) is
// turned into a Result at the I/O boundary; callers add context once per layer and the
// windows or the CLI show the message. A default-constructed Result<void> is success.
// Reading the value of a failed Result is a bug.

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString message) { return Result(std::move(message), 0); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return checked(); }
    T& value() & { return checked(); }
    T&& value() && { return std::move(checked()); }
    const T& operator*() const& { return checked(); }
    T& operator*() & { return checked(); }
    const T* operator->() const { return &checked(); }
    T* operator->() { return &checked(); }
    const QString& error() const { return m_error; }

private:
    Result(QString message, int) : m_error(std::move(message)) {}
    const T& checked() const
    {
        assert(m_value.has_value() && "the value of a failed Result was read; check ok() first");
        return *m_value;
    }
    T& checked()
    {
        assert(m_value.has_value() && "the value of a failed Result was read; check ok() first");
        return *m_value;
    }
    std::optional<T> m_value;
    QString m_error;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    static Result failure(QString message)
    {
        Result r;
        r.m_state = State::Failed;
        r.m_error = std::move(message);
        return r;
    }
    // A failure the user has already been told about where it happened (a refusal shown
    // in a message box): callers stop and show nothing more. It has no message.
    static Result alreadyShown()
    {
        Result r;
        r.m_state = State::FailedAndShown;
        return r;
    }

    bool ok() const { return m_state == State::Succeeded; }
    explicit operator bool() const { return ok(); }
    // Whether the failure still has to be shown: false for success and for alreadyShown().
    bool needsShowing() const { return m_state == State::Failed; }
    const QString& error() const { return m_error; }

private:
    enum class State { Succeeded, Failed, FailedAndShown };
    State m_state = State::Succeeded;
    QString m_error;
};

using Status = Result<void>;

inline Status Failure(QString message)
{
    return Status::failure(std::move(message));
}
