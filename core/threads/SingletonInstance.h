#pragma once

// One process-wide instance of T shared by counted users: the first Acquire
// creates it, the last Release destroys it. Tag keeps instances of the same T
// apart for different kinds of users; Lock guards the count and the instance.

#include "core/threads/CriticalSection.h"

#include <memory>

namespace Orvel::Core
{

template <class T, class Tag, class Lock>
class TSingletonInstance
{
public:
    // The shared instance, created by the first user.
    static T& Acquire()
    {
        CLockGuard guard(&GetState().lock);
        State& state = GetState();
        if (state.users++ == 0)
            state.instance = std::make_unique<T>();
        return *state.instance;
    }

    // The last release destroys the instance (outside the lock, so that a
    // thread it stops may still reach Acquire or Release without deadlock).
    static void Release()
    {
        std::unique_ptr<T> last;
        {
            CLockGuard guard(&GetState().lock);
            State& state = GetState();
            if (state.users == 0)
                return;
            if (--state.users == 0)
                last = std::move(state.instance);
        }
    }

    static int GetUserCount()
    {
        CLockGuard guard(&GetState().lock);
        return GetState().users;
    }

    static T* GetInstance()
    {
        CLockGuard guard(&GetState().lock);
        return GetState().instance.get();
    }

private:
    struct State
    {
        Lock lock;
        int users = 0;
        std::unique_ptr<T> instance;
    };
    static State& GetState()
    {
        static State state;
        return state;
    }
};

} // namespace Orvel::Core
