#pragma once
// The common error box: a procedure runs under its declaration and unit name; when a step fails,
// the user chooses 是 (run the step again), 否 (skip it, go on with the next step) or 取消 (leave
// the procedure).
//
//     ErrorScope::run("Public Sub CloseRS/Module1", [&](ErrorScope& s) {
//         s.step([&] { rs.close(); });
//         s.step([&] { rs = {}; });
//     });
//
// Cancel throws a private signal out of the failing step that run() catches, so nothing after
// the step runs, neither later steps nor plain code between them; run() then returns false.
// A procedure that is one statement long may pass its body straight to run() without steps
// (ErrorScope::run(proc, [&] { ... })): the whole body is then the step that is retried or skipped.
// A run nested in a step is its own procedure: its Cancel leaves only the inner procedure.
// Errors are quor::Error (its text()) and any other std::exception (what(), as UTF-8). An error that is
// not retryable (quor::Error::retryable) gets a box without 是: only 否 and 取消; a lasting one
// (quor::Error::lasting) gets it once in a run, and later leaves its procedure without a box.
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"

#include <QString>
#include <concepts>
#include <exception>
#include <utility>

namespace quor::ui {

class ErrorScope {
public:
    // Runs a procedure; returns false when the user cancelled it.
    template <class F>
        requires std::invocable<F&, ErrorScope&>
    static bool run(const QString& procedure, F&& body)
    {
        ErrorScope scope(procedure);
        try {
            body(scope);
        } catch (const Cancelled&) {
        }
        return !scope.m_cancelled;
    }
    template <class F>
        requires std::invocable<F&>
    static bool run(const QString& procedure, F&& body)
    {
        return run(procedure, [&](ErrorScope& s) { s.step(body); });
    }

    // Runs a one-statement procedure as run() does; true only when the body went through (false
    // when the user skipped it or cancelled).
    template <class F>
        requires std::invocable<F&>
    static bool runThrough(const QString& procedure, F&& body)
    {
        bool done = false;
        run(procedure, [&](ErrorScope& s) { done = s.step(body); });
        return done;
    }

    // Runs one step until it succeeds (true), the user skips it (false) or cancels (leaves run()).
    template <class F>
    bool step(F&& f)
    {
        for (;;) {
            QString description;
            bool retryable = true;
            try {
                f();
                return true;
            } catch (const Cancelled&) {
                throw;
            } catch (const UnexpectedMessageBox&) {
                throw;
            } catch (const std::exception& e) {
                // A lasting cause said once already: the procedure ends as if the user had cancelled it.
                if (!sayNow(e))
                    leave();
                description = describe(e);
                retryable = canRetry(e);
            }
            if (!handle(description, retryable))
                return false;
        }
    }

    const QString& procedure() const { return m_procedure; }

    // The box text for an error of this procedure; without the line of 是 when it cannot be retried.
    static QString boxText(const QString& description, const QString& procedure, bool retryable = true);
    // Shows the error box and returns the answer (是, 否 or 取消; 否 or 取消 when it cannot be retried).
    static Answer ask(const QString& description, const QString& procedure, bool retryable = true);
    static QString describe(const std::exception& e);
    static bool canRetry(const std::exception& e);

private:
    struct Cancelled {};
    explicit ErrorScope(QString procedure) : m_procedure(std::move(procedure)) {}
    // Asks the user: true = retry, false = skip; throws Cancelled on cancel.
    bool handle(const QString& description, bool retryable);
    [[noreturn]] void leave()
    {
        m_cancelled = true;
        throw Cancelled{};
    }

    QString m_procedure;
    bool m_cancelled = false;
};

// The box of a window that says an error it caught itself: text (the error's sentence in the window's words)
// as MsgBox shows it, unless the error is a lasting cause already said in this run (sayNow), which passes
// silently as it does in the common error box. True when the box was shown.
bool tellError(const std::exception& e, const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
               const QString& title = QString());
// The same with the error's own sentence (ErrorScope::describe) as the text.
bool tellError(const std::exception& e, Icon icon = Icon::None);

} // namespace quor::ui
