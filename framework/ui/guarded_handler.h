#pragma once
// Qt must never see an exception: every handler of a window runs through guarded(...) or RunGuarded,
// which pass whatever escapes it to the program's one application-wide error handler (below). Tests
// may put another in its place for a scope.
#include <QString>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qor {

// Receives an exception that escaped a handler. Must not throw.
using ApplicationErrorHandler = std::function<void(std::exception_ptr)>;

// Installs `handler` for the whole process (empty restores the default) and returns the previous one.
ApplicationErrorHandler SetApplicationErrorHandler(ApplicationErrorHandler handler);
// Passes the exception to the installed handler (the default one when none is). Never throws.
void HandleApplicationError(std::exception_ptr error);

// The application-wide handler of every program: rolls back the main data module's open transaction,
// then shows and logs (with the running program's long prefix). A change refused by the concurrency
// test or a lock that timed out gets the "re-essayer" warning; a message meant for the user (the
// system's own errors, the server's refusal of a statement) is shown with its text; anything else gets the
// unexpected-error message naming the support centre, its text going to the log.
void DefaultApplicationErrorHandler(std::exception_ptr error);
// Rolls back the transaction a failed operation left open on the main data module (the one place a
// window's failure ends a transaction; an error of the rollback itself is logged). Never throws.
void CloseFailedTransaction();
// True for the system's own errors and the server's refusals: their text is for the user.
bool IsMessageForTheUser(std::exception_ptr error);
// "Une erreur imprévue est survenue. ..." with the support centre's name.
QString UnexpectedErrorText();

// The readable text of an exception (the server's wrapping of trigger messages removed).
QString ExceptionText(std::exception_ptr error);
// What the user reads of an error meant for him: its text, and the base's refusal that caused it
// naming the field (server_refusals.h); a refusal of the server alone is told in those words only.
QString TexteErreurUtilisateur(std::exception_ptr error);
// True for a change refused by the concurrency test, a deadlock or a lock wait that timed out.
bool IsConcurrencyError(std::exception_ptr error);

// Runs `handler`; an exception goes to the application-wide handler. True when nothing escaped.
bool RunGuarded(const std::function<void()>& handler);

namespace guarded_detail {
template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWith(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}
// The most leading arguments of the signal the handler takes (Qt's own rule for slots).
template <class F, class Tuple, std::size_t N>
constexpr std::size_t arity() {
    if constexpr (invocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
        return N;
    } else {
        static_assert(N > 0, "the handler cannot take these arguments");
        return arity<F, Tuple, N - 1>();
    }
}
template <class F, class Tuple, std::size_t... I>
void call(F& f, Tuple& args, std::index_sequence<I...>) {
    f(std::get<I>(args)...);
}
}  // namespace guarded_detail

// Wraps a handler for connect(): the wrapper accepts the signal's arguments, passes the leading ones
// the handler takes, and never lets an exception out.
template <class F>
auto guarded(F handler) {
    return [handler = std::move(handler)](auto&&... args) mutable {
        RunGuarded([&] {
            auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            using Tuple = decltype(all);
            constexpr std::size_t n = guarded_detail::arity<F, Tuple, sizeof...(args)>();
            guarded_detail::call(handler, all, std::make_index_sequence<n>{});
        });
    };
}

// Installs a handler for the lifetime of a scope (tests).
class ScopedApplicationErrorHandler {
  public:
    explicit ScopedApplicationErrorHandler(ApplicationErrorHandler handler)
        : previous_(SetApplicationErrorHandler(std::move(handler))) {}
    ~ScopedApplicationErrorHandler() { SetApplicationErrorHandler(std::move(previous_)); }
    ScopedApplicationErrorHandler(const ScopedApplicationErrorHandler&) = delete;
    ScopedApplicationErrorHandler& operator=(const ScopedApplicationErrorHandler&) = delete;

  private:
    ApplicationErrorHandler previous_;
};

}  // namespace qor
