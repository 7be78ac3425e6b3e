#pragma once

#include <functional>
#include <type_traits>

#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"

// The slot of a button, action or key of a window: a database failure in
// it (a lost connection) is shown to the operator and the window stays
// usable, instead of the exception crossing the event loop.
// protetta(this, &Window::method) or protetta(this, [this] { ... }).
template <typename Oggetto, typename Azione>
auto protetta(Oggetto* oggetto, Azione azione)
{
    return [oggetto, azione](auto&&... argomenti) {
        MessageService* messages = &MessageService::current();
        if constexpr (requires { oggetto->sessione().messages(); })
            messages = &oggetto->sessione().messages();
        eseguiProtetto(*messages, [&] {
            if constexpr (std::is_invocable_v<Azione, Oggetto*, decltype(argomenti)...>)
                std::invoke(azione, oggetto, argomenti...);
            else if constexpr (std::is_invocable_v<Azione, Oggetto*>)
                std::invoke(azione, oggetto);
            else if constexpr (std::is_invocable_v<Azione, decltype(argomenti)...>)
                azione(argomenti...);
            else
                azione();
        });
    };
}
