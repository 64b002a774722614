// scopeguard.h — clean-up that runs when a scope ends, instead of a block
// that catches, cleans up and throws again by hand.
//
//   auto borra = onFailure([&] { QFile::remove(temporal); });   // only if an exception leaves the scope
//   auto cierra = onExit([&] { ::close(fd); });                  // however the scope ends
//
// dismiss() cancels the clean-up (the work it undoes was handed on). The
// clean-up must not throw: a failure in it is dropped, so the failure already
// on its way is the one the caller sees.
#pragma once
#include <exception>
#include <utility>

template <typename F>
class [[nodiscard]] ScopeGuard {
public:
    enum class When { Exit, Failure };
    ScopeGuard(When when, F cleanup)
        : m_cleanup(std::move(cleanup)), m_failureOnly(when == When::Failure),
          m_exceptions(std::uncaught_exceptions()) {}
    ~ScopeGuard() {
        if (!m_active) return;
        if (m_failureOnly && std::uncaught_exceptions() <= m_exceptions) return;
        try {
            m_cleanup();
        } catch (...) {
        }
    }
    void dismiss() noexcept { m_active = false; }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    F m_cleanup;
    bool m_failureOnly;
    int m_exceptions;
    bool m_active = true;
};

template <typename F>
ScopeGuard<F> onExit(F cleanup) {
    return ScopeGuard<F>(ScopeGuard<F>::When::Exit, std::move(cleanup));
}

template <typename F>
ScopeGuard<F> onFailure(F cleanup) {
    return ScopeGuard<F>(ScopeGuard<F>::When::Failure, std::move(cleanup));
}
