// Outside accounting functions for the tests, one per signature.
#include <cstring>
#include <stdexcept>
#include <string>

#define ESTERNA extern "C" __attribute__((visibility("default")))

ESTERNA int RicercaPagamento(int, char* buffer)
{
    std::strcpy(buffer, "PAG9");
    return 4;
}

ESTERNA int RicercaNulla(int, char*)
{
    return 0;
}

ESTERNA int Decodifica(int utente, const char* codice, char* buffer)
{
    // The buffer is input as well as output, so the answer is composed before it is overwritten:
    // "X", "01" and user 1 give "X di 01 per 1" and return 13, with no terminator added.
    const std::string answer = std::string(buffer) + " di " + codice + " per " + std::to_string(utente);
    std::memcpy(buffer, answer.data(), answer.size());
    return static_cast<int>(answer.size());
}

// writes the whole 12-character buffer, without a terminator
ESTERNA int ProponiConto(int, char* buffer, const char* codice, const char* tipo)
{
    const std::string answer = std::string(tipo) + "0500" + codice + "XXXXXXXXXXXXXXXX";
    std::memcpy(buffer, answer.data(), 12);
    return 40;
}

ESTERNA int VerificaConto(int, char* buffer, const char* tipo)
{
    return std::string(buffer) == "05001000001" && std::string(tipo) == "C" ? 1 : 0;
}

ESTERNA int VerificaEccezione(int, char*, const char*)
{
    throw std::runtime_error("conto bloccato dal gestionale esterno");
}
