// Timed routines: C++20 coroutines that the World resumes on later frames.
//
//   eng::Routine fetch(...) {
//       co_await eng::next_frame();
//       co_await eng::wait_seconds(0.5f);
//       co_await eng::wait_until([&] { return request.done(); });
//   }
//   script->start_routine(fetch(...));
//
// The World owns a started routine and resumes it once per frame after the
// delayed calls; it is destroyed when it returns, or when its script's object
// is deactivated or destroyed.
#pragma once

#include <exception>
#include <functional>
#include <utility>

// Older standard libraries (the web build's) only ship the experimental header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#endif

namespace eng {

// What a suspended routine waits for before the World resumes it.
struct RoutineWait {
    enum Kind { NextFrame, Seconds, Until } kind = NextFrame;
    double seconds = 0;           // for Seconds: remaining time
    std::function<bool()> until;  // for Until
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_{};
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter next_frame() { return {RoutineWait{RoutineWait::NextFrame, 0, {}}}; }
inline detail::WaitAwaiter wait_seconds(double s) { return {RoutineWait{RoutineWait::Seconds, s, {}}}; }
inline detail::WaitAwaiter wait_until(std::function<bool()> pred) {
    return {RoutineWait{RoutineWait::Until, 0, std::move(pred)}};
}

}  // namespace eng
